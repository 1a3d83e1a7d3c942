/*
 * Pins down the availability of the main-window commands as a grid of names against four
 * situations. Each situation is a set of condition flags, each result is squeezed into one letter,
 * and the letters of a row are joined and compared with the expected string. Further checks cover
 * names that have no rule and the two conditions that the four situations leave off.
 */
#include "MainActionRules.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The four situations: no database; a database with the contacts window
// active; a database with another window active; a database, the contacts
// window active, but no address-book store.
TMainCommandConditions Situation(int Index)
{
    // Editing and QueryDatabaseLinked are not set and so stay false, which is why the rows for
    // saving and for editing queries read "----" in the grid.
    TMainCommandConditions C;
    C.Connected = Index > 0;
    C.ContactsActive = Index == 1 || Index == 3;
    C.Word = true;
    C.AddressBook = Index != 3;
    C.OrvSyncKept = C.OrvCryptKept = C.NewDatabasePossible = true;
    return C;
}

// E enabled and shown, - disabled, h hidden and disabled, H hidden but enabled.
char Code(const TCommandAvailability& A)
{
    // Visibility is tested first because a hidden command needs its own pair of letters; a hidden
    // but enabled one must not pass for an ordinary enabled one.
    if (!A.Visible)
        return A.Enabled ? 'H' : 'h';
    return A.Enabled ? 'E' : '-';
}

TEST(MainCommandAvailability, EachCommandInEachSituation)
{
    // Position n of a code string belongs to Situation(n). For "hEH-": without a database the
    // command is hidden and disabled; with contacts active it is fully available; with another
    // window active it is enabled but hidden; without an address book it is shown but disabled.
    const struct {
        const char16_t* Name;
        const char* Codes;
    } Table[] = {
        {u"FileCloseAction", "-EEE"},
        {u"FileNewAction", "EEEE"},
        {u"FileSaveAction", "----"},
        {u"FileImportItem", "-EEE"},
        {u"FileImportContactsAction", "-EEE"},
        {u"FileImportOutlookAction", "-EE-"},
        {u"FileExportCurrentGroupAction", "hEhE"},
        {u"FileMaintenanceAction", "-EEE"},
        {u"ViewContactsAction", "-EEE"},
        {u"ViewTasksAction", "-EEE"},
        {u"ViewScheduleAction", "-EEE"},
        {u"ViewZelAnalysisAction", "-EEE"},
        {u"ViewContactListAction", "HEHE"},
        {u"ViewRefreshAction", "-EEE"},
        {u"ToolsLateDonorReportAction", "-EEE"},
        {u"ToolsContributionReportAction", "-EEE"},
        {u"ToolsAppealTrackAction", "-EEE"},
        {u"ToolsBirthdayReportAction", "-EEE"},
        {u"ToolsAllPicturesAction", "-EEE"},
        {u"ToolsAddressInputFromWebAction", "-EEE"},
        {u"ToolsGiftInputFromWebAction", "-EEE"},
        {u"ToolsManualGiftInputAction", "-EEE"},
        {u"ToolsAddressGiftInputFromFile", "-EEE"},
        {u"ToolsWordMenu", "-E-E"},
        {u"ToolsWordDropDownMenuAction", "-E-E"},
        {u"ToolsMergeWithWordAction", "-E-E"},
        {u"ToolsMergeFavoritesEditAction", "-E-E"},
        {u"ToolsAccessEditQueriesAction", "----"},
        {u"ToolsOutlookMenu", "-EE-"},
        {u"ToolsOutlookDropDownMenuAction", "-EE-"},
        {u"ToolsSyncWithOutlookContactsAction", "-EE-"},
        {u"ToolsSyncWithOutlookTasksAction", "-EE-"},
        {u"ToolsSyncWithOutlookAppointmentsAction", "-EE-"},
        {u"ToolsSendContactToOutlookAction", "hEH-"},
        {u"ToolsSendGroupToOutlookAction", "hEH-"},
        {u"ToolsSyncWithOutlookSettingsAction", "-EE-"},
        {u"ToolsOrvSyncAction", "EEEE"},
        {u"ToolsOrvCryptAction", "EEEE"},
        {u"ToolsOptionsAction", "-EEE"},
    };
    for (const auto& Row : Table) {
        std::string Got;
        for (int Index = 0; Index < 4; ++Index) {
            TCommandAvailability A;
            EXPECT_TRUE(MainCommandAvailability(Row.Name, Situation(Index), A)) << Utf16ToUtf8(Row.Name);
            Got += Code(A);
        }
        // Comparing the joined string puts all four situations of a command into one failure
        // message.
        EXPECT_EQ(Got, Row.Codes) << Utf16ToUtf8(Row.Name);
    }
    // Always available: no rule.
    for (const char16_t* Name : {u"FileOpenAction", u"FileCompactDBAction", u"FileExitAction",
                                 u"ViewShortcutBarAction", u"ViewToolBarsAction", u"ViewStatusBarAction",
                                 u"ToolsAccessMenuAction", u"ToolsAccessSetAccessDBAction",
                                 u"HelpOnlineUserGuidesAction", u"HelpOnlineSupportCenterAction",
                                 u"HelpCheckWebForUpgrade", u"HelpSysInfoAction", u"HelpAboutAction"}) {
        TCommandAvailability A;
        // Situation 0 has no database, yet these names must still be reported as having no rule.
        EXPECT_FALSE(MainCommandAvailability(Name, Situation(0), A)) << Utf16ToUtf8(Name);
    }
}

TEST(MainCommandAvailability, SavingNeedsAPendingEditAndEditingQueriesALinkedDatabase)
{
    // Situation 1 has the database open, which saving requires in addition to a pending edit.
    TMainCommandConditions C = Situation(1);
    C.Editing = true;
    C.QueryDatabaseLinked = true;
    for (const char16_t* Name : {u"FileSaveAction", u"ToolsAccessEditQueriesAction"}) {
        TCommandAvailability A;
        // Stops the test if the rule is missing, since A would then still hold its default of
        // enabled and the next check would pass for the wrong reason.
        ASSERT_TRUE(MainCommandAvailability(Name, C, A));
        EXPECT_TRUE(A.Enabled) << Utf16ToUtf8(Name);
    }
}

} // namespace

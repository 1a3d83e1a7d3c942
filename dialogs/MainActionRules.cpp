/*
 * Decides whether a main-window command is enabled and visible. A table maps the command's name to
 * one of a few rules, and a switch works the rule out from the condition flags passed in, so
 * commands with the same needs share one entry in the switch. The separate address-book check
 * reads the mail profile and the file system instead, and uses neither the table nor the flags.
 */
#include "MainActionRules.h"

#include "Files.h"
#include "MapiStore.h"
#include "OrvSysUtils.h"

#include <unordered_map>

namespace {

// A new rule also needs a case in MainCommandAvailability; without one its commands would stay
// enabled and visible.
enum TRule {
    rlConnected,
    rlEditing,
    rlNewDatabase,
    rlAddressBookConnected,
    rlAddressBookConnectedShownWithContacts,
    rlShownWithContactsConnected,
    rlShownWithContacts,
    rlWordContactsConnected,
    rlQueryDatabase,
    rlOrvSync,
    rlOrvCrypt,
};

const std::unordered_map<WideString, TRule>& Rules()
{
    // Built at the first call and shared afterwards. Names are unique keys, so of two entries with
    // the same name only one would be kept.
    static const std::unordered_map<WideString, TRule> rules = {
        {u"FileCloseAction", rlConnected},
        {u"FileNewAction", rlNewDatabase},
        {u"FileSaveAction", rlEditing},
        {u"FileImportItem", rlConnected},
        {u"FileImportContactsAction", rlConnected},
        {u"FileImportOutlookAction", rlAddressBookConnected},
        {u"FileExportCurrentGroupAction", rlShownWithContactsConnected},
        {u"FileMaintenanceAction", rlConnected},
        {u"ViewContactsAction", rlConnected},
        {u"ViewTasksAction", rlConnected},
        {u"ViewScheduleAction", rlConnected},
        {u"ViewZelAnalysisAction", rlConnected},
        {u"ViewContactListAction", rlShownWithContacts},
        {u"ViewRefreshAction", rlConnected},
        {u"ToolsLateDonorReportAction", rlConnected},
        {u"ToolsContributionReportAction", rlConnected},
        {u"ToolsAppealTrackAction", rlConnected},
        {u"ToolsBirthdayReportAction", rlConnected},
        {u"ToolsAllPicturesAction", rlConnected},
        {u"ToolsAddressInputFromWebAction", rlConnected},
        {u"ToolsGiftInputFromWebAction", rlConnected},
        {u"ToolsManualGiftInputAction", rlConnected},
        {u"ToolsAddressGiftInputFromFile", rlConnected},
        {u"ToolsWordMenu", rlWordContactsConnected},
        {u"ToolsWordDropDownMenuAction", rlWordContactsConnected},
        {u"ToolsMergeWithWordAction", rlWordContactsConnected},
        {u"ToolsMergeFavoritesEditAction", rlWordContactsConnected},
        {u"ToolsAccessEditQueriesAction", rlQueryDatabase},
        {u"ToolsOutlookMenu", rlAddressBookConnected},
        {u"ToolsOutlookDropDownMenuAction", rlAddressBookConnected},
        {u"ToolsSyncWithOutlookContactsAction", rlAddressBookConnected},
        {u"ToolsSyncWithOutlookTasksAction", rlAddressBookConnected},
        {u"ToolsSyncWithOutlookAppointmentsAction", rlAddressBookConnected},
        {u"ToolsSendContactToOutlookAction", rlAddressBookConnectedShownWithContacts},
        {u"ToolsSendGroupToOutlookAction", rlAddressBookConnectedShownWithContacts},
        {u"ToolsSyncWithOutlookSettingsAction", rlAddressBookConnected},
        {u"ToolsOrvSyncAction", rlOrvSync},
        {u"ToolsOrvCryptAction", rlOrvCrypt},
        {u"ToolsOptionsAction", rlConnected},
    };
    return rules;
}

} // namespace

bool MainCommandAvailability(const WideString& Name, const TMainCommandConditions& C,
                             TCommandAvailability& Availability)
{
    const auto found = Rules().find(Name);
    // An unknown name leaves the caller's Availability untouched, so the result has to be checked
    // before it is read.
    if (found == Rules().end())
        return false;
    // Back to enabled and visible, so each case sets just what it restricts and nothing remains
    // from an earlier call.
    Availability = {};
    switch (found->second) {
    case rlConnected: Availability.Enabled = C.Connected; break;
    case rlEditing: Availability.Enabled = C.Connected && C.Editing; break;
    case rlNewDatabase: Availability.Enabled = C.NewDatabasePossible; break;
    case rlAddressBookConnected: Availability.Enabled = C.AddressBook && C.Connected; break;
    // The two flags are independent here: with a database and an address book but another window
    // active, the command is hidden yet still enabled.
    case rlAddressBookConnectedShownWithContacts:
        Availability.Enabled = C.AddressBook && C.Connected;
        Availability.Visible = C.ContactsActive;
        break;
    case rlShownWithContactsConnected:
        Availability.Visible = Availability.Enabled = C.ContactsActive && C.Connected;
        break;
    // Enabled keeps its default of true, even with no database open.
    case rlShownWithContacts: Availability.Visible = C.ContactsActive; break;
    case rlWordContactsConnected: Availability.Enabled = C.Word && C.ContactsActive && C.Connected; break;
    case rlQueryDatabase: Availability.Enabled = C.QueryDatabaseLinked; break;
    case rlOrvSync: Availability.Enabled = C.OrvSyncKept; break;
    case rlOrvCrypt: Availability.Enabled = C.OrvCryptKept; break;
    }
    return true;
}

bool AddressBookStoreAvailable()
{
    std::vector<TMapiRoot> roots;
    // An exception while reading the profile counts as having no store, as does a profile without
    // roots.
    try {
        roots = GetProfileRoots(DefaultMapiProfile);
    } catch (const Exception&) {
        return false;
    }
    if (roots.empty())
        return false;
    // A root not made yet is made on first use: that needs the nearest
    // folder above it that exists to be writable.
    WideString folder = WideExcludeTrailingBackslash(roots.front().Directory);
    // Climbs one folder at a time and lets the first path that exists decide. With
    // "/data/books/new" missing, "/data/books" is tried, then "/data"; after that the only slash
    // left is at position 0, the name becomes empty and the answer is false. A relative name
    // without a slash ends the same way.
    while (!folder.empty()) {
        const Cardinal attributes = WideFileGetAttr(folder);
        // An existing plain file answers false at once; the folders above it are not tried.
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
        const std::size_t slash = folder.rfind(u'/');
        folder = slash == WideString::npos || slash == 0 ? WideString() : folder.substr(0, slash);
    }
    return false;
}

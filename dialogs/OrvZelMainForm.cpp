/*
 * Runs the main MDI window: it follows the database connection and turns menu, tool bar and
 * shortcut bar commands into calls on the data module or on other windows. A connection change
 * comes in through the notifier, which sets the caption and then shows the contacts or closes the
 * child windows; FActivated holds the showing back until the first activation. UpdateActions
 * gathers the program's state in one TMainCommandConditions, from which the rules set whether
 * commands are enabled and visible. ZelData must exist before the window is built, since the
 * constructor links to its connection and tables.
 */
#include "OrvZelMainForm.h"

#include "AddressInputFromWebForm.h"
#include "AppealTrackForm.h"
#include "BirthdayReportForm.h"
#include "ContributionReportForm.h"
#include "DbPropLink.h"
#include "EasyOutlookSyncLaunchUtils.h"
#include "ExportCurrentGroupForm.h"
#include "GiftInputForm.h"
#include "GiftInputFromWebForm.h"
#include "InputFromFileForm.h"
#include "LateDonorReportForm.h"
#include "MainActionRules.h"
#include "MaintenanceForm.h"
#include "MergeToWord.h"
#include "OrvLinkedTable.h"
#include "OrvListTable.h"
#include "OrvSeededTables.h"
#include "OrvAccessLink.h"
#include "OrvActnList.h"
#include "OrvButtons.h"
#include "OrvClasses.h"
#include "OrvContactsForm.h"
#include "OrvDataChangeNotifier.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvMenus.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvPictureForm.h"
#include "OrvPictureTable.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVForms.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvQVWebSite.h"
#include "OrvStdActns.h"
#include "OrvTextImportForm.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelAnalysisForm.h"
#include "OrvScheduleFrm.h"
#include "OrvTasksFrm.h"
#include "OrvZelImages.h"
#include "OrvZelAboutBox.h"
#include "OrvZelSplashForm.h"
#include "OrvZelWelcomeForm.h"
#include "SysInfoForm.h"
#include "OrvZelUpgradeCheck.h"
#include "OrvZelUtils.h"
#include "OptionsForm.h"
#include "UpgradeCheckerForm.h"
#include "UnicodeText.h"
#include "ZelConnection.h"
#include "OutlookSyncSettingsFrm.h"
#include "ZelData.h"
#include "ZelNewDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

TOrvZelMainForm* OrvZelMainForm = nullptr;

namespace {

ORV_RESOURCESTRING(OrvZelMainForm, SNoDatabaseForDataFile,
                   "Please open an OrvZel database first; \"%s\" was not imported.");
ORV_RESOURCESTRING(OrvZelMainForm, SCreateDatabaseNow,
                   "To get started you need to create a database.\r\n\r\nWould you like to create a new database now?");

constexpr WideStringView MainFormPlacementKey = u"\\Software\\Orv\\OrvZel\\OrvZelMainForm";
// Written by DealWithOpenDatabase as soon as a database is open and read by FormActivate, which
// stops offering to create one when it is true.
constexpr WideStringView FirstOpenDatabaseValue = u"FirstOpenDatabase";
// Both upgrade checks read this file: the silent one at the first activation and the one the user
// starts from the Help menu.
constexpr WideStringView UpdateFileName = u"OrvZelUpdate.ini";

void RegisterMainFormClasses()
{
    // The comma expression runs the registrations one after the other when the first window is
    // built, and the static keeps a later window from repeating them. A new kind of component on
    // the form needs its registration here, because the constructor calls this before it has the
    // form built.
    static const bool Registered = (RegisterOrvActionClasses(), RegisterOrvStandardActionClasses(),
                                    RegisterOrvMenuClasses(), RegisterOrvButtonClasses(),
                                    RegisterOrvExtControlClasses(), RegisterOrvZelImageListClass(), true);
    (void)Registered;
}

bool IsEditing(TDataSet* DataSet)
{
    // A null data set counts as not being edited, and a row still being inserted counts the same
    // as a changed one, so a new contact not yet posted also makes the Editing condition true.
    return DataSet != nullptr && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// Also answers false while there is no data module, so callers may test this first and follow
// ZelData only after a true answer.
bool DatabaseConnected() { return ZelData != nullptr && ZelData->ZelConnection->Connected(); }

// The command line named a file or folder, which the start reported as a
// database it could not open (a name of nothing is passed over).
bool NamedDatabaseNotOpened()
{
    // Only the first parameter is looked at. If it is a switch, or anything else that names
    // nothing on disk, the answer is false and FormActivate may still offer to create a database.
    if (WideParamCount() < 1 || DatabaseConnected())
        return false;
    const WideString Named = WideParamStr(1);
    return WideFileExists(Named) || WideDirectoryExists(Named);
}

// The key under which the main program keeps its own values.
std::unique_ptr<TOrvRegistryQV> OpenProgramKey()
{
    // The caller owns the object. Used as a temporary, as in RememberDatabase, it lives until the
    // end of the full expression, so the pointer passed to SaveToReg stays valid throughout that
    // call.
    auto Registry = std::make_unique<TOrvRegistryQV>();
    Registry->GotoKey(WideString(ZelDataRegistryKey), true);
    return Registry;
}

// The file of ProgramName in this program's folder, or empty when it is not there.
WideString ProgramBeside(const WideString& ProgramName)
{
    // The empty result is not an error: CommandConditions turns it into OrvSyncKept or
    // OrvCryptKept being false, and the rules work from that.
    const WideString Path = WideExtractFilePath(GetExeFileName()) + ProgramName;
    return WideFileExists(Path) ? Path : WideString();
}

} // namespace

TOrvZelMainForm::TOrvZelMainForm(TComponent* AOwner) : TOrvMdiMainForm(AOwner, TDeferLoad{})
{
    // The base constructor is told to defer loading, so that the component classes can be
    // registered first. ConstructBaseClassForm then fills the published fields, which the lines
    // after it use without a null check; code that touches a control or an action must stay below
    // that call.
    RegisterMainFormClasses();
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    HelpOnlineUserGuidesAction->SetHint(OrvWebServerUrl() + u"/userguides.htm");
    HelpOnlineSupportCenterAction->SetHint(OrvWebServerUrl() + u"/support.htm");
    OrvZelConnectionNotifier = new TOrvDataChangeNotifier(this);
    // The handler is in place before SetOrvConnection attaches the notifier, so no change reported
    // from that moment on is missed. A call that comes this early finds FActivated false and
    // leaves the contacts for FormActivate.
    OrvZelConnectionNotifier->OnConnectionChange = [this](TObject* Sender) {
        OrvZelConnectionNotifierConnectionChange(Sender);
    };
    OrvZelConnectionNotifier->SetOrvConnection(ZelData->ZelConnection);
    MergeFavoriteLink = new TOrvTableLink(this);
    // Opening or closing the favorites table rebuilds the Word menus just as a change in its rows
    // does, hence one handler for both events.
    MergeFavoriteLink->OnDataChange = [this](TObject* Sender) { MergeFavoriteLinkDataChange(Sender); };
    MergeFavoriteLink->OnActiveChange = [this](TObject* Sender) { MergeFavoriteLinkDataChange(Sender); };
    MergeFavoriteLink->SetOrvTable(ZelData->MergeFavorite);
    // The callback holds this window's pointer, which is why BeforeDestruction drops the receiver
    // before it does anything else.
    FSyncFileReceiver =
        std::make_unique<TOrvZelSyncFileReceiver>([this](const WideString& FileName) { OpenDataFileImport(FileName); });
    // Asked once and kept, so that CommandConditions, which runs on every update pass, reads a
    // field and does not look for the store again.
    FAddressBookStore = AddressBookStoreAvailable();
}

TOrvZelMainForm::~TOrvZelMainForm() = default;

void TOrvZelMainForm::BeforeDestruction()
{
    // No hand-off may reach a window that is going.
    FSyncFileReceiver.reset();
    // The child windows show the data module's tables: they go with the
    // frame, before the module.
    CloseAllWindows();
    // The global is cleared only if it points to this window, so the end of another instance would
    // leave it alone. It happens after the children are deleted, so they can still reach the frame
    // through it while they go.
    if (OrvZelMainForm == this)
        OrvZelMainForm = nullptr;
    TOrvMdiMainForm::BeforeDestruction();
}

const TClassInfo& TOrvZelMainForm::StaticClassInfo()
{
    // The strings are the names under which a form description finds these fields and handlers.
    // Renaming a member or adding a handler therefore means keeping this table and the form in
    // step; the compiler checks the member pointers but not the strings. The table is built at the
    // first call and shared by later ones.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelMainForm>(u"TOrvZelMainForm", &TOrvMdiMainForm::StaticClassInfo())
            .Field(u"MainActionList", &TOrvZelMainForm::MainActionList)
            .Field(u"MainMenu", &TOrvZelMainForm::MainMenu)
            .Field(u"ShortCutBar", &TOrvZelMainForm::ShortCutBar)
            .Field(u"ViewSep1", &TOrvZelMainForm::ViewSep1)
            .Field(u"ContactsButton", &TOrvZelMainForm::ContactsButton)
            .Field(u"TasksButton", &TOrvZelMainForm::TasksButton)
            .Field(u"ScheduleButton", &TOrvZelMainForm::ScheduleButton)
            .Field(u"AnalysisButton", &TOrvZelMainForm::AnalysisButton)
            .Field(u"AccessButton", &TOrvZelMainForm::AccessButton)
            .Field(u"OutlookButton", &TOrvZelMainForm::OutlookButton)
            .Field(u"WordButton", &TOrvZelMainForm::WordButton)
            .Field(u"WordDropDownMenu", &TOrvZelMainForm::WordDropDownMenu)
            .Field(u"AccessDropDownMenu", &TOrvZelMainForm::AccessDropDownMenu)
            .Field(u"OutlookDropDownMenu", &TOrvZelMainForm::OutlookDropDownMenu)
            .Field(u"FileImportItem", &TOrvZelMainForm::FileImportItem)
            .Field(u"ToolsOutlookMenu", &TOrvZelMainForm::ToolsOutlookMenu)
            .Field(u"ToolsWordMenu", &TOrvZelMainForm::ToolsWordMenu)
            .Field(u"FileExportCurrentGroupAction", &TOrvZelMainForm::FileExportCurrentGroupAction)
            .Field(u"ToolsSendContactToOutlookAction", &TOrvZelMainForm::ToolsSendContactToOutlookAction)
            .Field(u"ToolsSendGroupToOutlookAction", &TOrvZelMainForm::ToolsSendGroupToOutlookAction)
            .Field(u"FileNewAction", &TOrvZelMainForm::FileNewAction)
            .Field(u"ViewShortcutBarAction", &TOrvZelMainForm::ViewShortcutBarAction)
            .Field(u"HelpOnlineUserGuidesAction", &TOrvZelMainForm::HelpOnlineUserGuidesAction)
            .Field(u"HelpOnlineSupportCenterAction", &TOrvZelMainForm::HelpOnlineSupportCenterAction)
            .Method(u"FormActivate", &TOrvZelMainForm::FormActivate)
            .Method(u"FormClose", &TOrvZelMainForm::FormClose)
            .Method(u"FileNewActionExecute", &TOrvZelMainForm::FileNewActionExecute)
            .Method(u"FileOpenActionExecute", &TOrvZelMainForm::FileOpenActionExecute)
            .Method(u"FileCloseActionExecute", &TOrvZelMainForm::FileCloseActionExecute)
            .Method(u"FileSaveActionExecute", &TOrvZelMainForm::FileSaveActionExecute)
            .Method(u"FileImportContactsActionExecute", &TOrvZelMainForm::FileImportContactsActionExecute)
            .Method(u"ToolsAddressGiftInputFromFileExecute", &TOrvZelMainForm::ToolsAddressGiftInputFromFileExecute)
            .Method(u"ToolsGiftInputFromWebActionExecute", &TOrvZelMainForm::ToolsGiftInputFromWebActionExecute)
            .Method(u"ToolsAddressInputFromWebActionExecute",
                    &TOrvZelMainForm::ToolsAddressInputFromWebActionExecute)
            .Method(u"ConnectedActionUpdate", &TOrvZelMainForm::ConnectedActionUpdate)
            .Method(u"FileCompactDBActionExecute", &TOrvZelMainForm::FileCompactDBActionExecute)
            .Method(u"ViewContactsActionExecute", &TOrvZelMainForm::ViewContactsActionExecute)
            .Method(u"ViewTasksActionExecute", &TOrvZelMainForm::ViewTasksActionExecute)
            .Method(u"ViewScheduleActionExecute", &TOrvZelMainForm::ViewScheduleActionExecute)
            .Method(u"ViewContactListActionExecute", &TOrvZelMainForm::ViewContactListActionExecute)
            .Method(u"ViewContactListActionUpdate", &TOrvZelMainForm::ViewContactListActionUpdate)
            .Method(u"FileExitActionExecute", &TOrvZelMainForm::FileExitActionExecute)
            .Method(u"ViewShortcutBarActionExecute", &TOrvZelMainForm::ViewShortcutBarActionExecute)
            .Method(u"ViewShortcutBarActionUpdate", &TOrvZelMainForm::ViewShortcutBarActionUpdate)
            .Method(u"ViewToolBarsActionExecute", &TOrvZelMainForm::ViewToolBarsActionExecute)
            .Method(u"ViewToolBarsActionUpdate", &TOrvZelMainForm::ViewToolBarsActionUpdate)
            .Method(u"ViewStatusBarActionExecute", &TOrvZelMainForm::ViewStatusBarActionExecute)
            .Method(u"ViewStatusBarActionUpdate", &TOrvZelMainForm::ViewStatusBarActionUpdate)
            .Method(u"ViewRefreshActionExecute", &TOrvZelMainForm::ViewRefreshActionExecute)
            .Method(u"ToolsAccessMenuActionExecute", &TOrvZelMainForm::ToolsAccessMenuActionExecute)
            .Method(u"ToolsAccessSetAccessDBActionExecute", &TOrvZelMainForm::ToolsAccessSetAccessDBActionExecute)
            .Method(u"ToolsAccessEditQueriesActionExecute", &TOrvZelMainForm::ToolsAccessEditQueriesActionExecute)
            .Method(u"SavedQueriesMenuClick", &TOrvZelMainForm::SavedQueriesMenuClick)
            .Method(u"AccessDropDownMenuPopup", &TOrvZelMainForm::AccessDropDownMenuPopup)
            .Method(u"ToolsOrvSyncActionExecute", &TOrvZelMainForm::ToolsOrvSyncActionExecute)
            .Method(u"ToolsOrvCryptActionExecute", &TOrvZelMainForm::ToolsOrvCryptActionExecute)
            .Method(u"FileImportOutlookActionExecute", &TOrvZelMainForm::FileImportOutlookActionExecute)
            .Method(u"ToolsOutlookDropDownMenuActionExecute", &TOrvZelMainForm::ToolsOutlookDropDownMenuActionExecute)
            .Method(u"ToolsSyncWithOutlookContactsActionExecute", &TOrvZelMainForm::ToolsSyncWithOutlookContactsActionExecute)
            .Method(u"ToolsSyncWithOutlookTasksActionExecute", &TOrvZelMainForm::ToolsSyncWithOutlookTasksActionExecute)
            .Method(u"ToolsSyncWithOutlookAppointmentsActionExecute", &TOrvZelMainForm::ToolsSyncWithOutlookAppointmentsActionExecute)
            .Method(u"ToolsSendContactToOutlookActionExecute", &TOrvZelMainForm::ToolsSendContactToOutlookActionExecute)
            .Method(u"ToolsSendGroupToOutlookActionExecute", &TOrvZelMainForm::ToolsSendGroupToOutlookActionExecute)
            .Method(u"ToolsSyncWithOutlookSettingsActionExecute", &TOrvZelMainForm::ToolsSyncWithOutlookSettingsActionExecute)
            .Method(u"HelpOnlineUserGuidesActionExecute", &TOrvZelMainForm::HelpOnlineUserGuidesActionExecute)
            .Method(u"HelpOnlineSupportCenterActionExecute", &TOrvZelMainForm::HelpOnlineSupportCenterActionExecute)
            .Method(u"FileExportCurrentGroupActionExecute", &TOrvZelMainForm::FileExportCurrentGroupActionExecute)
            .Method(u"ToolsWordDropDownMenuActionExecute", &TOrvZelMainForm::ToolsWordDropDownMenuActionExecute)
            .Method(u"ToolsMergeWithWordActionExecute", &TOrvZelMainForm::ToolsMergeWithWordActionExecute)
            .Method(u"ToolsMergeFavoritesEditActionExecute", &TOrvZelMainForm::ToolsMergeFavoritesEditActionExecute)
            .Method(u"WordActionUpdate", &TOrvZelMainForm::WordActionUpdate)
            .Method(u"ToolsLateDonorReportActionExecute", &TOrvZelMainForm::ToolsLateDonorReportActionExecute)
            .Method(u"ToolsContributionReportActionExecute", &TOrvZelMainForm::ToolsContributionReportActionExecute)
            .Method(u"ToolsAppealTrackActionExecute", &TOrvZelMainForm::ToolsAppealTrackActionExecute)
            .Method(u"ToolsBirthdayReportActionExecute", &TOrvZelMainForm::ToolsBirthdayReportActionExecute)
            .Method(u"ToolsManualGiftInputActionExecute", &TOrvZelMainForm::ToolsManualGiftInputActionExecute)
            .Method(u"FileMaintenanceActionExecute", &TOrvZelMainForm::FileMaintenanceActionExecute)
            .Method(u"HelpSysInfoActionExecute", &TOrvZelMainForm::HelpSysInfoActionExecute)
            .Method(u"HelpAboutActionExecute", &TOrvZelMainForm::HelpAboutActionExecute)
            .Method(u"ToolsAllPicturesActionExecute", &TOrvZelMainForm::ToolsAllPicturesActionExecute)
            .Method(u"ToolsOptionsActionExecute", &TOrvZelMainForm::ToolsOptionsActionExecute)
            .Method(u"HelpCheckWebForUpgradeExecute", &TOrvZelMainForm::HelpCheckWebForUpgradeExecute)
            .Method(u"ViewZelAnalysisActionExecute", &TOrvZelMainForm::ViewZelAnalysisActionExecute)
            .Build();
    return Info;
}

// ---- first activation, database opened and closed ----

void TOrvZelMainForm::FormActivate(TObject*)
{
    // The window is activated again whenever the user comes back to it, but the start-up work
    // below belongs to the first time only. The flag is set before that work, because the dialogs
    // it shows can themselves cause another activation. From then on the connection notifier also
    // deals with newly opened databases.
    if (FActivated)
        return;
    FActivated = true;
    FreeSplashForm();
    // Looked up once for the life of the window: a program put into the folder later is noticed at
    // the next start.
    FOrvSyncPath = ProgramBeside(u"OrvSync");
    FOrvCryptPath = ProgramBeside(u"OrvCrypt");
    // The buttons have to agree with the shortcut bar from the start; later
    // ViewShortcutBarActionExecute keeps them in step.
    MatchToolBarToShortCutBar();
    {
        // Reads back the placement that FormClose saved under the same key. The braces release the
        // registry object before the database is dealt with.
        TOrvRegistryQV Registry;
        Registry.GotoKey(WideString(MainFormPlacementKey), true);
        Registry.LoadForm(this);
    }
    Repaint();
    // A database opened before this point has only set the caption, as FActivated was still false.
    // This call makes up for the rest. It must come before the question below, since it also
    // writes the value that keeps the question from being asked.
    if (DatabaseConnected())
        DealWithOpenDatabase();
    Repaint();
    // Asked only until a database has been open once. Without a way to
    // create one the question would promise what Yes cannot do; after the
    // database the user named was refused, it would offer another one.
    if (!OpenProgramKey()->ReadBoolDef(WideString(FirstOpenDatabaseValue), false) && FirstContactFormInstalled() &&
        !NamedDatabaseNotOpened() &&
        WideMessageDlg(WideLoadResString(&SCreateDatabaseNow), mtConfirmation, mbYesNoCancel, 0) == mrYes)
        FileNewAction->Execute();
    // The answer arrives later in OnVersionCheck, so a slow or missing connection does not hold up
    // the start.
    FetchUrlInBackground(OrvDownloadFolderUrl() + WideString(UpdateFileName), u"", u"", u"", this,
                         [this](TStream* Stream) { OnVersionCheck(Stream); });
    // Comes after the question about a new database, so that a database created there can already
    // take the import. From here on the file goes the same way as one handed over by
    // FSyncFileReceiver, including the message when no database is open.
    WideString DataFile;
    if (GetParamValue(WideString(SyncDataSwitch), DataFile))
        OpenDataFileImport(DataFile);
    ReportAtFirstIdleForTests();
}

void TOrvZelMainForm::DealWithOpenDatabase()
{
    // Reached in two ways: from FormActivate for a database that was open at the start, and from
    // the connection notifier for one opened afterwards. Both need the database remembered and the
    // contacts shown.
    RememberDatabase();
    OpenProgramKey()->WriteBool(WideString(FirstOpenDatabaseValue), true);
    ShowContactsForm();
    Repaint();
    // Once per database, the first time the main window opens it.
    TOrvZelConnection* connection = ZelData->ZelConnection;
    // The mark is a property of the connection's database, not of this program's registry key, so
    // another database brings the welcome again. It is set after the screen has been shown; if
    // showing it throws, the mark stays unset and the next opening tries again.
    if (!connection->GetBoolProp(skWelcomeScreen)) {
        ShowWelcomeScreen();
        connection->SetBoolProp(skWelcomeScreen, true);
    }
}

void TOrvZelMainForm::OrvZelConnectionNotifierConnectionChange(TObject*)
{
    if (DatabaseConnected()) {
        // The caption takes the bare file name without its extension: a database file Members.mdb
        // gives "OrvZel - Members".
        const WideString FileName = WideExtractFileName(ZelData->ZelConnection->MdbFileName());
        SetCaption(u"OrvZel - " + WideChangeFileExt(FileName, u""));
        if (FActivated)
            DealWithOpenDatabase();
    } else {
        SetCaption(u"OrvZel");
        // The child windows show tables of the database that has just been closed, so they go with
        // it; the frame itself stays and can open another one.
        CloseAllWindows();
    }
}

void TOrvZelMainForm::CloseAllWindows()
{
    // Begin and End have to balance. An exception from a child's destructor therefore ends the
    // client update in the catch block before it is passed on, or the update would stay open for
    // good.
    TOrvFormQV::BeginClientUpdate();
    try {
        // Counts down because a deleted child leaves the list and the ones behind it move up. With
        // three windows the indexes are 2, 1 and 0; counting up would delete the first and the
        // third and leave the second standing.
        for (int I = MDIChildCount() - 1; I >= 0; --I)
            delete MDIChildren(I);
    } catch (...) {
        TOrvFormQV::EndClientUpdate();
        throw;
    }
    TOrvFormQV::EndClientUpdate();
}

void TOrvZelMainForm::SetRightStatusPanel(const WideString& Text)
{
    // The text goes to the last panel, whatever their number; a status bar without panels is left
    // as it is, since index -1 would be out of range.
    const int Count = StatusBar->Panels()->Count();
    if (Count > 0)
        StatusBar->Panels()->Items(Count - 1)->SetText(Text);
}

void TOrvZelMainForm::OnVersionCheck(TStream* Stream)
{
    // A null stream means there is nothing to read, and the panel keeps its text: the check at the
    // start runs unasked, so it reports no failure to the user.
    if (Stream != nullptr)
        SetRightStatusPanel(GetUpgradeMsgForStatusBar(Stream));
}

void TOrvZelMainForm::OpenDataFileImport(const WideString& FileName)
{
    // The import writes into the open database: without one it says so.
    if (!DatabaseConnected()) {
        WideShowMessageFmt(WideLoadResString(&SNoDatabaseForDataFile), {FileName});
        return;
    }
    ShowInputFromFileForm(FileName);
}

void TOrvZelMainForm::ToolsAddressGiftInputFromFileExecute(TObject*) { ShowInputFromFileForm({}); }

void TOrvZelMainForm::ToolsGiftInputFromWebActionExecute(TObject*) { ShowGiftInputFromWebForm(); }

void TOrvZelMainForm::ToolsAddressInputFromWebActionExecute(TObject*) { ShowAddressInputFromWebForm(); }

void TOrvZelMainForm::FormClose(TObject*, TCloseAction&)
{
    // Saves the placement for the LoadForm call in FormActivate, so both must use the same key.
    // The close action is not touched, so saving has no say in whether the window closes.
    TOrvRegistryQV Registry;
    Registry.GotoKey(WideString(MainFormPlacementKey), true);
    Registry.SaveForm(this);
}

// With ORV_ZEL_AT_FIRST_IDLE set (the program's tests and the start-up bench)
// the window writes its caption, whether the contacts are open and what a
// request is answered while internet use is off to standard output once
// everything pending is done; with the value "close" it then closes.
void TOrvZelMainForm::ReportAtFirstIdleForTests()
{
    const char* Hook = std::getenv("ORV_ZEL_AT_FIRST_IDLE");
    if (Hook == nullptr)
        return;
    // The string_view makes this a comparison of text, where two plain char pointers would be
    // compared by address. Any other value, even an empty one, only reports and leaves the window
    // open.
    const bool CloseThen = std::string_view(Hook) == "close";
    Application()->OnIdle = [this, CloseThen](TObject*, bool&) {
        Application()->OnIdle = nullptr;
        // The connection is tested first, so the table is asked for its state only when there is a
        // data module.
        const bool ContactsOpen = DatabaseConnected() && ZelData->DisplayContact->Active();
        std::printf("Caption: %s\nContacts: %s\nInternet off: %s\n", Utf16ToUtf8(Caption()).c_str(),
                    ContactsOpen ? "open" : "closed", Utf16ToUtf8(InternetDisabledMessage()).c_str());
        // Standard output is buffered when it goes to a pipe or a file; flushing lets a waiting
        // reader have the lines while the program is still running.
        std::fflush(stdout);
        if (CloseThen)
            Close();
    };
}

// ---- tool bar and shortcut bar ----

void TOrvZelMainForm::MatchToolBarToShortCutBar()
{
    // The separator and these buttons are shown only while the shortcut bar is hidden, so the two
    // never appear together. A button that is to follow the bar has to be added to this list. The
    // casts give the braced list one element type, without which the loop would not compile.
    const bool ShowButtons = !ShortCutBar->Visible();
    for (TControl* Control : {static_cast<TControl*>(ViewSep1), static_cast<TControl*>(ContactsButton),
                              static_cast<TControl*>(TasksButton), static_cast<TControl*>(ScheduleButton),
                              static_cast<TControl*>(AnalysisButton)})
        Control->SetVisible(ShowButtons);
}

// ---- actions ----

void TOrvZelMainForm::FileNewActionExecute(TObject*) { PromptForNew_OrvZel_Database(ZelData->ZelConnection); }


// Remembering the database is not done here: a successful opening raises the connection notifier,
// and DealWithOpenDatabase saves it.
void TOrvZelMainForm::FileOpenActionExecute(TObject*) { ZelData->ZelConnection->PromptToOpen(); }

void TOrvZelMainForm::FileCloseActionExecute(TObject*)
{
    // Closed first, so that SaveToReg sees the connection as it is afterwards. The explicit call
    // is needed because the notifier's branch for a closed connection does not save anything.
    ZelData->ZelConnection->Close();
    RememberDatabase();
}

// The database the user opened or closed is remembered at once, not only when
// the program ends: a program killed or left by its display reopens it at the
// next start.
void TOrvZelMainForm::RememberDatabase() { ZelData->ZelConnection->SaveToReg(OpenProgramKey().get()); }

void TOrvZelMainForm::FileSaveActionExecute(TObject*)
{
    ZelData->PostContact(ZelData->DisplayContact);
    ZelData->PostDetails(ZelData->ContactGift);
}


void TOrvZelMainForm::FileImportContactsActionExecute(TObject*)
{
    // The import writes to the Contact table, while the windows show DisplayContact. The dialog
    // gets the current setting for duplicates, a way to store a new one, and a callback that
    // removes the contacts of an import again by their IDs.
    TOrvContactTable* Contacts = ZelData->Contact;
    PromptToImportText(
        Contacts, Contacts->GetCheckForDuplicates(), [Contacts](bool Value) { Contacts->SetCheckForDuplicates(Value); },
        [this](const std::vector<Integer>& IDs) { DeleteImportedContactIDs(IDs); });
    // Lifts the filter from the shown contacts once the dialog returns, so that a group chosen
    // earlier does not hide the new ones. This happens even if nothing was imported.
    ZelData->DisplayContact->UnFilterContact();
}

void TOrvZelMainForm::DeleteImportedContactIDs(const std::vector<Integer>& IDs)
{
    TOrvContactTable* Contacts = ZelData->Contact;
    // Without this flag the table would ask before each deletion, and an import can bring in many
    // rows. Both ways out reset it: left on after an exception, it would let the user's own later
    // deletions go through unasked.
    Contacts->SetDeleteWithoutAsking(true);
    try {
        for (Integer ID : IDs) {
            // Delete works on the current row, so ForceID has to move to the contact first. An
            // empty list deletes nothing.
            Contacts->ForceID(ID);
            Contacts->Delete();
        }
    } catch (...) {
        Contacts->SetDeleteWithoutAsking(false);
        throw;
    }
    Contacts->SetDeleteWithoutAsking(false);
}

// The rules table decides; most commands need only the database.
void TOrvZelMainForm::ConnectedActionUpdate(TObject* Sender)
{
    // Gathers the conditions anew for the one action that asks. The static cast checks nothing, so
    // only objects of type TOrvAction may have this as their update handler.
    ApplyCommandRule(static_cast<TOrvAction*>(Sender), CommandConditions());
}

void TOrvZelMainForm::FileCompactDBActionExecute(TObject*) { ZelData->ZelConnection->CompactDB(); }

void TOrvZelMainForm::ViewContactsActionExecute(TObject*) { ShowContactsForm(); }

void TOrvZelMainForm::ViewTasksActionExecute(TObject*) { ShowTasksForm(); }

void TOrvZelMainForm::ViewScheduleActionExecute(TObject*) { ShowScheduleForm(); }

void TOrvZelMainForm::ViewContactListActionExecute(TObject*)
{
    if (ContactListVisible())
        HideContactList();
    else
        ShowContactList();
}

void TOrvZelMainForm::ViewContactListActionUpdate(TObject* Sender)
{
    auto* Action = static_cast<TOrvAction*>(Sender);
    // The check mark is read from the list's real state on every update and not kept in a flag, so
    // it stays right when the list is shown or hidden by other means.
    Action->SetChecked(ContactListVisible());
    Action->SetHint(ContactListToggleHint());
}

void TOrvZelMainForm::FileExitActionExecute(TObject*) { Close(); }

void TOrvZelMainForm::ViewShortcutBarActionExecute(TObject*)
{
    // The visibility has to change before the buttons are matched, because
    // MatchToolBarToShortCutBar reads it from the bar.
    ShortCutBar->SetVisible(!ShortCutBar->Visible());
    MatchToolBarToShortCutBar();
}

void TOrvZelMainForm::ViewShortcutBarActionUpdate(TObject* Sender)
{
    static_cast<TOrvAction*>(Sender)->SetChecked(ShortCutBar->Visible());
}

void TOrvZelMainForm::ViewToolBarsActionExecute(TObject*) { ControlBar->SetVisible(!ControlBar->Visible()); }

void TOrvZelMainForm::ViewToolBarsActionUpdate(TObject* Sender)
{
    static_cast<TOrvAction*>(Sender)->SetChecked(ControlBar->Visible());
}

void TOrvZelMainForm::ViewStatusBarActionExecute(TObject*) { StatusBar->SetVisible(!StatusBar->Visible()); }

void TOrvZelMainForm::ViewStatusBarActionUpdate(TObject* Sender)
{
    static_cast<TOrvAction*>(Sender)->SetChecked(StatusBar->Visible());
}

void TOrvZelMainForm::ViewRefreshActionExecute(TObject*)
{
    THourGlass HourGlass;
    // One notifier is moved from channel to channel and announces a change on each, though no data
    // was changed here; whatever listens on a channel then reacts as it would to a real change. A
    // new kind of data needs its channel in this list to be covered by the command.
    TZelDataChangeNotifier Notifier(nullptr);
    Notifier.SetZelConnection(ZelData->ZelConnection);
    for (TZelChannel Channel : {scContact, scTask, scHistory, scGift, scPicture}) {
        Notifier.SetZelChannel(Channel);
        Notifier.BroadcastDataChange();
    }
}

void TOrvZelMainForm::ToolsAccessMenuActionExecute(TObject*)
{
    PopupMenuForButton(AccessDropDownMenu, AccessButton);
}

void TOrvZelMainForm::FileImportOutlookActionExecute(TObject*) { DoImportContacts(); }

void TOrvZelMainForm::ToolsOutlookDropDownMenuActionExecute(TObject*)
{
    PopupMenuForButton(OutlookDropDownMenu, OutlookButton);
}

void TOrvZelMainForm::ToolsSyncWithOutlookContactsActionExecute(TObject*) { DoEasyOutlookSync_Contacts({}, false); }
void TOrvZelMainForm::ToolsSyncWithOutlookTasksActionExecute(TObject*) { DoEasyOutlookSync_Tasks(); }
void TOrvZelMainForm::ToolsSyncWithOutlookAppointmentsActionExecute(TObject*) { DoEasyOutlookSync_Appts(); }
void TOrvZelMainForm::ToolsSendContactToOutlookActionExecute(TObject*) { SendShownContactToOutlook(); }
void TOrvZelMainForm::ToolsSendGroupToOutlookActionExecute(TObject*) { SendShownGroupToOutlook(); }
void TOrvZelMainForm::ToolsSyncWithOutlookSettingsActionExecute(TObject*) { DoEasyOutlookSync_Settings(); }

void TOrvZelMainForm::ToolsAccessSetAccessDBActionExecute(TObject*) { ZelData->SqlExporter->PromptToSetQueryMDB(); }

void TOrvZelMainForm::ToolsAccessEditQueriesActionExecute(TObject*) { ZelData->SqlExporter->EditQueries(); }


void TOrvZelMainForm::FillSavedQueries(TMenuItem* Menu)
{
    // The query list is fetched each time a menu opens, so a query added or renamed through
    // EditQueries shows up at the next opening. The names are needed only during the call that
    // adds them to the menu.
    TOrvStringList Names;
    ZelData->SqlExporter->GetQueryList(&Names);
    AddStringsToMenu(Menu, 3, &Names, true, [this](TObject* Item) { SavedQueryClick(Item); });
}

void TOrvZelMainForm::SavedQueriesMenuClick(TObject* Sender) { FillSavedQueries(static_cast<TMenuItem*>(Sender)); }

void TOrvZelMainForm::AccessDropDownMenuPopup(TObject* Sender)
{
    // The sender is the popup menu itself, whose entries hang below its root item;
    // SavedQueriesMenuClick gets a menu item as its sender and can pass it on directly.
    FillSavedQueries(static_cast<TPopupMenu*>(Sender)->Items());
}

void TOrvZelMainForm::SavedQueryClick(TObject* Sender)
{
    // The query to run is taken from the item's hint, not from its caption, so whatever fills
    // these menus must put the query's name there.
    ZelData->SqlExporter->RunQuery(static_cast<TMenuItem*>(Sender)->Hint());
}

// Path is expected to be one that ProgramBeside found during the first activation, and is not
// checked again here.
void TOrvZelMainForm::StartProgramBeside(const WideString& Path)
{
    // The program itself, not the desktop's opener, which takes a program
    // for a document it has no viewer for.
    StartProgram(Path, WideExtractFilePath(GetExeFileName()));
}

void TOrvZelMainForm::ToolsOrvSyncActionExecute(TObject*) { StartProgramBeside(FOrvSyncPath); }


void TOrvZelMainForm::ToolsOrvCryptActionExecute(TObject*) { StartProgramBeside(FOrvCryptPath); }


// Each help action opens the address its hint shows.
void TOrvZelMainForm::HelpOnlineUserGuidesActionExecute(TObject*) { OpenURL(HelpOnlineUserGuidesAction->Hint()); }

void TOrvZelMainForm::HelpOnlineSupportCenterActionExecute(TObject*)
{
    OpenURL(HelpOnlineSupportCenterAction->Hint());
}

// The commands sit in submenus, which the form's own update does not reach.
// Each change rebuilds the native menu, so only changes are made.
void TOrvZelMainForm::UpdateActions()
{
    TOrvMdiMainForm::UpdateActions();
    // Runs the update handler of every action in the list, including those whose menu is closed.
    for (int I = 0; I < MainActionList->ActionCount(); ++I)
        MainActionList->Actions(I)->Update();
    // The rules come last, so for a command they know they override what the action's own update
    // handler has just set.
    ApplyCommandRules();
}

TMainCommandConditions TOrvZelMainForm::CommandConditions() const
{
    const bool Connected = DatabaseConnected();
    // Follows ZelData even when no database is connected, so the data module must outlive the
    // window's update passes.
    const TOrvAccessLink* Link = ZelData->SqlExporter;
    TMainCommandConditions Conditions;
    Conditions.Connected = Connected;
    Conditions.ContactsActive = ContactsFormIsActive();
    Conditions.Word = OfficeAppInstalled(oaWord);
    Conditions.AddressBook = FAddressBookStore;
    // The data sets are asked for their state only while a database is open. One of the three in
    // edit or insert state is enough, so a changed gift counts although the contact itself is
    // unchanged.
    Conditions.Editing = Connected && (IsEditing(ZelData->DisplayContact) || IsEditing(ZelData->ContactGift) ||
                                       IsEditing(ZelData->ContactPicture));
    // The order matters: a file must be named, then the link must have a connection object, and
    // only then is that object asked whether it is connected. Each test stops the chain, so a null
    // connection is not followed.
    Conditions.QueryDatabaseLinked =
        !Link->QueryMDB().empty() && Link->QueryConnection() && Link->QueryConnection()->Connected();
    Conditions.OrvSyncKept = !FOrvSyncPath.empty();
    Conditions.OrvCryptKept = !FOrvCryptPath.empty();
    Conditions.NewDatabasePossible = FirstContactFormInstalled();
    return Conditions;
}

void TOrvZelMainForm::ApplyCommandRule(TOrvAction* Action, const TMainCommandConditions& Conditions)
{
    // Availability holds an answer only when the rules know the name. For an unknown command the
    // function returns false and the action keeps the state it has, so leaving a command out of
    // the rules means managing it elsewhere.
    TCommandAvailability Availability;
    if (!MainCommandAvailability(Action->Name(), Conditions, Availability))
        return;
    if (Action->Enabled() != Availability.Enabled)
        Action->SetEnabled(Availability.Enabled);
    if (Action->Visible() != Availability.Visible)
        Action->SetVisible(Availability.Visible);
}

void TOrvZelMainForm::ApplyCommandRules()
{
    // Taken once for the whole pass: all commands are judged by the same state, and the costlier
    // questions, such as whether Word is installed, are not repeated for each action.
    const TMainCommandConditions Conditions = CommandConditions();
    for (int I = 0; I < MainActionList->ActionCount(); ++I) {
        // An action of another class gives null here and is passed over.
        auto* Action = dynamic_cast<TOrvAction*>(MainActionList->Actions(I));
        // A command whose window is not there yet stays as its description has it.
        if (Action != nullptr && Action->OnExecute)
            ApplyCommandRule(Action, Conditions);
    }
    TCommandAvailability Availability;
    // These three menus are looked up by their own names like commands. The comparison runs only
    // after the rules have filled Availability, and only the enabled state is applied; a submenu's
    // visibility stays as it is.
    for (TOrvMenuItem* Menu : {FileImportItem, ToolsWordMenu, ToolsOutlookMenu})
        if (MainCommandAvailability(Menu->Name(), Conditions, Availability) && Menu->Enabled() != Availability.Enabled)
            Menu->SetEnabled(Availability.Enabled);
}

void TOrvZelMainForm::FileExportCurrentGroupActionExecute(TObject*)
{
    TZelData* data = ZelData;
    TOrvFilteredContactTable* group = data->DisplayContact;
    // A GroupSQL of TRUE is a condition every row meets, so it is handed over as empty text,
    // meaning no restriction; any other condition goes as it stands. The callback saves the fields
    // chosen through the data pointer it has copied.
    PromptToExportCurrentGroup(
        group->GroupSQL() == u"TRUE" ? WideString() : group->GroupSQL(), group->GroupOrderBy(),
        data->ZelConnection->GetStrProp(skDefaultExportFields), GetSQLForContact, data->SqlExporter,
        [data](const WideString& Text) { data->SaveDefaultExportFields(Text); }, group);
}


void TOrvZelMainForm::ToolsLateDonorReportActionExecute(TObject*) { ShowLateDonorReport(); }

void TOrvZelMainForm::ToolsContributionReportActionExecute(TObject*) { ShowContributionReport(); }

void TOrvZelMainForm::ViewZelAnalysisActionExecute(TObject*) { ShowZelAnalysisForm(); }

void TOrvZelMainForm::ToolsAppealTrackActionExecute(TObject*) { ShowModalAndFree<TAppealTrackForm>(); }

void TOrvZelMainForm::ToolsBirthdayReportActionExecute(TObject*) { ShowModalAndFree<TBirthdayReportForm>(); }

void TOrvZelMainForm::ToolsManualGiftInputActionExecute(TObject*) { ShowGiftInputForm(); }

void TOrvZelMainForm::FileMaintenanceActionExecute(TObject*) { ShowMaintenanceForm(); }

void TOrvZelMainForm::HelpSysInfoActionExecute(TObject*) { ShowSystemInfoDlg(); }

void TOrvZelMainForm::HelpAboutActionExecute(TObject*) { ShowAboutBox(); }

void TOrvZelMainForm::ToolsAllPicturesActionExecute(TObject*) { ShowPictureForm(); }
void TOrvZelMainForm::ToolsOptionsActionExecute(TObject*) { ShowOptionsForm(); }

void TOrvZelMainForm::HelpCheckWebForUpgradeExecute(TObject*)
{
    // Reads the same update file as the check in FormActivate, but here at the user's request and
    // with what is needed to go on to the setup program.
    CheckForUpgrade(OrvDownloadFolderUrl() + WideString(UpdateFileName), OrvSetupProgramUrl(), u"SetupOrvZel.exe",
                    u"Software\\Orv\\OrvZel");
}

void TOrvZelMainForm::ToolsWordDropDownMenuActionExecute(TObject*)
{
    PopupMenuForButton(WordDropDownMenu, WordButton);
}

void TOrvZelMainForm::ToolsMergeWithWordActionExecute(TObject*) { ShowMergeToWordForm(); }

void TOrvZelMainForm::ToolsMergeFavoritesEditActionExecute(TObject*) { ShowMergeFavoritesForm(); }

void TOrvZelMainForm::WordActionUpdate(TObject* Sender)
{
    // Sets the state directly, without the rules table. During UpdateActions the rules still run
    // afterwards, so for a command they list this result may be replaced.
    static_cast<TOrvAction*>(Sender)->SetEnabled(OfficeAppInstalled(oaWord) && ContactsFormIsActive() &&
                                                 DatabaseConnected());
}

void TOrvZelMainForm::MergeFavoriteLinkDataChange(TObject*)
{
    // The constructor sets the handlers before it gives the link a table, so a notification may
    // come while there is none yet; it is ignored.
    if (MergeFavoriteLink == nullptr || MergeFavoriteLink->OrvTable() == nullptr)
        return;
    // Both Word menus, the one in the main menu and the button's drop-down, are filled from the
    // same table with the same handler, so they offer the same favorites. The handler tells the
    // items apart by their tags.
    const TNotifyEvent Click = [this](TObject* Sender) { MergeFavoriteItemClick(Sender); };
    ListTable_PopulateMenu(ZelData->MergeFavorite, ToolsWordMenu, 3, true, Click);
    ListTable_PopulateMenu(ZelData->MergeFavorite, WordDropDownMenu->Items(), 3, true, Click);
}

void TOrvZelMainForm::MergeFavoriteItemClick(TObject* Sender)
{
    // The tag identifies the favorite, so the text of the menu item plays no part in finding it.
    // It is narrowed to Integer, the type DoMergeFavorite is given.
    DoMergeFavorite(static_cast<Integer>(static_cast<TMenuItem*>(Sender)->Tag()));
}

// OrvZel's main window: the MDI frame with the menus, tool bar, shortcut bar
// and status bar, the commands of the main menu, the reactions to the
// database opening and closing, the once-per-run work of the first
// activation, and the receiver of data files that a second OrvZel hands over.
//
// Invariants:
//  - Before the first activation a connect only changes the caption; from
//    then on every connect also runs the open-database steps.
//  - The OrvSync and OrvCrypt paths are decided once, at the first
//    activation, and stay as they were for the rest of the run.
#pragma once

#include "MainActionRules.h"
#include "OrvMdiForms.h"

#include <memory>
#include <vector>

class TOrvAction;
class TOrvActionList;
class TOrvDataChangeNotifier;
class TOrvMainMenu;
class TOrvMenuItem;
class TOrvPanel;
class TOrvPopupMenu;
class TOrvSpeedButton;
class TOrvTableLink;
class TOrvBevel;
class TOrvZelSyncFileReceiver;
class TStream;

// The switch that hands a data file to a running OrvZel.
inline constexpr WideStringView SyncDataSwitch = u"/sync:edata";

class TOrvZelMainForm : public TOrvMdiMainForm {
public:
    explicit TOrvZelMainForm(TComponent* AOwner);
    ~TOrvZelMainForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- once per run and per database ----
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void DealWithOpenDatabase();
    // Keeps the open database, or that none is open, for the next start.
    void RememberDatabase();
    void OrvZelConnectionNotifierConnectionChange(TObject* Sender);
    // Frees every MDI child, the last first.
    void CloseAllWindows();
    // The last panel of the status bar; nothing when it has none.
    void SetRightStatusPanel(const WideString& Text);
    // The background version check's answer (null when the fetch failed).
    void OnVersionCheck(TStream* Stream);
    // Opens the data-file import for a file handed over or named on the
    // command line.
    void OpenDataFileImport(const WideString& FileName);

    bool Activated() const { return FActivated; }
    const WideString& OrvSyncPath() const { return FOrvSyncPath; }
    const WideString& OrvCryptPath() const { return FOrvCryptPath; }

    // ---- actions ----
    void FileNewActionExecute(TObject*);
    void FileOpenActionExecute(TObject*);
    void FileCloseActionExecute(TObject*);
    void FileSaveActionExecute(TObject*);
    void FileImportContactsActionExecute(TObject*);
    void ToolsAddressGiftInputFromFileExecute(TObject*);
    void ToolsGiftInputFromWebActionExecute(TObject*);
    void ToolsAddressInputFromWebActionExecute(TObject*);
    void ConnectedActionUpdate(TObject*);
    // Takes an import back: deletes the contacts of IDs without asking for
    // each (the user's own contact is still refused by the table).
    void DeleteImportedContactIDs(const std::vector<Integer>& IDs);
    void FileCompactDBActionExecute(TObject*);
    void FileExitActionExecute(TObject*);
    void ViewContactsActionExecute(TObject*);
    void ViewTasksActionExecute(TObject*);
    void ViewScheduleActionExecute(TObject*);
    void ViewContactListActionExecute(TObject*);
    void ViewContactListActionUpdate(TObject*);
    void ViewShortcutBarActionExecute(TObject*);
    void ViewShortcutBarActionUpdate(TObject*);
    void ViewToolBarsActionExecute(TObject*);
    void ViewToolBarsActionUpdate(TObject*);
    void ViewStatusBarActionExecute(TObject*);
    void ViewStatusBarActionUpdate(TObject*);
    void ViewRefreshActionExecute(TObject*);
    void ToolsAccessMenuActionExecute(TObject*);
    void ToolsAccessSetAccessDBActionExecute(TObject*);
    void ToolsAccessEditQueriesActionExecute(TObject*);
    // The saved queries of the linked query database after the Access
    // menus' first three items; a click runs the one named by the item's hint.
    void SavedQueriesMenuClick(TObject* Sender);
    void AccessDropDownMenuPopup(TObject* Sender);
    void FillSavedQueries(TMenuItem* Menu);
    void SavedQueryClick(TObject* Sender);
    void ToolsOrvSyncActionExecute(TObject*);
    void ToolsOrvCryptActionExecute(TObject*);
    // The address-book synchronisation's commands.
    void FileImportOutlookActionExecute(TObject*);
    void ToolsOutlookDropDownMenuActionExecute(TObject*);
    void ToolsSyncWithOutlookContactsActionExecute(TObject*);
    void ToolsSyncWithOutlookTasksActionExecute(TObject*);
    void ToolsSyncWithOutlookAppointmentsActionExecute(TObject*);
    void ToolsSendContactToOutlookActionExecute(TObject*);
    void ToolsSendGroupToOutlookActionExecute(TObject*);
    void ToolsSyncWithOutlookSettingsActionExecute(TObject*);
    void HelpOnlineUserGuidesActionExecute(TObject*);
    void HelpOnlineSupportCenterActionExecute(TObject*);
    void FileExportCurrentGroupActionExecute(TObject*);
    void ToolsLateDonorReportActionExecute(TObject*);
    void ToolsContributionReportActionExecute(TObject*);
    void ViewZelAnalysisActionExecute(TObject*);
    void ToolsAppealTrackActionExecute(TObject*);
    void ToolsBirthdayReportActionExecute(TObject*);
    void ToolsManualGiftInputActionExecute(TObject*);
    void FileMaintenanceActionExecute(TObject*);
    void HelpSysInfoActionExecute(TObject*);
    void HelpAboutActionExecute(TObject*);
    void ToolsAllPicturesActionExecute(TObject*);
    void ToolsOptionsActionExecute(TObject*);
    void HelpCheckWebForUpgradeExecute(TObject*);
    // The merge's commands: Word installed, the contacts window active and a database open.
    void ToolsWordDropDownMenuActionExecute(TObject*);
    void ToolsMergeWithWordActionExecute(TObject*);
    void ToolsMergeFavoritesEditActionExecute(TObject*);
    void WordActionUpdate(TObject*);
    // One item per merge favourite after the first three of both Word menus.
    void MergeFavoriteLinkDataChange(TObject*);
    void MergeFavoriteItemClick(TObject* Sender);

    // The components of the form description that code reaches.
    TOrvActionList* MainActionList = nullptr;
    TOrvMainMenu* MainMenu = nullptr;
    TOrvPanel* ShortCutBar = nullptr;
    TOrvBevel* ViewSep1 = nullptr;
    TOrvSpeedButton* ContactsButton = nullptr;
    TOrvSpeedButton* TasksButton = nullptr;
    TOrvSpeedButton* ScheduleButton = nullptr;
    TOrvSpeedButton* AnalysisButton = nullptr;
    TOrvSpeedButton* AccessButton = nullptr;
    TOrvSpeedButton* OutlookButton = nullptr;
    TOrvSpeedButton* WordButton = nullptr;
    TOrvPopupMenu* WordDropDownMenu = nullptr;
    TOrvPopupMenu* AccessDropDownMenu = nullptr;
    TOrvPopupMenu* OutlookDropDownMenu = nullptr;
    TOrvMenuItem* FileImportItem = nullptr;
    TOrvMenuItem* ToolsOutlookMenu = nullptr;
    TOrvMenuItem* ToolsWordMenu = nullptr;
    TOrvAction* FileNewAction = nullptr;
    TOrvAction* ViewShortcutBarAction = nullptr;
    TOrvAction* FileExportCurrentGroupAction = nullptr;
    TOrvAction* ToolsSendContactToOutlookAction = nullptr;
    TOrvAction* ToolsSendGroupToOutlookAction = nullptr;
    TOrvAction* HelpOnlineUserGuidesAction = nullptr;
    TOrvAction* HelpOnlineSupportCenterAction = nullptr;
    TOrvDataChangeNotifier* OrvZelConnectionNotifier = nullptr;
    TOrvTableLink* MergeFavoriteLink = nullptr;

    void UpdateActions() override;

protected:
    void BeforeDestruction() override;

private:
    // The four view buttons of the tool bar show exactly while the shortcut
    // bar is hidden.
    void MatchToolBarToShortCutBar();
    void StartProgramBeside(const WideString& Path);
    void ReportAtFirstIdleForTests();
    // Enables and shows each command as the rules table says.
    TMainCommandConditions CommandConditions() const;
    void ApplyCommandRule(TOrvAction* Action, const TMainCommandConditions& Conditions);
    void ApplyCommandRules();

    bool FActivated = false;
    // Looked up once, when the window is made, as the office programs are.
    bool FAddressBookStore = false;
    WideString FOrvSyncPath;
    WideString FOrvCryptPath;
    std::unique_ptr<TOrvZelSyncFileReceiver> FSyncFileReceiver;
};

extern TOrvZelMainForm* OrvZelMainForm;

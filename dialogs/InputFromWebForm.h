// What the two web download wizards share: the organisation box and the
// organisation list, the login and its password, the balance, the banner,
// the download with its saved answer for "Retry Last Download", and the busy
// and cancel flags of the processing. A wizard's form holds these controls
// beside its own; the subclass supplies the request's dates and the
// processing of an answer.
//
// Invariants:
//  - While an answer is processed (busy), closing is refused and asks the
//    matching to stop.
//  - The window frees itself when closed.
#pragma once

#include "OrvDataFileImport.h"
#include "OrvVynForms.h"
#include "OrvWebDownload.h"

#include <functional>
#include <memory>
#include <vector>

class TOrvBannerAdBrowser;
class TOrvButton;
class TOrvComboBox;
class TOrvEdit;
class TOrvImage;
class TOrvLabel;
class TOrvPageControl;
class TOrvPanel;
class TOrvProgressBar;
class TOrvTabSheet;
class TOrvLinkedTable;
class TOrvTableLink;
class TMenuItem;
class TOrvFetchUrl;
class TZelDataChangeNotifier;

class TInputFromWebForm : public TOrvVynForm {
public:
    explicit TInputFromWebForm(TComponent* AOwner);
    ~TInputFromWebForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The database, how contact figures are recalculated, and where the
    // organisation list is fetched from; fills the organisation box.
    void SetDatabase(TOrvZelDatabase* Database, const TGiftRecalculation& Recalculation, const WideString& SiteUrl);
    TWebDownloadSession& Session() { return *FSession; }

    // A new wizard of one class over the database, not shown yet.
    using TWizardFactory = std::function<TInputFromWebForm*()>;
    // The open wizards of a class; a wizard is in its class's list from its
    // set-up to its destruction.
    static const std::vector<TInputFromWebForm*>& OpenWizards(const TClassInfo& Class);
    // Brings up the last open wizard of the class when there are at least as
    // many as login profiles; otherwise shows a new one.
    static TInputFromWebForm* ShowInputFromWebForm(const TClassInfo& Class, TOrvZelDatabase* Database,
                                                   const TWizardFactory& Factory);
    // Remembers the login profile as the last one, and shows a new wizard
    // on it that downloads at once.
    static TInputFromWebForm* StartInputFromWebForm(TOrvZelDatabase* Database, Integer LoginProfileID,
                                                    const TWizardFactory& Factory);
    // How "Download All" makes the wizards of the other login profiles.
    void SetWizardFactory(TWizardFactory Factory) { FWizardFactory = std::move(Factory); }

    void OrgBoxChange(TObject* Sender);
    // With Shift held, the box offers "Custom..." (a settings address typed
    // by the user).
    void OrgBoxDropDown(TObject* Sender);
    void LoadOrgsButtonClick(TObject* Sender);
    void AccountIDTxtChange(TObject* Sender);
    void PwdTxtChange(TObject* Sender);
    void SetupPageNextBtnClick(TObject* Sender);
    void DatePrevBtnClick(TObject* Sender);
    virtual void DownLoadBtnClick(TObject* Sender);
    void DownloadAllBtnClick(TObject* Sender);
    void RetryBtnClick(TObject* Sender);
    void CancelDownloadBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);
    // Fetches the logo again (enabled once the login has a profile and the
    // settings are loaded).
    void ReloadLogoClick(TObject* Sender);
    // With Ctrl held, asks for the balance at once (under a progress window).
    void AcctBalancePanelClick(TObject* Sender);
    // The balance in the foreground; the background fetch ends.
    void ForceBalanceDownload();

    TOrvImage* Image1 = nullptr;
    TOrvPageControl* PageControl1 = nullptr;
    TOrvTabSheet* Tab_SetupAccount = nullptr;
    TOrvTabSheet* Tab_DateRange = nullptr;
    TOrvTabSheet* Tab_Downloading = nullptr;
    TOrvTabSheet* Tab_FinalSync = nullptr;
    TOrvComboBox* OrgBox = nullptr;
    TOrvButton* LoadOrgsButton = nullptr;
    TOrvComboBox* AccountIDTxt = nullptr;
    TOrvEdit* PwdTxt = nullptr;
    TOrvLabel* AccountHelpLbl = nullptr;
    TOrvButton* RetryBtn1 = nullptr;
    TOrvButton* RetryBtn2 = nullptr;
    TOrvButton* DownloadAllBtn = nullptr;
    TOrvButton* SetupPageNextBtn = nullptr;
    TOrvButton* DownLoadBtn = nullptr;
    TOrvLabel* StatusLbl = nullptr;
    TOrvProgressBar* ProgressBar1 = nullptr;
    TOrvButton* CancelDownloadBtn = nullptr;
    TOrvButton* SyncBtn = nullptr;
    TOrvPanel* AcctBalancePanel = nullptr;
    TOrvLabel* AccountBalanceLbl = nullptr;
    // Made in code: the page's engine is not streamed.
    TOrvBannerAdBrowser* AdBanner = nullptr;
    // The logo's popup menu item "Reload Logo".
    TMenuItem* ReloadLogoItem = nullptr;

    // Coming back to the window after the linked table changed elsewhere
    // re-processes the saved answer 300 ms later (while on the download
    // page or a later one, before the synchronisation), so the review lists
    // show the data as it now is; leaving the window forgets the changes.
    void Activate() override;
    void Deactivate() override;

protected:
    bool CloseQuery() override;
    void DoClose(TCloseAction& Action) override;
    // The table whose changes the review pages depend on.
    virtual TOrvLinkedTable* LinkedTable() const = 0;
    // The synchronisation began: no more re-processing.
    void MarkSynchronised() { FSynchronised = true; }

    // Called by the subclass's constructor once its form is loaded.
    void InitWizard();
    virtual WideString GetActionType() const = 0;
    virtual WideString GetLastDownloadFileName() const = 0;
    // The date page's values for the verified login's profile.
    virtual void AssignDownloadTabDefaults() = 0;
    virtual TDateTime GetAdjustedFromDate() const = 0;
    virtual TDateTime GetAdjustedToDate() const = 0;
    // A saved answer was read back: the subclass takes its dates.
    virtual void SavedAnswerLoaded() {}
    // The subclass's matching of the checked answer.
    virtual void GroomRawText() = 0;

    void ShowPage(TOrvTabSheet* Page);
    void UpdateButtons();
    // Checks the answer and runs GroomRawText with the busy flag; an error
    // returns to the date page and passes on.
    void ProcessRawText();
    // Runs Step with the busy flag; an error returns to the date page.
    void RunBusy(const std::function<void()>& Step);
    bool MatchContactsDefault(TOrvDate AddressLastSync);

    TOrvZelDatabase* FDatabase = nullptr;
    TGiftRecalculation FRecalculation;
    std::unique_ptr<TWebDownloadSession> FSession;
    bool FBusy = false;
    bool FCancelRequested = false;

    // The settings, the date page of the verified login and the download,
    // without the user's steps.
    void StartDownload();

private:
    void FillOrgBox();
    // The settings' logo in Image1.
    void ShowLogo();
    // The settings are fetched in the background once an organisation is
    // chosen, following their redirects; the steps that need them end that
    // fetch and load them in the foreground.
    void FetchSettingsInBackground(const WideString& Url, int Redirects);
    const TOrvQuerySettings& LoadSettings();
    // Banner, portal, balance, help link and logo of the loaded settings.
    void HandleSettings();
    // The balance of the typed login, unless it was last asked for the same.
    void FetchBalanceInBackground();
    void ShowBalance(const WideString& Text, const WideString& Hint, TAlignment Alignment);
    // Ends a background fetch of this window (one that finished has gone).
    void EndFetch(TComponent*& Fetch);
    // The organisation's portal page over the logo while the login has a
    // profile and the settings name one; removed otherwise.
    void UpdateWebPortal();
    // Asks for a settings address; its host becomes the box's second entry.
    void ChooseCustomQuery();
    // The organisation and login of the last used login profile.
    void SelectLastLoginProfile();
    Integer LastLoginProfileID();

    void ReprocessSavedAnswer();
    // "Download All" is offered once there are more than 2 login profiles.
    void OrgNotifierChange();

    std::vector<TInputFromWebForm*>* FOpenWizards = nullptr;
    TWizardFactory FWizardFactory;
    TOrvTableLink* FDataLink = nullptr;
    TZelDataChangeNotifier* FOrgNotifier = nullptr;
    TOrvBannerAdBrowser* FPortal = nullptr;
    // The portal address and body last sent.
    WideString FPortalRequest;
    TOrvFetchUrl* FWebLogFetch = nullptr;
    TComponent* FSettingsFetch = nullptr;
    TComponent* FBalanceFetch = nullptr;
    // The address and body of the last background balance request.
    WideString FBalanceRequest;
    bool FDataChanged = false;
    // The wizard gave way to a dialog of its own (a reason, a gift to edit).
    bool FLostToOwnDialog = false;
    bool FSynchronised = false;
    Cardinal FRetryTimer = 0;
    // Fetches the organisation list once the new window shows, when it knows none.
    Cardinal FOrgListTimer = 0;

    WideString FSiteUrl;
    WideString FCustomName;
    WideString FCustomUrl;
    std::vector<TOrvOrgListEntry> FOrgList;
};

/*
 * Runs the part of a web download that its wizard classes share: choosing organisation and login,
 * fetching settings, logo and balance, downloading, and processing the saved answer. The
 * constructor makes no controls, so InitWizard has to follow once they exist, and SetDatabase
 * after that. TWebDownloadSession holds the chosen organisation, login and settings, and the
 * handlers keep it in step with the edit fields. Settings and balance are fetched in the
 * background while the user types, and fetched again in the foreground when a step depends on
 * them. Changes to the linked table made elsewhere lead to a second processing of the saved
 * answer.
 */
#include "InputFromWebForm.h"

#include "AdoRecordset.h"
#include "IntegerText.h"
#include "OrvBannerAdBrowser.h"
#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvLinkedTable.h"
#include "OrvLoginProfileTable.h"
#include "Menus.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "Pictures.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "UnicodeText.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "SysUtils.h"
#include "WidgetSet.h"
#include "ZelConnection.h"

#include <algorithm>
#include <map>
#include <utility>

ORV_RESOURCESTRING(InputFromWebForm, SNoItemsReceived, "No items received.");
ORV_RESOURCESTRING(InputFromWebForm, SEnterPassword, "Please enter a password.");
ORV_RESOURCESTRING(InputFromWebForm, SAccountNotSelected, "Internal Error: Account not selected.");
ORV_RESOURCESTRING(InputFromWebForm, SNoOrganization, "Internal Error: No organization selected.");
ORV_RESOURCESTRING(InputFromWebForm, SAccountBalance, "Account Balance:  ");
ORV_RESOURCESTRING(InputFromWebForm, SCustomEntry, "Custom...");
ORV_RESOURCESTRING(InputFromWebForm, SCustomQueryTitle, "Custom Query.ini");
ORV_RESOURCESTRING(InputFromWebForm, SCustomQueryPrompt, "Please enter the Query.ini URL.");
ORV_RESOURCESTRING(InputFromWebForm, SReloadLogo, "Reload Logo");
ORV_RESOURCESTRING(InputFromWebForm, SRetrievingBalance, "Retrieving Account Balance...");

namespace {

// The stored organisations a download can use, by their settings name.
struct TStoredOrg {
    Integer ID = 0;
    WideString QueryIniName;
    WideString QueryIni;
};

// Skips rows that cannot be downloaded from: those with an empty name, the name "None" or a name
// starting with ImportLoginPrefix. A result of 0 from rfind with start 0 means "begins with".
std::vector<TStoredOrg> StoredOrgs(TOrvZelDatabase* Database)
{
    std::vector<TStoredOrg> orgs;
    TAdoRecordset rows;
    rows.Open(Database->CheckEngine(),
              u"SELECT OrganizationID, QueryIniName, QueryIni FROM Organization ORDER BY QueryIniName", cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        TStoredOrg org{rows.Value(0).AsInteger(), VarToWideStr(rows.Value(1)), VarToWideStr(rows.Value(2))};
        // The data-file import's own organisations have no web site.
        if (org.QueryIniName.empty() || org.QueryIniName == u"None" || org.QueryIniName.rfind(ImportLoginPrefix, 0) == 0)
            continue;
        orgs.push_back(org);
    }
    return orgs;
}

} // namespace

TInputFromWebForm::TInputFromWebForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
}

// The timer callbacks use this object, so timers still running are stopped first. The wizard list
// is reached through the stored pointer because a virtual ClassInfo call would no longer give the
// derived class here. The pointer is null if SetDatabase never ran.
TInputFromWebForm::~TInputFromWebForm()
{
    if (FRetryTimer != 0)
        WidgetSet().KillTimer(FRetryTimer);
    if (FOrgListTimer != 0)
        WidgetSet().KillTimer(FOrgListTimer);
    if (FOpenWizards != nullptr)
        FOpenWizards->erase(std::remove(FOpenWizards->begin(), FOpenWizards->end(), this), FOpenWizards->end());
}

namespace {

// Keeps one list for each wizard class, keyed by the address of its class info. References into a
// std::map stay valid when others are added, which lets a form hold on to its list in
// FOpenWizards.
std::vector<TInputFromWebForm*>& WizardsOf(const TClassInfo& Class)
{
    static std::map<const TClassInfo*, std::vector<TInputFromWebForm*>> Lists;
    return Lists[&Class];
}

Integer LoginProfileCount(TOrvZelDatabase* Database)
{
    TAdoRecordset rows;
    rows.Open(Database->CheckEngine(), u"SELECT COUNT(*) FROM LoginProfile", cmdText);
    return rows.Value(0).AsInteger();
}

// A new wizard opens whole inside the screen's work area, in its middle, each
// further window of its class stepped down and to the right as the desktop
// cascades new windows; the window manager's own choice may put a window of
// this size partly past the screen's edge.
void PlaceNewWizard(TInputFromWebForm* Form, std::size_t OpenBefore)
{
    const TRect area = WidgetSet().GetWorkArea();
    // The offset grows by 24 pixels per open window and starts over after eight: 3 open before
    // give 72, 7 give 168, and 8 give 0 again.
    const int step = 24 * static_cast<int>(OpenBefore % 8);
    // Set before the bounds so that showing the form keeps the place computed here.
    Form->SetPosition(poDesigned);
    const TRect place = KeepOnWorkArea(Bounds(area.Left + (area.Width() - Form->Width()) / 2 + step,
                                              area.Top + (area.Height() - Form->Height()) / 2 + step, Form->Width(),
                                              Form->Height()));
    Form->SetBounds(place.Left, place.Top, place.Width(), place.Height());
}

} // namespace

const std::vector<TInputFromWebForm*>& TInputFromWebForm::OpenWizards(const TClassInfo& Class)
{
    return WizardsOf(Class);
}

// Opens a new wizard while fewer are open than there are login profiles; otherwise it raises the
// newest one. With 2 profiles and 2 open wizards no third appears. The first wizard opens even
// with 0 profiles, since that is where a new user sets one up.
TInputFromWebForm* TInputFromWebForm::ShowInputFromWebForm(const TClassInfo& Class, TOrvZelDatabase* Database,
                                                           const TWizardFactory& Factory)
{
    const std::vector<TInputFromWebForm*>& open = WizardsOf(Class);
    if (!open.empty() && static_cast<Integer>(open.size()) >= LoginProfileCount(Database)) {
        TInputFromWebForm* last = open.back();
        last->Show();
        last->BringToFront();
        return last;
    }
    // Counted before the factory runs: "open" refers to the live list, and SetDatabase adds the
    // new form to it.
    const std::size_t openBefore = open.size();
    TInputFromWebForm* form = Factory();
    form->SetWizardFactory(Factory);
    PlaceNewWizard(form, openBefore);
    form->Show();
    return form;
}

// Opens a wizard for a given profile and starts its download without the user. Unlike
// ShowInputFromWebForm it sets no limit on the number of open wizards.
TInputFromWebForm* TInputFromWebForm::StartInputFromWebForm(TOrvZelDatabase* Database, Integer LoginProfileID,
                                                            const TWizardFactory& Factory)
{
    // Has to precede the factory call, because SetDatabase in the new wizard selects its
    // organisation and login from this setting.
    Database->SetIntProp(skLastLoginProfileID, LoginProfileID);
    TInputFromWebForm* form = Factory();
    form->SetWizardFactory(Factory);
    const std::size_t open = WizardsOf(form->ClassInfo()).size();
    // The new form is already in the list by now, so it is subtracted again. The test for 0 keeps
    // the unsigned count from wrapping round.
    PlaceNewWizard(form, open > 0 ? open - 1 : 0);
    form->Show();
    // The new window shows its own errors and stays open for a retry; the
    // caller goes on.
    try {
        form->StartDownload();
    } catch (const Exception&) {
        Application()->HandleException(form);
    }
    return form;
}

// Built on the first call and shared. Controls that InitWizard creates, such as the banner and the
// logo menu, have no entry.
const TClassInfo& TInputFromWebForm::StaticClassInfo()
{
    using F = TInputFromWebForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TInputFromWebForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Image1", &F::Image1)
            .Field(u"PageControl1", &F::PageControl1)
            .Field(u"Tab_SetupAccount", &F::Tab_SetupAccount)
            .Field(u"Tab_DateRange", &F::Tab_DateRange)
            .Field(u"Tab_Downloading", &F::Tab_Downloading)
            .Field(u"Tab_FinalSync", &F::Tab_FinalSync)
            .Field(u"OrgBox", &F::OrgBox)
            .Field(u"LoadOrgsButton", &F::LoadOrgsButton)
            .Field(u"AccountIDTxt", &F::AccountIDTxt)
            .Field(u"PwdTxt", &F::PwdTxt)
            .Field(u"AccountHelpLbl", &F::AccountHelpLbl)
            .Field(u"RetryBtn1", &F::RetryBtn1)
            .Field(u"RetryBtn2", &F::RetryBtn2)
            .Field(u"DownloadAllBtn", &F::DownloadAllBtn)
            .Field(u"SetupPageNextBtn", &F::SetupPageNextBtn)
            .Field(u"DownLoadBtn", &F::DownLoadBtn)
            .Field(u"StatusLbl", &F::StatusLbl)
            .Field(u"ProgressBar1", &F::ProgressBar1)
            .Field(u"CancelDownloadBtn", &F::CancelDownloadBtn)
            .Field(u"SyncBtn", &F::SyncBtn)
            .Field(u"AcctBalancePanel", &F::AcctBalancePanel)
            .Field(u"AccountBalanceLbl", &F::AccountBalanceLbl)
            .Method(u"OrgBoxChange", &F::OrgBoxChange)
            .Method(u"OrgBoxDropDown", &F::OrgBoxDropDown)
            .Method(u"LoadOrgsButtonClick", &F::LoadOrgsButtonClick)
            .Method(u"AccountIDTxtChange", &F::AccountIDTxtChange)
            .Method(u"PwdTxtChange", &F::PwdTxtChange)
            .Method(u"SetupPageNextBtnClick", &F::SetupPageNextBtnClick)
            .Method(u"DatePrevBtnClick", &F::DatePrevBtnClick)
            .Method(u"DownLoadBtnClick", &F::DownLoadBtnClick)
            .Method(u"DownloadAllBtnClick", &F::DownloadAllBtnClick)
            .Method(u"RetryBtnClick", &F::RetryBtnClick)
            .Method(u"CancelDownloadBtnClick", &F::CancelDownloadBtnClick)
            .Method(u"CancelBtnClick", &F::CancelBtnClick)
            .Build();
    return Info;
}

// Adds what the wizard creates in code. It needs Image1 and the balance controls to exist, and it
// must run before SetDatabase, whose organisation change already uses the banner. ShowPage works
// here without a session because UpdateButtons tests for one.
void TInputFromWebForm::InitWizard()
{
    AdBanner = new TOrvBannerAdBrowser(this);
    AdBanner->SetParent(this);
    AdBanner->SetBounds(6, 6, 468, 60);
    auto* logoMenu = new TPopupMenu(this);
    ReloadLogoItem = new TMenuItem(logoMenu);
    ReloadLogoItem->SetCaption(WideLoadResString(&SReloadLogo));
    ReloadLogoItem->OnClick = [this](TObject* Sender) { ReloadLogoClick(Sender); };
    logoMenu->Items()->Add(ReloadLogoItem);
    // Decided afresh each time the menu opens, since settings and login change while the wizard is
    // up. Reloading needs both loaded settings and a stored login profile.
    logoMenu->OnPopup = [this](TObject*) {
        ReloadLogoItem->SetEnabled(FSession && FSession->Settings() != nullptr && FSession->FindLoginProfile());
    };
    Image1->SetPopupMenu(logoMenu);
    FWebLogFetch = new TOrvFetchUrl(this);
    AcctBalancePanel->OnClick = [this](TObject* Sender) { AcctBalancePanelClick(Sender); };
    AccountBalanceLbl->OnClick = [this](TObject* Sender) { AcctBalancePanelClick(Sender); };
    ShowPage(Tab_SetupAccount);
}

// Connects the wizard to its database, then fills the organisation box and preselects the last
// login. The session comes first, since selecting an organisation already works through it.
void TInputFromWebForm::SetDatabase(TOrvZelDatabase* Database, const TGiftRecalculation& Recalculation,
                                    const WideString& SiteUrl)
{
    FDatabase = Database;
    FRecalculation = Recalculation;
    FSiteUrl = SiteUrl;
    FSession = std::make_unique<TWebDownloadSession>(Database, GetActionType(), GetLastDownloadFileName());
    FOpenWizards = &WizardsOf(ClassInfo());
    // The search keeps the form from being listed twice if this method is called again.
    if (std::find(FOpenWizards->begin(), FOpenWizards->end(), this) == FOpenWizards->end())
        FOpenWizards->push_back(this);
    FDataLink = new TOrvTableLink(this);
    // Just noted here. Activate decides whether the change calls for another processing.
    FDataLink->OnDataChange = [this](TObject*) { FDataChanged = true; };
    // The wizard cannot work without its linked table, so it closes when that table is closed or
    // unlinked.
    FDataLink->OnActiveChange = [this](TObject*) {
        if (FDataLink->OrvTable() == nullptr || !FDataLink->OrvTable()->Active())
            Close();
    };
    // Linked after both handlers are set, so that a notification raised by the linking itself
    // finds them.
    FDataLink->SetOrvTable(LinkedTable());
    // "Download All" keeps its form state until the first notification.
    FOrgNotifier = new TZelDataChangeNotifier(this);
    FOrgNotifier->SetZelChannel(scOrganization);
    FOrgNotifier->SetZelConnection(Database);
    FOrgNotifier->OnDataChange = [this](TObject*) { OrgNotifierChange(); };
    FOrgNotifier->OnConnectionChange = [this](TObject*) {
        if (!FDatabase->Connected()) {
            // Returns at once after Release, because OrgNotifierChange would query the lost
            // connection.
            Release();
            return;
        }
        OrgNotifierChange();
    };
    FillOrgBox();
    SelectLastLoginProfile();
    // If no last login was selected and there is just one organisation, that one is taken. The
    // change handler is called directly to load its logins and settings.
    if (OrgBox->ItemIndex() < 0 && OrgBox->Items()->Count() == 1) {
        OrgBox->SetItemIndex(0);
        OrgBoxChange(OrgBox);
    }
    // A first user knows no organisation yet: the list comes by itself,
    // dropped down to choose from, once the window is up.
    if (OrgBox->Items()->Count() == 0 && InternetUseAllowed())
        FOrgListTimer = WidgetSet().SetTimer(100, [this] {
            // Cleared as soon as the timer fires, so that the destructor does not try to stop it.
            FOrgListTimer = 0;
            // In the meantime the user may have loaded the list already, which fills the box or
            // disables the button.
            if (OrgBox->Items()->Count() != 0 || !LoadOrgsButton->Enabled())
                return;
            try {
                LoadOrgsButtonClick(LoadOrgsButton);
                if (OrgBox->Items()->Count() > 0 && OrgBox->Showing())
                    OrgBox->SetDroppedDown(true);
            } catch (const Exception&) {
                Application()->HandleException(this);
            }
        });
}

// Checks the stored ID against the table, because the profile may have been deleted since. Returns
// 0 when it no longer exists.
Integer TInputFromWebForm::LastLoginProfileID()
{
    TAdoRecordset rows;
    rows.Open(FDatabase->CheckEngine(),
              u"SELECT LoginProfileID FROM LoginProfile WHERE LoginProfileID = " +
                  IntToStr(FDatabase->GetIntProp(skLastLoginProfileID)),
              cmdText);
    return rows.Eof() ? 0 : rows.Value(0).AsInteger();
}

void TInputFromWebForm::SelectLastLoginProfile()
{
    if (LastLoginProfileID() == 0) {
        // Without a valid last profile the table's current one is taken and saved as the last. If
        // the table is empty, the query below finds no row and nothing is selected.
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        if (!profiles->IsEmpty())
            FDatabase->SetIntProp(skLastLoginProfileID, profiles->GetQID());
    }
    TAdoRecordset rows;
    rows.Open(FDatabase->CheckEngine(),
              u"SELECT Organization.QueryIniName FROM LoginProfile INNER JOIN Organization ON "
              u"LoginProfile.OrganizationID = Organization.OrganizationID WHERE LoginProfile.LoginProfileID = " +
                  IntToStr(LastLoginProfileID()),
              cmdText);
    if (rows.Eof())
        return;
    // The name may be missing from the box, for instance for an organisation that StoredOrgs
    // leaves out. The box then stays without a selection.
    const int index = OrgBox->Items()->IndexOf(VarToWideStr(rows.Value(0)));
    if (index < 0)
        return;
    OrgBox->SetItemIndex(index);
    OrgBoxChange(OrgBox);
}

void TInputFromWebForm::ShowPage(TOrvTabSheet* Page)
{
    // Must be read before the page is set, as afterwards both would be equal.
    const bool turned = PageControl1->ActivePage() != Page;
    PageControl1->SetActivePage(Page);
    UpdateButtons();
    // The keyboard follows the page to its first control: the control that
    // had it was on the page just hidden (no key would reach the wizard), or
    // the toolkit passed it on to some button of the new page.
    TWinControl* focused = ActiveControl();
    if (turned || focused == nullptr || !focused->Showing())
        if (TWinControl* first = Page->FindNextControl(nullptr, true, true, false))
            first->SetFocus();
}

// Next needs a login name. The retry buttons also need a password, a stored profile and the file
// of that profile's last download. GetQID relies on FindLoginProfile having just moved the profile
// table to the matching record.
void TInputFromWebForm::UpdateButtons()
{
    const bool login = !AccountIDTxt->Text().empty();
    SetupPageNextBtn->SetEnabled(login);
    bool retry = false;
    if (FSession && login && !PwdTxt->Text().empty() && FSession->FindLoginProfile()) {
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        retry = WideFileExists(LastDownloadFile(FDatabase->MdbFileName(), profiles->GetQID(), GetLastDownloadFileName()));
    }
    RetryBtn1->SetEnabled(retry);
    RetryBtn2->SetEnabled(retry);
}

// Rebuilds the box from the stored organisations, then downloaded names not yet present, then the
// user's custom one. The selection is lost, so a caller that needs it has to restore it.
void TInputFromWebForm::FillOrgBox()
{
    const WideString custom = WideLoadResString(&SCustomEntry);
    // Asked before Clear, so that a "Custom..." entry already revealed is still there after the
    // rebuild.
    const bool offersCustom = OrgBox->Items()->IndexOf(custom) >= 0;
    OrgBox->Items()->Clear();
    for (const TStoredOrg& org : StoredOrgs(FDatabase))
        OrgBox->Items()->Add(org.QueryIniName);
    for (const TOrvOrgListEntry& entry : FOrgList)
        if (OrgBox->Items()->IndexOf(entry.Name) < 0)
            OrgBox->Items()->Add(entry.Name);
    // The custom name goes second, at index 1, or at index 0 when the box is still empty.
    if (!FCustomName.empty() && OrgBox->Items()->IndexOf(FCustomName) < 0)
        OrgBox->Items()->Insert(std::min(1, OrgBox->Items()->Count()), FCustomName);
    if (offersCustom)
        OrgBox->Items()->Add(custom);
}

// Holding Shift while opening the box adds the "Custom..." entry, once. A negative key state means
// that the key is down.
void TInputFromWebForm::OrgBoxDropDown(TObject*)
{
    const WideString custom = WideLoadResString(&SCustomEntry);
    if (GetAsyncKeyState(VK_SHIFT) < 0 && OrgBox->Items()->IndexOf(custom) < 0)
        OrgBox->Items()->Add(custom);
}

// Asks for a settings address and enters it in the box under its host name. The box ends up either
// on that entry or with no selection, and OrgBoxChange then updates the rest of the page.
void TInputFromWebForm::ChooseCustomQuery()
{
    WideString url = FSession->QueryIniUrl();
    if (!WideInputQuery(WideLoadResString(&SCustomQueryTitle), WideLoadResString(&SCustomQueryPrompt), url) ||
        Trim(url).empty()) {
        OrgBox->SetItemIndex(-1);
        // Safe from looping: the text is now empty, so OrgBoxChange does not take the "Custom..."
        // branch again but clears the page.
        OrgBoxChange(OrgBox);
        return;
    }
    url = Trim(url);
    WideString scheme, host, object;
    int port = 0;
    GetHttpUrlParts(url, scheme, host, port, object);
    // A single custom entry is kept, so the entry of another host is removed before the new one
    // goes in.
    if (!FCustomName.empty() && FCustomName != host) {
        const int earlier = OrgBox->Items()->IndexOf(FCustomName);
        if (earlier >= 0)
            OrgBox->Items()->Delete(earlier);
    }
    if (OrgBox->Items()->IndexOf(host) < 0)
        OrgBox->Items()->Insert(std::min(1, OrgBox->Items()->Count()), host);
    // Both are stored before OrgBoxChange runs, since it finds the address of a custom entry by
    // comparing with FCustomName.
    FCustomName = host;
    FCustomUrl = url;
    OrgBox->SetItemIndex(OrgBox->Items()->IndexOf(host));
    OrgBoxChange(OrgBox);
}

void TInputFromWebForm::LoadOrgsButtonClick(TObject*)
{
    // Downloaded first: if this throws, the button stays enabled for another try and the box is
    // unchanged.
    FOrgList = DownloadOrganizationList(FSiteUrl, this);
    LoadOrgsButton->SetEnabled(false);
    // FillOrgBox clears the box, so the chosen text is saved and looked up again. If it is no
    // longer there, IndexOf gives -1 and nothing is selected.
    const WideString chosen = OrgBox->Text();
    FillOrgBox();
    OrgBox->SetItemIndex(OrgBox->Items()->IndexOf(chosen));
}

// Finds the address for the chosen name, clears what belonged to the former organisation, and
// loads the logins of the new one. A name without a known address counts as no choice and disables
// the login fields.
void TInputFromWebForm::OrgBoxChange(TObject*)
{
    const WideString name = OrgBox->Text();
    if (name == WideLoadResString(&SCustomEntry)) {
        ChooseCustomQuery();
        return;
    }
    WideString url;
    Integer organizationID = 0;
    // The downloaded list has precedence over the stored address, and the custom address comes
    // last.
    for (const TOrvOrgListEntry& entry : FOrgList)
        if (url.empty() && WideSameText(entry.Name, name))
            url = entry.QueryIni;
    for (const TStoredOrg& org : StoredOrgs(FDatabase))
        if (WideSameText(org.QueryIniName, name)) {
            // The ID is taken even if the address came from the downloaded list, because the
            // stored logins are looked up by it.
            organizationID = org.ID;
            if (url.empty())
                url = org.QueryIni;
        }
    if (url.empty() && !FCustomName.empty() && WideSameText(name, FCustomName))
        url = FCustomUrl;
    AccountIDTxt->Items()->Clear();
    AccountIDTxt->SetText({});
    PwdTxt->SetText({});
    ShowBalance({}, {}, taCenter);
    FBalanceRequest.clear();
    // Ended as well as cleared, or a late answer would show the former account's balance under the
    // new organisation.
    EndFetch(FBalanceFetch);
    AccountHelpLbl->SetVisible(false);
    Image1->Picture()->SetGraphic(nullptr);
    AdBanner->NavigateBanner({}, {}, {});
    delete FPortal;
    FPortal = nullptr;
    FPortalRequest.clear();
    const bool chosen = !name.empty() && !url.empty();
    AccountIDTxt->SetEnabled(chosen);
    PwdTxt->SetEnabled(chosen);
    // Compared before SetOrganization overwrites the old values. Choosing the same organisation
    // again does not fetch its settings anew.
    const bool changed = FSession->QueryIniName() != name || FSession->QueryIniUrl() != url;
    FSession->SetOrganization(chosen ? name : WideString(), chosen ? url : WideString());
    if (!chosen || changed)
        EndFetch(FSettingsFetch);
    if (chosen && changed)
        FetchSettingsInBackground(url, 0);
    if (chosen && organizationID != 0) {
        TOrvStringList logins;
        ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile)
            ->GetLoginsForOrg(organizationID, &logins, true);
        for (int i = 0; i < logins.Count(); ++i)
            AccountIDTxt->Items()->Add(logins.Strings(i));
        if (logins.Count() > 0) {
            // The last used login when it is of this organisation.
            TAdoRecordset last;
            last.Open(FDatabase->CheckEngine(),
                      u"SELECT Login FROM LoginProfile WHERE LoginProfileID = " + IntToStr(LastLoginProfileID()) +
                          u" AND OrganizationID = " + IntToStr(organizationID),
                      cmdText);
            const WideString lastLogin = last.Eof() ? WideString() : VarToWideStr(last.Value(0));
            // If the last used login belongs elsewhere or is not in the list, the first login of
            // this organisation is shown.
            AccountIDTxt->SetText(logins.IndexOf(lastLogin) >= 0 ? lastLogin : logins.Strings(0));
            // Called directly to bring in the stored password and start the balance request.
            AccountIDTxtChange(AccountIDTxt);
        }
    }
    UpdateButtons();
}

// Passes the login to the session and fills in the stored password when a profile exists for it.
// An empty login clears the password field too.
void TInputFromWebForm::AccountIDTxtChange(TObject*)
{
    if (!FSession)
        return;
    const WideString login = AccountIDTxt->Text();
    if (login.empty())
        PwdTxt->SetText({});
    // The session must know the login before FindLoginProfile, which searches by it. The second
    // SetLogin below then hands over the password found.
    FSession->SetLogin(login, PwdTxt->Text());
    if (FSession->FindLoginProfile()) {
        PwdTxt->SetText(
            ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile)->GetQPassword());
        FSession->SetLogin(login, PwdTxt->Text());
    }
    FetchBalanceInBackground();
    UpdateButtons();
}

void TInputFromWebForm::PwdTxtChange(TObject*)
{
    if (FSession) {
        FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
        // A balance asked with the former password must not store this one.
        FetchBalanceInBackground();
    }
    UpdateButtons();
}

// Checks the entries, then proves the login with the site before the date page opens. A step that
// throws leaves the user on the setup page.
void TInputFromWebForm::SetupPageNextBtnClick(TObject*)
{
    if (FSession->QueryIniUrl().empty())
        throw EOrvInternalError(WideLoadResString(&SNoOrganization));
    if (AccountIDTxt->Text().empty())
        throw EOrvInternalError(WideLoadResString(&SAccountNotSelected));
    // Reported as a general error, unlike the two above: a missing password is something the user
    // can leave out, as Next is enabled by the login alone.
    if (PwdTxt->Text().empty())
        throw EOrvGeneralError(WideLoadResString(&SEnterPassword));
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    const TOrvQuerySettings& settings = LoadSettings();
    ShowLogo();
    // The balance answer is the site's word that login and password are right.
    ForceBalanceDownload();
    FSession->VerifyLogin(this);
    // Asks for no second balance: the request just answered is remembered, and
    // FetchBalanceInBackground skips an identical one.
    HandleSettings();
    AssignDownloadTabDefaults();
    CheckVersionsFromOrvQueryIni(settings.Ini.get());
    ShowPage(Tab_DateRange);
}

// Suggests matching if addresses were synchronised before, or if the database already holds
// contacts in number: 10 contacts give true, 9 give false.
bool TInputFromWebForm::MatchContactsDefault(TOrvDate AddressLastSync)
{
    if (AddressLastSync != 0)
        return true;
    TAdoRecordset rows;
    rows.Open(FDatabase->CheckEngine(), u"SELECT COUNT(*) FROM Contact", cmdText);
    return rows.Value(0).AsInteger() > 9;
}

void TInputFromWebForm::DatePrevBtnClick(TObject*) { ShowPage(Tab_SetupAccount); }

void TInputFromWebForm::DownLoadBtnClick(TObject*)
{
    // Reset here so that a cancel from an earlier run does not stop this download.
    FCancelRequested = false;
    ShowPage(Tab_Downloading);
    bool received = false;
    try {
        // The wizard passes itself along for feedback. False means that nothing was received,
        // which is told to the user back on the date page.
        received = FSession->Download(GetAdjustedFromDate(), GetAdjustedToDate(), this);
    } catch (...) {
        ShowPage(Tab_DateRange);
        throw;
    }
    if (!received) {
        ShowPage(Tab_DateRange);
        WideShowMessage(WideLoadResString(&SNoItemsReceived));
        return;
    }
    ProcessRawText();
}

// Does the work of the setup and date pages without waiting for the user, with the default dates.
// It does not ask for the balance and does not check versions.
void TInputFromWebForm::StartDownload()
{
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    LoadSettings();
    ShowLogo();
    FSession->VerifyLogin(this);
    UpdateWebPortal();
    AssignDownloadTabDefaults();
    ShowPage(Tab_DateRange);
    DownLoadBtnClick(DownLoadBtn);
}

// Starts a wizard for every other web profile and then downloads the own one in this window. If
// the login shown has no stored profile, the window just closes.
void TInputFromWebForm::DownloadAllBtnClick(TObject*)
{
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    if (AccountIDTxt->Text().empty() || !FSession->FindLoginProfile()) {
        Close();
        return;
    }
    // Read at once, while the profile table still stands on the record that FindLoginProfile
    // found.
    const Integer own = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile)->GetQID();
    std::vector<Integer> others;
    TAdoRecordset rows;
    // The data-file import's profiles have no site to download from.
    rows.Open(FDatabase->CheckEngine(),
              u"SELECT LoginProfile.LoginProfileID, Organization.QueryIniName FROM LoginProfile INNER JOIN "
              u"Organization ON LoginProfile.OrganizationID = Organization.OrganizationID ORDER BY "
              u"LoginProfile.LoginProfileID",
              cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        if (rows.Value(0).AsInteger() != own && VarToWideStr(rows.Value(1)).rfind(ImportLoginPrefix, 0) != 0)
            others.push_back(rows.Value(0).AsInteger());
    const TWizardFactory factory = FWizardFactory;
    // Without a factory no further wizard can be made, so the loop ends and this window downloads
    // its own profile alone.
    for (Integer profile : others) {
        if (!factory)
            break;
        StartInputFromWebForm(FDatabase, profile, factory);
    }
    // Each wizard started above stored its own profile as the last one, so this window's profile
    // is put back.
    FDatabase->SetIntProp(skLastLoginProfileID, own);
    StartDownload();
}

// Processes the last saved answer again instead of downloading. If none can be loaded, the page
// stays as it is.
void TInputFromWebForm::RetryBtnClick(TObject*)
{
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    FSession->VerifyLogin(this);
    LoadSettings();
    if (!FSession->LoadLastDownload())
        return;
    SavedAnswerLoaded();
    ProcessRawText();
}

void TInputFromWebForm::Activate()
{
    TOrvVynForm::Activate();
    // What the user changed in the wizard's own dialog is part of the review,
    // not a change from elsewhere to review again.
    if (std::exchange(FLostToOwnDialog, false))
        FDataChanged = false;
    // Processing again makes sense only from the download page on, before the synchronisation, and
    // when no timer is already waiting to do it.
    if (!FDataChanged || FSynchronised || FSession == nullptr || FRetryTimer != 0 ||
        PageControl1->ActivePage() == nullptr || PageControl1->ActivePage()->PageIndex() < Tab_Downloading->PageIndex())
        return;
    // A matching still running works on outdated data. It is asked to stop, and
    // ReprocessSavedAnswer waits until it has.
    if (FBusy)
        FCancelRequested = true;
    LinkedTable()->Requery();
    // Put off by 300 ms so that the activation finishes before the long processing starts.
    FRetryTimer = WidgetSet().SetTimer(300, [this] {
        FRetryTimer = 0;
        ReprocessSavedAnswer();
    });
}

void TInputFromWebForm::Deactivate()
{
    // Forgets changes made while the wizard was active, so that Activate reacts to those that
    // arrive while another window is in front.
    FDataChanged = false;
    // Active until now, it gives way to a modal dialog only by its own doing.
    FLostToOwnDialog = Application()->ModalLevel() > 0;
    TOrvVynForm::Deactivate();
}

// The button appears from 3 login profiles on; with 2 it stays hidden.
void TInputFromWebForm::OrgNotifierChange() { DownloadAllBtn->SetVisible(LoginProfileCount(FDatabase) > 2); }

void TInputFromWebForm::ReprocessSavedAnswer()
{
    // A matching that is still unwinding from its cancel is waited for.
    if (FBusy) {
        // Tries again every 300 ms until FBusy is off. The new timer ID also keeps Activate from
        // starting a second one.
        FRetryTimer = WidgetSet().SetTimer(300, [this] {
            FRetryTimer = 0;
            ReprocessSavedAnswer();
        });
        return;
    }
    try {
        if (!FSession->LoadLastDownload())
            return;
        SavedAnswerLoaded();
        ProcessRawText();
    } catch (const Exception&) {
        Application()->HandleException(this);
    }
}

// Marks a step as running, which makes CloseQuery refuse to close. After a failure both flags are
// reset, the date page returns and the exception goes on to the caller.
void TInputFromWebForm::RunBusy(const std::function<void()>& Step)
{
    FBusy = true;
    try {
        Step();
    } catch (...) {
        FBusy = false;
        FCancelRequested = false;
        ShowPage(Tab_DateRange);
        throw;
    }
    FBusy = false;
}

// The common end of a download, a retry and a repeated processing. The answer is checked first, so
// GroomRawText does not run when CheckAnswer throws.
void TInputFromWebForm::ProcessRawText()
{
    ShowPage(Tab_Downloading);
    RunBusy([this] { FSession->CheckAnswer(); });
    UpdateButtons();
    UpdateWebPortal();
    GroomRawText();
    // The action is logged after the processing has returned, and only if settings are loaded,
    // since the organisation code comes from them.
    if (const TOrvQuerySettings* settings = FSession->Settings())
        LogOrvWebAction(FWebLogFetch, settings->Value(u"ORGANIZATION", u"Code"), FSession->Login(), GetActionType());
}

void TInputFromWebForm::ShowLogo()
{
    FSession->UpdateLogo(this);
    Image1->Picture()->SetGraphic(CreateJPEGImageFromStream(FSession->Logo()));
}

// Discards the remembered logo and the picture, then reads the settings again before fetching the
// logo anew.
void TInputFromWebForm::ReloadLogoClick(TObject*)
{
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    FSession->ForgetLogo();
    Image1->Picture()->SetGraphic(nullptr);
    LoadSettings();
    ShowLogo();
    FSession->SaveLoginProfile();
    UpdateWebPortal();
}

// Deletes a fetch only if it is still among this form's components. The pointer is compared, not
// followed, so one that has already gone does no harm. The caller's variable is null afterwards.
void TInputFromWebForm::EndFetch(TComponent*& Fetch)
{
    for (int i = 0; Fetch != nullptr && i < ComponentCount(); ++i)
        if (Components(i) == Fetch) {
            delete Fetch;
            break;
        }
    Fetch = nullptr;
}

const TOrvQuerySettings& TInputFromWebForm::LoadSettings()
{
    // The foreground load replaces a background fetch, whose answer could otherwise arrive later.
    EndFetch(FSettingsFetch);
    return FSession->LoadSettings(this);
}

// Drops the old settings and loads new ones without blocking the page. A redirect starts the same
// method again with its count raised by one.
void TInputFromWebForm::FetchSettingsInBackground(const WideString& Url, int Redirects)
{
    FSession->DropSettings();
    EndFetch(FSettingsFetch);
    FSettingsFetch = FetchUrlInBackground(Url, {}, {}, {}, this, [this, Url, Redirects](TStream* Stream) {
        // This fetch is finished, so EndFetch must not find it through the variable in the calls
        // below.
        FSettingsFetch = nullptr;
        // A null stream means no answer, which is passed over silently because the foreground load
        // asks again. Settings already present are kept.
        if (Stream == nullptr || FSession->Settings() != nullptr)
            return;
        try {
            auto settings = ReadQuerySettings(Url, Stream, FSession->QueryIniName());
            const WideString redirect = settings->Value(u"ORGANIZATION", u"RedirectQueryIni");
            // A redirect to the address just read is ignored and its settings are used, which
            // prevents an endless loop.
            if (!redirect.empty() && !WideSameText(redirect, Url)) {
                // A chain too long is left to the foreground load, which reports it.
                if (Redirects < MaxQueryIniRedirects)
                    FetchSettingsInBackground(redirect, Redirects + 1);
                return;
            }
            // Stored before HandleSettings, which reads them back from the session.
            FSession->SetSettings(std::move(settings));
            HandleSettings();
        } catch (const Exception&) {
            // Settings that could not be handled are not kept, so the next step that needs them
            // loads them afresh.
            FSession->DropSettings();
            Application()->HandleException(this);
        }
    });
}

// Shows what the settings offer: banner, portal, balance, help link and logo. Settings must be
// loaded, as the pointer is followed without a test.
void TInputFromWebForm::HandleSettings()
{
    const TOrvQuerySettings& settings = *FSession->Settings();
    AdBanner->NavigateBanner(settings.Value(u"ORGANIZATION", u"BannerAdUrl-468x60"), {}, {});
    UpdateWebPortal();
    FetchBalanceInBackground();
    const WideString help = settings.Value(u"ORGANIZATION", u"AccountHelpUrl");
    AccountHelpLbl->SetHint(help);
    AccountHelpLbl->SetVisible(!help.empty());
    ShowLogo();
}

void TInputFromWebForm::ShowBalance(const WideString& Text, const WideString& Hint, TAlignment Alignment)
{
    AccountBalanceLbl->SetCaption(Text);
    AccountBalanceLbl->SetHint(Hint);
    AccountBalanceLbl->SetAlignment(Alignment);
}

// Asks for the balance of the login now entered, unless the same request was the last one made.
// Each change of login or password gives another request and ends the one under way.
void TInputFromWebForm::FetchBalanceInBackground()
{
    const TOrvWebRequest request = FSession->BalanceRequest();
    // Address and body together identify a request. An empty address means there is nothing to
    // ask.
    if (request.Url.empty() || request.Url + u"\n" + request.Body == FBalanceRequest)
        return;
    EndFetch(FBalanceFetch);
    if (FSession->Login().empty() || FSession->Password().empty()) {
        ShowBalance({}, {}, taCenter);
        FBalanceRequest.clear();
        return;
    }
    ShowBalance(WideLoadResString(&SRetrievingBalance), {}, taCenter);
    // With Ctrl held down the balance is fetched in the foreground, so errors reach the user as
    // exceptions instead of as label text.
    if (GetAsyncKeyState(VK_CONTROL) < 0) {
        ForceBalanceDownload();
        return;
    }
    FBalanceRequest = request.Url + u"\n" + request.Body;
    FBalanceFetch = FetchUrlInBackground(
        request.Url, request.UserName, request.Password, request.Body, this, [this](TStream* Stream) {
            FBalanceFetch = nullptr;
            if (Stream == nullptr)
                return;
            try {
                TOrvStringList lines;
                Stream->SetPosition(0);
                lines.LoadFromStream(Stream);
                TrimAnswerLines(&lines);
                ShowBalance(WideLoadResString(&SAccountBalance) + FSession->AcceptBalanceAnswer(&lines), {},
                            taCenter);
                // Both depend on whether a login profile is found, which accepting the answer may
                // have changed.
                UpdateWebPortal();
                UpdateButtons();
            } catch (const Exception& E) {
                // The whole message is repeated in the hint, as it may be too long for the label.
                ShowBalance(E.Message(), E.Message(), taLeftJustify);
            }
        });
}

// Fetches the balance and waits for it. An exception from the site goes to the caller, and
// SetupPageNextBtnClick relies on that to stop at a wrong login.
void TInputFromWebForm::ForceBalanceDownload()
{
    EndFetch(FBalanceFetch);
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    ShowBalance(WideLoadResString(&SAccountBalance) + FSession->FetchBalance(this), {}, taCenter);
    const TOrvWebRequest request = FSession->BalanceRequest();
    // Recorded after success, so that a following background call with the same login does not ask
    // again.
    FBalanceRequest = request.Url + u"\n" + request.Body;
    UpdateWebPortal();
    UpdateButtons();
}

void TInputFromWebForm::AcctBalancePanelClick(TObject*)
{
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        ForceBalanceDownload();
}

// Shows the organisation's portal page over the logo when the settings name one and the login has
// a stored profile. Otherwise the portal is removed and the logo is visible again.
void TInputFromWebForm::UpdateWebPortal()
{
    const TOrvQuerySettings* settings = FSession->Settings();
    const WideString portal = settings != nullptr && FSession->FindLoginProfile()
                                  ? settings->Value(u"ORGANIZATION", u"WebPortalUrl-470x120")
                                  : WideString();
    if (portal.empty()) {
        delete FPortal;
        FPortal = nullptr;
        FPortalRequest.clear();
        return;
    }
    // The login and password go in the body, never in the address: addresses
    // land in histories and logs.
    const std::size_t query = portal.find(u'?');
    // Everything before the question mark is the address, and the rest becomes the posted body.
    // Without a question mark substr returns the whole text and the body stays empty.
    const WideString address = portal.substr(0, query);
    const WideString body = query == WideString::npos ? WideString()
                                                      : MakeWebPostStr(portal.substr(query + 1), FSession->Login(),
                                                                       FSession->Password(), 0, 0);
    const WideString request = address + u"\n" + body;
    // This method is called from many steps, so an unchanged request must not load the page again.
    if (WideSameText(request, FPortalRequest))
        return;
    FPortalRequest = request;
    if (FPortal == nullptr) {
        FPortal = new TOrvBannerAdBrowser(this);
        FPortal->SetParent(this);
        FPortal->SetBounds(Image1->Left(), Image1->Top(), Image1->Width(), Image1->Height());
        // Attached once, when the browser is made; later requests reuse the same browser and
        // handler.
        FPortal->OnDownloadComplete = [this](TObject*) { FPortal->SetVisible(true); };
    }
    // Hidden over the logo until its page is there.
    FPortal->SetVisible(false);
    FPortal->HandleNeeded();
    const bool basic = settings->QueryAuthentication();
    FPortal->NavigateBanner(address, basic ? FSession->Login() : WideString(),
                            basic ? FSession->Password() : WideString(), Utf16ToUtf8(body));
}

// Just sets the flag; the running step stops when it next looks at it.
void TInputFromWebForm::CancelDownloadBtnClick(TObject*) { FCancelRequested = true; }

void TInputFromWebForm::CancelBtnClick(TObject*) { Close(); }

// While a step is running the window stays open and the step is asked to stop, since it still
// works on this form.
bool TInputFromWebForm::CloseQuery()
{
    if (FBusy) {
        FCancelRequested = true;
        return false;
    }
    return TOrvVynForm::CloseQuery();
}

void TInputFromWebForm::DoClose(TCloseAction& Action)
{
    TOrvVynForm::DoClose(Action);
    // The wizard frees itself on closing, and its destructor then takes it off the list of open
    // wizards.
    Action = caFree;
}

/*
 * Shows what an organisation holds about the displayed contact's donor accounts, and lets the user
 * accept its address or phone or keep the present ones. A change of contact refills the account
 * list, the chosen line sets the current account, and that account decides the organisation named
 * in the captions. The contact, account and organisation IDs kept in the form guard against
 * needless redrawing. The donor account and organisation tables are shared and have one current
 * record, so methods move to the wanted record before reading or editing it. The keep and accept
 * buttons do not redraw anything themselves; the donor account notifier does that.
 */
#include "OrgAddressPhoneForm.h"

#include "ClassRegistry.h"
#include "DateTimeText.h"
#include "OrvButtons.h"
#include "OrvContactOrgAddressEdit.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvMenus.h"
#include "OrvOrgTable.h"
#include "OrvQVListObjects.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "SelectContactForm.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <cstdint>

namespace {

// The window title takes the organisation's full name; the other organisation texts take its
// abbreviation, as in "GMI Address" or "Accept GMI".
ORV_RESOURCESTRING(OrgAddressPhoneForm, SOrgInfo, "%s Info");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SOrgName, "%s Name");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SOrgAccount, "%s Account");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SOrgAddress, "%s Address");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SOrgPhone, "%s Phone");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SAcceptOrg, "Accept %s");
ORV_RESOURCESTRING(OrgAddressPhoneForm, SLastUpdated, "Last Updated: %s");

// Also stands for a list with no line selected.
constexpr Integer NoAccount = -1;
constexpr Integer NoOrganization = 0;

// Day 0 means no date and gives an empty text, so the label then ends after "Last Updated:".
WideString ShortDate(TOrvDate Day) { return Day == 0 ? WideString() : DateToStr(static_cast<TDateTime>(Day)); }

bool Connected() { return ZelData->ZelConnection != nullptr && ZelData->ZelConnection->Connected(); }

} // namespace

TOrgAddressPhoneForm::TOrgAddressPhoneForm(TComponent* AOwner) : TOrvToolWindowForm(AOwner)
{
    // A static initialiser runs once, for the first window made. It comes before
    // ConstructBaseClassForm, after which the controls are in use.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvButtonClasses(),
         RegisterOrvMenuClasses(), RegisterClasses({&TOrvContactOrgAddressEdit::StaticClassInfo()}), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvToolWindowForm::StaticClassInfo());
    // The menu has no field in the class information, so it is looked up by its component name.
    AccountList->SetPopupMenu(static_cast<TPopupMenu*>(FindComponent(u"AccountPopupMenu")));

    // The handlers are in place before the connection is set, so a notice that follows at once
    // finds them. The form owns the notifier.
    const auto Notifier = [this](TZelChannel Channel, TNotifyEvent OnChange, TNotifyEvent OnConnection) {
        auto* Result = new TZelDataChangeNotifier(this);
        Result->SetZelChannel(Channel);
        Result->OnDataChange = std::move(OnChange);
        Result->OnConnectionChange = std::move(OnConnection);
        Result->SetZelConnection(ZelData->ZelConnection);
        return Result;
    };
    // The settings name the organisation only while no account names one.
    FPropertyNotifier = Notifier(
        scProperty,
        [this](TObject*) {
            if (FOrganizationID == NoOrganization)
                RefreshOrgFields();
        },
        nullptr);
    FOrganizationNotifier = Notifier(scOrganization, [this](TObject*) { RefreshOrgFields(); }, nullptr);
    // When the connection opens or closes no account has changed, so refreshing the fields is
    // enough; with the table inactive that blanks them.
    FDonorAccountNotifier = Notifier(scDonorAccount, [this](TObject* Sender) { DonorAccountChange(Sender); },
                                     [this](TObject*) { RefreshAccountFields(); });

    FContactLink = new TOrvTableLink(this);
    FContactLink->OnScroll = [this](TObject* Sender) { ContactChange(Sender); };
    FContactLink->OnActiveChange = [this](TObject* Sender) { ContactChange(Sender); };
    // Set last, so that both events already lead to ContactChange when the link gets its table.
    FContactLink->SetOrvTable(ZelData->DisplayContact);
    // With no contact to show, ContactChange returns at once. These two calls make sure the
    // captions, fields and buttons have a proper state even then.
    RefreshOrgFields();
    RefreshAccountFields();
    ContactChange(FContactLink);
}

const TClassInfo& TOrgAddressPhoneForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrgAddressPhoneForm>(u"TOrgAddressPhoneForm", &TOrvToolWindowForm::StaticClassInfo())
            .Field(u"Image1", &TOrgAddressPhoneForm::Image1)
            .Field(u"OrgNameLbl", &TOrgAddressPhoneForm::OrgNameLbl)
            .Field(u"OrgAcctsLbl", &TOrgAddressPhoneForm::OrgAcctsLbl)
            .Field(u"OrgAddrLbl", &TOrgAddressPhoneForm::OrgAddrLbl)
            .Field(u"OrgPhoneLbl", &TOrgAddressPhoneForm::OrgPhoneLbl)
            .Field(u"AddressUpdateLbl", &TOrgAddressPhoneForm::AddressUpdateLbl)
            .Field(u"PhoneUpdateLbl", &TOrgAddressPhoneForm::PhoneUpdateLbl)
            .Field(u"OrgNameEdit", &TOrgAddressPhoneForm::OrgNameEdit)
            .Field(u"OrgAccountEdit", &TOrgAddressPhoneForm::OrgAccountEdit)
            .Field(u"OrgPhoneEdit", &TOrgAddressPhoneForm::OrgPhoneEdit)
            .Field(u"AddressMemo", &TOrgAddressPhoneForm::AddressMemo)
            .Field(u"AddrKeepOrvZelBtn", &TOrgAddressPhoneForm::AddrKeepOrvZelBtn)
            .Field(u"AddrAcceptOrgBtn", &TOrgAddressPhoneForm::AddrAcceptOrgBtn)
            .Field(u"PhoneKeepOrvZelBtn", &TOrgAddressPhoneForm::PhoneKeepOrvZelBtn)
            .Field(u"PhoneAcceptOrgBtn", &TOrgAddressPhoneForm::PhoneAcceptOrgBtn)
            .Field(u"AccountList", &TOrgAddressPhoneForm::AccountList)
            .Field(u"LinkAccountItem", &TOrgAddressPhoneForm::LinkAccountItem)
            .Method(u"AccountListClick", &TOrgAddressPhoneForm::AccountListClick)
            .Method(u"AddrKeepOrvZelBtnClick", &TOrgAddressPhoneForm::AddrKeepOrvZelBtnClick)
            .Method(u"AddrAcceptOrgBtnClick", &TOrgAddressPhoneForm::AddrAcceptOrgBtnClick)
            .Method(u"PhoneKeepOrvZelBtnClick", &TOrgAddressPhoneForm::PhoneKeepOrvZelBtnClick)
            .Method(u"PhoneAcceptOrgBtnClick", &TOrgAddressPhoneForm::PhoneAcceptOrgBtnClick)
            .Method(u"AccountPopupMenuPopup", &TOrgAddressPhoneForm::AccountPopupMenuPopup)
            .Method(u"LinkAccountItemClick", &TOrgAddressPhoneForm::LinkAccountItemClick)
            .Build();
    return Info;
}

// Runs on scrolling and on opening or closing of the table. Without a current contact the window
// keeps showing the last one; a notice for the same contact is ignored, which also keeps the
// chosen account.
void TOrgAddressPhoneForm::ContactChange(TObject*)
{
    TOrvFilteredContactTable* Contact = ZelData->DisplayContact;
    if (Contact == nullptr || !Contact->Active() || Contact->IsEmpty() || Contact->GetQID() == FContactID)
        return;
    FContactID = Contact->GetQID();
    RebuildAccountList();
}

// Refills the list for the current contact and selects the account chosen before if it is still
// listed, otherwise the first line, otherwise nothing.
void TOrgAddressPhoneForm::RebuildAccountList()
{
    const Integer Previous = FAccountID;
    AccountList->Items()->BeginUpdate();
    try {
        ZelData->DonorAccount->GetContactAccounts(AccountList->Items(), FContactID, true);
    } catch (...) {
        // BeginUpdate has to be matched on failure too, or the list would stay locked against
        // repainting.
        AccountList->Items()->EndUpdate();
        throw;
    }
    AccountList->Items()->EndUpdate();
    // Each line's object slot holds an account ID in place of a pointer, so the ID is cast the
    // same way to be found: account 12 is looked up as the pointer value 12. It must not be
    // dereferenced or freed.
    int Line = AccountList->Items()->IndexOfObject(reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Previous)));
    // An empty list leaves Line at -1, which ChooseAccount turns into NoAccount.
    if (Line < 0 && AccountList->Items()->GetCount() > 0)
        Line = 0;
    AccountList->SetItemIndex(Line);
    ChooseAccount();
}

void TOrgAddressPhoneForm::AccountListClick(TObject*) { ChooseAccount(); }

// Makes the selected line the current account. Both a click and a refilled list end here, and
// choosing the same account again does nothing.
void TOrgAddressPhoneForm::ChooseAccount()
{
    const int Line = AccountList->ItemIndex();
    const Integer Account = Line < 0 ? NoAccount : ObjectAsID(AccountList->Items()->GetObject(Line));
    if (Account == FAccountID)
        return;
    FAccountID = Account;
    Integer Organization = NoOrganization;
    // GotoID makes the account the table's current record, from which the organisation is then
    // read. If it is not found, the organisation falls back to none.
    if (Account != NoAccount && ZelData->DonorAccount->GotoID(Account))
        Organization = ZelData->DonorAccount->GetQOrganizationID();
    // Two accounts of one organisation share the logo and captions, so these are redrawn only when
    // the organisation differs.
    if (Organization != FOrganizationID) {
        FOrganizationID = Organization;
        RefreshOrgFields();
    }
    RefreshAccountFields();
}

// Takes logo, name and abbreviation from the account's organisation or, without one, from the
// settings and no logo. With no connection the settings cannot be read, so the old captions stay.
void TOrgAddressPhoneForm::RefreshOrgFields()
{
    if (!Connected())
        return;
    TOrvOrgTable* Orgs = ZelData->Organization;
    // The order matters: the ID and the open table are checked before GotoID, and its success
    // leaves the table on the record the getters below read.
    const bool HasOrg = FOrganizationID != NoOrganization && Orgs->Active() && Orgs->GotoID(FOrganizationID);
    const WideString LogoURL = HasOrg ? Orgs->GetQJPEGLogoURL() : WideString();
    // The picture is loaded or cleared only when the address of the logo changes, not on each
    // notice about settings or organisations.
    if (LogoURL != FLogoURL) {
        FLogoURL = LogoURL;
        if (HasOrg && !LogoURL.empty())
            Orgs->SaveLogoToImage(Image1);
        else
            Image1->Picture()->Assign(nullptr);
    }
    TOrvZelConnection* Settings = ZelData->ZelConnection;
    const WideString Name = HasOrg ? Orgs->GetQDesc() : Settings->GetStrProp(skOrgName);
    // With the abbreviation "Org" from the settings, the buttons read "Accept Org".
    const WideString Abbreviation = HasOrg ? Orgs->GetQAbbreviation() : Settings->GetStrProp(skOrgAbbrev);
    SetCaption(WideFormat(WideLoadResString(&SOrgInfo), {Name}));
    OrgNameLbl->SetCaption(WideFormat(WideLoadResString(&SOrgName), {Abbreviation}));
    OrgAcctsLbl->SetCaption(WideFormat(WideLoadResString(&SOrgAccount), {Abbreviation}));
    OrgAddrLbl->SetCaption(WideFormat(WideLoadResString(&SOrgAddress), {Abbreviation}));
    OrgPhoneLbl->SetCaption(WideFormat(WideLoadResString(&SOrgPhone), {Abbreviation}));
    const WideString Accept = WideFormat(WideLoadResString(&SAcceptOrg), {Abbreviation});
    AddrAcceptOrgBtn->SetCaption(Accept);
    PhoneAcceptOrgBtn->SetCaption(Accept);
}

// Fills the fields from the current account, or blanks them when there is none, the table is
// closed or the account is gone.
void TOrgAddressPhoneForm::RefreshAccountFields()
{
    TOrvDonorAccountTable* Accounts = ZelData->DonorAccount;
    const WideString LastUpdated = WideLoadResString(&SLastUpdated);
    if (FAccountID == NoAccount || !Accounts->Active() || !Accounts->GotoID(FAccountID)) {
        OrgNameEdit->SetText({});
        OrgAccountEdit->SetText({});
        OrgPhoneEdit->SetText({});
        AddressMemo->Lines()->Clear();
        AddressUpdateLbl->SetCaption(WideFormat(LastUpdated, {WideString()}));
        PhoneUpdateLbl->SetCaption(WideFormat(LastUpdated, {WideString()}));
        // The click handlers of these buttons use FAccountID without checking it, so they must be
        // disabled while no account is shown.
        for (TOrvButton* Button : {AddrKeepOrvZelBtn, AddrAcceptOrgBtn, PhoneKeepOrvZelBtn, PhoneAcceptOrgBtn})
            Button->SetEnabled(false);
        return;
    }
    OrgNameEdit->SetText(Accounts->GetText(u"OrgAccountName"));
    OrgAccountEdit->SetText(Accounts->GetText(u"OrgAccountID"));
    AddressMemo->DisplayAddress(Accounts, FAccountID);
    const TOrvDate AddressUpdate = Accounts->GetDate(u"AddressLastUpdate");
    const TOrvDate PhoneUpdate = Accounts->GetDate(u"PhoneLastUpdate");
    AddressUpdateLbl->SetCaption(WideFormat(LastUpdated, {ShortDate(AddressUpdate)}));
    OrgPhoneEdit->SetText(Accounts->GetText(u"Phone"));
    PhoneUpdateLbl->SetCaption(WideFormat(LastUpdated, {ShortDate(PhoneUpdate)}));
    // News is any difference between the two dates, not just a later update. Updated on 3/5 and
    // synchronised on 3/1 enables the address buttons; equal dates, or two empty ones, disable
    // them. Address and phone are judged separately.
    const bool AddressNew = AddressUpdate != Accounts->GetDate(u"AddressLastSync");
    const bool PhoneNew = PhoneUpdate != Accounts->GetDate(u"PhoneLastSync");
    AddrKeepOrvZelBtn->SetEnabled(AddressNew);
    AddrAcceptOrgBtn->SetEnabled(AddressNew);
    PhoneKeepOrvZelBtn->SetEnabled(PhoneNew);
    PhoneAcceptOrgBtn->SetEnabled(PhoneNew);
}

// Unlike ChooseAccount, this redraws although the account is the same, because its contents may
// have changed. The organisation is read again, as the account may now belong to another.
void TOrgAddressPhoneForm::DonorAccountChange(TObject*)
{
    TOrvDonorAccountTable* Accounts = ZelData->DonorAccount;
    Integer Organization = NoOrganization;
    if (FAccountID != NoAccount && Accounts->Active() && Accounts->GotoID(FAccountID))
        Organization = Accounts->GetQOrganizationID();
    else
        FAccountID = NoAccount;
    if (Organization != FOrganizationID) {
        FOrganizationID = Organization;
        RefreshOrgFields();
    }
    RefreshAccountFields();
}

void TOrgAddressPhoneForm::AddrAcceptOrgBtnClick(TObject*)
{
    ZelData->DonorAccount->AcceptOrgAddress(ZelData->DisplayContact, FAccountID);
}

void TOrgAddressPhoneForm::PhoneAcceptOrgBtnClick(TObject*)
{
    ZelData->DonorAccount->AcceptOrgPhone(ZelData->DisplayContact, FAccountID);
}

// Keeps the present data by marking the organisation's update as dealt with: the update date is
// copied to the sync date and the contact is not touched. At the next refresh the dates are equal,
// so the pair of buttons goes grey.
void TOrgAddressPhoneForm::KeepOrvZel(const char16_t* SyncColumn, const char16_t* UpdateColumn)
{
    TOrvDonorAccountTable* Accounts = ZelData->DonorAccount;
    // The table is shared and may stand on another account by now, so the record is fetched again
    // before Edit.
    Accounts->ForceID(FAccountID);
    Accounts->Edit();
    Accounts->FieldByName(SyncColumn)->SetValue(Accounts->FieldByName(UpdateColumn)->Value());
    Accounts->SafePost();
}

// The column pairs here and in the phone handler must match those compared in
// RefreshAccountFields, or the buttons would not go grey.
void TOrgAddressPhoneForm::AddrKeepOrvZelBtnClick(TObject*) { KeepOrvZel(u"AddressLastSync", u"AddressLastUpdate"); }

void TOrgAddressPhoneForm::PhoneKeepOrvZelBtnClick(TObject*) { KeepOrvZel(u"PhoneLastSync", u"PhoneLastUpdate"); }

// Set each time the menu opens, so no other method has to keep the item up to date.
void TOrgAddressPhoneForm::AccountPopupMenuPopup(TObject*) { LinkAccountItem->SetEnabled(FAccountID != NoAccount); }

// Gives the current account to the contact picked in the selection dialog.
void TOrgAddressPhoneForm::LinkAccountItemClick(TObject*)
{
    if (FAccountID == NoAccount)
        return;
    const Integer Contact = SelectContactID(ZelData->Contact);
    TOrvDonorAccountTable* Accounts = ZelData->DonorAccount;
    // Done after the dialog has closed, so the edit does not depend on where the table stood while
    // it was open.
    Accounts->ForceID(FAccountID);
    Accounts->Edit();
    Accounts->FieldByName(u"ContactID")->SetAsInteger(Contact);
    Accounts->SafePost();
    // The account may no longer belong to the contact on display. ContactChange would skip the
    // unchanged contact and DonorAccountChange does not refill the list, so it is rebuilt here.
    RebuildAccountList();
}

/*
 * Fills the dialog for a contact's e-mail addresses and web fields and writes the result back.
 * EditContactInternetForm calls Prepare and gives ShowContactDialog a callback that runs WriteTo.
 * In between, ContentChange rebuilds the main e-mail list and brings the operational marks into
 * line with the edits. Prepare and ContentChange share FUpdating, which keeps changes made by the
 * code from being handled as the user's. The list knows an address by its number, 1 to 3, kept as
 * the item's object, and not by its text or position.
 */
#include "OrvKivEditInternetFrm.h"

#include "OrvKivContactDialog.h"
#include "OrvKivDatabase.h"
#include "OrvKivEmailWeb.h"
#include "OrvSysUtils.h"

#include <cstdint>

namespace {

// Carries an address number in the object slot of a list item: address 2 becomes a pointer with
// the value 2. It points at nothing and must not be dereferenced; ObjectNumber turns it back.
TObject* NumberObject(int Number)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Number));
}

int ObjectNumber(TObject* Object)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Object));
}

// Address numbers start at 1, so 0 and EmailCount + 1 are the nearest values refused. EmailEdit
// and EmailBox call this before they subtract 1 for the array.
void CheckEditedEmailIndex(int EmailIndex)
{
    if (EmailIndex < 1 || EmailIndex > EmailCount)
        throw EOrvInternalError(u"Internal Error: Unexpected EmailType.");
}

} // namespace

TOrvEditContactInternetForm::TOrvEditContactInternetForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression drops the result of the registration and yields true, so the static
    // runs it once, for the first form built, and before ConstructBaseClassForm needs the control
    // classes.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvEditContactInternetForm::StaticClassInfo()
{
    using T = TOrvEditContactInternetForm;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TOrvEditContactInternetForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"EmailLbl", &T::EmailLbl)
                                       .Field(u"Email1Lbl", &T::Email1Lbl)
                                       .Field(u"Email2Lbl", &T::Email2Lbl)
                                       .Field(u"Email3Lbl", &T::Email3Lbl)
                                       .Field(u"Email1", &T::Email1)
                                       .Field(u"Email2", &T::Email2)
                                       .Field(u"Email3", &T::Email3)
                                       .Field(u"CheckBox1", &T::CheckBox1)
                                       .Field(u"CheckBox2", &T::CheckBox2)
                                       .Field(u"CheckBox3", &T::CheckBox3)
                                       .Field(u"MainEmailLbl", &T::MainEmailLbl)
                                       .Field(u"PreferedEmailBox", &T::PreferedEmailBox)
                                       .Field(u"HomePageLbl", &T::HomePageLbl)
                                       .Field(u"PersonalWebLbl", &T::PersonalWebLbl)
                                       .Field(u"PersonalWeb", &T::PersonalWeb)
                                       .Field(u"BusinessWebLbl", &T::BusinessWebLbl)
                                       .Field(u"BusinessWeb", &T::BusinessWeb)
                                       .Field(u"MiscLbl", &T::MiscLbl)
                                       .Field(u"CompNetworkNameLbl", &T::CompNetworkNameLbl)
                                       .Field(u"CompNetworkName", &T::CompNetworkName)
                                       .Field(u"FTPSiteLbl", &T::FTPSiteLbl)
                                       .Field(u"FTPSite", &T::FTPSite)
                                       .Field(u"FreeBusyAddrLbl", &T::FreeBusyAddrLbl)
                                       .Field(u"FreeBusyAddr", &T::FreeBusyAddr)
                                       .Field(u"NetMeetingLbl", &T::NetMeetingLbl)
                                       .Field(u"NetMtgAliasLbl", &T::NetMtgAliasLbl)
                                       .Field(u"NetMtgAlias", &T::NetMtgAlias)
                                       .Field(u"NetMtgServerLbl", &T::NetMtgServerLbl)
                                       .Field(u"NetMtgServer", &T::NetMtgServer)
                                       .Field(u"UserCertificateLbl", &T::UserCertificateLbl)
                                       .Field(u"UserCertificate", &T::UserCertificate)
                                       .Field(u"OKBtn", &T::OKBtn)
                                       .Field(u"CancelBtn", &T::CancelBtn)
                                       .Method(u"ContentChange", &T::ContentChange)
                                       .Build();
    return Info;
}

TOrvEdit* TOrvEditContactInternetForm::EmailEdit(int EmailIndex) const
{
    CheckEditedEmailIndex(EmailIndex);
    // Address 1 is element 0. The list has three entries, so it has to grow together with
    // EmailCount.
    return std::array{Email1, Email2, Email3}[static_cast<std::size_t>(EmailIndex - 1)];
}

TOrvCheckBox* TOrvEditContactInternetForm::EmailBox(int EmailIndex) const
{
    CheckEditedEmailIndex(EmailIndex);
    return std::array{CheckBox1, CheckBox2, CheckBox3}[static_cast<std::size_t>(EmailIndex - 1)];
}

// The position is the web field's index in both Prepare and WriteTo: FTPSite, at position 3, is
// read from and written to field 3. A changed order here would put texts into the wrong fields.
std::array<TOrvEdit*, 8> TOrvEditContactInternetForm::WebEdits() const
{
    return {PersonalWeb, BusinessWeb, CompNetworkName, FTPSite, FreeBusyAddr, NetMtgAlias, NetMtgServer, UserCertificate};
}

void TOrvEditContactInternetForm::Prepare(IContactTable* ContactTable)
{
    TWebInfo* web = ContactTable->GetWebInfo();
    FHasWeb = web != nullptr;
    if (!FHasWeb) {
        for (TControl* control : {HomePageLbl, PersonalWebLbl, BusinessWebLbl, MiscLbl, CompNetworkNameLbl, FTPSiteLbl,
                                  FreeBusyAddrLbl, NetMeetingLbl, NetMtgAliasLbl, NetMtgServerLbl, UserCertificateLbl})
            control->SetVisible(false);
        for (TOrvEdit* edit : WebEdits())
            edit->SetVisible(false);
        // The window ends 13 pixels below the third edit: with a top of 90 and a height of 21 the
        // client height becomes 124.
        SetClientHeight(Email3->Top() + Email3->Height() + 13);
    }
    SetCaption(ContactDialogCaption(ContactTable));

    TEmailInfo* emails = ContactTable->GetEmailInfo();
    // Without the guard, setting a text would run ContentChange as if the user had typed, and a
    // stored mark that is off could be switched on.
    FUpdating = true;
    PreferedEmailBox->Items()->Clear();
    for (int index = 1; index <= EmailCount; ++index) {
        TSingleEmailInfo* email = emails->GetEmail(index);
        EmailEdit(index)->SetText(email->GetQText());
        EmailBox(index)->SetChecked(email->GetQIsOperational());
        // Empty addresses are left out, so position and number can differ: with addresses 1 and 3
        // filled, the second item carries the number 3.
        if (!email->GetQText().empty())
            PreferedEmailBox->Items()->AddObject(email->GetQText(), NumberObject(index));
    }
    PreferedEmailBox->SetItemIndex(PreferedEmailBox->Items()->IndexOfObject(NumberObject(emails->GetQMainEmailType())));
    FUpdating = false;
    // The null sender stands for no particular control. If the stored main address is empty,
    // nothing is selected at this point, and the rebuild in this call chooses the first filled
    // address.
    ContentChange(nullptr);
    if (FHasWeb) {
        FUpdating = true;
        for (int index = 0; index < WebFieldCount; ++index)
            WebEdits()[static_cast<std::size_t>(index)]->SetText(web->GetWideStringValue(index));
        FUpdating = false;
    }
    // This has to come last, because the ContentChange call above has enabled OK.
    OKBtn->SetEnabled(false);
}

void TOrvEditContactInternetForm::ContentChange(TObject* Sender)
{
    // The changes made below to the list and the marks can raise this event again; the nested call
    // ends here.
    if (FUpdating)
        return;
    FUpdating = true;
    try {
        OKBtn->SetEnabled(true);
        // A choice made in the list itself must not clear and refill that list.
        if (Sender != PreferedEmailBox)
            RebuildMainEmailBox();
        for (int index = 1; index <= EmailCount; ++index)
            FollowOperationalMark(EmailEdit(index), EmailBox(index), Sender);
    } catch (...) {
        // If the flag stayed set after an exception, later changes would be ignored and OK would
        // no longer follow them.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TOrvEditContactInternetForm::RebuildMainEmailBox()
{
    const int selected = PreferedEmailBox->ItemIndex();
    // The number is read before Clear removes the item. 0 stands for no choice and matches no
    // address, as the numbers start at 1.
    const int previous = selected < 0 ? 0 : ObjectNumber(PreferedEmailBox->Items()->GetObject(selected));
    TOrvStrings* items = PreferedEmailBox->Items();
    items->Clear();
    for (int index = 1; index <= EmailCount; ++index)
        if (!EmailEdit(index)->Text().empty())
            items->AddObject(EmailEdit(index)->Text(), NumberObject(index));
    // The choice is found again by number, so it survives a changed text. With addresses 1, 2 and
    // 3 filled and 2 chosen, clearing 2 leaves items for 1 and 3; number 2 is not found, and the
    // next step selects address 1.
    PreferedEmailBox->SetItemIndex(items->IndexOfObject(NumberObject(previous)));
    if (PreferedEmailBox->ItemIndex() < 0 && items->GetCount() > 0)
        PreferedEmailBox->SetItemIndex(0);
}

void TOrvEditContactInternetForm::WriteTo(IContactTable* ContactTable)
{
    TEmailInfo* emails = ContactTable->GetEmailInfo();
    for (int index = 1; index <= EmailCount; ++index) {
        TSingleEmailInfo* email = emails->GetEmail(index);
        email->SetQText(EmailEdit(index)->Text());
        email->SetQIsOperational(EmailBox(index)->Checked());
    }
    const int selected = PreferedEmailBox->ItemIndex();
    // With no address left nothing is selected, and 1 is stored as the main e-mail.
    emails->SetQMainEmailType(selected < 0 ? 1 : ObjectNumber(PreferedEmailBox->Items()->GetObject(selected)));
    // A table without web fields gives null here as in Prepare, and the hidden edits are then not
    // written.
    if (TWebInfo* web = ContactTable->GetWebInfo())
        for (int index = 0; index < WebFieldCount; ++index)
            web->SetWideStringValue(index, WebEdits()[static_cast<std::size_t>(index)]->Text());
}

void EditContactInternetForm(IContactTable* ContactTable)
{
    TOrvEditContactInternetForm form(nullptr);
    form.Prepare(ContactTable);
    ShowContactDialog(form, ContactTable, [&] { form.WriteTo(ContactTable); });
}

/*
 * Edits the addresses of the current contact in a frame that loads from and applies to the contact
 * table. Once loading is done, changes in the frame set a modified flag, and both OK and Customize
 * Block go through Save, which writes only when that flag is set. The Customize Block button
 * follows the shown address and is enabled while that address is not blank.
 */
#include "OrvKivEditAddressFrm.h"

#include "Forms.h"
#include "OrvKivContactDialog.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditAddressBlockFrm.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivSingleAddressFram.h"

TOrvEditContactAddressForm::TOrvEditContactAddressForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The frame is created in code rather than listed in the class info, and only after the form
    // is built, because its parent AddressGroupBox must exist by then.
    ContactAddressFrame = new TContactAddressFrame(this);
    ContactAddressFrame->SetName(u"ContactAddressFrame");
    ContactAddressFrame->SetParent(AddressGroupBox);
    // Taking 12 from the width leaves 6 on either side: a group box 400 wide gives a frame 388
    // wide.
    ContactAddressFrame->SetBounds(6, 18, AddressGroupBox->Width() - 12, ContactAddressFrame->Height());
}

const TClassInfo& TOrvEditContactAddressForm::StaticClassInfo()
{
    using T = TOrvEditContactAddressForm;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TOrvEditContactAddressForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"AddressGroupBox", &T::AddressGroupBox)
                                       .Field(u"OKBtn", &T::OKBtn)
                                       .Field(u"CancelBtn", &T::CancelBtn)
                                       .Field(u"CustomizeBlockBtn", &T::CustomizeBlockBtn)
                                       .Method(u"OKBtnClick", &T::OKBtnClick)
                                       .Method(u"CustomizeBlockBtnClick", &T::CustomizeBlockBtnClick)
                                       .Build();
    return Info;
}

void TOrvEditContactAddressForm::Prepare(IContactTable* ContactTable, int AddressType)
{
    FContactTable = ContactTable;
    SetCaption(ContactDialogCaption(ContactTable));
    HandleNeeded();
    ContactAddressFrame->InitializeFrame(ContactTable->GetKivDatabase());
    ContactAddressFrame->SelectAddress(AddressType);
    ContactAddressFrame->Load(ContactTable);
    // Bound after loading: what Load shows is no change of the user's.
    for (int Type = atHome; Type <= atOther; ++Type)
        ContactAddressFrame->GetFrame(Type)->OnChange = [this](TObject* Sender) { AddressChanged(Sender); };
    ContactAddressFrame->OnChange = [this](TObject* Sender) { AddressChanged(Sender); };
    // The handler already on the box shows the chosen address, so it is kept and called first;
    // UpdateCustomizeBlock then reads the newly selected frame.
    TNotifyEvent ShowAddress = ContactAddressFrame->AddressSelectBox->OnChange;
    ContactAddressFrame->AddressSelectBox->OnChange = [this, ShowAddress](TObject* Sender) {
        ShowAddress(Sender);
        UpdateCustomizeBlock();
    };
    FModified = false;
    UpdateCustomizeBlock();
}

void TOrvEditContactAddressForm::AddressChanged(TObject*)
{
    FModified = true;
    UpdateCustomizeBlock();
}

void TOrvEditContactAddressForm::UpdateCustomizeBlock()
{
    CustomizeBlockBtn->SetEnabled(!ContactAddressFrame->GetSelectedFrame()->AddressIsBlank());
}

// A refused save leaves FModified set, so the next OK tries again instead of closing with the
// changes unsaved.
bool TOrvEditContactAddressForm::Save()
{
    if (!FModified)
        return true;
    if (!SaveContactDialog(this, FContactTable, [this] { ContactAddressFrame->Apply(FContactTable); }))
        return false;
    FModified = false;
    return true;
}

void TOrvEditContactAddressForm::OKBtnClick(TObject*)
{
    // The modal result is set only after a successful save; otherwise the dialog stays open.
    if (Save())
        SetModalResult(mrOk);
}

void TOrvEditContactAddressForm::CustomizeBlockBtnClick(TObject*)
{
    // The block dialog reads the address from the table, not from this frame, so typed changes
    // must be posted first. Cancelling this dialog afterwards does not take that save back.
    if (Save())
        EditContactAddressBlock(FContactTable, ContactAddressFrame->GetSelectedIndex());
}

void EditContactAddressForm(IContactTable* ContactTable, int AddressType)
{
    TOrvEditContactAddressForm form(nullptr);
    form.Prepare(ContactTable, AddressType);
    form.ShowModal();
}

/*
 * Lets the user pick or type a recipient in a modal form and returns the trimmed text.
 * PromptForRecipient builds the form, fills its box, sets how freely it may be edited, and reads
 * it after OK.
 */
#include "OrvCryptSelectRecipientForm.h"

#include "OrvComboBoxQV.h"
#include "OrvCryptIDBoxes.h"

TOrvCryptSelectRecipientForm::TOrvCryptSelectRecipientForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComboBoxQVClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvCryptSelectRecipientForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptSelectRecipientForm>(u"TOrvCryptSelectRecipientForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"RecipLbl", &TOrvCryptSelectRecipientForm::RecipLbl)
            .Field(u"RecipBox", &TOrvCryptSelectRecipientForm::RecipBox)
            .Field(u"OKBtn", &TOrvCryptSelectRecipientForm::OKBtn)
            .Field(u"CancelBtn", &TOrvCryptSelectRecipientForm::CancelBtn)
            .Build();
    return Info;
}

bool PromptForRecipient(WideString& Email, bool AddressBookOnly)
{
    // Cleared first, so that a cancel cannot leave an earlier address in Email.
    Email.clear();
    TOrvCryptSelectRecipientForm Form(nullptr);
    FillRecipientBox(Form.RecipBox, AddressBookOnly);
    Form.RecipBox->SetStyle(AddressBookOnly ? csDropDownList : csDropDown);
    if (Form.ShowModal() != mrOk)
        return false;
    Email = Trim(Form.RecipBox->Text());
    // Text of blanks alone trims to nothing and so counts as no choice, even after OK.
    return !Email.empty();
}

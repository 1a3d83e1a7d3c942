/*
 * Asks for a passphrase in a modal form and passes the answer back through a reference.
 * InstallPassphraseQuestion registers AskForPassphrase as the provider, so it can then be called
 * whenever a passphrase is wanted.
 */
#include "OrvCryptPassphraseForm.h"

#include "CertStores.h"

TOrvCryptPassphraseForm::TOrvCryptPassphraseForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvCryptPassphraseForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptPassphraseForm>(u"TOrvCryptPassphraseForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"PromptLbl", &TOrvCryptPassphraseForm::PromptLbl)
            .Field(u"PassphraseEdit", &TOrvCryptPassphraseForm::PassphraseEdit)
            .Field(u"OKBtn", &TOrvCryptPassphraseForm::OKBtn)
            .Field(u"CancelBtn", &TOrvCryptPassphraseForm::CancelBtn)
            .Build();
    return Info;
}

// Passphrase is written only after OK; a cancel leaves the caller's string as it was.
bool AskForPassphrase(const WideString& Subject, WideString& Passphrase)
{
    TOrvCryptPassphraseForm Form(nullptr);
    Form.PromptLbl->SetCaption(u"Enter the passphrase of your Digital ID for:\r\n  " + Subject);
    if (Form.ShowModal() != mrOk)
        return false;
    Passphrase = Form.PassphraseEdit->Text();
    // The field is emptied once its text is handed over, before the form is destroyed.
    Form.PassphraseEdit->SetText(u"");
    return true;
}

void InstallPassphraseQuestion()
{
    SetPassphraseProvider(AskForPassphrase);
}

// The question for the passphrase of a digital ID's private key, asked the
// first time the key is needed in a run. The passphrase is typed into a
// masked field, never shown, and kept nowhere but in the unlocked key.
#pragma once

#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvCryptPassphraseForm : public TOrvFormQV {
public:
    explicit TOrvCryptPassphraseForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* PromptLbl = nullptr;
    TOrvEdit* PassphraseEdit = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
};

// Asks for the passphrase of the digital ID of Subject: true with it, false
// when the user cancels.
bool AskForPassphrase(const WideString& Subject, WideString& Passphrase);
// Makes AskForPassphrase the way private keys are unlocked.
void InstallPassphraseQuestion();

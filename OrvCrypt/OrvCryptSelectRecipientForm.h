// The choice of a recipient: from the address book only (a drop-down list),
// or typed freely, with the address book and the invited addresses (those
// with files waiting) offered.
#pragma once

#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvComboBoxQV;

class TOrvCryptSelectRecipientForm : public TOrvFormQV {
public:
    explicit TOrvCryptSelectRecipientForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* RecipLbl = nullptr;
    TOrvComboBoxQV* RecipBox = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
};

// True when the user chose a non-empty address; Email is the chosen text
// without blanks at its ends (empty after a cancel).
bool PromptForRecipient(WideString& Email, bool AddressBookOnly);

// The "Welcome to OrvZel" screen, shown once per database when it is first
// opened in the main window: it points the user at the web downloads.
#pragma once

#include "OrvVynForms.h"

class TOrvButton;
class TOrvLabel;

class TOrvZelWelcomeForm : public TOrvVynForm {
public:
    explicit TOrvZelWelcomeForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Each opens its download wizard, which stays open, and closes the screen.
    void AddressInputBtnClick(TObject* Sender);
    void GiftInputBtnClick(TObject* Sender);

    TOrvLabel* HeadingLabel = nullptr;
    TOrvLabel* TextLabel = nullptr;
    TOrvButton* AddressInputBtn = nullptr;
    TOrvButton* GiftInputBtn = nullptr;
    TOrvButton* ContinueBtn = nullptr;
};

void ShowWelcomeScreen();

// The dialog in which the user overrides the greeting, the full name and the
// short name that the contact-format engine derives from a contact's name.
// Each label turns bold while its text differs from the derived default, a
// note says when any does, and "Restore Defaults" puts the defaults back.
// Whether a stored text counts as the user's own is left to the contact
// table's post rules, which compare it with the same defaults.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class IContactTable;

class TOrvEditContactGreetingsForm : public TOrvVynForm {
public:
    explicit TOrvEditContactGreetingsForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the current contact's stored texts beside its derived defaults.
    void Prepare(IContactTable* ContactTable);
    // Writes the three texts into the contact (the table is editing).
    void WriteTo(IContactTable* ContactTable);

    void TextChange(TObject* Sender);
    void RestoreDefaultsBtnClick(TObject* Sender);

    TOrvLabel* GreetingLbl = nullptr;
    TOrvEdit* Greeting = nullptr;
    TOrvLabel* FullNameLbl = nullptr;
    TOrvEdit* FullName = nullptr;
    TOrvLabel* ShortNameLbl = nullptr;
    TOrvEdit* ShortName = nullptr;
    TOrvLabel* CustomGreetingsLbl = nullptr;
    TOrvButton* RestoreDefaultsBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    WideString FDefaultGreeting;
    WideString FDefaultFullName;
    WideString FDefaultShortName;
};

// The dialog for the table's current contact; OK writes and posts.
void EditContactGreetingsForm(IContactTable* ContactTable);

// The window in which the user picks the country a typed text means: a
// small translatable dialog (OrvKivCountryPickForm.form), centred on the screen, with a prompt, a sorted
// drop-down list of the countries and OK and Cancel. It is the dialog that
// PickACountry shows unless another one is installed (SetCountryPickDialog).
//
// Invariant: each item of the window's list carries, as its object, the
// index of the same item in the list it was filled from, so the answer does
// not depend on how the window sorts.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TKivCountryPickForm : public TOrvVynForm {
public:
    // The window with its controls, empty and untitled.
    explicit TKivCountryPickForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Titles the window Caption, prompts with Prompt and lists Items with the
    // item at ItemIndex selected.
    void Prepare(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items, int ItemIndex);
    // The index in the Items given to Prepare of the selected item; -1 when
    // none is selected.
    int ChosenIndex();

    TOrvLabel* PromptLabel = nullptr;
    TOrvComboBox* CountryBox = nullptr;
    TOrvButton* OkButton = nullptr;
    TOrvButton* CancelButton = nullptr;
};

// Shows the window modally (see TCountryPickDialog): the chosen item's index
// in Items after OK, -1 after Cancel.
int ShowCountryPickForm(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items, int ItemIndex);

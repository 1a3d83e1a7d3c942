// The "Country Information" window of the upgrade to 1.2: three lists of the
// shipped countries, for the contacts that have no country, for new contacts
// and for the user's own location. It is the dialog the step to 1.2 shows
// unless another one is installed (SetCountryIDsPrompt_1_2).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"
#include "UpgradeOrvZelSteps.h"

class TCountryInfoForm_1_2 : public TOrvVynForm {
public:
    explicit TCountryInfoForm_1_2(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the three lists from the country list and selects the choices.
    void Prepare(TDataSet* Countries, const TCountryChoices_1_2& Choices);
    // The countries selected now (a list without a selection keeps its choice).
    void TakeChoices(TCountryChoices_1_2& Choices);

    TOrvLabel* UnknownLabel = nullptr;
    TOrvLabel* UnknownLabel2 = nullptr;
    TOrvComboBox* UnknownBox = nullptr;
    TOrvLabel* DefaultLabel = nullptr;
    TOrvComboBox* DefaultBox = nullptr;
    TOrvLabel* MailingFromLabel = nullptr;
    TOrvComboBox* MailingFromBox = nullptr;
    TOrvButton* OkButton = nullptr;
    TOrvButton* CancelButton = nullptr;
};

// Shows the window modally; false after Cancel.
bool PromptForCountryIDs_1_2(TDataSet* Countries, TCountryChoices_1_2& Choices);

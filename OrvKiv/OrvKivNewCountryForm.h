// The dialog in which the user adds a country of his own: it starts from the
// current country (the next free-looking ID, its AOA, phone code and and-word)
// and the new country takes the current country's three formats
// (OrvKivNewCountryForm.form).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TDataSet;
class TOrvStrings;

class TOrvKivNewCountryForm : public TOrvVynForm {
public:
    explicit TOrvKivNewCountryForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // CountryTable stands on the current country; Countries lists every
    // country's texts with its CountryID as object.
    void Prepare(TDataSet* CountryTable, TOrvStrings* Countries);
    // Appends and posts the country; EOrvUserError when the ID is taken. Any
    // failure cancels the append. The new CountryID.
    Integer AddCountry();
    void OkButtonClick(TObject* Sender);

    Integer NewCountryID() const { return FNewCountryID; }

    TOrvLabel* IDLabel = nullptr;
    TOrvEdit* IDEdit = nullptr;
    TOrvLabel* CodeLabel = nullptr;
    TOrvEdit* CodeEdit = nullptr;
    TOrvLabel* A2Label = nullptr;
    TOrvEdit* A2Edit = nullptr;
    TOrvLabel* AOALabel = nullptr;
    TOrvEdit* AOAEdit = nullptr;
    TOrvLabel* NameLabel = nullptr;
    TOrvEdit* NameEdit = nullptr;
    TOrvLabel* AltNameLabel = nullptr;
    TOrvEdit* AltNameEdit = nullptr;
    TOrvLabel* PhoneLabel = nullptr;
    TOrvEdit* PhoneEdit = nullptr;
    TOrvLabel* AndWordLabel = nullptr;
    TOrvEdit* AndWordEdit = nullptr;
    TOrvLabel* BasedOnLabel = nullptr;
    TOrvButton* OkButton = nullptr;
    TOrvButton* CancelButton = nullptr;

private:
    TDataSet* FCountryTable = nullptr;
    TOrvStrings* FCountries = nullptr;
    Integer FNewCountryID = 0;
};

// Shows the dialog modally: the new CountryID, or 0 when cancelled.
Integer EnterNewCountry(TDataSet* CountryTable, TOrvStrings* Countries);

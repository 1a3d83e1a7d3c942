// The "Verify Phone Number" dialog: the country, area code and local number
// of one phone confirmed separately, with the canonical number they make
// shown as the user changes them. The phone edit opens it when a number's
// country calling code does not point to exactly one country, and on a
// double click.
#pragma once

#include "OrvKivPhoneNumber.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class IContactTable;
class TDataSet;
class TOrvStrings;

class TOrvKivEditSinglePhoneForm : public TOrvVynForm {
public:
    explicit TOrvKivEditSinglePhoneForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Splits Text into its parts and proposes a country (see
    // VerifyPhoneNumber); with LimitToCode the list holds only the countries
    // of the number's calling code, as long as the proposed one is among them.
    void Prepare(const WideString& Text, Integer PhoneCountryID, TPhoneType PhoneType, bool NewContact,
                 bool LimitToCode, IContactTable* ContactTable);
    // The selected country; 0 for "-N/A-".
    Integer ChosenCountryID();
    // The canonical number of the selected country and the typed parts.
    WideString RebuiltPhone();

    void PartChange(TObject* Sender);

    TOrvGroupBox* PhoneGroup = nullptr;
    TOrvLabel* CountryLbl = nullptr;
    TOrvComboBox* CountryBox = nullptr;
    TOrvLabel* AreaCodeLbl = nullptr;
    TOrvEdit* AreaCode = nullptr;
    TOrvLabel* LocalNumberLbl = nullptr;
    TOrvEdit* LocalNumber = nullptr;
    TOrvStaticText* PhoneDisplay = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    TPhoneType FPhoneType = ptHome;
    TDataSet* FCountries = nullptr;
    Integer FMailingFromCountryID = 0;
    Integer FParsedCallingCode = 0;
};

// Shows the dialog for Text; True after OK, with the chosen country (0 for
// none) in CountryID and the rebuilt number in PhoneText.
bool VerifyPhoneNumber(const WideString& Text, Integer PhoneCountryID, TPhoneType PhoneType, bool NewContact,
                       Integer& CountryID, WideString& PhoneText, bool LimitToCode, IContactTable* ContactTable);

// Strings gets, in the data set's order, every country whose
// PhoneCountryCode is CallingCode: its Description and, when it has one, its
// AltName, each with the CountryID as the item's object.
void GetCountryStringsWithPhoneCode(TDataSet* CountryTable, TOrvStrings* Strings, Integer CallingCode);

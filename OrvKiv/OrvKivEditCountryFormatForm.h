// The editor of one country format text with a live test: the user types the
// format and sample values for the fields it may use, and every change shows
// the report of each section and the value the format gives, or the reason it
// fails (OrvKivEditCountryFormatForm.form).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvStrings;

enum TKivFormatKind { kfkName = 0, kfkAddress = 1 };

// What the format gives for the test fields: the section report
// (TestFormatDef) and the value (CalculateValue), each replaced by the
// failure's message when it fails.
struct TKivFormatTest {
    WideString Report;
    WideString Result;
};
TKivFormatTest TestKivFormat(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord);

class TOrvKivEditCountryFormatForm : public TOrvVynForm {
public:
    explicit TOrvKivEditCountryFormatForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the test fields of Kind, each holding its own name, and the format.
    void Prepare(const WideString& Caption, TKivFormatKind Kind, const WideString& AndWord, const WideString& Format);
    WideString FormatText();
    // Re-evaluates the report and the result; every change of the format or
    // of a test field calls it.
    void Evaluate();
    // The test fields as "Name=Value" lines.
    void GetTestFields(TOrvStrings& Fields);

    TOrvLabel* NameTitleLabel = nullptr;
    TOrvEdit* NameTitleEdit = nullptr;
    TOrvLabel* NameGivenNameLabel = nullptr;
    TOrvEdit* NameGivenNameEdit = nullptr;
    TOrvLabel* NameMiddleNameLabel = nullptr;
    TOrvEdit* NameMiddleNameEdit = nullptr;
    TOrvLabel* NameFamilyNameLabel = nullptr;
    TOrvEdit* NameFamilyNameEdit = nullptr;
    TOrvLabel* NameSuffixLabel = nullptr;
    TOrvEdit* NameSuffixEdit = nullptr;
    TOrvLabel* NameSpouseTitleLabel = nullptr;
    TOrvEdit* NameSpouseTitleEdit = nullptr;
    TOrvLabel* NameSpouseGivenNameLabel = nullptr;
    TOrvEdit* NameSpouseGivenNameEdit = nullptr;
    TOrvLabel* NameSpouseMiddleNameLabel = nullptr;
    TOrvEdit* NameSpouseMiddleNameEdit = nullptr;
    TOrvLabel* NameSpouseFamilyNameLabel = nullptr;
    TOrvEdit* NameSpouseFamilyNameEdit = nullptr;
    TOrvLabel* AddressFullNameLabel = nullptr;
    TOrvEdit* AddressFullNameEdit = nullptr;
    TOrvLabel* AddressStreetAddressLabel = nullptr;
    TOrvMemo* AddressStreetAddressEdit = nullptr;
    TOrvLabel* AddressCityLabel = nullptr;
    TOrvEdit* AddressCityEdit = nullptr;
    TOrvLabel* AddressStateProvinceLabel = nullptr;
    TOrvEdit* AddressStateProvinceEdit = nullptr;
    TOrvLabel* AddressPostalCodeLabel = nullptr;
    TOrvEdit* AddressPostalCodeEdit = nullptr;
    TOrvLabel* AddressCountryLabel = nullptr;
    TOrvEdit* AddressCountryEdit = nullptr;
    TOrvLabel* ResultLabel = nullptr;
    TOrvEdit* ResultEdit = nullptr;
    TOrvMemo* ResultMemo = nullptr;
    TOrvLabel* FormatLabel = nullptr;
    TOrvMemo* FormatMemo = nullptr;
    TOrvLabel* ReportLabel = nullptr;
    TOrvMemo* ReportMemo = nullptr;
    TOrvButton* OkButton = nullptr;
    TOrvButton* CancelButton = nullptr;

private:
    struct TTestField {
        WideString Name;
        TWinControl* Editor;
    };
    std::vector<TTestField> TestFields();

    TKivFormatKind FKind = kfkName;
    WideString FAndWord;
};

// Edits Format in the dialog; the text changes only when the user presses OK,
// and the result says whether he did.
bool EditKivFormat(const WideString& Caption, TKivFormatKind Kind, const WideString& AndWord, WideString& Format);

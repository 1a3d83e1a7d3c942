// The properties of an address-book digital ID: its facts and its trust
// mode, which the user may change.
#pragma once

#include "OrvExtCtrls.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TDigitalID;

// The read-only texts that show a digital ID (this form's and the own-ID
// dialog's).
struct TIDDetailTexts {
    TOrvEdit* EmailAddressText;
    TOrvEdit* IssuerText;
    TOrvEdit* ValidFromText;
    TOrvEdit* ValidToText;
    TOrvEdit* ThumbprintText;
};
// Fills the texts, each with a leading blank; ID null empties them.
void ShowIDDetails(const TIDDetailTexts& Texts, const TDigitalID* ID);

class TOrvCertPropertiesForm : public TOrvFormQV {
public:
    explicit TOrvCertPropertiesForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvGroupBox* InformationBox = nullptr;
    TOrvEdit* EmailAddressText = nullptr;
    TOrvEdit* IssuerText = nullptr;
    TOrvEdit* ValidFromText = nullptr;
    TOrvEdit* ValidToText = nullptr;
    TOrvEdit* ThumbprintText = nullptr;
    TOrvRadioGroup* TrustModeBox = nullptr;
    TOrvButton* ViewCertBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

    const TDigitalID* ID = nullptr;
    void ViewCertBtnClick(TObject*);
};

// True when the user changed the ID's trust mode (the stores are changed then).
bool DisplayCertificateProperties(const TDigitalID* ID);

/*
 * Shows the facts of one digital ID in a modal form and lets the user choose its trust mode.
 * DisplayCertificateProperties drives the whole run: it fills the texts through ShowIDDetails,
 * lists the modes, shows the form and writes the mode back only after OK and a real change. The
 * form borrows the ID pointer, so the caller's object has to outlive the dialog.
 */
#include "OrvCertPropertiesForm.h"

#include "DateTimeText.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptWarnings.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

void ShowIDDetails(const TIDDetailTexts& Texts, const TDigitalID* ID)
{
    Texts.ThumbprintText->SetText(ID ? u" " + ID->Thumbprint : WideString());
    Texts.EmailAddressText->SetText(ID ? u" " + ID->SubjectEmail : WideString());
    Texts.IssuerText->SetText(ID ? u" " + ID->IssuerName : WideString());
    Texts.ValidFromText->SetText(ID ? u" " + DateToStr(ID->ValidFrom) : WideString());
    Texts.ValidToText->SetText(ID ? u" " + DateToStr(ID->ValidTo) : WideString());
}

TOrvCertPropertiesForm::TOrvCertPropertiesForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    // The comma expression registers the control classes once per process, at the first
    // construction and before ConstructBaseClassForm runs.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvCertPropertiesForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCertPropertiesForm>(u"TOrvCertPropertiesForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"InformationBox", &TOrvCertPropertiesForm::InformationBox)
            .Field(u"EmailAddressText", &TOrvCertPropertiesForm::EmailAddressText)
            .Field(u"IssuerText", &TOrvCertPropertiesForm::IssuerText)
            .Field(u"ValidFromText", &TOrvCertPropertiesForm::ValidFromText)
            .Field(u"ValidToText", &TOrvCertPropertiesForm::ValidToText)
            .Field(u"ThumbprintText", &TOrvCertPropertiesForm::ThumbprintText)
            .Field(u"TrustModeBox", &TOrvCertPropertiesForm::TrustModeBox)
            .Field(u"ViewCertBtn", &TOrvCertPropertiesForm::ViewCertBtn)
            .Field(u"OKBtn", &TOrvCertPropertiesForm::OKBtn)
            .Field(u"CancelBtn", &TOrvCertPropertiesForm::CancelBtn)
            .Method(u"ViewCertBtnClick", &TOrvCertPropertiesForm::ViewCertBtnClick)
            .Build();
    return Info;
}

void TOrvCertPropertiesForm::ViewCertBtnClick(TObject*)
{
    // The optional is empty both without an ID and when the ID finds no certificate, so one
    // message covers the two cases.
    if (std::optional<TCertificate> Certificate = ID ? ID->FindCertificate() : std::nullopt)
        DisplayCertificate(*Certificate);
    else
        WideShowMessage(u"There is no certificate to display.");
}

bool DisplayCertificateProperties(const TDigitalID* ID)
{
    ForceAssigned(ID, u"ID");
    TOrvCertPropertiesForm Form(nullptr);
    Form.ID = ID;
    Form.SetCaption(Format(u"Properties for: %s", {ID->SubjectEmail}));
    // The five members have the same type, so the compiler would not notice a swap: the order has
    // to match TIDDetailTexts.
    ShowIDDetails({Form.EmailAddressText, Form.IssuerText, Form.ValidFromText, Form.ValidToText, Form.ThumbprintText},
                  ID);
    const TTrustMode Current = ID->GetTrustMode();
    Form.TrustModeBox->Items()->Clear();
    // Each item carries its mode as an integer in the object pointer, which is not dereferenced
    // here. Selection and result go by this value and not by position: for tmNeverTrust the search
    // finds the third item, index 2.
    for (TTrustMode Mode : {tmInherit, tmAlwaysTrust, tmNeverTrust})
        Form.TrustModeBox->Items()->AddObject(GetTrustModeDescription(Mode),
                                              reinterpret_cast<TObject*>(std::intptr_t(Mode)));
    Form.TrustModeBox->SetItemIndex(Form.TrustModeBox->Items()->IndexOfObject(
        reinterpret_cast<TObject*>(std::intptr_t(Current))));
    if (Form.TrustModeBox->ItemIndex() < 0)
        throw EOrvInternalError(u"Internal Error: The trust mode of the Digital ID is not listed.");
    if (Form.ShowModal() != mrOk || Form.TrustModeBox->ItemIndex() < 0)
        return false;
    const auto Chosen = TTrustMode(
        reinterpret_cast<std::intptr_t>(Form.TrustModeBox->Items()->GetObject(Form.TrustModeBox->ItemIndex())));
    // OK without a change returns false and leaves SetTrustMode uncalled, so true means that a
    // different mode was written.
    if (Chosen == Current)
        return false;
    ID->SetTrustMode(Chosen);
    return true;
}

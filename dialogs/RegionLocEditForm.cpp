/*
 * Lets the user edit one location's city, state and postal code in a modal dialog. EditLocation
 * builds the form on the stack, hands the caller's texts to Prepare, shows the form and copies the
 * edits back once the result is mrOk. EditChange ties the OK button to the city and state edits,
 * and Prepare calls it once so that the button is right before the first keystroke.
 */
#include "RegionLocEditForm.h"

TRegionLocEditForm::TRegionLocEditForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // A function-local static, so the control classes are registered once, by the first form made,
    // and before ConstructBaseClassForm runs.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TRegionLocEditForm::StaticClassInfo()
{
    using F = TRegionLocEditForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TRegionLocEditForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"CityLabel", &F::CityLabel)
                                       .Field(u"CityEdit", &F::CityEdit)
                                       .Field(u"CityNoteLabel", &F::CityNoteLabel)
                                       .Field(u"StateLabel", &F::StateLabel)
                                       .Field(u"StateEdit", &F::StateEdit)
                                       .Field(u"StateNoteLabel", &F::StateNoteLabel)
                                       .Field(u"ZipLabel", &F::ZipLabel)
                                       .Field(u"ZipEdit", &F::ZipEdit)
                                       .Field(u"ZipNoteLabel", &F::ZipNoteLabel)
                                       .Field(u"OKButton", &F::OKButton)
                                       .Field(u"CancelButton", &F::CancelButton)
                                       .Method(u"EditChange", &F::EditChange)
                                       .Build();
    return Info;
}

void TRegionLocEditForm::Prepare(const WideString& City, const WideString& State, const WideString& ZipCode,
                                 int ZipPortion)
{
    // Zero and negative portions both become 0: 5 gives a limit of 5, -1 gives 0.
    ZipEdit->SetMaxLength(ZipPortion > 0 ? ZipPortion : 0);
    CityEdit->SetText(City);
    StateEdit->SetText(State);
    ZipEdit->SetText(ZipCode);
    EditChange(nullptr);
}

void TRegionLocEditForm::EditChange(TObject*)
{
    // The postal code has no say here: an empty one leaves OK enabled.
    OKButton->SetEnabled(!CityEdit->Text().empty() && !StateEdit->Text().empty());
}

bool EditLocation(WideString& City, WideString& State, WideString& ZipCode, int ZipPortion)
{
    TRegionLocEditForm form(nullptr);
    form.Prepare(City, State, ZipCode, ZipPortion);
    // Any other result returns before the assignments, so the caller's three strings keep their
    // values.
    if (form.ShowModal() != mrOk)
        return false;
    City = form.CityEdit->Text();
    State = form.StateEdit->Text();
    ZipCode = form.ZipEdit->Text();
    return true;
}

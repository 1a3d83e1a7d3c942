/*
 * Asks the user to choose between two or three ways of settling a region conflict and returns the
 * number of the choice. Callers go through AskRegionCollision, which calls a replaceable function;
 * at first that is ShowRegionCollisionForm, which builds the form, fills it with Prepare, shows it
 * modally and reads ChosenNumber.
 */
#include "RegionCollisionForm.h"

// Registration runs once per process and must come before the form is constructed from its
// resource.
TRegionCollisionForm::TRegionCollisionForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TRegionCollisionForm::StaticClassInfo()
{
    // Pairs the component names with the pointers that the other methods use without a null check.
    static const TClassInfo Info =
        TClassInfoBuilder<TRegionCollisionForm>(u"TRegionCollisionForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Label1", &TRegionCollisionForm::Label1)
            .Field(u"RadioButton1", &TRegionCollisionForm::RadioButton1)
            .Field(u"RadioButton2", &TRegionCollisionForm::RadioButton2)
            .Field(u"RadioButton3", &TRegionCollisionForm::RadioButton3)
            .Field(u"OKButton", &TRegionCollisionForm::OKButton)
            .Field(u"CancelButton", &TRegionCollisionForm::CancelButton)
            .Build();
    return Info;
}

void TRegionCollisionForm::Prepare(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                                   const WideString& Choice3)
{
    Label1->SetCaption(Statement);
    RadioButton1->SetCaption(Choice1);
    RadioButton2->SetCaption(Choice2);
    RadioButton3->SetCaption(Choice3);
    RadioButton3->SetVisible(!Choice3.empty());
    RadioButton1->SetChecked(true);
}

int TRegionCollisionForm::ChosenNumber() const
{
    // A hidden button is passed over even if checked, so a choice that was not offered cannot be
    // returned.
    const TOrvRadioButton* buttons[] = {RadioButton1, RadioButton2, RadioButton3};
    for (int number = 1; number <= 3; ++number)
        if (buttons[number - 1]->Visible() && buttons[number - 1]->Checked())
            return number;
    return 0;
}

namespace {

TRegionCollisionDialog& InstalledDialog()
{
    // Created on first use, so it is ready even when called during the start-up of another module.
    static TRegionCollisionDialog dialog = ShowRegionCollisionForm;
    return dialog;
}

} // namespace

TRegionCollisionDialog SetRegionCollisionDialog(TRegionCollisionDialog Dialog)
{
    // The old dialog is moved out before the new one is stored. An empty Dialog is replaced by the
    // window, since calling an empty std::function would throw.
    TRegionCollisionDialog previous = std::move(InstalledDialog());
    InstalledDialog() = Dialog ? std::move(Dialog) : TRegionCollisionDialog(ShowRegionCollisionForm);
    return previous;
}

int AskRegionCollision(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                       const WideString& Choice3)
{
    return InstalledDialog()(Statement, Choice1, Choice2, Choice3);
}

int ShowRegionCollisionForm(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                            const WideString& Choice3)
{
    TRegionCollisionForm form(nullptr);
    form.Prepare(Statement, Choice1, Choice2, Choice3);
    // The form still exists here, so its buttons can be read after it has closed.
    return form.ShowModal() == mrOk ? form.ChosenNumber() : 0;
}

/*
 * Shows a small modal dialog and turns the chosen radio button into a modal result, which
 * AskGiftNonDeletionReason hands to its caller. The caller sees only that number and never touches
 * the form.
 */
#include "GiftNonDeletionReasonForm.h"

#include "Forms.h"

#include <memory>

TGiftNonDeletionReasonForm::TGiftNonDeletionReasonForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes are registered once per run, before the form that uses them is built on
    // the next line.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TGiftNonDeletionReasonForm::StaticClassInfo()
{
    using F = TGiftNonDeletionReasonForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TGiftNonDeletionReasonForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"ReasonBox", &F::ReasonBox)
                                       .Field(u"NotOnWebRadio", &F::NotOnWebRadio)
                                       .Field(u"PersonalRadio", &F::PersonalRadio)
                                       .Field(u"NeitherRadio", &F::NeitherRadio)
                                       .Field(u"OkBtn", &F::OkBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"OkBtnClick", &F::OkBtnClick)
                                       .Build();
    return Info;
}

void TGiftNonDeletionReasonForm::OkBtnClick(TObject*)
{
    // Setting the modal result ends ShowModal. With no button checked the answer is mrCancel, the
    // same as for Neither.
    if (NotOnWebRadio->Checked())
        SetModalResult(mrYes);
    else if (PersonalRadio->Checked())
        SetModalResult(mrNo);
    else
        SetModalResult(mrCancel);
}

int AskGiftNonDeletionReason()
{
    // The pointer frees the form on return, even though the application is its owner.
    auto form = std::make_unique<TGiftNonDeletionReasonForm>(Application());
    return form->ShowModal();
}

/*
 * Runs a modal screen with two buttons that each lead to a download window. A click opens that
 * window first and then sets the modal result, which ends the screen. ShowWelcomeScreen returns
 * only after the screen has closed and been freed, while the download window lives on.
 */
#include "OrvZelWelcomeForm.h"

#include "AddressInputFromWebForm.h"
#include "GiftInputFromWebForm.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

TOrvZelWelcomeForm::TOrvZelWelcomeForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The button and label classes have to be registered before the form is built from them.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvZelWelcomeForm::StaticClassInfo()
{
    using F = TOrvZelWelcomeForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvZelWelcomeForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"HeadingLabel", &F::HeadingLabel)
                                       .Field(u"TextLabel", &F::TextLabel)
                                       .Field(u"AddressInputBtn", &F::AddressInputBtn)
                                       .Field(u"GiftInputBtn", &F::GiftInputBtn)
                                       .Field(u"ContinueBtn", &F::ContinueBtn)
                                       .Method(u"AddressInputBtnClick", &F::AddressInputBtnClick)
                                       .Method(u"GiftInputBtnClick", &F::GiftInputBtnClick)
                                       .Build();
    return Info;
}

void TOrvZelWelcomeForm::AddressInputBtnClick(TObject*)
{
    ShowAddressInputFromWebForm();
    // The modal loop ends only after this handler returns, so the form is still alive here.
    SetModalResult(mrOk);
}

void TOrvZelWelcomeForm::GiftInputBtnClick(TObject*)
{
    ShowGiftInputFromWebForm();
    SetModalResult(mrOk);
}

void ShowWelcomeScreen() { ShowModalAndFree<TOrvZelWelcomeForm>(); }

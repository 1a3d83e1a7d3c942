/*
 * Builds the language picker from its form resource and keeps the OK button's state in step with
 * the list's selection.
 */
#include "SelectLangForm.h"

TSelectLangForm::TSelectLangForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TSelectLangForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSelectLangForm>(u"TSelectLangForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"PromptLabel", &TSelectLangForm::PromptLabel)
            .Field(u"LangBox", &TSelectLangForm::LangBox)
            .Field(u"OkBtn", &TSelectLangForm::OkBtn)
            .Field(u"CancelBtn", &TSelectLangForm::CancelBtn)
            .Method(u"LangBoxClick", &TSelectLangForm::LangBoxClick)
            .Build();
    return Info;
}

void TSelectLangForm::LangBoxClick(TObject*)
{
    // ItemIndex is negative while nothing is selected and 0 for the first name, so the test has to
    // include 0.
    OkBtn->SetEnabled(LangBox->ItemIndex() >= 0);
}


/*
 * Collects a search, and in replace mode a replacement, and passes it on through OnFind and
 * OnReplace without searching itself. The constructor builds the controls from the form resource
 * and then sets them up for the mode it was given. The click handlers gather the controls' state
 * with Request, and SetRequest writes such a state back, so that two windows can share one search.
 */
#include "TranslatorFindForm.h"

#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(TranslatorFindForm, SReplaceCaption, "Replace");
} // namespace

TTranslatorFindForm::TTranslatorFindForm(TComponent* AOwner, bool ReplaceMode)
    : TOrvVynForm(AOwner), FReplaceMode(ReplaceMode)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    // The control pointers are null before this call, and the resource's classes must be
    // registered by then, so it stands between the registration and the lines that set up the
    // controls.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    ReplaceLabel->SetVisible(ReplaceMode);
    ReplaceEdit->SetVisible(ReplaceMode);
    ReplaceBtn->SetVisible(ReplaceMode);
    ReplaceAllBtn->SetVisible(ReplaceMode);
    if (ReplaceMode) {
        SetCaption(WideLoadResString(&SReplaceCaption));
        MatchCaseBox->SetChecked(true);
        WholeWordBox->SetChecked(true);
        DownBtn->SetChecked(true);
        // The locked boxes keep the values set above, so Request works unchanged in this mode and
        // gives true for case, whole word and down.
        for (TControl* Fixed : std::initializer_list<TControl*>{MatchCaseBox, WholeWordBox, UpBtn, DownBtn})
            Fixed->SetEnabled(false);
    }
}

const TClassInfo& TTranslatorFindForm::StaticClassInfo()
{
    using F = TTranslatorFindForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TTranslatorFindForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"FindLabel", &F::FindLabel)
                                       .Field(u"FindEdit", &F::FindEdit)
                                       .Field(u"ReplaceLabel", &F::ReplaceLabel)
                                       .Field(u"ReplaceEdit", &F::ReplaceEdit)
                                       .Field(u"MatchCaseBox", &F::MatchCaseBox)
                                       .Field(u"WholeWordBox", &F::WholeWordBox)
                                       .Field(u"UpBtn", &F::UpBtn)
                                       .Field(u"DownBtn", &F::DownBtn)
                                       .Field(u"FindNextBtn", &F::FindNextBtn)
                                       .Field(u"ReplaceBtn", &F::ReplaceBtn)
                                       .Field(u"ReplaceAllBtn", &F::ReplaceAllBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"FindNextBtnClick", &F::FindNextBtnClick)
                                       .Method(u"ReplaceBtnClick", &F::ReplaceBtnClick)
                                       .Method(u"ReplaceAllBtnClick", &F::ReplaceAllBtnClick)
                                       .Method(u"CancelBtnClick", &F::CancelBtnClick)
                                       .Build();
    return Info;
}

TFindRequest TTranslatorFindForm::Request()
{
    // The values fill TFindRequest by position, so their order has to follow its members.
    return {FindEdit->Text(), MatchCaseBox->Checked(), WholeWordBox->Checked(), DownBtn->Checked()};
}

void TTranslatorFindForm::SetRequest(const TFindRequest& Value)
{
    FindEdit->SetText(Value.Text);
    // A replace window takes over the text alone; its options must stay as the constructor fixed
    // them.
    if (FReplaceMode)
        return;
    MatchCaseBox->SetChecked(Value.MatchCase);
    WholeWordBox->SetChecked(Value.WholeWord);
    (Value.Down ? DownBtn : UpBtn)->SetChecked(true);
}

void TTranslatorFindForm::FindNextBtnClick(TObject*)
{
    // Calling an empty std::function throws, so a click without a handler set is ignored.
    if (OnFind)
        OnFind(Request());
}

void TTranslatorFindForm::ReplaceBtnClick(TObject*)
{
    if (OnReplace)
        OnReplace(Request(), ReplaceEdit->Text(), false);
}

void TTranslatorFindForm::ReplaceAllBtnClick(TObject*)
{
    if (OnReplace)
        OnReplace(Request(), ReplaceEdit->Text(), true);
}

void TTranslatorFindForm::CancelBtnClick(TObject*)
{
    // Hiding keeps the form and what was typed, so its owner can show it again or repeat the
    // search.
    Hide();
}

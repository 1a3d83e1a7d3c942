#include "OrvKivCountryPickForm.h"

#include "ClassRegistry.h"

#include <cstdint>

namespace {

TOrvButton* MakeButton(TKivCountryPickForm* Form, const WideString& Caption, int Left, TModalResult Result)
{
    auto* button = new TOrvButton(Form);
    button->SetParent(Form);
    button->SetBounds(Left, 72, 75, 25);
    button->SetCaption(Caption);
    button->SetModalResult(Result);
    return button;
}

} // namespace

TKivCountryPickForm::TKivCountryPickForm(TComponent* AOwner) : TOrvForm(AOwner)
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 254, 140);

    PromptLabel = new TOrvLabel(this);
    PromptLabel->SetParent(this);
    PromptLabel->SetBounds(8, 8, 230, 13);

    CountryBox = new TOrvComboBox(this);
    CountryBox->SetParent(this);
    CountryBox->SetBounds(8, 28, 230, 21);
    CountryBox->SetStyle(csDropDownList);
    CountryBox->SetSorted(true);

    OkButton = MakeButton(this, u"OK", 82, mrOk);
    OkButton->SetDefault(true);
    CancelButton = MakeButton(this, u"Cancel", 163, mrCancel);
    CancelButton->SetCancel(true);
}

const TClassInfo& TKivCountryPickForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TKivCountryPickForm>(u"TKivCountryPickForm", &TOrvForm::StaticClassInfo()).Build();
    return Info;
}

void TKivCountryPickForm::Prepare(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items,
                                  int ItemIndex)
{
    SetCaption(Caption);
    PromptLabel->SetCaption(Prompt);
    TOrvComboBoxStrings* listed = CountryBox->Items();
    listed->Clear();
    for (int index = 0; index < Items->GetCount(); ++index)
        listed->AddObject(Items->Get(index), reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index)));
    CountryBox->SetItemIndex(listed->IndexOfObject(reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ItemIndex))));
}

int TKivCountryPickForm::ChosenIndex()
{
    const int selected = CountryBox->ItemIndex();
    if (selected < 0)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(CountryBox->Items()->GetObject(selected)));
}

int ShowCountryPickForm(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items, int ItemIndex)
{
    TKivCountryPickForm form(nullptr);
    form.Prepare(Caption, Prompt, Items, ItemIndex);
    return form.ShowModal() == mrOk ? form.ChosenIndex() : -1;
}

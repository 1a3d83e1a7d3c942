/*
 * Builds the country pick window, fills it from the caller's list and turns the selection back
 * into an index of that list. ShowCountryPickForm runs the whole sequence: construct, Prepare,
 * show modally, then read ChosenIndex while the form still exists.
 */
#include "OrvKivCountryPickForm.h"

#include "ClassRegistry.h"

#include <cstdint>

TKivCountryPickForm::TKivCountryPickForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration run once per process. It comes before the form is
    // constructed, so that the control classes are known by then.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TKivCountryPickForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TKivCountryPickForm>(u"TKivCountryPickForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"PromptLabel", &TKivCountryPickForm::PromptLabel)
            .Field(u"CountryBox", &TKivCountryPickForm::CountryBox)
            .Field(u"OkButton", &TKivCountryPickForm::OkButton)
            .Field(u"CancelButton", &TKivCountryPickForm::CancelButton)
            .Build();
    return Info;
}

void TKivCountryPickForm::Prepare(const WideString& Caption, const WideString& Prompt, TOrvStrings* Items,
                                  int ItemIndex)
{
    SetCaption(Caption);
    PromptLabel->SetCaption(Prompt);
    TOrvComboBoxStrings* listed = CountryBox->Items();
    listed->Clear();
    // The object slot holds a plain number cast to a pointer; it is never dereferenced.
    for (int index = 0; index < Items->GetCount(); ++index)
        listed->AddObject(Items->Get(index), reinterpret_cast<TObject*>(static_cast<std::intptr_t>(index)));
    // Looks for the tag instead of using ItemIndex as a position, because the box sorts: given
    // Zambia, Austria, Mexico and index 2, Mexico is selected at position 1.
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
    // OK with nothing selected also gives -1, so callers see it as a cancel.
    return form.ShowModal() == mrOk ? form.ChosenIndex() : -1;
}

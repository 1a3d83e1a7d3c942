/*
 * Shows a modal window with three country lists and returns the picked country keys.
 * PromptForCountryIDs_1_2 drives it: Prepare loads the same list into each box and selects the
 * current choice, ShowModal waits for the user, and TakeChoices reads the selections back, but
 * only after OK.
 */
#include "CountryInfoForm_1_2.h"

#include "ClassRegistry.h"
#include "OrvClasses.h"
#include "OrvKivCountryLookup.h"

TCountryInfoForm_1_2::TCountryInfoForm_1_2(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static initializer registers the control classes once, at the first construction, and
    // before the form below is built from them.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TCountryInfoForm_1_2::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCountryInfoForm_1_2>(u"TCountryInfoForm_1_2", &TOrvVynForm::StaticClassInfo())
            .Field(u"UnknownLabel", &TCountryInfoForm_1_2::UnknownLabel)
            .Field(u"UnknownLabel2", &TCountryInfoForm_1_2::UnknownLabel2)
            .Field(u"UnknownBox", &TCountryInfoForm_1_2::UnknownBox)
            .Field(u"DefaultLabel", &TCountryInfoForm_1_2::DefaultLabel)
            .Field(u"DefaultBox", &TCountryInfoForm_1_2::DefaultBox)
            .Field(u"MailingFromLabel", &TCountryInfoForm_1_2::MailingFromLabel)
            .Field(u"MailingFromBox", &TCountryInfoForm_1_2::MailingFromBox)
            .Field(u"OkButton", &TCountryInfoForm_1_2::OkButton)
            .Field(u"CancelButton", &TCountryInfoForm_1_2::CancelButton)
            .Build();
    return Info;
}

namespace {

void Fill(TOrvComboBox* Box, TOrvStrings* Countries, Integer CountryID)
{
    TOrvComboBoxStrings* items = Box->Items();
    items->Clear();
    // Stays -1 when the country is not in the list. The box then shows no selection, and Take
    // leaves the caller's key as it was.
    int selected = -1;
    for (int i = 0; i < Countries->GetCount(); ++i) {
        // The object goes along with the name because Take later gets the key from the box's own
        // items; this list is gone by then.
        items->AddObject(Countries->Get(i), Countries->GetObject(i));
        if (CountryIDOfItem(Countries, i) == CountryID)
            selected = i;
    }
    Box->SetItemIndex(selected);
}

void Take(TOrvComboBox* Box, Integer& CountryID)
{
    const int selected = Box->ItemIndex();
    if (selected >= 0)
        CountryID = CountryIDOfItem(Box->Items(), selected);
}

} // namespace

void TCountryInfoForm_1_2::Prepare(TDataSet* Countries, const TCountryChoices_1_2& Choices)
{
    TOrvStringList countries;
    PopulateCountryStrings(Countries, &countries);
    Fill(UnknownBox, &countries, Choices.Unknown);
    Fill(DefaultBox, &countries, Choices.Default);
    Fill(MailingFromBox, &countries, Choices.MailingFrom);
}

void TCountryInfoForm_1_2::TakeChoices(TCountryChoices_1_2& Choices)
{
    Take(UnknownBox, Choices.Unknown);
    Take(DefaultBox, Choices.Default);
    Take(MailingFromBox, Choices.MailingFrom);
}

bool PromptForCountryIDs_1_2(TDataSet* Countries, TCountryChoices_1_2& Choices)
{
    TCountryInfoForm_1_2 form(nullptr);
    form.Prepare(Countries, Choices);
    // After anything but OK the caller's choices remain untouched.
    if (form.ShowModal() != mrOk)
        return false;
    form.TakeChoices(Choices);
    return true;
}

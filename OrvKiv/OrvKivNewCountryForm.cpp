/*
 * Lets the user add a row to the country data set through a modal dialog filled in from the row
 * the data set stands on. EnterNewCountry calls Prepare first, because it stores the data set and
 * the list that AddCountry works with. The OK button runs AddCountry, and the dialog is accepted
 * only if that returns without an exception.
 */
#include "OrvKivNewCountryForm.h"

#include "ClassRegistry.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivCountryLookup.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

namespace {
// The placeholders are numbered: argument 0 is the ID and argument 1 the list text of the country
// that holds it.
ORV_RESOURCESTRING(OrvKivNewCountryForm, SCountryIDUsed, "Country ID (%0:d) is already used by %1:s.");
} // namespace

TOrvKivNewCountryForm::TOrvKivNewCountryForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration run once, at the first form constructed, and ahead of
    // ConstructBaseClassForm.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvKivNewCountryForm::StaticClassInfo()
{
    using F = TOrvKivNewCountryForm;
    // Prepare and AddCountry use the edits without a null check, so a control they touch must be
    // bound here.
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TOrvKivNewCountryForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"IDLabel", &F::IDLabel).Field(u"IDEdit", &F::IDEdit)
            .Field(u"CodeLabel", &F::CodeLabel).Field(u"CodeEdit", &F::CodeEdit)
            .Field(u"A2Label", &F::A2Label).Field(u"A2Edit", &F::A2Edit)
            .Field(u"AOALabel", &F::AOALabel).Field(u"AOAEdit", &F::AOAEdit)
            .Field(u"NameLabel", &F::NameLabel).Field(u"NameEdit", &F::NameEdit)
            .Field(u"AltNameLabel", &F::AltNameLabel).Field(u"AltNameEdit", &F::AltNameEdit)
            .Field(u"PhoneLabel", &F::PhoneLabel).Field(u"PhoneEdit", &F::PhoneEdit)
            .Field(u"AndWordLabel", &F::AndWordLabel).Field(u"AndWordEdit", &F::AndWordEdit)
            .Field(u"BasedOnLabel", &F::BasedOnLabel)
            .Field(u"OkButton", &F::OkButton).Field(u"CancelButton", &F::CancelButton)
            .Method(u"OkButtonClick", &F::OkButtonClick)
            .Build();
    return Info;
}

void TOrvKivNewCountryForm::Prepare(TDataSet* CountryTable, TOrvStrings* Countries)
{
    FCountryTable = CountryTable;
    FCountries = Countries;
    TCountryInfoAccess Current(CountryTable);
    IDEdit->SetText(IntToStr(Current->GetCountryID() + 1));
    AOAEdit->SetText(Current->GetAOA());
    PhoneEdit->SetText(IntToStr(Current->GetPhoneCountryCode()));
    AndWordEdit->SetText(Current->GetAndWord());
    // The caption serves as its own format string and is overwritten, so Prepare is meant to run
    // once per form.
    BasedOnLabel->SetCaption(WideFormat(BasedOnLabel->Caption(), {Current->GetDescription()}));
}

Integer TOrvKivNewCountryForm::AddCountry()
{
    // Read before Append, which moves the data set off the current country onto a blank row.
    WideString Formats[3];
    {
        TCountryInfoAccess Current(FCountryTable);
        Formats[0] = Current->GetGreetingFormat();
        Formats[1] = Current->GetFullNameFormat();
        Formats[2] = Current->GetAddressFormat();
    }
    // A bad number or a used ID throws here, before Append, so there is nothing to cancel yet.
    // Searching the list leaves the data set where it stands.
    const Integer ID = StrToInt(IDEdit->Text());
    for (int I = 0; I < FCountries->GetCount(); ++I)
        if (CountryIDOfItem(FCountries, I) == ID)
            throw EOrvUserError(WideFormat(WideLoadResString(&SCountryIDUsed), {ID, FCountries->Get(I)}));

    FCountryTable->Append();
    // A phone code that is no number throws with the row half filled; Cancel drops that row, and
    // the rethrow keeps OkButtonClick from closing the dialog.
    try {
        TCountryInfoAccess Row(FCountryTable);
        Row->SetCountryID(ID);
        Row->SetCode(Orv_WideUpperCase(CodeEdit->Text()));
        Row->SetISO3166Alpha2Code(Orv_WideUpperCase(A2Edit->Text()));
        Row->SetAOA(Orv_WideUpperCase(AOAEdit->Text()));
        Row->SetDescription(NameEdit->Text());
        Row->SetAltName(AltNameEdit->Text());
        Row->SetPhoneCountryCode(StrToInt(PhoneEdit->Text()));
        Row->SetAndWord(AndWordEdit->Text());
        Row->SetGreetingFormat(Formats[0]);
        Row->SetFullNameFormat(Formats[1]);
        Row->SetAddressFormat(Formats[2]);
        FCountryTable->Post();
    } catch (...) {
        FCountryTable->Cancel();
        throw;
    }
    // Set only after Post, so NewCountryID() stays 0 until a country is stored.
    FNewCountryID = ID;
    return ID;
}

void TOrvKivNewCountryForm::OkButtonClick(TObject*)
{
    AddCountry();
    SetModalResult(mrOk);
}

Integer EnterNewCountry(TDataSet* CountryTable, TOrvStrings* Countries)
{
    TOrvKivNewCountryForm Form(nullptr);
    Form.Prepare(CountryTable, Countries);
    return Form.ShowModal() == mrOk ? Form.NewCountryID() : 0;
}

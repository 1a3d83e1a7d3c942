/*
 * Lets the user correct one phone number in parts: country, area code and local number. Prepare
 * parses the text, proposes a country and fills the controls; PartChange then shows the number
 * rebuilt from them. VerifyPhoneNumber runs the form and takes its results from the same methods
 * as the preview, so what is returned is what was displayed. The calling code found by parsing is
 * kept for the case that no country is chosen.
 */
#include "OrvKivEditSinglePhoneFrm.h"

#include "OrvClasses.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivDatabase.h"
#include "OrvKivPhone.h"
#include "OrvMiscUtils.h"

#include <cstdint>

namespace {

// The "-N/A-" item of the country box.
constexpr Integer NoCountry = -2;

// Carries the ID in the pointer value itself; it points to nothing and must not be dereferenced.
TObject* IDObject(Integer ID)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID));
}

} // namespace

void GetCountryStringsWithPhoneCode(TDataSet* CountryTable, TOrvStrings* Strings, Integer CallingCode)
{
    TCountryInfoAccess countries(CountryTable);
    Strings->Clear();
    // Walks the whole table, so its current row is no longer the one the caller had.
    for (CountryTable->First(); !CountryTable->Eof(); CountryTable->Next()) {
        if (countries->GetPhoneCountryCode() != CallingCode)
            continue;
        TObject* id = IDObject(countries->GetCountryID());
        Strings->AddObject(countries->GetDescription(), id);
        const WideString altName = countries->GetAltName();
        // A country with an alternative name is listed twice under the same ID, so either name
        // gives the same choice.
        if (!altName.empty())
            Strings->AddObject(altName, id);
    }
}

TOrvKivEditSinglePhoneForm::TOrvKivEditSinglePhoneForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvKivEditSinglePhoneForm::StaticClassInfo()
{
    using T = TOrvKivEditSinglePhoneForm;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TOrvKivEditSinglePhoneForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"PhoneGroup", &T::PhoneGroup)
                                       .Field(u"CountryLbl", &T::CountryLbl)
                                       .Field(u"CountryBox", &T::CountryBox)
                                       .Field(u"AreaCodeLbl", &T::AreaCodeLbl)
                                       .Field(u"AreaCode", &T::AreaCode)
                                       .Field(u"LocalNumberLbl", &T::LocalNumberLbl)
                                       .Field(u"LocalNumber", &T::LocalNumber)
                                       .Field(u"PhoneDisplay", &T::PhoneDisplay)
                                       .Field(u"OKBtn", &T::OKBtn)
                                       .Field(u"CancelBtn", &T::CancelBtn)
                                       .Method(u"PartChange", &T::PartChange)
                                       .Build();
    return Info;
}

void TOrvKivEditSinglePhoneForm::Prepare(const WideString& Text, Integer PhoneCountryID, TPhoneType PhoneType,
                                         bool NewContact, bool LimitToCode, IContactTable* ContactTable)
{
    IKivDatabase* database = ContactTable->GetKivDatabase();
    FPhoneType = PhoneType;
    FCountries = database->GetCountryTable();
    FMailingFromCountryID = database->GetMailingFromCountryID();

    const Integer contactDefault = NewContact ? database->GetDefaultCountryID() : ContactTable->GetContactCountryID();
    // The country given with the number goes first, then the contact's own or, for a new contact,
    // the default. If all are 0, ParsePhone gets calling code 0.
    const Integer codeCountry = PhoneCountryID != 0 ? PhoneCountryID : contactDefault;
    WideString local;
    WideString area;
    // This sets FParsedCallingCode, which RebuiltPhone reads, so it precedes the SetText calls
    // that may raise PartChange. Note that the local number comes before the area code in the
    // arguments.
    ParsePhone(Text, codeCountry != 0 ? GetPhoneCode(FCountries, codeCountry) : 0, FParsedCallingCode, local, area);
    AreaCode->SetText(area);
    LocalNumber->SetText(local);

    const Integer proposed = GetCountryIDForPhoneCode(
        FCountries, {PhoneCountryID, contactDefault, database->GetDefaultCountryID()}, FParsedCallingCode);
    TOrvStrings* items = CountryBox->Items();
    TOrvStringList listed;
    if (LimitToCode)
        GetCountryStringsWithPhoneCode(FCountries, &listed, FParsedCallingCode);
    // The list limited to one calling code is used only if it contains the proposed country.
    // Otherwise, as when nothing could be proposed, the general list is added so that the box is
    // not confined to unsuitable countries.
    if (!LimitToCode || listed.IndexOfObject(IDObject(proposed)) < 0)
        PopulateCountryStrings(FCountries, &listed);
    items->Clear();
    for (int index = 0; index < listed.GetCount(); ++index)
        items->AddObject(listed.Get(index), listed.GetObject(index));
    // Outside the box 0 means no country; inside it that is the item with ID -2. ChosenCountryID
    // turns it back.
    SetIntBox(CountryBox, proposed != 0 ? proposed : NoCountry);
    PartChange(nullptr);
}

Integer TOrvKivEditSinglePhoneForm::ChosenCountryID()
{
    const Integer chosen = GetIntBox(CountryBox);
    return chosen == NoCountry ? 0 : chosen;
}

WideString TOrvKivEditSinglePhoneForm::RebuiltPhone()
{
    const Integer country = ChosenCountryID();
    // Without a country the parsed code is kept: a number parsed with code 49 keeps 49. Choosing a
    // country replaces it with that country's code.
    const Integer code = country == 0 ? FParsedCallingCode : GetPhoneCode(FCountries, country);
    // The last argument is false only when the chosen country is the one mail is sent from.
    return BuildCanonicalPhone(code, AreaCode->Text(), LocalNumber->Text(), country != FMailingFromCountryID);
}

void TOrvKivEditSinglePhoneForm::PartChange(TObject*)
{
    // The sender does not matter, since the whole number is rebuilt at each change; Prepare passes
    // null for the first display.
    PhoneDisplay->SetCaption(GetDescriptionForPhoneType(FPhoneType) + u": " + RebuiltPhone());
}

bool VerifyPhoneNumber(const WideString& Text, Integer PhoneCountryID, TPhoneType PhoneType, bool NewContact,
                       Integer& CountryID, WideString& PhoneText, bool LimitToCode, IContactTable* ContactTable)
{
    TOrvKivEditSinglePhoneForm form(nullptr);
    form.Prepare(Text, PhoneCountryID, PhoneType, NewContact, LimitToCode, ContactTable);
    // Unless the user confirms, CountryID and PhoneText keep the values the caller gave them. On
    // OK, CountryID may be 0 for no country.
    if (form.ShowModal() != mrOk)
        return false;
    CountryID = form.ChosenCountryID();
    PhoneText = form.RebuiltPhone();
    return true;
}

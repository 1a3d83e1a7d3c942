/*
 * Reads and writes country rows through field pointers looked up once by column name, and finds or
 * makes the interface for a given data set. The Find functions ask the data set what it serves;
 * the access classes call them first and build an adapter only when the answer is nullptr. All of
 * these share the data set's one cursor, so moving it through LocateCountryInfo changes what each
 * interface on that data set shows. The caller positions the data set first and then reads, or
 * puts it into edit state and writes.
 */
#include "OrvKivCountryInfo.h"

#include "OrvDB.h"
#include "OrvQVUtils.h"

// ---- TCountryInfoAdapter ----------------------------------------------------------

TCountryInfoAdapter::TCountryInfoAdapter(TComponent* AOwner, TDataSet* DataSet)
    : TComponent(AOwner),
      FDataSet(DataSet),
      FCountryID(DataSet->FieldByName(u"CountryID")),
      FCode(DataSet->FieldByName(u"Code")),
      FISO3166Alpha2Code(DataSet->FieldByName(u"ISO3166Alpha2Code")),
      FAOA(DataSet->FieldByName(u"AOA")),
      FAltName(DataSet->FieldByName(u"AltName")),
      FDescription(DataSet->FieldByName(u"Description")),
      FPhoneCountryCode(DataSet->FieldByName(u"PhoneCountryCode")),
      FAndWord(DataSet->FieldByName(u"AndWord")),
      FGreetingFormat(DataSet->FieldByName(u"GreetingFormat")),
      FFullNameFormat(DataSet->FieldByName(u"FullNameFormat")),
      FAddressFormat(DataSet->FieldByName(u"AddressFormat"))
{
}

// The field pointers stay the same while the data set moves, so a value is fetched from the row
// that is current at the time of the call. Nothing is cached here: a caller that needs a value
// after moving the data set must copy it first. Text goes through GetAsWideString and
// SetAsWideString, while the two numbers use the field's integer access directly.
Integer TCountryInfoAdapter::GetCountryID() { return FCountryID->AsInteger(); }
void TCountryInfoAdapter::SetCountryID(Integer Value) { FCountryID->SetAsInteger(Value); }
WideString TCountryInfoAdapter::GetCode() { return GetAsWideString(FCode); }
void TCountryInfoAdapter::SetCode(const WideString& Value) { SetAsWideString(FCode, Value); }
WideString TCountryInfoAdapter::GetISO3166Alpha2Code() { return GetAsWideString(FISO3166Alpha2Code); }
void TCountryInfoAdapter::SetISO3166Alpha2Code(const WideString& Value) { SetAsWideString(FISO3166Alpha2Code, Value); }
WideString TCountryInfoAdapter::GetAOA() { return GetAsWideString(FAOA); }
void TCountryInfoAdapter::SetAOA(const WideString& Value) { SetAsWideString(FAOA, Value); }
WideString TCountryInfoAdapter::GetAltName() { return GetAsWideString(FAltName); }
void TCountryInfoAdapter::SetAltName(const WideString& Value) { SetAsWideString(FAltName, Value); }
WideString TCountryInfoAdapter::GetDescription() { return GetAsWideString(FDescription); }
void TCountryInfoAdapter::SetDescription(const WideString& Value) { SetAsWideString(FDescription, Value); }
Integer TCountryInfoAdapter::GetPhoneCountryCode() { return FPhoneCountryCode->AsInteger(); }
void TCountryInfoAdapter::SetPhoneCountryCode(Integer Value) { FPhoneCountryCode->SetAsInteger(Value); }
WideString TCountryInfoAdapter::GetAndWord() { return GetAsWideString(FAndWord); }
void TCountryInfoAdapter::SetAndWord(const WideString& Value) { SetAsWideString(FAndWord, Value); }
WideString TCountryInfoAdapter::GetGreetingFormat() { return GetAsWideString(FGreetingFormat); }
void TCountryInfoAdapter::SetGreetingFormat(const WideString& Value) { SetAsWideString(FGreetingFormat, Value); }
WideString TCountryInfoAdapter::GetFullNameFormat() { return GetAsWideString(FFullNameFormat); }
void TCountryInfoAdapter::SetFullNameFormat(const WideString& Value) { SetAsWideString(FFullNameFormat, Value); }
WideString TCountryInfoAdapter::GetAddressFormat() { return GetAsWideString(FAddressFormat); }
void TCountryInfoAdapter::SetAddressFormat(const WideString& Value) { SetAsWideString(FAddressFormat, Value); }

// ---- TCountryInfoExAdapter --------------------------------------------------------

TCountryInfoExAdapter::TCountryInfoExAdapter(TComponent* AOwner, TDataSet* DataSet)
    : TCountryInfoAdapter(AOwner, DataSet),
      FDescriptionIsCustom(DataSet->FieldByName(u"DescriptionIsCustom")),
      FPhoneCountryCodeIsCustom(DataSet->FieldByName(u"PhoneCountryCodeIsCustom")),
      FAndWordIsCustom(DataSet->FieldByName(u"AndWordIsCustom")),
      FGreetingFormatIsCustom(DataSet->FieldByName(u"GreetingFormatIsCustom")),
      FFullNameFormatIsCustom(DataSet->FieldByName(u"FullNameFormatIsCustom")),
      FAddressFormatIsCustom(DataSet->FieldByName(u"AddressFormatIsCustom")),
      FFormatApplied(DataSet->FieldByName(u"FormatApplied")),
      FObsolete(DataSet->FieldByName(u"Obsolete")),
      FCustom(DataSet->FieldByName(u"Custom"))
{
}

// The marks are independent columns. Setting one does not touch the value it describes, and
// changing a value through the base adapter does not set its mark, so a caller that changes both
// must write both within the same edit.
bool TCountryInfoExAdapter::GetDescriptionIsCustom() { return FDescriptionIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetDescriptionIsCustom(bool Value) { FDescriptionIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetPhoneCountryCodeIsCustom() { return FPhoneCountryCodeIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetPhoneCountryCodeIsCustom(bool Value) { FPhoneCountryCodeIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetAndWordIsCustom() { return FAndWordIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetAndWordIsCustom(bool Value) { FAndWordIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetGreetingFormatIsCustom() { return FGreetingFormatIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetGreetingFormatIsCustom(bool Value) { FGreetingFormatIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetFullNameFormatIsCustom() { return FFullNameFormatIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetFullNameFormatIsCustom(bool Value) { FFullNameFormatIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetAddressFormatIsCustom() { return FAddressFormatIsCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetAddressFormatIsCustom(bool Value) { FAddressFormatIsCustom->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetFormatApplied() { return FFormatApplied->AsBoolean(); }
void TCountryInfoExAdapter::SetFormatApplied(bool Value) { FFormatApplied->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetObsolete() { return FObsolete->AsBoolean(); }
void TCountryInfoExAdapter::SetObsolete(bool Value) { FObsolete->SetAsBoolean(Value); }
bool TCountryInfoExAdapter::GetCustom() { return FCustom->AsBoolean(); }
void TCountryInfoExAdapter::SetCustom(bool Value) { FCustom->SetAsBoolean(Value); }

// ---- finding the interfaces -------------------------------------------------------

ICountryInfo* FindCountryInfo(TDataSet* DataSet)
{
    // The data set's own interface wins over a provider's. Both casts look at the object's runtime
    // type, so a plain TDataSet pointer is enough, and a null pointer simply fails both and gives
    // nullptr.
    if (ICountryInfo* info = dynamic_cast<ICountryInfo*>(DataSet))
        return info;
    // The provider's answer is passed on as it is, so a provider that has no object at the moment
    // gives nullptr here too.
    if (ICountryInfoProvider* provider = dynamic_cast<ICountryInfoProvider*>(DataSet))
        return provider->GetCountryInfo();
    return nullptr;
}

ICountryInfoEx* FindCountryInfoEx(TDataSet* DataSet)
{
    // The cast starts from the ICountryInfo that was found, not from the data set, so an adapter
    // handed out by a provider is examined as well. An object that is only an ICountryInfo gives
    // nullptr, as does a null result.
    return dynamic_cast<ICountryInfoEx*>(FindCountryInfo(DataSet));
}

// The interface is chosen once, here. An access made over a provider that serves nothing yet keeps
// its own adapter even if the provider serves one later.
TCountryInfoAccess::TCountryInfoAccess(TDataSet* DataSet) : FDataSet(DataSet), FInfo(FindCountryInfo(DataSet))
{
    if (!FInfo) {
        // FindCountryInfo accepts a null data set, so the check has to come here, before the
        // adapter's constructor calls FieldByName on it.
        ForceAssigned(DataSet, u"CountryTable");
        // The adapter gets no owner component, which leaves the unique_ptr as its one owner. FInfo
        // is a plain pointer to it, or to an object that belongs to the data set and is not freed
        // here.
        FAdapter = std::make_unique<TCountryInfoAdapter>(nullptr, DataSet);
        FInfo = FAdapter.get();
    }
}

TCountryInfoAccess::~TCountryInfoAccess() = default;

ICountryInfo& TCountryInfoAccess::Locate(Integer CountryID)
{
    // Moving the data set is enough, because FInfo follows its current row. The returned reference
    // is therefore no snapshot: after a second Locate it shows the second country.
    LocateCountryInfo(FDataSet, CountryID);
    return *FInfo;
}

TCountryInfoExAccess::TCountryInfoExAccess(TDataSet* DataSet) : FDataSet(DataSet), FInfo(FindCountryInfoEx(DataSet))
{
    // A data set that serves only ICountryInfo also arrives here and gets a new adapter. If it
    // lacks a mark column, the adapter's constructor raises and no access comes into being.
    if (!FInfo) {
        ForceAssigned(DataSet, u"CountryTable");
        FAdapter = std::make_unique<TCountryInfoExAdapter>(nullptr, DataSet);
        FInfo = FAdapter.get();
    }
}

TCountryInfoExAccess::~TCountryInfoExAccess() = default;

// ---- moving to a country --------------------------------------------------------------

void LocateCountryInfo(TDataSet* DataSet, Integer CountryID)
{
    ForceAssigned(DataSet, u"CountryTable");
    // This is tested before the columns are touched, so a closed table gives this message and not
    // a field lookup error.
    if (!DataSet->Active())
        throw EOrvInternalError(u"Internal Error: CountryTable not active.");
    TField* idField = DataSet->FieldByName(u"CountryID");
    // When the row is already current, no search is made. An empty data set or a null ID never
    // counts as a match, so whatever integer a null field converts to cannot be taken for the
    // wanted country.
    if (!DataSet->IsEmpty() && !idField->IsNull() && idField->AsInteger() == CountryID)
        return;
    // A failed search raises, so a caller that returns from here can rely on standing on the
    // wanted row. For CountryID 1, which the seeded table lacks, the text ends in "CountryID 1.".
    if (!DataSet->Locate(u"CountryID", Variant(CountryID), 0))
        throw EOrvInternalError(Format(u"Internal Error: Can not find CountryID %d.", {CountryID}));
}

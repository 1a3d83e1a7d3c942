/*
 * Reads and writes a contact's home, business and other address and keeps their printed address
 * blocks in step. TAddressInfo makes one TSingleAddressInfo per type, which finds its columns by
 * the database's naming style. GetAddressBlock turns a record into text by the country's format.
 * Around an edit, TAddressInfoHelper remembers the country IDs in CheckAfterEditOrInsert and
 * compares them in CheckCountryIDsBeforePost. That has to run before CheckBeforePost, which
 * overwrites the country text from the ID and then settles deliverable flags, blocks and the main
 * address.
 */
#include "OrvKivAddress.h"

#include "DB.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivFormatLang.h"
#include "OrvKivNameInfo.h"
#include "OrvKivViewUtils.h"
#include "OrvQVUtils.h"
#include "Variants.h"

namespace {

constexpr WideStringView LineBreak = u"\r\n";
constexpr WideStringView InspectionMarker = u"*****";

// Same text as TypeWords but another use: these make column names, those make visible labels. Both
// are indexed by address type minus one, so atHome has to be 1.
constexpr std::array<WideStringView, AddressTypeCount> TypePrefixes = {u"Home", u"Business", u"Other"};
constexpr std::array<WideStringView, AddressTypeCount> TypeWords = {u"Home", u"Business", u"Other"};

struct TAddressColumn {
    WideStringView GenericName;
    WideStringView PartnerDatabaseName;
    WideStringView Label;
};

// The order must be that of the field index constants, since the position here becomes the
// position in FFields. For home, the postal code column is "HomePostalCode" in the generic style
// and "HomeZip" in the partner database's, labelled "Home ZIP/Postal Code".
constexpr std::array<TAddressColumn, AddressFieldCount> AddressColumns = {{
    {u"StreetAddress", u"Address", u"Street Address"},
    {u"City", u"City", u"City"},
    {u"StateProvince", u"State", u"State/Province"},
    {u"PostalCode", u"Zip", u"ZIP/Postal Code"},
    {u"Country", u"Country", u"Country/Region"},
    {u"AddressBlock", u"AddressBlock", u"Address Block"},
    {u"CountryID", u"CountryID", u"Country ID"},
    {u"AddressIsDeliverable", u"AddressIsDeliverable", u"Address Is Deliverable"},
    {u"AddressBlockIsCustom", u"AddressBlockIsCustom", u"Address Block Is Custom"},
}};

void CheckAddressType(int AddressType)
{
    if (AddressType < atHome || AddressType > atOther)
        throw EOrvInternalError(u"Internal Error: Unexpected Address Type.");
}

void CheckIndex(int Index, int First, int Last)
{
    if (Index < First || Index > Last)
        throw EOrvInternalError(Format(u"Internal Error: Unexpected address field index %d.", {Index}));
}

WideString OldText(const TField* Field)
{
    return VarToWideStr(Field->OldValue());
}

} // namespace

// Begins with InspectionMarker, by which FollowChanges knows the line and removes it at a later
// post.
WideString InspectCustomAddressBlockLine()
{
    return WideString(InspectionMarker) + u" " + u"(Inspect Custom Address Block)" + u" " + WideString(InspectionMarker);
}

// ---- TSingleAddressInfo ---------------------------------------------------------------

TSingleAddressInfo::TSingleAddressInfo(TDataSet* ContactTable, int AddressType, Integer FieldNameStyle)
    : TComponent(ContactTable), FTable(ContactTable)
{
    CheckAddressType(AddressType);
    if (FieldNameStyle != fnsGeneric && FieldNameStyle != fnsPartnerDatabase)
        throw EOrvInternalError(u"Internal Error: Unexpected style.");
    FAddressType = static_cast<TAddressType>(AddressType);
    const WideString prefix(TypePrefixes[static_cast<std::size_t>(AddressType - 1)]);
    const WideString word(TypeWords[static_cast<std::size_t>(AddressType - 1)]);
    for (int index = 0; index < AddressFieldCount; ++index) {
        const TAddressColumn& column = AddressColumns[static_cast<std::size_t>(index)];
        TField* field = FTable->FieldByName(
            prefix + WideString(FieldNameStyle == fnsGeneric ? column.GenericName : column.PartnerDatabaseName));
        field->SetDisplayLabel(word + u" " + WideString(column.Label));
        FFields[static_cast<std::size_t>(index)] = field;
    }
}

TField* TSingleAddressInfo::Field(int Index) const
{
    CheckIndex(Index, 0, AddressFieldCount - 1);
    return FFields[static_cast<std::size_t>(Index)];
}

WideString TSingleAddressInfo::GetWideStringValue(int Index) const
{
    CheckIndex(Index, afStreetAddress, afAddressBlock);
    return GetAsWideString(Field(Index));
}

void TSingleAddressInfo::SetWideStringValue(int Index, const WideString& Value)
{
    CheckIndex(Index, afStreetAddress, afAddressBlock);
    if (GetWideStringValue(Index) == Value)
        return;
    SetAsWideString(Field(Index), Value);
    // Street, city, state and postal code decide whether an address is blank, so a change to one
    // of them recomputes the deliverable flag: editing the city of an address marked undeliverable
    // marks it deliverable again. Country and block leave the flag alone.
    if (Index <= afPostalCode)
        CheckAddressDeliverable();
}

bool TSingleAddressInfo::GetBooleanValue(int Index) const
{
    CheckIndex(Index, afAddressIsDeliverable, afAddressBlockIsCustom);
    TField* field = Field(Index);
    return !field->IsNull() && field->AsBoolean();
}

void TSingleAddressInfo::SetBooleanValue(int Index, bool Value)
{
    CheckIndex(Index, afAddressIsDeliverable, afAddressBlockIsCustom);
    TField* field = Field(Index);
    // A null field reads as false but is still written here, so that false is stored outright
    // instead of null.
    if (field->IsNull() || field->AsBoolean() != Value)
        field->SetAsBoolean(Value);
}

Integer TSingleAddressInfo::GetQCountryID() const
{
    return CountryIDIsNull() ? 0 : Field(afCountryID)->AsInteger();
}

void TSingleAddressInfo::SetQCountryID(Integer Value)
{
    // The null test is needed because null reads as 0: without it, setting 0 on a null field would
    // do nothing.
    if (CountryIDIsNull() || GetQCountryID() != Value)
        Field(afCountryID)->SetAsInteger(Value);
}

bool TSingleAddressInfo::CountryIDIsNull() const
{
    return Field(afCountryID)->IsNull();
}

void TSingleAddressInfo::UpdateBlankFieldWithValue(int Index, const WideString& Value)
{
    // Fills gaps only: existing text is kept, and an empty value does not put the table into edit
    // mode for nothing.
    if (!GetWideStringValue(Index).empty() || Value.empty())
        return;
    EnsureEditing(FTable);
    SetWideStringValue(Index, Value);
}

// True when a street, city, state or postal code that is not blank cannot be found in the block:
// with 62701 in the record and 62704 in the block, the count is 0. Blank fields are passed over,
// and the country is not looked for.
bool TSingleAddressInfo::SuspiciousCustomAddressBlock(const WideString& Block) const
{
    const WideString block = StripSpaces(Block);
    for (int index = afStreetAddress; index <= afPostalCode; ++index) {
        const WideString value = StripSpaces(GetWideStringValue(index));
        if (!value.empty() && CountWord(value, block) == 0)
            return true;
    }
    return false;
}

void TSingleAddressInfo::CheckAddressDeliverable()
{
    SetBooleanValue(afAddressIsDeliverable, !AddressIsBlank(this));
}

// ---- records and blocks ---------------------------------------------------------------

void GetAddressRec(const WideString& FullName, const TSingleAddressInfo* Address, TAddressRec& AddressRec)
{
    AddressRec.CountryID = Address->GetQCountryID();
    AddressRec.FullName = FullName;
    AddressRec.StreetAddress = Address->GetWideStringValue(afStreetAddress);
    AddressRec.City = Address->GetWideStringValue(afCity);
    AddressRec.StateProvince = Address->GetWideStringValue(afStateProvince);
    AddressRec.PostalCode = Address->GetWideStringValue(afPostalCode);
}

// Takes the main address, so it raises when the table is empty or the stored main type is out of
// range.
void GetAddressRec(IContactTable* ContactTable, TAddressRec& AddressRec)
{
    ForceAssigned(ContactTable, u"ContactTable");
    const TAddressInfo* addresses = ContactTable->GetAddressInfo();
    GetAddressRec(ContactTable->GetNameInfo()->GetWideStringValue(niFullName),
                  addresses->GetAddress(addresses->GetQMainAddressType()), AddressRec);
}

void TrimAddressRec(TAddressRec& AddressRec)
{
    for (WideString* text : {&AddressRec.FullName, &AddressRec.StreetAddress, &AddressRec.City,
                             &AddressRec.StateProvince, &AddressRec.PostalCode})
        *text = Trim(*text);
}

// Name and country do not count: a record holding only those is blank.
bool AddressRecIsBlank(const TAddressRec& AddressRec)
{
    return Trim(AddressRec.StreetAddress).empty() && Trim(AddressRec.City).empty() &&
           Trim(AddressRec.StateProvince).empty() && Trim(AddressRec.PostalCode).empty();
}

bool AddressIsBlank(const TSingleAddressInfo* Address)
{
    TAddressRec record;
    GetAddressRec(WideString(), Address, record);
    return AddressRecIsBlank(record);
}

void GetAddressFields(TOrvStrings* List, const TAddressRec& AddressRec, const WideString& CountryText)
{
    List->Add(u"FullName=" + AddressRec.FullName);
    List->Add(u"StreetAddress=" + AddressRec.StreetAddress);
    List->Add(u"City=" + AddressRec.City);
    List->Add(u"StateProvince=" + AddressRec.StateProvince);
    List->Add(u"PostalCode=" + AddressRec.PostalCode);
    List->Add(u"Country=" + CountryText);
}

WideString GetAddressBlock(const TAddressRec& AddressRec, TDataSet* CountryTable, Integer MailingFromCountryID)
{
    TAddressRec record = AddressRec;
    TrimAddressRec(record);
    if (AddressRecIsBlank(record))
        return WideString();
    TCountryInfoAccess countries(CountryTable);
    ICountryInfo& country = countries.Locate(record.CountryID);
    // Mail within one country leaves the country out: with record and mailing-from ID both 1 the
    // text is empty, with 2 and 1 it is the description of country 2.
    const WideString countryText = record.CountryID == MailingFromCountryID ? WideString() : country.GetDescription();
    TOrvStringList fields;
    fields.SetSorted(true);
    GetAddressFields(&fields, record, countryText);
    return CalculateValue(fields, country.GetAddressFormat(), country.GetAndWord());
}

// ---- TAddressInfo -----------------------------------------------------------------------

TAddressInfo::TAddressInfo(TDataSet* ContactTable)
    : TComponent(ContactTable),
      FTable(ContactTable),
      FContactTable(ForceGetInterface<IContactTable>(ContactTable, u"ContactTable", u"IContactTable"))
{
    IKivDatabase* database = FContactTable->GetKivDatabase();
    ForceAssigned(database, u"KivDatabase");
    const Integer style = database->GetFieldNameStyle();
    // The contact table is the owner given to TComponent, so it frees these objects with itself.
    for (int type = atHome; type <= atOther; ++type)
        FAddresses[static_cast<std::size_t>(type - 1)] = new TSingleAddressInfo(ContactTable, type, style);
    FMainAddressType = FTable->FieldByName(style == fnsGeneric ? u"MainAddressType" : u"SelectedMailingAddress");
    FMainAddressType->SetDisplayLabel(u"Selected Mailing Address");
}

// Strict reading: no record, or a value outside 1 to 3, raises. CheckBeforePost reads the field
// directly, so that it can repair such a value.
TAddressType TAddressInfo::GetQMainAddressType() const
{
    if (FTable->IsEmpty())
        throw EOrvInternalError(u"Internal Error: (GetQMainAddressType) This operation requires a record.");
    const Integer value = FMainAddressType->AsInteger();
    if (value < atHome || value > atOther)
        throw EOrvInternalError(Format(u"Internal Error: GetQMainAddressType out of bounds (%d).", {value}));
    return static_cast<TAddressType>(value);
}

void TAddressInfo::SetQMainAddressType(TAddressType Value)
{
    CheckAddressType(Value);
    FMainAddressType->SetAsInteger(Value);
}

TSingleAddressInfo* TAddressInfo::GetAddress(int AddressType) const
{
    CheckAddressType(AddressType);
    return FAddresses[static_cast<std::size_t>(AddressType - 1)];
}

// Tries the preferred address if deliverable, then the first deliverable one in the order home,
// business, other, then the first that is not blank, and last returns the preferred type as it is.
// With business preferred but only other deliverable, the result is other.
TAddressType TAddressInfo::FindDeliverableAddress(int PreferredType) const
{
    const TAddressType preferred =
        PreferredType < atHome || PreferredType > atOther ? atHome : static_cast<TAddressType>(PreferredType);
    if (GetAddress(preferred)->GetBooleanValue(afAddressIsDeliverable))
        return preferred;
    for (int type = atHome; type <= atOther; ++type)
        if (GetAddress(type)->GetBooleanValue(afAddressIsDeliverable))
            return static_cast<TAddressType>(type);
    for (int type = atHome; type <= atOther; ++type)
        if (!AddressIsBlank(GetAddress(type)))
            return static_cast<TAddressType>(type);
    return preferred;
}

// ---- TAddressInfoHelper ---------------------------------------------------------------------

void TAddressInfoHelper::CheckAfterEditOrInsert()
{
    for (int type = atHome; type <= atOther; ++type) {
        TSingleAddressInfo* address = GetAddress(type);
        if (address->CountryIDIsNull()) {
            EnsureEditing(Table());
            address->SetQCountryID(ContactTable()->GetKivDatabase()->GetDefaultCountryID());
        }
        // Taken after the default is filled in, so that the default does not look like a change
        // made during the edit.
        FCountryIDs[static_cast<std::size_t>(type - 1)] = address->GetQCountryID();
    }
}

void TAddressInfoHelper::CheckCountryIDsBeforePost()
{
    IKivDatabase* database = ContactTable()->GetKivDatabase();
    for (int type = atHome; type <= atOther; ++type) {
        TSingleAddressInfo* address = GetAddress(type);
        const Integer countryID = address->GetQCountryID();
        // An ID changed during the edit wins over the text. Only when the ID is as remembered and
        // the country text was changed is the ID looked up from the text.
        if (countryID != FCountryIDs[static_cast<std::size_t>(type - 1)] ||
            !TextChangedInEdit(address->Field(afCountry)))
            continue;
        const Integer found = LookupCountryID(database->GetCountryTable(), address->GetWideStringValue(afCountry),
                                              database->GetDefaultCountryID());
        if (found != countryID) {
            EnsureEditing(Table());
            address->SetQCountryID(found);
        }
    }
}

void TAddressInfoHelper::CheckBeforePost()
{
    IKivDatabase* database = ContactTable()->GetKivDatabase();
    // Comes before the choice of the main address, which relies on the deliverable flags that this
    // step clears for blank addresses.
    for (int type = atHome; type <= atOther; ++type)
        CheckAddressBeforePost(GetAddress(type), database);

    // A missing or broken mailing type counts as home here, so the rule
    // repairs it instead of refusing the post.
    const Integer current = MainAddressTypeField()->AsInteger();
    const TAddressType chosen = FindDeliverableAddress(current);
    if (chosen != current) {
        EnsureEditing(Table());
        SetQMainAddressType(chosen);
    }
}

void TAddressInfoHelper::CheckAddressBeforePost(TSingleAddressInfo* Address, IKivDatabase* Database)
{
    TDataSet* countries = Database->GetCountryTable();
    TCountryInfoAccess country(countries);
    const WideString countryText = country.Locate(Address->GetQCountryID()).GetDescription();
    // The text follows the ID. It has to be right before FollowChanges runs, which uses the old
    // and the new country name to bring a custom block up to date.
    if (Address->GetWideStringValue(afCountry) != countryText) {
        EnsureEditing(Table());
        SetAsWideString(Address->Field(afCountry), countryText);
    }
    // Works one way only: a blank address loses the flag, but an address with text that was marked
    // undeliverable stays so.
    if (AddressIsBlank(Address) && Address->GetBooleanValue(afAddressIsDeliverable)) {
        EnsureEditing(Table());
        Address->SetBooleanValue(afAddressIsDeliverable, false);
    }

    TAddressRec record;
    GetAddressRec(ContactTable()->GetNameInfo()->GetWideStringValue(niFullName), Address, record);
    const WideString computed = GetAddressBlock(record, countries, Database->GetMailingFromCountryID());

    const WideString stored = Address->GetWideStringValue(afAddressBlock);
    const bool storedIsCustom = Address->GetBooleanValue(afAddressBlockIsCustom);
    WideString block = computed;
    // An automatic block that was not edited is simply replaced by the computed one; a custom or
    // just edited block keeps its wording and is only adapted. An emptied block also falls back to
    // the computed text.
    if (!stored.empty() && (storedIsCustom || TextChangedInEdit(Address->Field(afAddressBlock))))
        block = FollowChanges(Address, stored, computed);
    // Derived from the result, not from the old flag: a custom block that comes out equal to the
    // computed one is automatic again.
    const bool isCustom = block != computed;

    if (block != stored || isCustom != storedIsCustom) {
        EnsureEditing(Table());
        if (block != stored)
            SetAsWideString(Address->Field(afAddressBlock), block);
        Address->SetBooleanValue(afAddressBlockIsCustom, isCustom);
    }
}

WideString TAddressInfoHelper::FollowChanges(const TSingleAddressInfo* Address, const WideString& StoredBlock,
                                             const WideString& ComputedBlock) const
{
    // Outer spaces or another kind of line break alone do not make a block custom: "A\nB" becomes
    // "A\r\nB" and can then equal the computed text.
    WideString block = Trim(StoredBlock);
    if (block == ComputedBlock)
        return block;
    block = OrvAdjustLineBreaks(block, tlbsCRLF);
    if (block == ComputedBlock)
        return block;

    // The inspection line of an earlier post goes; whether the block still
    // needs inspecting is decided afresh below.
    if (block.starts_with(InspectionMarker)) {
        // Without this the line would pile up, one more at each post. A block that consists of the
        // marked line alone becomes empty.
        const std::size_t lineEnd = block.find(LineBreak);
        block = lineEnd == WideString::npos ? WideString() : block.substr(lineEnd + LineBreak.size());
    }

    const TField* fullName = ContactTable()->GetNameInfo()->Field(niFullName);
    // Hands over each part's text from before and after the edit, so that a city changed from
    // Springfield to Chatham can change in the custom block too.
    UpdateUniqueNameWord(block, OldText(fullName), GetAsWideString(fullName));
    for (int index : {afStreetAddress, afCity, afStateProvince, afPostalCode, afCountry})
        UpdateUniqueNameWord(block, OldText(Address->Field(index)), Address->GetWideStringValue(index));

    // A part still not found, for example because the user typed another postal code into the
    // block, puts the inspection line on top. The result then differs from the computed block, so
    // the caller flags it as custom.
    if (Address->SuspiciousCustomAddressBlock(block))
        block = InspectCustomAddressBlockLine() + WideString(LineBreak) + block;
    return block;
}

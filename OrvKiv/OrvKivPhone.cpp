/*
 * Reads and writes a contact's phones in two column layouts, finds countries by calling code, and
 * brings phones into canonical form before a post. TSinglePhoneInfo hides the layout behind one
 * set of getters and setters, TPhoneInfo holds one such view per phone type, and TPhoneInfoHelper
 * applies the rules through them. The lookups share the database's country data set and move its
 * cursor, so no caller can count on its position afterwards.
 */
#include "OrvKivPhone.h"

#include "DB.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvKivCountryInfo.h"
#include "OrvKivDatabase.h"
#include "OrvKivViewUtils.h"
#include "OrvQVUtils.h"

namespace {

constexpr WideStringView MaskFieldName = u"PhoneIsOperationalMask";
constexpr WideStringView CountryIDsFieldName = u"PhoneCountryIDs";

// Moves the country data set to the country; false when it has none such.
bool FindCountry(TCountryInfoAccess& Countries, Integer CountryID)
{
    // When the data set already stands on the country, the search is skipped and the cursor stays
    // put.
    TDataSet* dataSet = Countries.DataSet();
    if (!dataSet->IsEmpty() && Countries->GetCountryID() == CountryID)
        return true;
    return dataSet->Locate(u"CountryID", Variant(CountryID), 0);
}

// Type 3 gives 8, and the highest type, 18, gives 262144, so all marks fit into one 32-bit
// Integer.
Integer MaskBit(TPhoneType PhoneType)
{
    return Integer(1) << PhoneType;
}

} // namespace

Integer GetPhoneCode(TDataSet* CountryTable, Integer CountryID)
{
    TCountryInfoAccess countries(CountryTable);
    return FindCountry(countries, CountryID) ? countries->GetPhoneCountryCode() : 0;
}

Integer GetCountryIDForPhoneCode(TDataSet* CountryTable, const std::vector<Integer>& Candidates, Integer PhoneCode,
                                 int& Count)
{
    TCountryInfoAccess countries(CountryTable);
    // The order of Candidates is their priority, and it settles codes that several countries
    // share. With candidates {0, 124, 840} and code 1, the 0 is skipped and 124 wins if its row
    // has code 1, although 840 may have it too.
    for (Integer candidate : Candidates)
        if (candidate != 0 && FindCountry(countries, candidate) && countries->GetPhoneCountryCode() == PhoneCode) {
            Count = 1;
            return candidate;
        }

    // No candidate matched, so the whole data set is walked and ends at Eof. The accessor reads
    // whichever row the cursor is on. If three countries have the code, the result is the first
    // one's ID and Count is 3.
    Count = 0;
    Integer result = 0;
    for (CountryTable->First(); !CountryTable->Eof(); CountryTable->Next())
        if (countries->GetPhoneCountryCode() == PhoneCode) {
            if (Count == 0)
                result = countries->GetCountryID();
            ++Count;
        }
    return result;
}

// Drops the count, so the caller cannot tell a unique match from the first of several.
Integer GetCountryIDForPhoneCode(TDataSet* CountryTable, const std::vector<Integer>& Candidates, Integer PhoneCode)
{
    int count = 0;
    return GetCountryIDForPhoneCode(CountryTable, Candidates, PhoneCode, count);
}

WideString GetFullPhone(const WideString& Text, IKivDatabase* Database)
{
    ForceAssigned(Database, u"Database");
    // Only the default for a text that brings no code of its own. The final true shows the code
    // even for the mailing-from country, where CheckPhone leaves it out.
    const Integer defaultCode = GetPhoneCode(Database->GetCountryTable(), Database->GetMailingFromCountryID());
    Integer code = 0;
    WideString number;
    WideString area;
    ParsePhone(Text, defaultCode, code, number, area);
    return BuildCanonicalPhone(code, area, number, true);
}

// ---- TSinglePhoneInfo -------------------------------------------------------------

TSinglePhoneInfo::TSinglePhoneInfo(TDataSet* ContactTable, int PhoneType, Integer FieldNameStyle)
    : TComponent(ContactTable), FTable(ContactTable), FStyle(FieldNameStyle)
{
    // Both checks come before the cast and the field lookups, so an invalid number never becomes a
    // TPhoneType.
    if (PhoneType < 0 || PhoneType >= PhoneTypeCount)
        throw EOrvInternalError(u"Internal Error: Unexpected Phone Type.");
    if (FStyle != fnsGeneric && FStyle != fnsPartnerDatabase)
        throw EOrvInternalError(u"Internal Error: Unexpected style.");
    FPhoneType = static_cast<TPhoneType>(PhoneType);
    FText = FTable->FieldByName(GetPhoneFieldName(FPhoneType));
    FText->SetDisplayLabel(GetPhoneFieldLabel(FPhoneType));
    if (FStyle == fnsGeneric) {
        FIsOperational = FTable->FieldByName(GetPhoneOperationalFieldName(FPhoneType));
        FIsOperational->SetDisplayLabel(GetPhoneFieldLabel(FPhoneType) + u" Is Operational");
        FCountryID = FTable->FieldByName(GetPhoneCountryIDFieldName(FPhoneType));
        FCountryID->SetDisplayLabel(GetPhoneFieldLabel(FPhoneType) + u" Country ID");
    } else {
        // All phone types share these two fields in this layout, so they get no label naming a
        // single phone.
        FIsOperational = FTable->FieldByName(MaskFieldName);
        FCountryID = FTable->FieldByName(CountryIDsFieldName);
    }
}

WideString TSinglePhoneInfo::GetQText() const
{
    return GetAsWideString(FText);
}

// An emptied text leaves mark and country as they are; CheckBeforePost clears them later.
void TSinglePhoneInfo::SetQText(const WideString& Value)
{
    if (Value == GetQText())
        return;
    if (!Value.empty())
        SetQIsOperational(true);
    SetAsWideString(FText, Value);
}

bool TSinglePhoneInfo::GetQIsOperational() const
{
    // A null mark reads as not operational.
    if (FStyle == fnsGeneric)
        return !FIsOperational->IsNull() && FIsOperational->AsBoolean();
    return (FIsOperational->AsInteger() & MaskBit(FPhoneType)) != 0;
}

void TSinglePhoneInfo::SetQIsOperational(bool Value)
{
    if (FStyle == fnsGeneric) {
        // A null column is written even when Value is false, so afterwards it holds a definite
        // answer; an equal value is not written again.
        if (FIsOperational->IsNull() || FIsOperational->AsBoolean() != Value)
            FIsOperational->SetAsBoolean(Value);
        return;
    }
    const Integer mask = FIsOperational->AsInteger();
    // Changes only this phone's bit: with mask 5, setting type 1 gives 5 | 2 = 7, and clearing
    // type 0 gives 4.
    const Integer newMask = Value ? mask | MaskBit(FPhoneType) : mask & ~MaskBit(FPhoneType);
    if (FIsOperational->IsNull() || newMask != mask)
        FIsOperational->SetAsInteger(newMask);
}

Integer TSinglePhoneInfo::GetQCountryID() const
{
    if (FStyle == fnsGeneric)
        return FCountryID->IsNull() ? 0 : FCountryID->AsInteger();
    // With the lines "0=840" and "3=484", type 3 reads 484 and type 1, which has no line, reads 0.
    // A value that is no number also reads as 0.
    TOrvStringList lines;
    lines.SetText(GetAsWideString(FCountryID));
    return StrToIntDef(Trim(lines.Values(IntToStr(FPhoneType))), 0);
}

void TSinglePhoneInfo::SetQCountryID(Integer Value)
{
    if (FStyle == fnsGeneric) {
        if (Value == 0)
            FCountryID->Clear();
        else
            FCountryID->SetAsInteger(Value);
        return;
    }
    const WideString stored = GetAsWideString(FCountryID);
    TOrvStringList lines;
    lines.SetText(stored);
    // An empty value removes the phone's line, and the lines of the other phones stay.
    lines.SetValues(IntToStr(FPhoneType), Value == 0 ? WideString() : IntToStr(Value));
    // Trimming takes off the line break that Text() puts after the last line; otherwise the
    // comparison below would see a change where there is none.
    const WideString text = Trim(lines.Text());
    if (text != stored)
        SetAsWideString(FCountryID, text);
}

// ---- TPhoneInfo ---------------------------------------------------------------------

TPhoneInfo::TPhoneInfo(TDataSet* ContactTable)
    : TComponent(ContactTable),
      FTable(ContactTable),
      FContactTable(ForceGetInterface<IContactTable>(ContactTable, u"ContactTable", u"IContactTable"))
{
    IKivDatabase* database = FContactTable->GetKivDatabase();
    ForceAssigned(database, u"KivDatabase");
    const Integer style = database->GetFieldNameStyle();
    // Each view is owned by the contact table, so the array holds plain pointers that are not
    // deleted here. The index is the phone type.
    for (int type = 0; type < PhoneTypeCount; ++type)
        FPhones[static_cast<std::size_t>(type)] = new TSinglePhoneInfo(ContactTable, type, style);
    FMainPhoneType = FTable->FieldByName(u"MainPhoneType");
    FMainPhoneType->SetDisplayLabel(u"Main Phone Type");
}

TPhoneType TPhoneInfo::GetQMainPhoneType() const
{
    // The stored number is checked before the cast because GetPhone uses it as an index: 19 throws
    // instead of reaching past the last phone.
    const Integer value = FMainPhoneType->AsInteger();
    if (value < 0 || value >= PhoneTypeCount)
        throw EOrvInternalError(Format(u"Internal Error: MainPhoneType out of bounds (%d).", {value}));
    return static_cast<TPhoneType>(value);
}

void TPhoneInfo::SetQMainPhoneType(TPhoneType Value)
{
    FMainPhoneType->SetAsInteger(Value);
}

TSinglePhoneInfo* TPhoneInfo::GetPhone(int PhoneType) const
{
    if (PhoneType < 0 || PhoneType >= PhoneTypeCount)
        throw EOrvInternalError(u"Internal Error: Unexpected Phone Type.");
    return FPhones[static_cast<std::size_t>(PhoneType)];
}

// ---- TPhoneInfoHelper ------------------------------------------------------------------

void TPhoneInfoHelper::CheckBeforePost()
{
    // The phones come first because CheckPhone can take away a mark that the choice depends on: a
    // main phone whose text is blank loses its mark here and is then passed over if another phone
    // qualifies.
    IKivDatabase* database = ContactTable()->GetKivDatabase();
    for (int type = 0; type < PhoneTypeCount; ++type)
        CheckPhone(GetPhone(type), database);

    const TPhoneType current = GetQMainPhoneType();
    const TPhoneType chosen = ChooseMainPhoneType(current);
    // The table is put into edit state only for a real change.
    if (chosen != current) {
        EnsureEditing(Table());
        SetQMainPhoneType(chosen);
    }
}

void TPhoneInfoHelper::CheckPhone(TSinglePhoneInfo* Phone, IKivDatabase* Database)
{
    // The old values are kept beside the new ones, so that the end of the method can tell whether
    // anything has to be written.
    const WideString text = Phone->GetQText();
    const bool isOperational = Phone->GetQIsOperational();
    const Integer countryID = Phone->GetQCountryID();

    WideString newText = text;
    bool newIsOperational = isOperational;
    Integer newCountryID = countryID;
    // A text of blanks only is no phone either.
    if (Trim(text).empty()) {
        newText.clear();
        newIsOperational = false;
        newCountryID = 0;
    } else {
        TDataSet* countries = Database->GetCountryTable();
        const Integer mailingFromID = Database->GetMailingFromCountryID();
        const Integer contactCountryID = ContactTable()->GetContactCountryID();
        // Supplies the calling code for a text without one: the phone's own country, or the
        // contact's when the phone has none.
        const Integer workingCountryID = countryID != 0 ? countryID : contactCountryID;
        Integer code = 0;
        WideString number;
        WideString area;
        ParsePhone(text, GetPhoneCode(countries, workingCountryID), code, number, area);
        // After an edit, or while no country is known, the code in the text decides the country,
        // and the phone's own, the contact's and the default country are preferred in that order.
        // A code that no country has gives country 0.
        if (TextChangedInEdit(Phone->TextField()) || countryID == 0) {
            newCountryID = GetCountryIDForPhoneCode(
                countries, {countryID, contactCountryID, Database->GetDefaultCountryID()}, code);
            newText = BuildCanonicalPhone(code, area, number, newCountryID != mailingFromID);
        } else {
            // The text is untouched and the country known, so the stored country wins and its
            // current code replaces the parsed one. With mailing-from 840, a phone of country 484
            // shows its code and one of country 840 does not.
            newText = BuildCanonicalPhone(GetPhoneCode(countries, countryID), area, number, countryID != mailingFromID);
        }
    }

    if (newText == text && newIsOperational == isOperational && newCountryID == countryID)
        return;
    EnsureEditing(Table());
    // Written straight to the field, because SetQText would mark a non-empty text operational; the
    // mark comes from newIsOperational alone.
    SetAsWideString(Phone->TextField(), newText);
    Phone->SetQIsOperational(newIsOperational);
    Phone->SetQCountryID(newCountryID);
}

TPhoneType TPhoneInfoHelper::ChooseMainPhoneType(TPhoneType Current) const
{
    // An operational current phone stays the main one even if another ranks higher in
    // MainPhonePriority.
    if (GetPhone(Current)->GetQIsOperational())
        return Current;
    for (TPhoneType type : MainPhonePriority)
        if (GetPhone(type)->GetQIsOperational())
            return type;
    // No phone is operational at this point, so one that merely has a text will do; if none has,
    // the current type stays.
    for (TPhoneType type : MainPhonePriority)
        if (!Trim(GetPhone(type)->GetQText()).empty())
            return type;
    return Current;
}

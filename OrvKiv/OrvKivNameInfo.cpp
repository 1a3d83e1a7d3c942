/*
 * Gives a contact's name columns a fixed index and keeps the columns that depend on each other
 * consistent before a row is posted. The constructor looks up the fields once in the database's
 * naming style, and later reads and writes go through those stored pointers. CheckBeforePost
 * settles the organisation flag and spouse name, derives the four texts from the result, and then
 * asks the database about duplicates. The rules pass data between them through the table's current
 * row, so their order matters.
 */
#include "OrvKivNameInfo.h"

#include "DB.h"
#include "OrvDB.h"
#include "OrvKivAddress.h"
#include "OrvKivNames.h"
#include "OrvKivViewUtils.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "Variants.h"

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvKivNameInfo, SDuplicateRejected, "Duplicate of contact (%d) rejected.");
} // namespace

namespace {

struct TNameColumn {
    WideStringView Generic;
    WideStringView PartnerDatabase;
    WideStringView Label;
};

// The rows are subscripted by TNameFieldIndex, so they must stay in the order of that enumeration.
// Index 7, for instance, is SpouseGivenName in the generic style and Spouse in the partner style.
constexpr std::array<TNameColumn, NameFieldCount> NameColumns = {{
    {u"OrganizationName", u"CompanyName", u"Organization Name"},
    {u"Title", u"Title", u"Title"},
    {u"GivenName", u"FirstName", u"Given Name"},
    {u"MiddleName", u"MiddleName", u"Middle Name"},
    {u"FamilyName", u"LastName", u"Family Name"},
    {u"Suffix", u"Suffix", u"Suffix"},
    {u"SpouseTitle", u"SpouseTitle", u"Spouse Title"},
    {u"SpouseGivenName", u"Spouse", u"Spouse Given Name"},
    {u"SpouseMiddleName", u"SpouseMiddleName", u"Spouse Middle Name"},
    {u"SpouseFamilyName", u"SpouseLastName", u"Spouse Family Name"},
    {u"FileAs", u"FileAs", u"File As"},
    {u"ShortName", u"ShortName", u"Short Name"},
    {u"Greeting", u"Greeting", u"Greeting"},
    {u"FullName", u"FullName", u"Full Name"},
    {u"IsOrganization", u"IsOrganization", u"Is Organization"},
    {u"FileAsIsCustom", u"FileAsIsCustom", u"File As Is Custom"},
    {u"ShortNameIsCustom", u"ShortNameIsCustom", u"Short Name Is Custom"},
    {u"GreetingIsCustom", u"GreetingIsCustom", u"Greeting Is Custom"},
    {u"FullNameIsCustom", u"FullNameIsCustom", u"Full Name Is Custom"},
}};

bool IsTextIndex(int Index) { return Index >= niOrganizationName && Index <= niFullName; }
bool IsBooleanIndex(int Index) { return Index >= niIsOrganization && Index <= niFullNameIsCustom; }

// Being noreturn, it lets callers go on after their range check without an else branch.
[[noreturn]] void UnexpectedIndex(int Index)
{
    throw EOrvInternalError(Format(u"Internal Error: Unexpected name field index %d.", {Index}));
}

// The ten name parts of a record, in index order 0 to 9.
std::array<WideString*, 10> NameParts(TNameRec& NameRec)
{
    // The pointers lead into the caller's record, so the array must not outlive it. Their order
    // has to match niOrganizationName to niSpouseFamilyName, because GetNameRec and OldNameParts
    // pair them with fields by index.
    return {&NameRec.OrganizationName, &NameRec.Title,       &NameRec.GivenName,       &NameRec.MiddleName,
            &NameRec.FamilyName,       &NameRec.Suffix,      &NameRec.SpouseTitle,     &NameRec.SpouseGivenName,
            &NameRec.SpouseMiddleName, &NameRec.SpouseFamilyName};
}

} // namespace

WideString NameFieldName(int Index, Integer FieldNameStyle)
{
    if (Index < 0 || Index >= NameFieldCount)
        UnexpectedIndex(Index);
    switch (FieldNameStyle) {
    case fnsGeneric: return WideString(NameColumns[static_cast<std::size_t>(Index)].Generic);
    case fnsPartnerDatabase: return WideString(NameColumns[static_cast<std::size_t>(Index)].PartnerDatabase);
    }
    throw EOrvInternalError(u"Internal Error: Unexpected style.");
}

// ---- TNameInfo ------------------------------------------------------------------------

TNameInfo::TNameInfo(TDataSet* ContactTable)
    : TComponent(ContactTable),
      FTable(ContactTable),
      FContactTable(ForceGetInterface<IContactTable>(ContactTable, u"ContactTable", u"IContactTable"))
{
    IKivDatabase* database = FContactTable->GetKivDatabase();
    ForceAssigned(database, u"KivDatabase");
    // The style is read once; a database that changes its style later does not rebind an existing
    // view.
    const Integer style = database->GetFieldNameStyle();
    for (int index = 0; index < NameFieldCount; ++index) {
        TField* field = FTable->FieldByName(NameFieldName(index, style));
        field->SetDisplayLabel(WideString(NameColumns[static_cast<std::size_t>(index)].Label));
        FFields[static_cast<std::size_t>(index)] = field;
    }
}

TField* TNameInfo::Field(int Index) const
{
    if (Index < 0 || Index >= NameFieldCount)
        UnexpectedIndex(Index);
    return FFields[static_cast<std::size_t>(Index)];
}

WideString TNameInfo::GetWideStringValue(int Index) const
{
    // Narrower than the check in Field: index 14 is a valid field but a boolean, and is refused
    // here.
    if (!IsTextIndex(Index))
        UnexpectedIndex(Index);
    return GetAsWideString(Field(Index));
}

void TNameInfo::SetWideStringValue(int Index, const WideString& Value)
{
    if (!IsTextIndex(Index))
        UnexpectedIndex(Index);
    SetAsWideString(Field(Index), Value);
}

bool TNameInfo::GetBooleanValue(int Index) const
{
    if (!IsBooleanIndex(Index))
        UnexpectedIndex(Index);
    return Field(Index)->AsBoolean();
}

void TNameInfo::SetBooleanValue(int Index, bool Value)
{
    if (!IsBooleanIndex(Index))
        UnexpectedIndex(Index);
    Field(Index)->SetAsBoolean(Value);
}

// ---- the name record --------------------------------------------------------------------

void GetNameRec(IContactTable* ContactTable, TNameRec& NameRec)
{
    ForceAssigned(ContactTable, u"ContactTable");
    TNameInfo* names = ContactTable->GetNameInfo();
    ForceAssigned(names, u"NameInfo");
    // The country is not a name column, but the derivations need it to find the formats and the
    // word for "and". The texts below are copied as stored, so callers that compare them trim the
    // record first.
    NameRec.CountryID = ContactTable->GetContactCountryID();
    NameRec.IsOrganization = names->GetBooleanValue(niIsOrganization);
    std::array<WideString*, 10> parts = NameParts(NameRec);
    for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
        *parts[static_cast<std::size_t>(index)] = names->GetWideStringValue(index);
}

// Suppose the given name changes from E to F and the computed greeting is "F". A custom "Dear E"
// becomes "Dear F" and keeps its mark, while an unmarked, untouched "E" is simply replaced by "F".
WideString ChooseDerivedText(const WideString& Stored, bool StoredIsCustom, bool ChangedInEdit,
                             const WideString& Computed, const TNameRec& Old, const TNameRec& New, bool& IsCustom)
{
    WideString text = Trim(Stored);
    // ChangedInEdit is needed because a text the user has just typed still carries the old, unset
    // mark. A text that was emptied falls to the else branch and is derived again.
    if (!text.empty() && (StoredIsCustom || ChangedInEdit)) {
        if (text != Computed)
            text = FollowNameChanges(text, Old, New);
    } else {
        text = Computed;
    }
    // Compared after the name changes were followed, so a custom "E" that turns into the computed
    // "F" loses its mark.
    IsCustom = text != Computed;
    return text;
}

// ---- TNameInfoHelper --------------------------------------------------------------------

void TNameInfoHelper::CheckBeforePost()
{
    // This must come first: the derivations read the organisation flag and the spouse family name
    // it stores. The duplicate test comes last because it compares the finished row, including the
    // full name just derived.
    CheckOrganizationAndSpouse();
    CheckDerivedTexts();
    CheckDuplicate();
}

void TNameInfoHelper::CheckOrganizationAndSpouse()
{
    // A blank organisation name settles the flag as false and skips the loop; otherwise the first
    // personal part that is not blank ends it.
    bool isOrganization = !Trim(GetWideStringValue(niOrganizationName)).empty();
    for (int index = niTitle; index <= niSpouseFamilyName && isOrganization; ++index)
        isOrganization = Trim(GetWideStringValue(index)).empty();

    // Both sides are trimmed for the comparison, so two blank names also match and a spouse name
    // of mere spaces is cleared. A differing name keeps its spaces.
    WideString spouseFamilyName = GetWideStringValue(niSpouseFamilyName);
    if (Trim(spouseFamilyName) == Trim(GetWideStringValue(niFamilyName)))
        spouseFamilyName.clear();

    if (isOrganization != GetBooleanValue(niIsOrganization) ||
        spouseFamilyName != GetWideStringValue(niSpouseFamilyName)) {
        EnsureEditing(Table());
        SetBooleanValue(niIsOrganization, isOrganization);
        SetWideStringValue(niSpouseFamilyName, spouseFamilyName);
    }
}

// Fills just the texts; the country and the organisation flag keep their initial values. That is
// enough for FollowNameChanges, which takes the flag from the new record.
TNameRec TNameInfoHelper::OldNameParts() const
{
    TNameRec old;
    std::array<WideString*, 10> parts = NameParts(old);
    for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
        *parts[static_cast<std::size_t>(index)] = Trim(VarToWideStr(Field(index)->OldValue()));
    return old;
}

void TNameInfoHelper::CheckDerivedTexts()
{
    TNameRec name;
    GetNameRec(ContactTable(), name);
    // The old parts are trimmed too, so added spaces alone do not look like a name change.
    TrimNameRec(name);
    TDataSet* countries = ContactTable()->GetKivDatabase()->GetCountryTable();
    // The order must be that of niFileAs to niFullName, since the loops below turn the position
    // into a field index.
    const std::array<WideString, 4> computed = {GetFileAs(name, countries), GetShortName(name, countries),
                                                GetGreeting(name, countries), GetFullName(name, countries)};
    const TNameRec old = OldNameParts();

    // The distance from a text to its mark is 15 - 10 = 5; the greeting at 12 has its mark at 17.
    constexpr int flagOffset = niFileAsIsCustom - niFileAs;
    std::array<WideString, 4> texts;
    std::array<bool, 4> marks{};
    bool changed = false;
    // All four results are worked out before anything is written, so a row that needs no change is
    // not put into edit state.
    for (std::size_t i = 0; i < computed.size(); ++i) {
        const int textIndex = niFileAs + static_cast<int>(i);
        const WideString stored = GetWideStringValue(textIndex);
        const bool storedMark = GetBooleanValue(textIndex + flagOffset);
        texts[i] = ChooseDerivedText(stored, storedMark, TextChangedInEdit(Field(textIndex)), computed[i], old, name,
                                     marks[i]);
        // The comparison uses the untrimmed stored text, so losing outer spaces counts as a change
        // and gets written.
        changed = changed || texts[i] != stored || marks[i] != storedMark;
    }
    if (!changed)
        return;
    EnsureEditing(Table());
    for (std::size_t i = 0; i < computed.size(); ++i) {
        const int textIndex = niFileAs + static_cast<int>(i);
        SetWideStringValue(textIndex, texts[i]);
        SetBooleanValue(textIndex + flagOffset, marks[i]);
    }
}

void TNameInfoHelper::CheckDuplicate()
{
    // Changes to a stored contact are not tested; it would be an insert that creates a second one.
    if (Table()->State() != dsInsert || !ContactTable()->GetCheckForDuplicates())
        return;
    TNameRec name;
    GetNameRec(ContactTable(), name);
    TAddressRec address;
    GetAddressRec(ContactTable(), address);
    Integer duplicateID = 0;
    if (!ContactTable()->GetKivDatabase()->DuplicateExists(name, address, duplicateID))
        return;
    // Cancelling before the throw discards the new row and leaves insert state, so the caller
    // catches the error with the table already browsing.
    Table()->Cancel();
    throw EDuplicateContact(Format(WideLoadResString(&SDuplicateRejected), {duplicateID}));
}

void TNameInfoHelper::UpdateBlankFieldWithValue(int Index, const WideString& Value)
{
    if (!IsTextIndex(Index))
        UnexpectedIndex(Index);
    // Both tests ignore outer spaces: a field holding just spaces counts as empty and is
    // overwritten, whereas Value is written with its own spaces.
    if (!Trim(GetWideStringValue(Index)).empty() || Trim(Value).empty())
        return;
    EnsureEditing(Table());
    SetWideStringValue(Index, Value);
}

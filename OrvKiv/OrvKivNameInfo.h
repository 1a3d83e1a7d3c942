// The name view of a contact: its name columns addressed by a generic index,
// whatever the naming style of the table, and the rules that run on them
// before a contact is posted.
//
//   index  style fnsGeneric   style fnsPartnerDatabase
//   0      OrganizationName   CompanyName
//   2      GivenName          FirstName
//   4      FamilyName         LastName
//   7      SpouseGivenName    Spouse
//   9      SpouseFamilyName   SpouseLastName
// and alike for the others (see NameFieldName). Indexes 0 to 13 are texts,
// 14 to 18 booleans.
//
// The four derived texts (file-as, short name, greeting, full name) carry an
// IsCustom mark. A text the user wrote stays, follows later changes of a name
// part that occurs in it exactly once, and loses its mark as soon as it
// equals the derived text again.
#pragma once

#include "Components.h"
#include "OrvKivDatabase.h"
#include "OrvSysUtils.h"

#include <array>

class TDataSet;
class TField;

enum TNameFieldIndex : int {
    niOrganizationName,
    niTitle,
    niGivenName,
    niMiddleName,
    niFamilyName,
    niSuffix,
    niSpouseTitle,
    niSpouseGivenName,
    niSpouseMiddleName,
    niSpouseFamilyName,
    niFileAs,
    niShortName,
    niGreeting,
    niFullName,
    niIsOrganization,
    niFileAsIsCustom,
    niShortNameIsCustom,
    niGreetingIsCustom,
    niFullNameIsCustom,
};
inline constexpr int NameFieldCount = 19;

// The column of a name field in a naming style; EOrvInternalError "Internal
// Error: Unexpected style." for a style other than 0 and 1.
WideString NameFieldName(int Index, Integer FieldNameStyle);

// A new contact that duplicates a stored one.
class EDuplicateContact : public EOrvUserError {
public:
    using EOrvUserError::EOrvUserError;
};

class TNameInfo : public TComponent {
public:
    // Over an open contact table that serves IContactTable (EOrvInternalError
    // otherwise), which owns the view. The nineteen columns of the database's
    // naming style are bound by name (a missing one raises the data set's
    // field-not-found error) and get their display labels.
    explicit TNameInfo(TDataSet* ContactTable);

    // Index 0 to 13.
    WideString GetWideStringValue(int Index) const;
    // Index 0 to 13; the table must be editing or inserting.
    void SetWideStringValue(int Index, const WideString& Value);
    // Index 14 to 18.
    bool GetBooleanValue(int Index) const;
    void SetBooleanValue(int Index, bool Value);

    TField* Field(int Index) const;

protected:
    TDataSet* Table() const { return FTable; }
    IContactTable* ContactTable() const { return FContactTable; }

private:
    TDataSet* FTable;
    IContactTable* FContactTable;
    std::array<TField*, NameFieldCount> FFields{};
};

// The name view with the rules the contact table runs before every post.
class TNameInfoHelper : public TNameInfo {
public:
    using TNameInfo::TNameInfo;

    // In order: the organisation flag (an organisation name and no personal
    // part), a spouse family name equal to the family name stored empty, the
    // four derived texts with their marks, and for a new contact, when the
    // table checks for duplicates, the database's duplicate test: a duplicate
    // cancels the insert and raises EDuplicateContact "Duplicate of contact
    // (%d) rejected.". Every write puts the table into edit state first and
    // happens only when a value changes.
    void CheckBeforePost();
    // Writes Value into an empty text field (index 0 to 13), putting the
    // table into edit state first; a field with text, or an empty Value,
    // stays as it is.
    void UpdateBlankFieldWithValue(int Index, const WideString& Value);

private:
    void CheckOrganizationAndSpouse();
    void CheckDerivedTexts();
    void CheckDuplicate();
    // The ten name parts as they were when the row was read, trimmed.
    TNameRec OldNameParts() const;
};

// The current contact's name: its country (GetContactCountryID), the
// organisation flag and the ten name parts of its name view.
void GetNameRec(IContactTable* ContactTable, TNameRec& NameRec);

// The text to store for one derived text, and its mark: the stored text
// (trimmed) when it is not empty and is custom or was changed by the user in
// this edit, brought along with the name changes from Old to New while it
// differs from Computed; else Computed. IsCustom becomes whether the chosen
// text differs from Computed.
WideString ChooseDerivedText(const WideString& Stored, bool StoredIsCustom, bool ChangedInEdit,
                             const WideString& Computed, const TNameRec& Old, const TNameRec& New, bool& IsCustom);

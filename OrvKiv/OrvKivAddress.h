// A contact's three addresses (home, business, other) as field-by-index
// views, the address block derived from the country's address format, the
// choice of the mailing address, and the rules that run before a contact is
// posted.
//
// An address has street, city, state or province, postal code, country text,
// address block, CountryID, a deliverable mark and a custom-block mark. Its
// columns are the type's prefix ("Home", "Business", "Other") followed by
// the field's name in the naming style:
//
//   index  fnsGeneric              fnsPartnerDatabase
//   0      StreetAddress           Address
//   1      City                    City
//   2      StateProvince           State
//   3      PostalCode              Zip
//   4      Country                 Country
//   5      AddressBlock            AddressBlock
//   6      CountryID               CountryID
//   7      AddressIsDeliverable    AddressIsDeliverable
//   8      AddressBlockIsCustom    AddressBlockIsCustom
//
// The mailing address type is MainAddressType (fnsGeneric) or
// SelectedMailingAddress (fnsPartnerDatabase).
//
// An address block the user wrote himself (the custom mark) stays as he wrote
// it and follows later changes of the full name and of the address's fields
// where the old value occurs in it exactly once; when a field is no longer
// found in it the block gets the inspection line on top, which the next post
// removes again before it looks once more.
//
// The views are made over an open contact table that serves IContactTable
// and are owned by it; their writes require the table to be editing or
// inserting, except for the rules, which put it into edit state themselves.
#pragma once

#include "Components.h"
#include "OrvKivDatabase.h"

#include <array>

class TDataSet;
class TField;
class TOrvStrings;

enum TAddressType { atHome = 1, atBusiness = 2, atOther = 3 };
inline constexpr int AddressTypeCount = 3;

// The text fields of an address (indexes 0 to 5), its CountryID (6) and its
// two marks (7 and 8).
enum TAddressField {
    afStreetAddress,
    afCity,
    afStateProvince,
    afPostalCode,
    afCountry,
    afAddressBlock,
    afCountryID,
    afAddressIsDeliverable,
    afAddressBlockIsCustom,
};
inline constexpr int AddressFieldCount = afAddressBlockIsCustom + 1;

// The first line of a custom block that no longer contains every field of
// its address.
WideString InspectCustomAddressBlockLine();

class TSingleAddressInfo : public TComponent {
public:
    // Binds the address's columns of ContactTable, which owns the view.
    // EOrvInternalError "Internal Error: Unexpected Address Type." for a type
    // outside 1 to 3, "Internal Error: Unexpected style." for another style.
    TSingleAddressInfo(TDataSet* ContactTable, int AddressType, Integer FieldNameStyle);

    TAddressType AddressType() const { return FAddressType; }

    // Index 0 to 5.
    WideString GetWideStringValue(int Index) const;
    // Writes only a different text; a change of street, city, state or postal
    // code derives the deliverable mark again.
    void SetWideStringValue(int Index, const WideString& Value);
    // Index 7 or 8.
    bool GetBooleanValue(int Index) const;
    void SetBooleanValue(int Index, bool Value);
    // 0 when the address has none.
    Integer GetQCountryID() const;
    void SetQCountryID(Integer Value);
    bool CountryIDIsNull() const;

    // Writes Value into an empty text field (edit state first) when Value is
    // not empty.
    void UpdateBlankFieldWithValue(int Index, const WideString& Value);

    // Whether a street, city, state or postal code of the address, white
    // space removed, is missing from the block with its white space removed.
    bool SuspiciousCustomAddressBlock(const WideString& Block) const;

    TField* Field(int Index) const;

private:
    // Deliverable exactly when the address is not blank.
    void CheckAddressDeliverable();

    TDataSet* FTable;
    TAddressType FAddressType;
    std::array<TField*, AddressFieldCount> FFields{};
};

// The address record of a view, going to FullName.
void GetAddressRec(const WideString& FullName, const TSingleAddressInfo* Address, TAddressRec& AddressRec);
// The record of the contact's mailing address, going to the contact's full name.
void GetAddressRec(IContactTable* ContactTable, TAddressRec& AddressRec);

void TrimAddressRec(TAddressRec& AddressRec);
// Street, city, state and postal code are all blank; name and country do not
// count.
bool AddressRecIsBlank(const TAddressRec& AddressRec);
bool AddressIsBlank(const TSingleAddressInfo* Address);

// Adds the six lines the address formats read ("FullName=" and the name, ...).
void GetAddressFields(TOrvStrings* List, const TAddressRec& AddressRec, const WideString& CountryText);

// The address block of the record by its country's address format; empty for
// a blank address. The country line is left out for MailingFromCountryID.
// The record's country must be in CountryTable ("Internal Error: Can not
// find CountryID %d." otherwise).
WideString GetAddressBlock(const TAddressRec& AddressRec, TDataSet* CountryTable, Integer MailingFromCountryID);

class TAddressInfo : public TComponent {
public:
    // Over a contact table that serves IContactTable (EOrvInternalError
    // otherwise); the table owns the view and its three address views.
    explicit TAddressInfo(TDataSet* ContactTable);

    // The mailing address type. EOrvInternalError "Internal Error:
    // (GetQMainAddressType) This operation requires a record." on a table
    // without rows, "Internal Error: GetQMainAddressType out of bounds (%d)."
    // for a stored value outside 1 to 3.
    TAddressType GetQMainAddressType() const;
    void SetQMainAddressType(TAddressType Value);
    // AddressType 1 to 3.
    TSingleAddressInfo* GetAddress(int AddressType) const;

    // The preferred type when that address is deliverable (a type outside 1
    // to 3 counts as home); else the first deliverable one; else the first
    // that is not blank; else the preferred type.
    TAddressType FindDeliverableAddress(int PreferredType) const;

protected:
    TDataSet* Table() const { return FTable; }
    IContactTable* ContactTable() const { return FContactTable; }
    TField* MainAddressTypeField() const { return FMainAddressType; }

private:
    TDataSet* FTable;
    IContactTable* FContactTable;
    TField* FMainAddressType;
    std::array<TSingleAddressInfo*, AddressTypeCount> FAddresses{};
};

// The address view with the rules the contact table runs after edit or
// insert and before every post.
class TAddressInfoHelper : public TAddressInfo {
public:
    using TAddressInfo::TAddressInfo;

    // Gives every address without a country the database's default country
    // and remembers each address's country.
    void CheckAfterEditOrInsert();
    // A country text the user changed while the CountryID stayed is looked up
    // (and may ask the user to pick a country); the country found is written.
    void CheckCountryIDsBeforePost();
    // Country texts, deliverable marks and address blocks brought in line
    // with the addresses, then the mailing address chosen.
    void CheckBeforePost();

private:
    void CheckAddressBeforePost(TSingleAddressInfo* Address, IKivDatabase* Database);
    WideString FollowChanges(const TSingleAddressInfo* Address, const WideString& StoredBlock,
                             const WideString& ComputedBlock) const;

    std::array<Integer, AddressTypeCount> FCountryIDs{};
};

// The contact-format engine's view of the database and of a contact table:
// the records in which a contact's name and address travel, IKivDatabase
// (what the engine asks of the database) and IContactTable (what it asks of
// the table whose current row is the contact).
//
// The engine knows neither the connection class nor the contact table class:
// the partner-database connection implements IKivDatabase and the contact
// table IContactTable, and the engine reaches both with dynamic_cast.
#pragma once

#include "Guid.h"
#include "SysTypes.h"

#include <vector>

class TDataSet;
class TOrvStrings;
class TNameInfo;
class TAddressInfo;
class TPhoneInfo;
class TEmailInfo;
class TWebInfo;

// One contact's name parts.
struct TNameRec {
    Integer CountryID = 0;
    bool IsOrganization = false;
    WideString OrganizationName;
    WideString Title;
    WideString GivenName;
    WideString MiddleName;
    WideString FamilyName;
    WideString Suffix;
    WideString SpouseTitle;
    WideString SpouseGivenName;
    WideString SpouseMiddleName;
    WideString SpouseFamilyName;
};

// One address with the name it goes to.
struct TAddressRec {
    Integer CountryID = 0;
    WideString FullName;
    WideString StreetAddress;
    WideString City;
    WideString StateProvince;
    WideString PostalCode;
};

// The naming styles of the contact columns (GetFieldNameStyle): the generic
// names, and the partner database's own.
inline constexpr Integer fnsGeneric = 0;
inline constexpr Integer fnsPartnerDatabase = 1;

// {34E7F515-D93B-4349-AAAC-98BA18266994}
inline constexpr TGUID IID_IKivDatabase = {0x34E7F515, 0xD93B, 0x4349, {0xAA, 0xAC, 0x98, 0xBA, 0x18, 0x26, 0x69, 0x94}};

class IKivDatabase {
public:
    virtual ~IKivDatabase() = default;
    // The setting DefaultCountryID: the country of new contacts.
    virtual Integer GetDefaultCountryID() = 0;
    virtual void SetDefaultCountryID(Integer Value) = 0;
    // The setting MailingFromCountryID: the country letters are sent from.
    // Address blocks leave out the country line and phone numbers the country
    // code for this country.
    virtual Integer GetMailingFromCountryID() = 0;
    virtual void SetMailingFromCountryID(Integer Value) = 0;
    // The country data set; it serves ICountryInfo (see OrvKivCountryInfo.h).
    virtual TDataSet* GetCountryTable() = 0;
    // The keys of the contacts that use any of the countries.
    virtual std::vector<Integer> GetContactIDsForCountryIDs(const std::vector<Integer>& CountryIDs) = 0;
    // Recomputes the derived fields of the contacts (of every contact when
    // ContactIDs is empty) under the progress text "Checking Contact Data...".
    virtual void UpdateCalculatedFields(const std::vector<Integer>& ContactIDs) = 0;
    // Whether another contact is the same person; ContactID gets its key.
    virtual bool DuplicateExists(const TNameRec& NameRec, const TAddressRec& AddressRec, Integer& ContactID) = 0;
    // Fill List with the values in use, for the editors' drop-down lists.
    virtual void GetTitles(TOrvStrings* List) = 0;
    virtual void GetSpouseTitles(TOrvStrings* List) = 0;
    virtual void GetFamilyNames(TOrvStrings* List) = 0;
    virtual void GetSuffixes(TOrvStrings* List) = 0;
    virtual void GetMailingCities(TOrvStrings* List) = 0;
    virtual void GetMailingStates(TOrvStrings* List) = 0;
    // The order of the name and of the address entry fields.
    virtual std::vector<Integer> GetNameOrder() = 0;
    virtual std::vector<Integer> GetAddressOrder() = 0;
    // fnsGeneric or fnsPartnerDatabase.
    virtual Integer GetFieldNameStyle() = 0;
};

// {054B3077-987E-4D46-9575-6157A926D0EA}
inline constexpr TGUID IID_IContactTable = {0x054B3077, 0x987E, 0x4D46, {0x95, 0x75, 0x61, 0x57, 0xA9, 0x26, 0xD0, 0xEA}};

// What the engine asks of a contact table beyond its rows. The table is a
// data set and gives its moves and edits through its own IOrvTable base;
// this interface does not repeat them, so that a table that serves both
// stays one IOrvTable to dynamic_cast.
class IContactTable {
public:
    virtual ~IContactTable() = default;
    // The contact's country; 0 for none.
    virtual Integer GetContactCountryID() = 0;
    // The views of the current contact, owned by the table.
    virtual TNameInfo* GetNameInfo() = 0;
    virtual TAddressInfo* GetAddressInfo() = 0;
    virtual TPhoneInfo* GetPhoneInfo() = 0;
    virtual TEmailInfo* GetEmailInfo() = 0;
    // nullptr when the table has no web columns.
    virtual TWebInfo* GetWebInfo() = 0;
    virtual IKivDatabase* GetKivDatabase() = 0;
    // Whether a new contact is tested for duplicates before it is posted.
    virtual bool GetCheckForDuplicates() = 0;
    virtual void SetCheckForDuplicates(bool Value) = 0;
};

// What the contact displays ask of the partner database's contact table
// beyond IContactTable: the organisation that sends the partner's gifts keeps
// its own copy of the partner's main address and phone, and the displays show
// where that copy differs from the contact's. The abbreviation names that
// organisation to the user.
class IOrgCopyContactTable {
public:
    virtual ~IOrgCopyContactTable() = default;
    virtual bool GetQOrgAddressOutOfSync() const = 0;
    virtual bool GetQOrgPhoneOutOfSync() const = 0;
    virtual WideString GetOrgAbbrev() = 0;
};

/*
 * Builds a new, empty partner database file: its tables with their keys and indexes, the column
 * defaults and the saved queries. A builder function describes each table, and TableBuilders lists
 * them in the order in which they can be appended. Building a table also queues SQL commands for
 * what the catalog does not set itself, so creation has two steps: InternalCreateOrvZel appends
 * the tables, then CompleteOrvZelSchema runs the queued commands and adds the queries. The queue
 * is shared by the whole program, so it has to be empty before a creation starts and is cleared
 * when one fails.
 */
#include "NewOrvZel.h"

#include "AdoConnection.h"
#include "AdoConnectionString.h"
#include "AdoxUtils.h"
#include "DaoDatabase.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "ZelBuildingFile.h"

#include <initializer_list>

namespace {

using TNames = std::initializer_list<const char16_t*>;

// The nullable argument of the column routines.
constexpr bool Req = false;
// Named so that the long column lists below read without bare true and false.
constexpr bool NullOK = true;
const WideString NoDefault;

// Adds the columns in the order of Names, as the other list helpers do, so the order of a list is
// the order of the columns in the table.
void AddStandardStrings(TAdoxTable& Table, TNames Names, int Size)
{
    for (const char16_t* name : Names)
        AddStandard_String(Table, name, Size);
}

void AddStandardMemos(TAdoxTable& Table, TNames Names)
{
    for (const char16_t* name : Names)
        AddStandard_Memo(Table, name);
}

// These columns are always required, so Default has to be a value that fits rows which do not
// mention the column.
void AddBooleans(TAdoxTable& Table, TNames Names, const WideString& Default)
{
    for (const char16_t* name : Names)
        AddBooleanColumn(Table, name, Req, Default);
}

void AddIntegers(TAdoxTable& Table, TNames Names, bool Nullable, const WideString& Default)
{
    for (const char16_t* name : Names)
        AddIntegerColumn(Table, name, Nullable, Default);
}

// Required like the Yes/No columns, so a sum that was not given is stored as the default and not
// as null. An amount that may be unknown is added with AddCurrencyColumn directly.
void AddCurrencies(TAdoxTable& Table, TNames Names, const WideString& Default)
{
    for (const char16_t* name : Names)
        AddCurrencyColumn(Table, name, Req, Default);
}

void AddNullDates(TAdoxTable& Table, TNames Names)
{
    for (const char16_t* name : Names)
        AddDateColumn(Table, name, NullOK, NoDefault);
}

// Ordinary indexes: one per column, not unique, no nulls.
void AddColumnIndexes(TAdoxTable& Table, TNames Columns)
{
    // The index takes its column's name. A column that may be null does not belong here;
    // OrgDonationID in the gift table gets its indexes by hand for that reason.
    for (const char16_t* column : Columns)
        AddIndex(Table, column, {column}, {}, false, adIndexNullsDisallow);
}

// A function for each width, because TTableBuilder can hold only a builder that takes nothing but
// the name.
std::unique_ptr<TAdoxTable> BuildList50Table(const WideString& Name) { return Start_List_Table(Name, 50); }
std::unique_ptr<TAdoxTable> BuildList75Table(const WideString& Name) { return Start_List_Table(Name, 75); }

// Holds settings as pairs of name and value, with a blob for what does not fit into 250
// characters. The unique key allows one row for a name.
std::unique_ptr<TAdoxTable> BuildPropertyTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddRequired_String(*table, u"PropName", 50);
    AddStandard_String(*table, u"PropValue", 250);
    Add_Blob_Column(*table, u"PropBlob");
    AddUniqueKey(*table, u"PropName", {u"PropName"});
    return table;
}

std::unique_ptr<TAdoxTable> BuildTaskTypeTable(const WideString& Name)
{
    auto table = Start_List_Table(Name, 50);
    AddIntegerColumn(*table, u"HistoryTypeID", Req, NoDefault);
    // Neither rule cascades, so a change to a history type is not carried over to the task types
    // that use it. HistoryType has to be appended first.
    AddForeignKey(*table, u"HistoryTypeTaskType", u"HistoryTypeID", u"HistoryType", u"HistoryTypeID", adRINone, adRINone);
    return table;
}

std::unique_ptr<TAdoxTable> BuildLookupFavoriteTable(const WideString& Name)
{
    auto table = Start_List_Table(Name, 50);
    AddRequired_Memo(*table, u"LookupFilter");
    AddStandard_Memo(*table, u"LookupOrder");
    return table;
}

std::unique_ptr<TAdoxTable> BuildMergeFavoriteTable(const WideString& Name)
{
    auto table = Start_List_Table(Name, 50);
    AddRequired_String(*table, u"MergeDocName", 255);
    return table;
}

// Lists the places that make up a region. The unique key leaves out RegionID, so the same city,
// state and zip code cannot belong to two regions.
std::unique_ptr<TAdoxTable> BuildRegionLocationTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddIntegerColumn(*table, u"RegionID", Req, NoDefault);
    AddRequired_String(*table, u"City", 50);
    AddRequired_String(*table, u"State", 50);
    AddStandard_String(*table, u"ZipCode", 25);
    AddUniqueKey(*table, u"CityStateZip", {u"City", u"State", u"ZipCode"});
    // Both rules cascade: deleting a region removes its places, and a changed RegionID is carried
    // over to them.
    AddForeignKey(*table, u"RegionRegionLocation", u"RegionID", u"Region", u"RegionID", adRICascade, adRICascade);
    AddColumnIndexes(*table, {u"RegionID"});
    return table;
}

std::unique_ptr<TAdoxTable> BuildCountryTable(const WideString& Name)
{
    auto table = Start_List_Table(Name, 50);
    AddRequired_String(*table, u"Code", 3);
    AddRequired_String(*table, u"ISO3166Alpha2Code", 3);
    AddRequired_String(*table, u"AOA", 3);
    AddStandard_String(*table, u"AltName", 50);
    // Has no default, as the code differs from country to country; an insert has to supply it.
    AddIntegerColumn(*table, u"PhoneCountryCode", Req, NoDefault);
    AddRequired_String(*table, u"AndWord", 15);
    AddRequired_Memo(*table, u"GreetingFormat");
    AddRequired_Memo(*table, u"FullNameFormat");
    AddRequired_Memo(*table, u"AddressFormat");
    // The flags mark which of the values above are the user's own. They start as False, so a row
    // counts as standard until something sets them.
    AddBooleans(*table,
                {u"DescriptionIsCustom", u"PhoneCountryCodeIsCustom", u"AndWordIsCustom", u"GreetingFormatIsCustom",
                 u"FullNameFormatIsCustom", u"AddressFormatIsCustom"},
                u"False");
    AddBooleanColumn(*table, u"FormatApplied", Req, u"True");
    AddBooleans(*table, {u"Obsolete", u"Custom"}, u"False");
    // Two separate keys, not one over both columns: either code alone identifies a country.
    AddUniqueKey(*table, u"Code", {u"Code"});
    AddUniqueKey(*table, u"ISO3166Alpha2Code", {u"ISO3166Alpha2Code"});
    return table;
}

// The home, business and other address of a contact have the same eight columns.
void AddContactAddress(TAdoxTable& Table, const WideString& Kind)
{
    // Kind becomes the prefix of the column names, so u"Home" gives HomeAddress, HomeCity and so
    // on up to HomeAddressBlock.
    AddStandard_Memo(Table, Kind + u"Address");
    AddStandard_String(Table, Kind + u"City", 50);
    AddStandard_String(Table, Kind + u"State", 50);
    AddStandard_String(Table, Kind + u"Zip", 25);
    // Required and without a default, and the contact table ties it to Country, so a new contact
    // needs an existing country for all three of its addresses.
    AddIntegerColumn(Table, Kind + u"CountryID", Req, NoDefault);
    AddStandard_String(Table, Kind + u"Country", 50);
    AddBooleanColumn(Table, Kind + u"AddressIsDeliverable", Req, u"True");
    AddStandard_Memo(Table, Kind + u"AddressBlock");
}

// Builds the widest table, in groups: display texts, names, addresses, phones, e-mail, personal
// data, pledge and gift totals, dates of last contact and custom flags. Many required columns
// relate to lookup tables, which TableBuilders therefore places before this one.
std::unique_ptr<TAdoxTable> BuildContactTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    TAdoxTable& t = *table;
    // The default is an expression that the database evaluates for each new row, so a contact gets
    // the day of its insertion and not that of the file's creation.
    AddDateColumn(t, u"CreatedDate", Req, u"Date()");

    AddStandardStrings(t, {u"FileAs", u"FullName", u"Greeting", u"ShortName"}, 75);
    AddStandard_Memo(t, u"MailingAddressBlock");
    AddBooleanColumn(t, u"MailingAddressIsDeliverable", Req, u"True");
    AddStandard_Memo(t, u"Phone");
    AddBooleanColumn(t, u"PhoneIsOperational", Req, u"True");
    AddStandard_Memo(t, u"Email");
    AddBooleanColumn(t, u"EmailIsOperational", Req, u"True");
    AddBooleanColumn(t, u"IsOrganization", Req, u"False");

    AddStandard_String(t, u"CompanyName", 50);
    AddStandardStrings(t, {u"Title", u"FirstName", u"MiddleName"}, 25);
    AddStandard_String(t, u"LastName", 50);
    AddStandardStrings(t, {u"Suffix", u"SpouseTitle", u"Spouse", u"SpouseMiddleName", u"SpouseLastName"}, 25);

    AddIntegerColumn(t, u"SelectedMailingAddress", Req, u"1");
    // Written out instead of using AddContactAddress, as the mailing address has no country ID,
    // and its block and deliverable flag are already added above.
    AddStandard_Memo(t, u"MailingAddress");
    AddStandardStrings(t, {u"MailingCity", u"MailingState"}, 50);
    AddStandard_String(t, u"MailingZip", 25);
    AddStandard_String(t, u"MailingCountry", 50);

    AddContactAddress(t, u"Home");
    AddContactAddress(t, u"Business");
    AddContactAddress(t, u"Other");

    AddIntegerColumn(t, u"MainPhoneType", Req, u"0");
    // There are nineteen phone columns, one for each bit of PhoneIsOperationalMask below. Adding
    // or removing one means changing that mask's default too.
    AddStandardMemos(t, {u"HomePhone", u"HomePhone2", u"HomeFax", u"BusinessPhone", u"BusinessPhone2", u"BusinessFax",
                         u"CompanyMainPhone", u"AssistantPhone", u"OtherPhone", u"OtherFax", u"CarPhone", u"MobilePhone",
                         u"PagerNumber", u"CallbackPhone", u"ISDNPhone", u"PrimaryPhone", u"RadioPhone", u"TelexPhone",
                         u"TTYTDDPhone"});

    AddIntegerColumn(t, u"MainEmailType", Req, u"1");
    AddStandardMemos(t, {u"Email1", u"Email2", u"Email3"});
    AddBooleans(t, {u"Email1IsOperational", u"Email2IsOperational", u"Email3IsOperational"}, u"True");

    AddStandardMemos(t, {u"BusinessHomePage", u"PersonalHomePage", u"ComputerNetworkName", u"FTPSite",
                         u"InternetFreeBusyAddress", u"NetMeetingAlias", u"NetMeetingServer", u"UserCertificate",
                         u"Profession", u"ManagerName", u"AssistantName", u"Department", u"JobTitle", u"OfficeLocation",
                         u"ReferredByList", u"ReferredBy", u"Notes", u"Children", u"Hobby", u"NickName", u"Categories",
                         u"User1", u"User2", u"User3", u"User4"});

    AddStandard_String(t, u"UserStatus", 30);
    // The default 0 is also a reference: the foreign keys below need a row with ID 0 in
    // FamilyLevel and FamilySide before a contact can be inserted without naming them. The same
    // holds for ZelPhaseID, LikelyToGive and PledgeFrequency.
    AddIntegers(t, {u"FamilyLevel", u"FamilySide"}, Req, u"0");
    AddStandardMemos(t, {u"SpouseCompanyName", u"SpouseProfession", u"SpouseHobby", u"SpouseNickName"});

    // Day, month and year are separate and may be null, so a birthday can be stored without its
    // year, which a date column could not do.
    for (const char16_t* name : {u"AnniversaryMonth", u"AnniversaryDay", u"AnniversaryYear", u"BirthdayMonth",
                                 u"BirthdayDay", u"BirthdayYear", u"SpouseBirthdayMonth", u"SpouseBirthdayDay",
                                 u"SpouseBirthdayYear"})
        AddSmallIntColumn(t, name, NullOK, NoDefault);

    AddBooleanColumn(t, u"PledgeReceived", Req, u"False");
    // May be null, unlike MonthlyPledge below, so a pledge without a known amount differs from one
    // of 0.
    AddCurrencyColumn(t, u"PledgeAmount", NullOK, NoDefault);
    AddIntegerColumn(t, u"PledgeFrequency", Req, u"0");
    AddBooleanColumn(t, u"Deceased", Req, u"False");
    AddIntegerColumn(t, u"ZelPhaseID", Req, u"0");
    AddDateColumn(t, u"NextAsk", NullOK, NoDefault);
    AddBooleanColumn(t, u"NeverAsk", Req, u"False");
    AddStandard_String(t, u"Region", 50);
    AddIntegerColumn(t, u"LikelyToGive", Req, u"0");
    AddStandard_String(t, u"ChurchName", 50);
    AddBooleans(t, {u"SendNewsletter", u"DirectDeposit", u"Magazine"}, u"False");

    AddCurrencyColumn(t, u"MonthlyPledge", Req, u"0");
    // Null until there is a gift, whereas the totals below start at 0 and can be added to without
    // a test for null.
    AddNullDates(t, {u"FirstGiftDate", u"LastGiftDate"});
    AddCurrencies(t, {u"LastGiftAmount", u"PrevYearTotal", u"YearTotal", u"LifetimeTotal", u"LargestGift"}, u"0");
    AddDateColumn(t, u"GoodUntil", NullOK, NoDefault);
    AddCurrencyColumn(t, u"AveMonthlyGift", Req, u"0");
    AddDateColumn(t, u"LastDateInAve", NullOK, NoDefault);
    AddCurrencyColumn(t, u"TwelveMonthTotal", Req, u"0");

    AddNullDates(t, {u"LastActivity", u"LastAppointment", u"LastLetter", u"LastPhoneCall", u"LastPreCall", u"LastThank"});

    AddStandard_Memo(t, u"OrgAccountIDs");
    AddBooleans(t, {u"OrgAddressOutOfSync", u"OrgPhoneOutOfSync"}, u"False");
    AddStandard_Memo(t, u"RejectedDuplicateContactIDs");

    // Unlike most other flags, these default to True, so a text inserted without its flag counts
    // as the user's own wording.
    AddBooleans(t,
                {u"FileAsIsCustom", u"ShortNameIsCustom", u"GreetingIsCustom", u"FullNameIsCustom",
                 u"HomeAddressBlockIsCustom", u"BusinessAddressBlockIsCustom", u"OtherAddressBlockIsCustom"},
                u"True");

    // 524287 is 2^19 - 1, the nineteen lowest bits set. A twentieth phone would need 1048575, and
    // existing rows would still lack the new bit.
    AddIntegerColumn(t, u"PhoneIsOperationalMask", Req, u"524287"); // all nineteen phone bits
    AddStandard_Memo(t, u"PhoneCountryIDs");
    AddIntegerColumn(t, u"AppealsSinceLastGift", Req, u"0");
    AddDateColumn(t, u"PledgeStartDate", NullOK, NoDefault);

    // Three relations lead to the same table, so their names are built from the column and not
    // from Country alone.
    AddForeignKey(t, u"HomeCountryContact", u"HomeCountryID", u"Country", u"CountryID", adRINone, adRINone);
    AddForeignKey(t, u"BusinessCountryContact", u"BusinessCountryID", u"Country", u"CountryID", adRINone, adRINone);
    AddForeignKey(t, u"OtherCountryContact", u"OtherCountryID", u"Country", u"CountryID", adRINone, adRINone);
    AddForeignKey(t, u"FamilyLevelContact", u"FamilyLevel", u"FamilyLevel", u"FamilyLevelID", adRINone, adRINone);
    AddForeignKey(t, u"FamilySideContact", u"FamilySide", u"FamilySide", u"FamilySideID", adRINone, adRINone);
    AddForeignKey(t, u"LikelyToGiveContact", u"LikelyToGive", u"LikelyToGive", u"LikelyToGiveID", adRINone, adRINone);
    AddForeignKey(t, u"ZelPhaseContact", u"ZelPhaseID", u"ZelPhase", u"ZelPhaseID", adRINone, adRINone);
    // The column and the key it refers to have different names here: PledgeFrequency holds a
    // TimeFrameID.
    AddForeignKey(t, u"TimeFrameContact", u"PledgeFrequency", u"TimeFrame", u"TimeFrameID", adRINone, adRINone);
    AddColumnIndexes(t, {u"FileAs", u"ZelPhaseID"});
    return table;
}

std::unique_ptr<TAdoxTable> BuildOrganizationTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddRequired_String(*table, u"Code", 25);
    AddRequired_String(*table, u"QueryIni", 250);
    AddRequired_String(*table, u"QueryIniName", 50);
    AddRequired_String(*table, u"Description", 50);
    AddRequired_String(*table, u"Abbreviation", 50);
    AddStandard_String(*table, u"JPEGLogoURL", 250);
    Add_Blob_Column(*table, u"JPEGLogo");
    // Makes each of the three columns unique by itself. One key over all three would still let two
    // organizations share a Code.
    for (const char16_t* name : {u"Code", u"QueryIni", u"QueryIniName"})
        AddUniqueKey(*table, name, {name});
    return table;
}

std::unique_ptr<TAdoxTable> BuildLoginProfileTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddIntegerColumn(*table, u"OrganizationID", Req, NoDefault);
    AddRequired_String(*table, u"Login", 100);
    AddStandard_String(*table, u"Password", 200); // scrambled by the login profile table
    AddNullDates(*table, {u"GiftLastSyncDate", u"AddressLastSyncDate"});
    // A login name is unique within its organization only; the same name may be used at another
    // one.
    AddUniqueKey(*table, u"OrganizationLogin", {u"OrganizationID", u"Login"});
    // A profile does not outlive its organization, and the cascade runs on from here into
    // LoginProfileDesignation.
    AddForeignKey(*table, u"LoginProfileOrganization", u"OrganizationID", u"Organization", u"OrganizationID", adRICascade,
                  adRICascade);
    return table;
}

std::unique_ptr<TAdoxTable> BuildDesignationTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddIntegerColumn(*table, u"OrganizationID", Req, NoDefault);
    AddRequired_String(*table, u"OrgDesignationID", 15);
    AddStandard_String(*table, u"OrgDesignationName", 50);
    AddForeignKey(*table, u"DesignationOrganization", u"OrganizationID", u"Organization", u"OrganizationID", adRICascade,
                  adRICascade);
    return table;
}

// Links login profiles with designations, many to many. Both relations cascade, so deleting either
// side removes the link and leaves the other side in place.
std::unique_ptr<TAdoxTable> BuildLoginProfileDesignationTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddIntegers(*table, {u"LoginProfileID", u"DesignationID"}, Req, NoDefault);
    AddForeignKey(*table, u"LoginProfile", u"LoginProfileID", u"LoginProfile", u"LoginProfileID", adRICascade, adRICascade);
    AddForeignKey(*table, u"Designation", u"DesignationID", u"Designation", u"DesignationID", adRICascade, adRICascade);
    return table;
}

std::unique_ptr<TAdoxTable> BuildDonorAccountTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    TAdoxTable& t = *table;
    AddIntegers(t, {u"OrganizationID", u"ContactID"}, Req, NoDefault);
    AddRequired_String(t, u"OrgAccountID", 15);
    AddStandard_String(t, u"OrgAccountName", 50);
    AddBooleanColumn(t, u"IsOrganization", Req, u"False");
    AddStandard_String(t, u"OrganizationName", 50);
    AddStandardStrings(t, {u"PrimaryTitle", u"PrimaryGivenName", u"PrimaryMiddleName"}, 25);
    AddStandard_String(t, u"PrimaryFamilyName", 50);
    AddStandardStrings(t, {u"PrimarySuffix", u"SpouseTitle", u"SpouseGivenName", u"SpouseMiddleName", u"SpouseFamilyName"}, 25);
    AddStandard_Memo(t, u"StreetAddress");
    AddStandardStrings(t, {u"City", u"StateProvince"}, 50);
    AddStandard_String(t, u"PostalCode", 25);
    // May be null, unlike the country IDs of a contact, so an account can be stored before its
    // country is known.
    AddIntegerColumn(t, u"CountryID", NullOK, NoDefault);
    AddNullDates(t, {u"AddressLastUpdate", u"AddressLastSync"});
    AddStandard_Memo(t, u"Phone");
    AddNullDates(t, {u"PhoneLastUpdate", u"PhoneLastSync"});
    // Account numbers are unique only within an organization, so a lookup needs both columns.
    AddUniqueKey(t, u"OrganizationOrgAccountID", {u"OrganizationID", u"OrgAccountID"});
    AddForeignKey(t, u"DonorAccountOrganization", u"OrganizationID", u"Organization", u"OrganizationID", adRICascade,
                  adRICascade);
    // Deleting a contact deletes its donor accounts, and a changed ContactID follows into them.
    AddForeignKey(t, u"DonorAccountContact", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
    AddForeignKey(t, u"DonorAccountCountryID", u"CountryID", u"Country", u"CountryID", adRINone, adRINone);
    return table;
}

std::unique_ptr<TAdoxTable> BuildGiftTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    TAdoxTable& t = *table;
    // A gift needs a contact, a date and an amount from its writer, as none of the three has a
    // default.
    AddIntegerColumn(t, u"ContactID", Req, NoDefault);
    AddDateColumn(t, u"GiftDate", Req, NoDefault);
    AddCurrencyColumn(t, u"Amount", Req, NoDefault);
    // Null until the organisation reports the gift; see the unique index below.
    AddColumn(t, u"OrgDonationID", TJetType::Text, 15, NullOK, NoDefault);
    AddBooleanColumn(t, u"AvailableOnWeb", Req, u"TRUE");
    AddBooleanColumn(t, u"PersonallyReceived", Req, u"FALSE");
    AddIntegerColumn(t, u"AppealID", NullOK, NoDefault);
    // Required with 0, while AppealID may be null: a gift outside an appeal adds nothing to an
    // appeal's sum.
    AddCurrencyColumn(t, u"AppealAmount", Req, u"0");
    // The default 0 has to exist as an Organization row before a gift can be inserted without
    // naming one, since GiftOrganization checks it.
    AddIntegerColumn(t, u"OrganizationID", Req, u"0");
    AddIntegers(t, {u"DesignationID", u"DonorAccountID"}, NullOK, NoDefault);
    AddStandard_String(t, u"OrgMotivationID", 15);
    AddForeignKey(t, u"ContactGift", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
    AddForeignKey(t, u"Gift_Appeal", u"AppealID", u"Appeal", u"AppealID", adRINone, adRINone);
    // The next three relations pass a different pair of rules than ContactGift: only one of the
    // two cascades.
    AddForeignKey(t, u"GiftOrganization", u"OrganizationID", u"Organization", u"OrganizationID", adRINone, adRICascade);
    AddForeignKey(t, u"GiftDesignation", u"DesignationID", u"Designation", u"DesignationID", adRINone, adRICascade);
    AddForeignKey(t, u"GiftDonorAccount", u"DonorAccountID", u"DonorAccount", u"DonorAccountID", adRINone, adRICascade);
    // Reads one contact's gifts in date order without sorting them. It is not unique, so a contact
    // may give twice on a day.
    AddIndex(t, u"contact_date_asc", {u"ContactID", u"GiftDate"}, {}, false, adIndexNullsDisallow);
    // Keeps the same donation from being stored twice for an organization. Nulls have to be
    // allowed, since gifts entered by hand have no donation ID yet.
    AddIndex(t, u"OrganizationOrgDonationID", {u"OrganizationID", u"OrgDonationID"}, {}, true, adIndexNullsAllow);
    AddColumnIndexes(t, {u"ContactID", u"GiftDate"});
    AddIndex(t, u"ContactIDOrgDonationID", {u"ContactID", u"OrgDonationID"}, {}, false, adIndexNullsAllow);
    return table;
}

std::unique_ptr<TAdoxTable> BuildHistoryTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    TAdoxTable& t = *table;
    AddIntegerColumn(t, u"ContactID", Req, NoDefault);
    // The default refers to task type 3, which must be in TaskType before a history entry can rely
    // on it; likewise HistoryResultID needs a result 0.
    AddIntegerColumn(t, u"TaskTypeID", Req, u"3");
    AddDateColumn(t, u"WhenArchived", Req, NoDefault);
    AddIntegerColumn(t, u"HistoryResultID", Req, u"0");
    AddStandard_String(t, u"TaskDesc", 75);
    AddStandard_Memo(t, u"Notes");
    AddIntegerColumn(t, u"AppealID", NullOK, NoDefault);
    AddForeignKey(t, u"ContactHistory", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
    AddForeignKey(t, u"HistoryResultHistory", u"HistoryResultID", u"HistoryResult", u"HistoryResultID", adRINone, adRINone);
    AddForeignKey(t, u"TaskTypeHistory", u"TaskTypeID", u"TaskType", u"TaskTypeID", adRINone, adRINone);
    AddForeignKey(t, u"History_Appeal", u"AppealID", u"Appeal", u"AppealID", adRINone, adRINone);
    // The sort orders pair up with the columns by position: contacts ascending, and within a
    // contact the latest entry first.
    AddIndex(t, u"contact_when_desc", {u"ContactID", u"WhenArchived"}, {adSortAscending, adSortDescending}, false,
             adIndexNullsDisallow);
    AddColumnIndexes(t, {u"ContactID"});
    return table;
}

std::unique_ptr<TAdoxTable> BuildPictureTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    AddIntegerColumn(*table, u"ContactID", Req, NoDefault);
    AddRequired_String(*table, u"Format", 4);
    AddStandard_String(*table, u"Caption", 50);
    Add_Blob_Column(*table, u"Img");
    // Pictures go with their contact when it is deleted; one contact may have several, as no key
    // makes ContactID unique.
    AddForeignKey(*table, u"ContactPicture", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
    AddColumnIndexes(*table, {u"ContactID"});
    return table;
}

std::unique_ptr<TAdoxTable> BuildTaskTable(const WideString& Name)
{
    auto table = StartOrvTable(Name);
    TAdoxTable& t = *table;
    AddIntegerColumn(t, u"ContactID", Req, NoDefault);
    AddDateColumn(t, u"WhenDate", Req, NoDefault);
    // The date is required but the time is not, so a task can be planned for a day without an
    // hour.
    AddDateColumn(t, u"WhenTime", NullOK, NoDefault);
    AddIntegerColumn(t, u"ApptLength", Req, u"0");
    AddBooleanColumn(t, u"AllDayEvent", Req, u"False");
    AddIntegerColumn(t, u"TaskTypeID", Req, u"3");
    AddStandard_String(t, u"TaskDesc", 75);
    AddDateColumn(t, u"StartDate", NullOK, NoDefault);
    AddIntegerColumn(t, u"Status", Req, u"0");
    AddIntegerColumn(t, u"Importance", Req, u"1");
    AddIntegers(t, {u"PercentComplete", u"Sensitivity"}, Req, u"0");
    AddStandard_Memo(t, u"Notes");
    AddIntegers(t, {u"TotalWork", u"ActualWork"}, Req, u"0");
    AddStandardStrings(t, {u"Mileage", u"BillingInfo", u"Companies"}, 50);
    AddIntegerColumn(t, u"BusyStatus", Req, u"0");
    AddStandard_String(t, u"Location", 100);
    AddStandard_Memo(t, u"Categories");
    AddIntegerColumn(t, u"AppealID", NullOK, NoDefault);
    // The columns that describe a recurrence are required even for a task that happens once. Their
    // defaults let such a task be inserted without naming them.
    AddBooleanColumn(t, u"IsRecurring", Req, u"False");
    AddIntegerColumn(t, u"RecurrenceType", Req, u"0");
    AddIntegerColumn(t, u"Interval", Req, u"1");
    AddIntegerColumn(t, u"DayOfWeekMask", Req, u"0");
    AddIntegers(t, {u"Instance", u"DayOfMonth", u"MonthOfYear"}, Req, u"1");
    AddBooleanColumn(t, u"Regenerate", Req, u"False");
    AddBooleanColumn(t, u"NoEndDate", Req, u"True");
    AddIntegerColumn(t, u"Occurrences", Req, u"10");
    AddForeignKey(t, u"ContactTask", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
    AddForeignKey(t, u"TaskTypeTask", u"TaskTypeID", u"TaskType", u"TaskTypeID", adRINone, adRINone);
    AddForeignKey(t, u"Task_Appeal", u"AppealID", u"Appeal", u"AppealID", adRINone, adRINone);
    // WhenDate alone is indexed and not ContactID with it, unlike in the gift and history tables.
    AddColumnIndexes(t, {u"IsRecurring", u"TaskTypeID", u"WhenDate"});
    return table;
}

// Ties a table's name to the function that describes it. The name is passed to the builder, so one
// builder can serve several plain list tables.
struct TTableBuilder {
    const char16_t* Name;
    std::unique_ptr<TAdoxTable> (*Build)(const WideString& Name);
};

// The tables of the current schema in the order they are appended: a table
// only after everything it relates to.
const TTableBuilder TableBuilders[] = {
    {u"Appeal", BuildList50Table},
    {u"Property", BuildPropertyTable},
    {u"TimeFrame", BuildList50Table},
    {u"FamilyLevel", BuildList50Table},
    {u"FamilySide", BuildList50Table},
    {u"ZelPhase", BuildList50Table},
    {u"LikelyToGive", BuildList50Table},
    {u"HistoryResult", BuildList50Table},
    {u"HistoryType", BuildList50Table},
    {u"TaskType", BuildTaskTypeTable},
    {u"TaskReason", BuildList75Table},
    {u"LookupFavorite", BuildLookupFavoriteTable},
    {u"MergeFavorite", BuildMergeFavoriteTable},
    {u"Region", BuildList50Table},
    {u"RegionLocation", BuildRegionLocationTable},
    {u"Country", BuildCountryTable},
    {u"Contact", BuildContactTable},
    {u"Organization", BuildOrganizationTable},
    {u"LoginProfile", BuildLoginProfileTable},
    {u"Designation", BuildDesignationTable},
    {u"LoginProfileDesignation", BuildLoginProfileDesignationTable},
    {u"DonorAccount", BuildDonorAccountTable},
    {u"Gift", BuildGiftTable},
    {u"History", BuildHistoryTable},
    {u"Picture", BuildPictureTable},
    {u"Task", BuildTaskTable},
};

// The columns' defaults and required Yes/No columns (the queued commands)
// and the saved queries, on the file InternalCreateOrvZel made. All of it is
// one transaction: the file is written once.
void CompleteOrvZelSchema(const WideString& FileName, const WideString& Password)
{
    // Opens the finished file a second time, now through ADO, which the queued commands run on.
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(MakeMDBConnectString(FileName, Password, false));
    connection.Open();
    connection.BeginTrans();
    // Runs what the builders queued, so the tables must already be committed to this file.
    PerformCommands(&connection);
    // Uses the connection's own engine, which keeps the new queries within the transaction begun
    // above.
    TDaoDatabase dao(connection.Engine());
    for (const TOrvZelSavedQuery& query : OrvZelSavedQueries())
        dao.CreateQueryDef(query.Name, query.JetText);
    // An exception before this point leaves the transaction uncommitted and passes to
    // CreateOrvZelSchema, which gives up the whole file.
    connection.CommitTrans();
}

const TTableBuilder& TableBuilder(const WideString& Name)
{
    // The comparison is exact, including case. An unknown name is a programming error and throws,
    // so callers need no test for a missing builder.
    for (const TTableBuilder& builder : TableBuilders)
        if (Name == builder.Name)
            return builder;
    throw EOrvInternalError(u"Internal Error: No table " + Name + u" in the schema.");
}

} // namespace

void AddOrvZelTable(TAdoxCatalog& Catalog, const WideString& Name)
{
    // Building also queues the new table's defaults, and nothing here runs them; that is left to
    // the caller, who has the connection.
    Catalog.AppendTable(*TableBuilder(Name).Build(Name));
}

std::vector<WideString> OrvZelColumnNames(const WideString& Table)
{
    // Building the table queues its defaults; they are not meant for any file.
    const int queued = SQLCommands().Count();
    auto table = TableBuilder(Table).Build(Table);
    // Removes from the end down to the old length: with 3 commands before and 8 after the build,
    // indexes 7 to 3 go and the first three stay untouched.
    while (SQLCommands().Count() > queued)
        SQLCommands().Delete(SQLCommands().Count() - 1);
    std::vector<WideString> names;
    // Reads the names from the built table, so they come in creation order and include the columns
    // that StartOrvTable adds.
    for (int i = 0; i < table->ColumnCount(); ++i)
        names.push_back(table->Column(i).Name());
    return names;
}

const std::vector<TOrvZelSavedQuery>& OrvZelSavedQueries()
{
    // _AppealInfo reads the two queries listed before it, so their names and output columns have
    // to change together. The left joins keep appeals without gifts or history, with a count of 0.
    // CreateOrvZelSchema's second step and HasWholeOrvZelSchema share this one list, so a query
    // added here is both created and checked for.
    static const std::vector<TOrvZelSavedQuery> queries = {
        {u"_AppealGiftInfo",
         u"SELECT Appeal.Description AS AppealDescription,\r\n"
         u"  Count(Gift.GiftID) AS CountOfGiftID, Sum(Gift.AppealAmount) AS SumOfAmount\r\n"
         u"FROM Appeal LEFT JOIN Gift ON Appeal.AppealID = Gift.AppealID\r\n"
         u"    GROUP BY Appeal.Description\r\n"
         u"      ORDER BY Appeal.Description;"},
        {u"_AppealHistoryInfo",
         u"SELECT [Appeal].[Description], Count([History].[HistoryID]) AS CountOfHistoryID\r\n"
         u"FROM Appeal LEFT JOIN History ON [Appeal].[AppealID]=[History].[AppealID]\r\n"
         u"GROUP BY [Appeal].[Description];"},
        {u"_AppealInfo",
         u"SELECT [_AppealGiftInfo].AppealDescription,\r\n"
         u"[_AppealGiftInfo].CountOfGiftID, [_AppealGiftInfo].SumOfAmount,\r\n"
         u"    [_AppealHistoryInfo].CountOfHistoryID\r\n"
         u"FROM _AppealGiftInfo INNER JOIN _AppealHistoryInfo\r\n"
         u"  ON [_AppealGiftInfo].AppealDescription = [_AppealHistoryInfo].Description;"},
        {u"_GiftByAppeal",
         u"SELECT Gift.*, Contact.FileAs,\r\n"
         u"Appeal.Description AS AppealDescription\r\n"
         u"FROM Appeal INNER JOIN (Contact INNER JOIN Gift ON Contact.ContactID = Gift.ContactID)\r\n"
         u"ON Appeal.AppealID = Gift.AppealID\r\n"
         u"ORDER BY Appeal.Description, Gift.GiftDate;"},
        {u"_HistoryByAppeal",
         u"SELECT History.*, Contact.FileAs,\r\n"
         u"Appeal.Description AS AppealDescription\r\n"
         u"FROM Appeal INNER JOIN (Contact INNER JOIN History ON Contact.ContactID = History.ContactID)\r\n"
         u"ON Appeal.AppealID = History.AppealID\r\n"
         u"ORDER BY Appeal.Description, History.WhenArchived;"},
    };
    return queries;
}

void InternalCreateOrvZel(const WideString& FileName, const WideString& Password)
{
    // Creates the empty file, which the next line then opens with the same password.
    TAdoxCatalog::Create(MakeMDBConnectString(FileName, Password, false));
    TAdoxCatalog catalog(TJetEngine::Open(FileName, Password, false));
    // One transaction: the file is written once, not once per table.
    catalog.Engine()->BeginTrans();
    // Follows the table order, since a foreign key can be made only to a table that already
    // exists. The commands queued on the way stay in the queue for CompleteOrvZelSchema.
    for (const TTableBuilder& builder : TableBuilders)
        catalog.AppendTable(*builder.Build(builder.Name));
    catalog.Engine()->CommitTrans();
}

// Compares names only; a table with missing columns still counts as present. The queries are
// checked as well because they are written in the last step, so a file that has just its tables is
// not whole.
bool HasWholeOrvZelSchema(const TJetEngine& Engine)
{
    for (const TTableBuilder& builder : TableBuilders)
        if (!Engine.FindTable(builder.Name))
            return false;
    for (const TOrvZelSavedQuery& query : OrvZelSavedQueries())
        if (!Engine.FindQuery(query.Name))
            return false;
    return true;
}

void CreateOrvZelSchema(const WideString& FileName, const WideString& Password)
{
    // Commands left over from other work would be run against the new file by
    // CompleteOrvZelSchema, so the queue has to be empty at the start.
    VerifyNoCommands();
    // A name that is taken is someone's data and is never touched.
    if (WideFileExists(FileName))
        throw EOleException(u"Database already exists.");
    // The schema is built under another name and takes its final one after both steps have
    // succeeded, so FileName does not show a half-built database.
    TZelBuildingFile building(FileName);
    try {
        InternalCreateOrvZel(building.FileName(), Password);
        CompleteOrvZelSchema(building.FileName(), Password);
        building.MoveToTarget(false);
    } catch (...) {
        // Commands still queued were meant for the file that is going away.
        SQLCommands().Clear();
        // The caller still gets the original error; clearing the queue just lets a later attempt
        // pass the check at the top.
        throw;
    }
}

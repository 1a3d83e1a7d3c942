// Test support: partner databases of the schema versions before 1.6, for the
// upgrade tests. Older databases are not at hand as files, so the 0.1 schema
// is rebuilt here from what the upgrade steps name (judgement calls are noted
// where they are made) and every later version is the 0.1 database brought
// forward by the real steps, each with the rows of its own time added.
//
// Invariants: every fixture has the suite's database password, its version
// in the Version setting, and exactly the rows listed in AddRowsOf.
#pragma once

#include "AdoConnection.h"
#include "AdoConnectionString.h"
#include "AdoxCatalog.h"
#include "AdoxUtils.h"
#include "DaoDatabase.h"
#include "JetEngine.h"
#include "UpgradeSql.h"
#include "UnicodeText.h"
#include "IntegerText.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "TempFolder.h"
#include "UpgradeOrvZel.h"
#include "UpgradeOrvZelSteps.h"
#include "UpgradeOrvZel_1_6.h"
#include "ZelConnection.h"
#include "ZelUpgradeHooks.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>

namespace oldzel {

// Fills the place where other columns pass a default such as 0 or Date(), for columns declared
// without one. An INSERT in AddRowsOf must name such a column when it is also Req, as the Gift
// rows do with ContactID, GiftDate and Amount.
inline const WideString None;

inline Integer V(Integer Major, Integer Minor) { return MakeDbVer(Major, Minor); }

// Runs SQL on the file with no rule of the connection.
inline void RawSql(const WideString& FileName, std::initializer_list<WideString> Statements)
{
    // A plain ADO connection is used because opening a TOrvZelConnection calls the UpgradeDatabase
    // hook, which would act on a file of an old version before the rows are in.
    TADOConnection raw(nullptr);
    raw.SetLoginPrompt(false);
    raw.SetConnectionString(MakeMDBConnectString(FileName, DefaultZelDatabasePassword(), false));
    raw.Open();
    // The statements go out one at a time in the order given, with no transaction around them. A
    // row that refers to another must therefore come after it, and if a statement throws, the rows
    // before it stay in the file.
    for (const WideString& sql : Statements)
        raw.Execute(sql);
}

inline void List(TAdoxCatalog& Catalog, const WideString& Name)
{
    // Before 1.2 the list descriptions were longer than the 50 (75) that
    // 1.2 cut them to; 80 is a guess that makes the cut visible.
    Catalog.AppendTable(*Start_List_Table(Name, 80));
}

// The 0.1 schema: the tables every step takes as given, with the columns
// the steps read, convert, rename or drop, and the current ones no step adds.
inline void Build_0_1_Schema(TAdoxCatalog& Catalog)
{
    {
        // The blocks of this function are in dependency order: a table comes after the ones its
        // foreign keys name, so the lists precede Contact, and Contact precedes Gift, History,
        // Picture and Task. Keep that order when a table is added.
        auto t = StartOrvTable(u"Property");
        AddRequired_String(*t, u"PropName", 30); // 1.5 widens it to 50
        AddStandard_String(*t, u"PropValue", 250);
        // A setting name can occur once per file. That is why the 0.1 rows alone insert Version,
        // and the rows of later versions bring new names as well as new IDs, 14 to 16 after 11 to
        // 13.
        AddUniqueKey(*t, u"PropName", {u"PropName"});
        Catalog.AppendTable(*t);
    }
    for (const char16_t* name : {u"TimeFrame", u"FamilyLevel", u"FamilySide", u"ZelPhase", u"LikelyToGive",
                                 u"HistoryResult", u"HistoryType"})
        List(Catalog, name);
    {
        auto t = Start_List_Table(u"TaskType", 80);
        AddIntegerColumn(*t, u"HistoryTypeID", Req, None);
        // adRINone hands no change or delete on to the referring rows, so a HistoryType in use
        // cannot be removed from under its task types. The links to Region and to Contact use
        // adRICascade instead, where the dependent rows go with their parent.
        AddForeignKey(*t, u"HistoryTypeTaskType", u"HistoryTypeID", u"HistoryType", u"HistoryTypeID", adRINone, adRINone);
        Catalog.AppendTable(*t);
    }
    List(Catalog, u"TaskReason");
    {
        auto t = Start_List_Table(u"LookupFavorite", 80);
        AddRequired_Memo(*t, u"LookupFilter");
        AddStandard_Memo_Old(*t, u"LookupOrder"); // 1.6 makes it a standard memo
        Catalog.AppendTable(*t);
    }
    {
        auto t = Start_List_Table(u"MergeFavorite", 80);
        AddRequired_String(*t, u"MergeDocName", 255);
        Catalog.AppendTable(*t);
    }
    List(Catalog, u"Region");
    {
        auto t = StartOrvTable(u"RegionLocation");
        AddIntegerColumn(*t, u"RegionID", Req, None);
        AddRequired_String(*t, u"City", 50);
        AddRequired_String(*t, u"State", 50);
        AddStandard_String(*t, u"ZipCode", 25);
        AddUniqueKey(*t, u"CityStateZip", {u"City", u"State", u"ZipCode"});
        AddForeignKey(*t, u"RegionRegionLocation", u"RegionID", u"Region", u"RegionID", adRICascade, adRICascade);
        AddIndex(*t, u"RegionID", {u"RegionID"}, {}, false, adIndexNullsDisallow);
        Catalog.AppendTable(*t);
    }
    {
        auto t = StartOrvTable(u"Contact");
        TAdoxTable& c = *t;
        // Apart from the key, the Req columns of this table come with defaults, here the current
        // date, so the two contact INSERTs in AddRowsOf can name just the columns that matter to
        // them.
        AddDateColumn(c, u"CreatedDate", Req, u"Date()");
        AddStandard_Memo_Old(c, u"Email"); // 1.2 copies it to Email1, 1.6 makes it a standard memo
        AddStandard_String(c, u"CompanyName", 50);
        // 1.1 sets Title to 20, LastName to 50 and Spouse to 25; 1.2 Title
        // and Suffix to 25. Wider here, as the changes suggest.
        AddStandard_String(c, u"Title", 30);
        AddStandard_String(c, u"FirstName", 25);
        AddStandard_String(c, u"MiddleName", 25);
        AddStandard_String(c, u"LastName", 40);
        AddStandard_String(c, u"Suffix", 20);
        AddStandard_String(c, u"Spouse", 30);
        AddIntegerColumn(c, u"SelectedMailingAddress", Req, u"1");
        AddStandard_Memo_Old(c, u"MailingAddress");
        for (const char16_t* n : {u"MailingCity", u"MailingState"})
            AddStandard_String(c, n, 50);
        AddStandard_String(c, u"MailingZip", 25);
        AddStandard_String(c, u"MailingCountry", 50);
        for (const char16_t* kind : {u"Home", u"Business", u"Other"}) {
            const WideString k = kind;
            AddStandard_Memo_Old(c, k + u"Address");
            AddStandard_String(c, k + u"City", 50);
            AddStandard_String(c, k + u"State", 50);
            AddStandard_String(c, k + u"Zip", 25);
            AddStandard_String(c, k + u"Country", 50); // the text 1.2 looks up
        }
        // The phones were texts until 1.2 made them memos; TTYTTDPhone was
        // the old, misspelt name that 1.2 copies and drops.
        for (const char16_t* n : {u"HomePhone", u"HomePhone2", u"HomeFax", u"BusinessPhone", u"BusinessPhone2",
                                  u"BusinessFax", u"CompanyMainPhone", u"AssistantPhone", u"OtherPhone", u"OtherFax",
                                  u"CarPhone", u"MobilePhone", u"PagerNumber", u"CallbackPhone", u"ISDNPhone",
                                  u"PrimaryPhone", u"RadioPhone", u"TelexPhone", u"TTYTTDPhone"})
            AddStandard_String(c, n, 50);
        AddStandard_String(c, u"PreferredPhone", 50);
        AddIntegerColumn(c, u"PreferredPhoneType", Req, u"0");
        AddStandard_Memo_Old(c, u"Email2");
        AddStandard_Memo_Old(c, u"Email3");
        for (const char16_t* n : {u"BusinessHomePage", u"PersonalHomePage", u"ComputerNetworkName", u"FTPSite",
                                  u"InternetFreeBusyAddress", u"NetMeetingAlias", u"NetMeetingServer",
                                  u"UserCertificate", u"ReferredByList", u"Notes", u"Children", u"Hobby",
                                  u"Categories", u"RejectedDuplicateContactIDs"})
            AddStandard_Memo_Old(c, n);
        for (const char16_t* n : {u"Profession", u"ManagerName", u"AssistantName", u"Department", u"JobTitle",
                                  u"OfficeLocation", u"NickName", u"ReferredBy", u"User1", u"User2", u"User3",
                                  u"User4"})
            AddStandard_String(c, n, 50);
        AddStandard_String(c, u"UserStatus", 30);
        // The default 0 here, and in FamilySide, LikelyToGive, ZelPhaseID and PledgeFrequency,
        // refers to a list row with key 0. AddRowsOf inserts those 'None' rows before the
        // contacts; without them a contact that leaves these columns out would break its foreign
        // keys.
        AddIntegerColumn(c, u"FamilyLevel", Req, u"0");
        AddIntegerColumn(c, u"FamilySide", Req, u"0");
        for (const char16_t* n : {u"AnniversaryMonth", u"AnniversaryDay", u"AnniversaryYear", u"BirthdayMonth",
                                  u"BirthdayDay", u"BirthdayYear", u"SpouseBirthdayMonth", u"SpouseBirthdayDay",
                                  u"SpouseBirthdayYear"})
            AddSmallIntColumn(c, n, NullOK, None);
        AddBooleanColumn(c, u"PledgeReceived", Req, u"False");
        AddCurrencyColumn(c, u"PledgeAmount", NullOK, None);
        AddIntegerColumn(c, u"PledgeFrequency", Req, u"0");
        AddIntegerColumn(c, u"ZelPhaseID", Req, u"0");
        AddDateColumn(c, u"NextAsk", NullOK, None);
        AddStandard_String(c, u"Region", 80); // 1.2 cuts it to 50
        AddIntegerColumn(c, u"LikelyToGive", Req, u"0");
        AddStandard_String(c, u"ChurchName", 50);
        AddBooleanColumn(c, u"SendPrayerLetter", Req, u"False"); // SendNewsletter from 1.5
        AddBooleanColumn(c, u"DirectDeposit", Req, u"False");
        AddBooleanColumn(c, u"Lantrove", Req, u"False"); // Magazine from 1.5
        AddCurrencyColumn(c, u"MonthlyPledge", Req, u"0");
        AddDateColumn(c, u"FirstGiftDate", NullOK, None);
        AddDateColumn(c, u"LastGiftDate", NullOK, None);
        for (const char16_t* n : {u"LastGiftAmount", u"PrevYearTotal", u"YearTotal", u"LifetimeTotal", u"LargestGift"})
            AddCurrencyColumn(c, n, Req, u"0");
        AddDateColumn(c, u"GoodUntil", NullOK, None);
        AddCurrencyColumn(c, u"AveMonthlyGift", Req, u"0");
        AddDateColumn(c, u"LastDateInAve", NullOK, None);
        AddCurrencyColumn(c, u"TwelveMonthTotal", Req, u"0");
        for (const char16_t* n :
             {u"LastActivity", u"LastAppointment", u"LastLetter", u"LastPhoneCall", u"LastPreCall", u"LastThank"})
            AddDateColumn(c, n, NullOK, None);
        // The organisation's account data as the contact row held it until
        // 1.5 renamed it: texts until 1.2 made the city, state, zip, phone
        // and the account list memos.
        AddStandard_String(c, u"BrevaneAccountIDs", 100);
        AddStandard_String(c, u"BrevaneName", 50);
        AddDateColumn(c, u"BrevaneLastAddressSync", NullOK, None);
        AddDateColumn(c, u"BrevaneLastPhoneSync", NullOK, None);
        AddStandard_Memo_Old(c, u"BRVAddress");
        for (const char16_t* n : {u"BRVCity", u"BRVState", u"BRVZip", u"BRVPhone"})
            AddStandard_String(c, n, 50);
        AddDateColumn(c, u"BRVAddressLastUpdate", NullOK, None);
        AddDateColumn(c, u"BRVPhoneLastUpdate", NullOK, None);
        AddForeignKey(c, u"FamilyLevelContact", u"FamilyLevel", u"FamilyLevel", u"FamilyLevelID", adRINone, adRINone);
        AddForeignKey(c, u"FamilySideContact", u"FamilySide", u"FamilySide", u"FamilySideID", adRINone, adRINone);
        AddForeignKey(c, u"LikelyToGiveContact", u"LikelyToGive", u"LikelyToGive", u"LikelyToGiveID", adRINone, adRINone);
        AddForeignKey(c, u"ZelPhaseContact", u"ZelPhaseID", u"ZelPhase", u"ZelPhaseID", adRINone, adRINone);
        // PledgeFrequency holds a TimeFrameID under another name. The 0.1 rows supply the keys 0,
        // 1 and 12, so a pledge frequency of 3 would be refused in that fixture.
        AddForeignKey(c, u"TimeFrameContact", u"PledgeFrequency", u"TimeFrame", u"TimeFrameID", adRINone, adRINone);
        AddIndex(c, u"LastName_FirstName", {u"LastName", u"FirstName"}, {}, false, adIndexNullsAllow); // gone at 1.1
        AddIndex(c, u"ZelPhaseID", {u"ZelPhaseID"}, {}, false, adIndexNullsDisallow);
        Catalog.AppendTable(*t);
    }
    {
        auto t = StartOrvTable(u"Gift");
        AddIntegerColumn(*t, u"ContactID", Req, None);
        AddDateColumn(*t, u"GiftDate", Req, None);
        AddCurrencyColumn(*t, u"Amount", Req, None);
        AddStandard_String(*t, u"BrevaneDonationID", 10);
        AddStandard_String(*t, u"BrevanePeopleID", 15);
        AddStandard_String(*t, u"BrevaneName", 50);
        AddForeignKey(*t, u"ContactGift", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
        // TOrvContactTable::SetContactGiftData selects this index by name for its gift table, with
        // contacts grouped and their oldest gifts first; renaming it here would leave the fixtures
        // without an index the program asks for.
        AddIndex(*t, u"contact_date_asc", {u"ContactID", u"GiftDate"}, {}, false, adIndexNullsDisallow);
        // The index 1.6 drops "where it exists": these fixtures have it.
        AddIndex(*t, u"contact_date_desc", {u"ContactID", u"GiftDate"}, {adSortAscending, adSortDescending}, false,
                 adIndexNullsDisallow);
        AddIndex(*t, u"ContactID", {u"ContactID"}, {}, false, adIndexNullsDisallow);
        AddIndex(*t, u"GiftDate", {u"GiftDate"}, {}, false, adIndexNullsDisallow);
        AddIndex(*t, u"ContactIDBrevaneDonationID", {u"ContactID", u"BrevaneDonationID"}, {}, false, adIndexNullsAllow);
        Catalog.AppendTable(*t);
    }
    {
        auto t = StartOrvTable(u"History");
        AddIntegerColumn(*t, u"ContactID", Req, None);
        // A default of 3 needs a TaskType row with that key, which AddRowsOf inserts as 'Letter';
        // the same holds for TaskTypeID in Task and, with key 0, for HistoryResultID below.
        AddIntegerColumn(*t, u"TaskTypeID", Req, u"3");
        AddDateColumn(*t, u"WhenArchived", Req, None);
        AddIntegerColumn(*t, u"HistoryResultID", Req, u"0");
        AddStandard_String(*t, u"TaskDesc", 75);
        AddStandard_Memo_Old(*t, u"Notes");
        AddForeignKey(*t, u"ContactHistory", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
        AddForeignKey(*t, u"HistoryResultHistory", u"HistoryResultID", u"HistoryResult", u"HistoryResultID", adRINone,
                      adRINone);
        AddForeignKey(*t, u"TaskTypeHistory", u"TaskTypeID", u"TaskType", u"TaskTypeID", adRINone, adRINone);
        AddIndex(*t, u"contact_when_desc", {u"ContactID", u"WhenArchived"}, {adSortAscending, adSortDescending}, false,
                 adIndexNullsDisallow);
        AddIndex(*t, u"ContactID", {u"ContactID"}, {}, false, adIndexNullsDisallow);
        Catalog.AppendTable(*t);
    }
    {
        auto t = StartOrvTable(u"Picture");
        AddIntegerColumn(*t, u"ContactID", Req, None);
        AddRequired_String(*t, u"Format", 4);
        AddStandard_String(*t, u"Caption", 50);
        Add_Blob_Column(*t, u"Img");
        AddForeignKey(*t, u"ContactPicture", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
        AddIndex(*t, u"ContactID", {u"ContactID"}, {}, false, adIndexNullsDisallow);
        Catalog.AppendTable(*t);
    }
    {
        auto t = StartOrvTable(u"Task");
        TAdoxTable& k = *t;
        AddIntegerColumn(k, u"ContactID", Req, None);
        AddDateColumn(k, u"WhenDate", Req, None);
        AddDateColumn(k, u"WhenTime", NullOK, None);
        AddIntegerColumn(k, u"ApptLength", Req, u"0");
        AddBooleanColumn(k, u"AllDayEvent", Req, u"False");
        AddIntegerColumn(k, u"TaskTypeID", Req, u"3");
        AddStandard_String(k, u"TaskDesc", 75);
        AddDateColumn(k, u"StartDate", NullOK, None);
        AddIntegerColumn(k, u"Status", Req, u"0");
        AddIntegerColumn(k, u"Importance", Req, u"1");
        AddIntegerColumn(k, u"PercentComplete", Req, u"0");
        AddIntegerColumn(k, u"Sensitivity", Req, u"0");
        AddStandard_Memo_Old(k, u"Notes");
        AddIntegerColumn(k, u"TotalWork", Req, u"0");
        AddIntegerColumn(k, u"ActualWork", Req, u"0");
        for (const char16_t* n : {u"Mileage", u"BillingInfo", u"Companies"})
            AddStandard_String(k, n, 50);
        AddIntegerColumn(k, u"BusyStatus", Req, u"0");
        AddStandard_String(k, u"Location", 100);
        AddStandard_Memo_Old(k, u"Categories");
        AddBooleanColumn(k, u"IsRecurring", Req, u"False");
        AddIntegerColumn(k, u"RecurrenceType", Req, u"0");
        AddIntegerColumn(k, u"Interval", Req, u"1");
        AddIntegerColumn(k, u"DayOfWeekMask", Req, u"0");
        for (const char16_t* n : {u"Instance", u"DayOfMonth", u"MonthOfYear"})
            AddIntegerColumn(k, n, Req, u"1");
        AddBooleanColumn(k, u"Regenerate", Req, u"False");
        AddBooleanColumn(k, u"NoEndDate", Req, u"True");
        AddIntegerColumn(k, u"Occurrences", Req, u"10");
        AddForeignKey(k, u"ContactTask", u"ContactID", u"Contact", u"ContactID", adRICascade, adRICascade);
        AddForeignKey(k, u"TaskTypeTask", u"TaskTypeID", u"TaskType", u"TaskTypeID", adRINone, adRINone);
        for (const char16_t* n : {u"IsRecurring", u"TaskTypeID", u"WhenDate"})
            AddIndex(k, n, {n}, {}, false, adIndexNullsDisallow);
        Catalog.AppendTable(*t);
    }
}

// The rows each version's users had made by then; they are what the upgrade
// tests follow through the steps.
inline void AddRowsOf(const WideString& FileName, Integer Version)
{
    // A branch holds just the rows that are new at its version. Since a fixture starts as a copy
    // of the one before, a 1.4 file carries the rows of 0.1, 1.2 and 1.4; versions 1.0, 1.1 and
    // 1.3 have no branch and add nothing.
    if (Version == V(0, 1)) {
        // Lists come before the rows that refer to them, and keys are given outright, in ranges
        // such as 101 for gifts and 201 for tasks, so a test can find a row again after the steps.
        // Several values nearly match one another: people ID '123' on a gift of contact 1 and
        // '00123' on one of contact 2, 'canada' and 'Canada', and a lookup that names brvcity in
        // lower case as well as BRVCityOld, which this schema does not have. The doubled quotes in
        // the lookup are stored as single ones.
        RawSql(FileName,
               {u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (11, 'Version', '1')",
                u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (12, 'DefaultCountry', 'canada')",
                u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (13, 'HelpWithPhases', '1')",
                u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (0, 'None')",
                u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (1, 'Monthly')",
                u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (12, 'Annual')",
                u"INSERT INTO FamilyLevel (FamilyLevelID, Description) VALUES (0, 'None')",
                u"INSERT INTO FamilySide (FamilySideID, Description) VALUES (0, 'None')",
                u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (0, 'None')",
                u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (0, 'None')",
                u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (60, 'PARTNER-Financial')",
                u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (100, 'Never Ask')",
                u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (0, 'None')",
                u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'Letter')",
                u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'Letter', 3)",
                u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (40, 'Newsletter', 3)",
                u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (70, 'Letter before call', 3)",
                u"INSERT INTO Contact (ContactID, FirstName, LastName, HomeCountry, Email, BrevaneAccountIDs, "
                u"BRVCity, BRVAddressLastUpdate) VALUES (1, 'Ann & Bob', 'Smith', 'Canada', 'ab@example.org', "
                u"'0456, 00123', 'Springfield', #1/2/2004#)",
                u"INSERT INTO Contact (ContactID, Title, FirstName, LastName, Spouse, CompanyName, "
                u"SendPrayerLetter, Lantrove) VALUES (2, 'Mr. and Mrs.', 'Carl', 'Jones', 'Dora', '', True, True)",
                u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, BrevaneDonationID, BrevanePeopleID) VALUES "
                u"(101, 1, #3/1/2004#, 50, 'D1', '123')",
                u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, BrevaneDonationID, BrevanePeopleID) VALUES "
                u"(102, 2, #4/1/2004#, 20, 'D2', '00123')",
                u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, BrevaneDonationID, BrevanePeopleID, "
                u"BrevaneName) VALUES (103, 2, #5/1/2004#, 30, 'D3', '789', 'C. Jones')",
                u"INSERT INTO Task (TaskID, ContactID, WhenDate, TaskTypeID, TaskDesc) VALUES (201, 1, #6/1/2004#, "
                u"40, 'Newsletter to Ann')",
                u"INSERT INTO History (HistoryID, ContactID, WhenArchived, TaskTypeID, TaskDesc) VALUES (301, 2, "
                u"#2/1/2004#, 40, 'Newsletter to Carl')",
                u"INSERT INTO LookupFavorite (LookupFavoriteID, Description, LookupFilter, LookupOrder) VALUES (401, "
                u"'Springfield', 'BRVCity = ''Springfield'' AND BRVCityOld <> ''''', 'brvcity, LastName')"});
    } else if (Version == V(1, 2)) {
        RawSql(FileName, {u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (90, 'Pending-Not Interested')"});
    } else if (Version == V(1, 4)) {
        // The password passes through EncryptText_1_5 before it goes into the statement, so the
        // file holds the encrypted text, and a test has to decrypt it before comparing it with
        // 'secret'.
        RawSql(FileName, {u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (14, 'WebAccount', 'web-7')",
                          u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (15, 'WebPassword', '" +
                              EncryptText_1_5(u"secret") + u"')",
                          u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (16, "
                          u"'WebGiftLastSyncDate', '38000')"});
    } else if (Version == V(1, 5)) {
        // By 1.5 the gift columns have the names OrgDonationID and OrgAccountID, and LastEdit
        // exists, so this INSERT would fail on the 0.1 schema. The row has the contact and
        // donation ID of gift 101 but another date, amount and account, which gives the next step
        // two gifts with one donation ID.
        RawSql(FileName, {u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrgDonationID, OrgAccountID, "
                          u"LastEdit) VALUES (104, 1, #7/1/2004#, 10, 'D1', '456', #7/2/2004#)"});
    }
}

// Runs Work on the file open in a partner-database connection at its own
// version: the work is done where the upgrade would begin, and the open is
// ended afterwards so the connection's version check never judges the file.
inline void WithOldDatabase(const WideString& FileName, const std::function<void(TOrvZelConnection*)>& Work)
{
    // A type local to this function cannot be thrown by other code, so catching it tells the
    // planned end of the open from a real failure.
    struct TDone {};
    // UpgradeDatabase is shared by the whole program, so the hook found here is kept and put back
    // afterwards. While Work runs, another connection opened in the same process would get the
    // replacement too.
    const TZelUpgradeProc previous = UpgradeDatabase;
    // Holds Work by reference, which lasts long enough because the old hook is back before this
    // function returns. Work runs only if Open calls the hook.
    UpgradeDatabase = [&Work](TOrvZelConnection* Connection) {
        Work(Connection);
        throw TDone{};
    };
    TOrvZelConnection connection(nullptr);
    connection.SetMdbFileName(FileName);
    try {
        connection.Open();
    } catch (const TDone&) {
    } catch (...) {
        // Restored before the rethrow, or one failing test would leave its hook, with a dangling
        // reference to Work, to the next connection that opens.
        UpgradeDatabase = previous;
        throw;
    }
    UpgradeDatabase = previous;
}

inline Integer NextVersion(Integer Version) { return Version == V(0, 1) ? V(1, 0) : Version + 1; }

// The older versions in order.
inline const std::vector<Integer>& OldVersions()
{
    // A version left out of this list is not found as a predecessor, and MakeOldDatabase would
    // then start the following one from 0.1. The static is built on the first call and shared by
    // the whole program, so the returned reference stays valid.
    static const std::vector<Integer> versions = {V(0, 1), V(1, 0), V(1, 1), V(1, 2), V(1, 3), V(1, 4), V(1, 5)};
    return versions;
}

inline std::string OldDatabaseFileName(Integer Version) { return "v" + std::to_string(Version) + ".zel"; }

// Makes the fixture of the version as Folder/OldDatabaseFileName (and those
// before it); the step to 1.2 is answered with its offered countries.
inline WideString MakeOldDatabase(const std::string& Folder, Integer Version);

// A fixture of the version; callers copy it. The ones CTest makes once per
// run (fixture OldZelDatabases, folder named by ORV_OLD_ZEL_DATABASES), or
// for a test program run on its own, ones made once per program.
inline WideString OldDatabase(Integer Version)
{
    // A set variable is no promise that the file is there: if it is missing, the code falls
    // through and the program makes its own fixture.
    if (const char* shared = std::getenv("ORV_OLD_ZEL_DATABASES")) {
        const WideString name = Utf8ToUtf16(std::string(shared) + "/" + OldDatabaseFileName(Version));
        if (WideFileExists(name))
            return name;
    }
    // Made when a call first gets this far and kept until the program ends, so the names handed
    // out stay usable from test to test and later calls hit the cache in MakeOldDatabase.
    static TTempFolder folder;
    return MakeOldDatabase(folder.Path(), Version);
}

inline WideString MakeOldDatabase(const std::string& Folder, Integer Version)
{
    // Keyed by folder as well as version, since the same version can be made in several folders.
    // The recursion goes through it too: after 1.5 has been made, 1.3 is returned at once.
    static std::map<std::pair<std::string, Integer>, WideString> made;
    if (auto found = made.find({Folder, Version}); found != made.end())
        return found->second;
    const WideString name = Utf8ToUtf16(Folder + "/" + OldDatabaseFileName(Version));
    if (Version == V(0, 1)) {
        VerifyNoCommands();
        const WideString connect = MakeMDBConnectString(name, DefaultZelDatabasePassword(), false);
        TAdoxCatalog::Create(connect);
        {
            TAdoxCatalog catalog(TJetEngine::Open(name, DefaultZelDatabasePassword(), false));
            Build_0_1_Schema(catalog);
        }
        PerformCommands(connect);
    } else {
        Integer previous = V(0, 1);
        for (Integer v : OldVersions())
            if (NextVersion(v) == Version)
                previous = v;
        // The predecessor is made first if need be, back to 0.1 at the end of the recursion. The
        // step then works on a copy, so the earlier fixture stays at its own version for other
        // tests.
        ForceCopyFile(MakeOldDatabase(Folder, previous), name);
        // The old prompt is kept to be put back. The replacement returns true without touching the
        // choices, which accepts them as offered and spares the test a question nobody would
        // answer; it is set whichever step runs, though the step to 1.2 is the one that asks.
        const TCountryIDsPrompt_1_2 prompt =
            SetCountryIDsPrompt_1_2([](TDataSet*, TCountryChoices_1_2&) { return true; });
        try {
            // GetDbVer reads the version from the copied file, so the step run is the one that
            // leads away from the predecessor; making 1.3 runs the step that starts at 1.2.
            WithOldDatabase(name, [](TOrvZelConnection* Connection) { RunUpgradeStep(Connection, GetDbVer(Connection), nullptr); });
        } catch (...) {
            // The prompt goes back on failure as well, or later tests in this program would have
            // their countries accepted unasked.
            SetCountryIDsPrompt_1_2(prompt);
            throw;
        }
        SetCountryIDsPrompt_1_2(prompt);
    }
    // Rows are added after the step, so they meet just the steps that follow, as rows entered
    // under that version would.
    AddRowsOf(name, Version);
    // Recorded last: if the schema, the step or the rows throw, the map has no entry and the next
    // call does not get a half-made file.
    made[{Folder, Version}] = name;
    return name;
}

} // namespace oldzel

/*
 * Tests the loading of a sync list from a table and the matching of remote fields to local ones.
 * The checks on a table's shape and field order run over in-memory columns, as lists of cases that
 * name the expected message, or null where the table must be accepted. The loading test uses a
 * real password-protected database file with a fixed clock, and records the bar events to see that
 * progress begins, steps and ends as it should. The record routines that copy, merge and re-key
 * are not exercised here.
 */
#include "OrvTableSyncUtil.h"

#include "Clock.h"
#include "DBTestDataSet.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "OrvADOConnection.h"
#include "OrvSysUtils.h"
#include "OrvTable.h"
#include "SyncItemList.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The least a syncable table needs to be created: its own class information, linked to the
// parent's. It overrides nothing else, so the descriptions seen below are the base class's.
class TGift : public TOrvSyncableTable {
public:
    using TOrvSyncableTable::TOrvSyncableTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TGift>(u"TGift", &TOrvSyncableTable::StaticClassInfo()).Build();
        return Info;
    }
};

TEST(OrvTableSyncUtil, OnlyAnOpenTableWithAnIntegerKeyAndADateTimeLastEditFeedsAList)
{
    // Each refused case breaks one rule only, so its message can come from no other check. The
    // first has the right columns and is merely left closed.
    const struct {
        std::vector<TTestDataSet::TColumn> Columns;
        bool Open;
        const char16_t* Refusal;
    } Cases[] = {
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}}, false, u"Table not active."},
        {{{u"Code", ftWideString, 10}, {u"LastEdit", ftDateTime}}, true, u"Table's 1st field should be Integer type."},
        {{{u"GiftID", ftInteger}, {u"Edited", ftDateTime}}, true, u"Table Has no \"LastEdit\" field"},
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftWideString, 20}}, true, u"Table \"LastEdit\" field not DateTime type."},
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}}, true, nullptr},
    };
    for (const auto& Case : Cases) {
        TTestDataSet Data;
        Data.Columns = Case.Columns;
        if (Case.Open)
            Data.Open();
        try {
            CheckTable(&Data);
            // Reached only when nothing was raised, so it fails for a case that expected a
            // refusal.
            EXPECT_EQ(Case.Refusal, nullptr);
        } catch (const EOrvInternalError& E) {
            // If the valid case is refused, the comparison with "(accepted)" fails and prints the
            // message that came instead.
            EXPECT_EQ(E.Message(), Case.Refusal ? Case.Refusal : u"(accepted)");
        }
    }
}

TEST(OrvTableSyncUtil, EveryRowStampsItsSideAndARowWithoutStampGetsNow)
{
    TTempFolder Folder;
    // A TDateTime counts days, so the added 0.5 makes it noon.
    const TDateTime Today = EncodeDate(2024, 2, 29) + 0.5;
    // Has to exist before the update runs: the stamp given to Bob's row comes from Now(), and only
    // a fixed clock lets it be compared exactly.
    TFixedClock Clock(Today);
    TOrvMdbConnection Connection(nullptr);
    const WideString File = Folder.WideFile("gifts.zel");
    TJetEngine::Create(File, u"pw");
    Connection.SetPassword(u"pw");
    Connection.SetMdbFileName(File);
    Connection.Open();
    // One row with a stamp and one without, to take both paths through the loop.
    for (const char16_t* Sql : {u"CREATE TABLE Gift (GiftID LONG NOT NULL CONSTRAINT GiftID PRIMARY KEY, "
                                u"Donor TEXT(50), LastEdit DATETIME)",
                                u"INSERT INTO Gift VALUES (7, 'Ann', #1/1/2005#)",
                                u"INSERT INTO Gift VALUES (9, 'Bob', Null)"})
        Connection.Execute(Sql);
    TGift Table(nullptr);
    Table.SetConnection(&Connection);
    Table.SetCommandType(cmdTableDirect);
    Table.SetCommandText(u"Gift");
    Table.Open();

    TSyncItemList List;
    // Key 9 is in the list beforehand with a description of its own, while 7 is not: one row must
    // find its item and the other must append one.
    TSyncItem* Known = new TSyncItem(List.Tolerances, 9, u"");
    Known->Description = u"Bob's gift";
    List.Add(Known);
    // Begin and end go into the same vector, so the comparison below also proves their order and
    // that each came once.
    std::vector<WideString> Bars;
    int Steps = 0;
    List.BeginBarEvent = [&](const WideString& Caption, Integer Count) {
        Bars.push_back(Caption + u" " + IntToStr(Count));
    };
    List.StepBarEvent = [&] { ++Steps; };
    List.EndBarEvent = [&] { Bars.push_back(u"end"); };
    UpdateSyncroFromOrvTable(&List, sdRemote, u"Here", &Table);

    EXPECT_EQ(Bars, (std::vector<WideString>{u"Analyzing [Gift] Here 2", u"end"}));
    EXPECT_EQ(Steps, 2);
    ASSERT_EQ(List.Count(), 2);
    // The items are picked by key, as the test does not depend on the order in which the list
    // holds them.
    const TSyncItem* Ann = List.GetSyncItem(0)->NumberID() == 7 ? List.GetSyncItem(0) : List.GetSyncItem(1);
    const TSyncItem* Bob = List.GetSyncItem(0)->NumberID() == 9 ? List.GetSyncItem(0) : List.GetSyncItem(1);
    EXPECT_EQ(Ann->NumberID(), 7);
    EXPECT_EQ(Ann->GetTimeStamp(sdRemote), EncodeDate(2005, 1, 1));
    // Only the side passed in is stamped; the other keeps 0.
    EXPECT_EQ(Ann->GetTimeStamp(sdLocal), 0);
    // The new item takes the row's description, which for this class is the key as text and not
    // the donor's name.
    EXPECT_EQ(Ann->Description, u"7");
    // Compares pointers: the item already in the list was updated, and no second one was made for
    // key 9.
    EXPECT_EQ(Bob, Known);
    EXPECT_EQ(Bob->GetTimeStamp(sdRemote), Today);
    EXPECT_EQ(Bob->Description, u"Bob's gift");
    // The load has moved through the table, so the row is looked up again to read the stamp from
    // the record itself.
    ASSERT_TRUE(Table.Locate(u"GiftID", 9, {}));
    EXPECT_EQ(Table.GetQLastEdit(), Today) << "the stamp is stored";
}

} // namespace

namespace {

// A remote table that lists its fields in another order is put in the local
// order by name; a missing field, another type or another count is refused.
TEST(OrvTableSyncUtil, TheRemoteFieldsAreMatchedToTheLocalOrderByName)
{
    using TColumns = std::vector<TTestDataSet::TColumn>;
    const TColumns LocalColumns{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}, {u"Amount", ftFloat}};
    // The first case differs in order and in the case of "giftid", and both are accepted. The
    // others differ in one name, one type and the number of fields.
    const struct {
        TColumns Remote;
        const char16_t* Refusal;
    } Cases[] = {
        {{{u"Amount", ftFloat}, {u"giftid", ftInteger}, {u"LastEdit", ftDateTime}}, nullptr},
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}, {u"Total", ftFloat}},
         u"Couldn't find field (Gifts.Amount) in remote table."},
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}, {u"Amount", ftWideString, 10}},
         u"Field name or type differs for Gifts.Amount"},
        {{{u"GiftID", ftInteger}, {u"LastEdit", ftDateTime}}, u"Field count for Gifts differs."},
    };
    for (const auto& Case : Cases) {
        TTestDataSet Local, Remote;
        // Only Local is named, because the messages take the table's name from there. A test data
        // set has no command text, so its component name "Gifts" is used.
        Local.SetName(u"Gifts");
        Local.Columns = LocalColumns;
        Remote.Columns = Case.Remote;
        Local.Open();
        Remote.Open();
        try {
            VerifyMatchingFields(&Local, &Remote);
            EXPECT_EQ(Case.Refusal, nullptr);
            // Being accepted is not enough: the remote fields must now really stand in the local
            // order.
            for (int I = 0; I < Local.FieldCount(); ++I)
                EXPECT_TRUE(WideSameText(Remote.Fields()[I]->FieldName(), Local.Fields()[I]->FieldName()));
        } catch (const EOrvInternalError& E) {
            EXPECT_EQ(E.Message(), Case.Refusal ? Case.Refusal : u"(accepted)");
        }
    }
}

} // namespace

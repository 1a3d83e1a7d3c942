/*
 * Tests a list table against a test database: finding keys and descriptions, filling string lists,
 * and writing edited lists or single items back. Most tests insert four time frames and then open
 * one or more tables on the shared connection. In the string lists a key travels as the entry's
 * object pointer, so key 0 and "no object" look the same; several cases below turn on that.
 * Results are compared with the stored rows as a map from key to description.
 */
#include "OrvListTable.h"

#include "OrvClasses.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <cstdint>
#include <map>

namespace {

// The number itself is kept in the pointer and no object stands behind it, so the result must not
// be dereferenced. Going through intptr_t matches the integer to the pointer's width.
TObject* AsObject(Integer ID) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID)); }
Integer AsID(TObject* Object) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object)); }

class ListTableTest : public ZelDatabaseTest {
protected:
    // The time frames 0 "<none>", 1 "monthly", 3 "quarterly" and 12 "annual",
    // stored in key order.
    void AddTimeFrames()
    {
        for (const char16_t* values : {u"0, '<none>'", u"1, 'monthly'", u"3, 'quarterly'", u"12, 'annual'"})
            ExecuteRaw(WideString(u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (") + values + u")");
    }
    template <class TTable = TOrvListTable>
    std::unique_ptr<TTable> OpenTimeFrames()
    {
        auto table = std::make_unique<TTable>(nullptr, scTimeFrame);
        // Opens the database only when nothing is connected yet; otherwise the new table shares
        // the connection, so several tables in one test work on the same data.
        table->SetConnection(FConnection && FConnection->Connected() ? FConnection.get() : &Open());
        table->Open();
        return table;
    }
    static std::map<Integer, WideString> Rows(TOrvListTable& Table) { return ListTableRows(Table); }
    static std::vector<std::pair<WideString, Integer>> Entries(TOrvStrings& Strings)
    {
        std::vector<std::pair<WideString, Integer>> entries;
        for (int i = 0; i < Strings.Count(); ++i)
            entries.emplace_back(Strings.Strings(i), AsID(Strings.Objects(i)));
        return entries;
    }
};

TEST_F(ListTableTest, DescriptionsAndKeysFindEachOther)
{
    AddTimeFrames();
    auto table = OpenTimeFrames();
    EXPECT_EQ(table->GetListTableName(), u"TimeFrame");
    EXPECT_EQ(table->IDFromDesc(u"quarterly"), 3);
    // The lookup by description also moves the table to the row it found, so the current key is
    // now 3.
    EXPECT_EQ(table->GetQID(), 3);
    EXPECT_EQ(table->DescFromID(12), u"annual");
    EXPECT_EQ(table->DescFromID(0), u"<none>");
    EXPECT_TRUE(table->GotoDesc(u"monthly"));
    EXPECT_EQ(table->SyncItemDescription(), u"monthly");
    EXPECT_FALSE(table->GotoDesc(u"weekly"));

    // A try block instead of EXPECT_THROW, because the message is checked as well; ADD_FAILURE is
    // reached only if nothing was raised.
    try {
        table->IDFromDesc(u"weekly");
        ADD_FAILURE() << "a missing description was found";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Description (weekly) not found.");
    }
    try {
        table->DescFromID(5);
        ADD_FAILURE() << "a missing key was found";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"TimeFrameID (5) not found.");
    }
}

TEST_F(ListTableTest, AnEmptyTableFindsNoDescription)
{
    auto table = OpenTimeFrames();
    // An empty search text must not pass for a match when there is no row at all.
    EXPECT_FALSE(table->GotoDesc(u""));
    EXPECT_THROW(table->ForceDesc(u"monthly"), EOrvInternalError);
}

TEST_F(ListTableTest, DescriptionListsCarryTheKeysSortedOrInKeyOrder)
{
    AddTimeFrames();
    TOrvStringList lines;

    auto sorted = OpenTimeFrames();
    sorted->GetDescStrings(&lines, true);
    EXPECT_EQ(Entries(lines), (std::vector<std::pair<WideString, Integer>>{
                                  {u"<none>", 0}, {u"annual", 12}, {u"monthly", 1}, {u"quarterly", 3}}));
    sorted->GetDescStrings(&lines, false);
    // Still 4 and not 8: each fill replaces what the list held before.
    EXPECT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines.Objects(1), nullptr);

    auto inKeyOrder = OpenTimeFrames<TNonSortedListTable>();
    inKeyOrder->GetDescStrings(&lines, true);
    EXPECT_EQ(Entries(lines), (std::vector<std::pair<WideString, Integer>>{
                                  {u"<none>", 0}, {u"monthly", 1}, {u"quarterly", 3}, {u"annual", 12}}));
    inKeyOrder->SetStringsAsSorted(true);
    inKeyOrder->GetDescStrings(&lines, true);
    EXPECT_EQ(lines.Strings(1), u"annual");
}

TEST_F(ListTableTest, AnEditedListIsWrittenBackKeepingKeys)
{
    AddTimeFrames();
    auto table = OpenTimeFrames();
    // A counter replaces the random key source. The first key drawn is 77, above the keys used in
    // the list, so added rows can be told apart by their key further down.
    Integer drawn = 76;
    const auto previous = SetRandomIntegerSource([&drawn] { return ++drawn; });

    TOrvStringList list;
    list.AddObject(u"(added first)", AsObject(0)); // sorted before the row keyed 0
    list.AddObject(u"<none>", AsObject(0));
    list.AddObject(u"Monthly!", AsObject(1));      // renamed
    list.AddObject(u"annual", AsObject(12));       // unchanged
    list.AddObject(u"biennial", AsObject(24));     // a key without a row
    list.AddObject(u"weekly", AsObject(0));        // added
    table->CheckStrings(&list);                    // 3 "quarterly" was deleted
    SetRandomIntegerSource(previous);

    std::map<Integer, WideString> rows = Rows(*table);
    std::vector<WideString> added;
    // Moves the rows with drawn keys out of the map. The loop header has no step because erase
    // already returns the next row.
    for (auto row = rows.begin(); row != rows.end();)
        if (row->first > 76) {
            added.push_back(row->second);
            row = rows.erase(row);
        } else {
            ++row;
        }
    EXPECT_EQ(rows, (std::map<Integer, WideString>{{0, u"<none>"}, {1, u"Monthly!"}, {12, u"annual"}, {24, u"biennial"}}));
    // The map runs in key order and the counter only rises, so this is also the order in which the
    // new entries got their keys.
    EXPECT_EQ(added, (std::vector<WideString>{u"(added first)", u"weekly"})) << "each added entry has a new key";
}

TEST_F(ListTableTest, AListTheDatabaseRefusesIsWrittenBackNotAtAll)
{
    AddTimeFrames();
    auto table = OpenTimeFrames();
    // A second open table on the same rows, to show that the refused list leaves no trace there
    // either.
    auto listener = OpenTimeFrames();
    TOrvStringList list;
    list.AddObject(u"<none>", AsObject(0));
    list.AddObject(u"Monthly!", AsObject(1)); // renamed; 3 and 12 deleted
    list.AddObject(u"biennial", AsObject(24)); // added
    // The clash stands last, so the list also holds a rename, deletions and an addition that must
    // not survive.
    list.AddObject(u"Monthly!", AsObject(36)); // refused: a description used twice
    EXPECT_ANY_THROW(table->CheckStrings(&list));
    const std::map<Integer, WideString> stored{{0, u"<none>"}, {1, u"monthly"}, {3, u"quarterly"}, {12, u"annual"}};
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(Rows(*table), stored);
    EXPECT_EQ(Rows(*listener), stored);
}

TEST_F(ListTableTest, CheckItemTouchesOnlyItsOwnRow)
{
    AddTimeFrames();
    auto table = OpenTimeFrames();
    table->CheckItem(1, u"Monthly");  // differs: renamed
    table->CheckItem(12, u"annual");  // equal: left alone
    table->CheckItem(24, u"biennial"); // missing: added with its key
    // Row 3 is named in no call and must stay, whereas CheckStrings deletes a row that its list
    // leaves out.
    EXPECT_EQ(Rows(*table), (std::map<Integer, WideString>{
                                {0, u"<none>"}, {1, u"Monthly"}, {3, u"quarterly"}, {12, u"annual"}, {24, u"biennial"}}));

    // A rename that the database refuses leaves the table browsing.
    EXPECT_ANY_THROW(table->CheckItem(3, u"annual"));
    // The description "annual" already belongs to key 12, hence the refusal. The edit has to be
    // given up, or the next lookup would start from a half-changed row.
    EXPECT_FALSE(table->InEditMode());
    EXPECT_EQ(table->DescFromID(3), u"quarterly");
}

TEST_F(ListTableTest, TheRoutinesRefuseATableWithoutTheListInterface)
{
    TOrvZelTable plain(nullptr, scTimeFrame);
    TOrvStringList lines;
    try {
        // This table has no connection and was not opened, so the interface check has to come
        // before any use of its rows.
        ListTable_GetDescStrings(&plain, &lines, true);
        ADD_FAILURE() << "a table without IListTable was taken";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Table must support IListTable.");
    }
    EXPECT_THROW(ListTable_GotoDesc(nullptr, u"x"), EOrvInternalError);
}

} // namespace

/*
 * Checks recordsets that read by keyset, mostly by holding them against a static snapshot of the
 * same table or against rows written behind their backs. The fixture builds a table of several
 * blocks for each test, so moving through it makes the store read more rows as it goes. The store
 * is reached only through TAdoRecordset, and Rows turns what a recordset shows into one string
 * that can be compared.
 */
#include "AdoRowStore.h"

#include "Forms.h"
#include "IntegerText.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A table of several blocks: names repeat and some are Null, so orders have
// ties and Nulls.
class KeysetTest : public ::testing::Test {
protected:
    // 1017 rows: five full blocks of 200 and 17 more, so the table does not end on a block
    // boundary.
    static constexpr int Count = TAdoRowStore::BlockRows * 5 + 17;

    void SetUp() override
    {
        File = Folder.WideFile("keyset.zel");
        TJetEngine::Create(File, u"");
        Engine = TJetEngine::Open(File, u"", false);
        Engine->Execute(u"CREATE TABLE Item (ItemID LONG NOT NULL CONSTRAINT ItemID PRIMARY KEY, Name TEXT(30), "
                        u"Amount LONG NOT NULL)");
        Engine->Execute(u"CREATE INDEX Name ON Item (Name)");
        // One transaction spares a commit for each of the inserts.
        Engine->BeginTrans();
        // Keys out of the order they are stored in.
        for (int n = 0; n < Count; ++n) {
            // 7919 and 1017 share no factor, so the remainders run through 0 to 1016 once each: n
            // = 0, 1, 2 gives the keys 1, 801, 584. A Count without that property would make the
            // inserts repeat a key.
            const int id = (n * 7919) % Count + 1;
            // Id 22 gets Null; id 46 gets c7 (46 % 4 = 2 picks the c, 46 % 13 = 7), and so does id
            // 98, which makes a tie.
            const WideString name = id % 11 == 0 ? WideString(u"Null") : u"'" + WideString(1, u"bAcD"[id % 4]) + IntToStr(id % 13) + u"'";
            Engine->Execute(u"INSERT INTO Item VALUES (" + IntToStr(id) + u", " + name + u", " + IntToStr(id % 50) + u")");
        }
        Engine->CommitTrans();
    }

    std::unique_ptr<TAdoRecordset> Open(TCursorType Cursor, const WideString& Index = u"Name")
    {
        auto rs = std::make_unique<TAdoRecordset>();
        rs->CursorLocation = clUseClient;
        rs->CursorType = Cursor;
        rs->LockType = ltOptimistic;
        rs->Open(Engine, u"Item", cmdTableDirect, Index);
        return rs;
    }

    // Each visible row's values, from the current row on.
    static std::string Rows(TAdoRecordset& Rs, int Step = 1)
    {
        // Leaves Rs at Eof, or at Bof when Step is not positive, so a caller has to move before it
        // reads on. Only the sign of Step counts.
        std::string out;
        while (!Rs.Eof() && !Rs.Bof()) {
            out += std::to_string(Rs.Value(u"ItemID").AsInteger()) + ":" +
                   Utf16ToUtf8(VarToWideStr(Rs.Value(u"Name"))) + ":" + std::to_string(Rs.Value(u"Amount").AsInteger()) + " ";
            if (Step > 0)
                Rs.MoveNext();
            else
                Rs.MovePrevious();
        }
        return out;
    }

    // Members are destroyed in reverse order, so the fixture lets go of Engine before the folder
    // with its file goes.
    TTempFolder Folder;
    WideString File;
    std::shared_ptr<TJetEngine> Engine;
};

} // namespace

TEST_F(KeysetTest, ReadsWhatASnapshotReads)
{
    const std::pair<const char*, std::function<std::string(TAdoRecordset&)>> cases[] = {
        {"index order", [](TAdoRecordset& rs) { return Rows(rs); }},
        {"backward from the end", [](TAdoRecordset& rs) { rs.MoveLast(); return Rows(rs, -1); }},
        {"jump to the middle",
         [](TAdoRecordset& rs) {
             // Row 508 lies well outside the first block, and the bookmark must lead back to it
             // after MoveFirst.
             rs.SetAbsolutePosition(Count / 2);
             const TAdoBookmark middle = rs.Bookmark();
             rs.MoveFirst();
             rs.SetBookmark(middle);
             return std::to_string(rs.RecordCount()) + " " + Rows(rs);
         }},
        {"sort on a column the keys lack",
         [](TAdoRecordset& rs) { rs.SetSort(u"Amount DESC, Name"); return Rows(rs); }},
        {"filter", [](TAdoRecordset& rs) { rs.SetFilter(u"Name LIKE 'c1*' OR Amount = 3"); return Rows(rs); }},
        {"find",
         [](TAdoRecordset& rs) {
             // Amount is not among the key columns of a recordset ordered by Name, so the search
             // has to read whole rows.
             rs.Find(u"Amount = 49", 0, sdForward);
             return Rows(rs);
         }},
        {"seek",
         [](TAdoRecordset& rs) {
             std::string out;
             // 18 rows are named c7, so the first and the last match are different rows, and the
             // other two options land on the names beside them.
             for (TSeekOption option : {soFirstEQ, soLastEQ, soAfter, soBefore}) {
                 rs.Seek({Variant(WideString(u"c7"))}, option);
                 out += std::to_string(rs.Value(u"ItemID").AsInteger()) + " ";
             }
             return out;
         }},
        {"clone in the primary key's order",
         [](TAdoRecordset& rs) {
             auto clone = rs.Clone(true);
             clone->SetIndexName(u"ItemID");
             // Position 1014 of 1017 leaves four rows to read.
             clone->SetAbsolutePosition(Count - 3);
             return Rows(*clone);
         }},
    };
    for (const auto& [name, read] : cases) {
        // Opened anew for each case, because the reads leave sort, filter and position changed.
        auto keyset = Open(ctKeyset);
        auto snapshot = Open(ctStatic);
        EXPECT_EQ(read(*keyset), read(*snapshot)) << name;
    }
}

TEST_F(KeysetTest, HoldsNoLockAndFollowsRowsChangedHereAndElsewhere)
{
    auto rs = Open(ctKeyset, u"ItemID");
    // Only the first block has been read by now; rows 900 and 950 are still unread when the other
    // connection writes.
    rs->Move(3);
    EXPECT_EQ(rs->Value(u"ItemID").AsInteger(), 4);

    // Another connection writes while the keyset is open: rows not yet read
    // show the change, and a row gone reads as its key and Nulls.
    {
        auto other = TJetEngine::Open(File, u"", false);
        other->Execute(u"UPDATE Item SET Name = 'changed' WHERE ItemID = 900");
        other->Execute(u"DELETE FROM Item WHERE ItemID = 950");
        other->Execute(u"CREATE TABLE Scratch (ID LONG)");
        other->Execute(u"DROP TABLE Scratch");
    }
    // Positions count from 1, as the keys do, so in this order position and ItemID are the same
    // number.
    rs->SetAbsolutePosition(900);
    EXPECT_EQ(rs->Value(u"Name").AsWideString(), u"changed");
    rs->SetAbsolutePosition(950);
    EXPECT_EQ(rs->Value(u"ItemID").AsInteger(), 950);
    EXPECT_TRUE(rs->Value(u"Amount").IsNull());
    rs->SetValue(u"Amount", Variant(1));
    EXPECT_THROW(rs->Update(), EOleException);
    // Drops the refused edit, so that the moves below start without a pending change.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), Count);

    // Rows this recordset writes take their places in its orders.
    rs->AddNew();
    rs->SetValue(u"ItemID", Variant(Count + 1));
    rs->SetValue(u"Name", Variant(WideString(u"aaa")));
    rs->SetValue(u"Amount", Variant(99));
    rs->Update();
    rs->SetAbsolutePosition(10);
    rs->SetValue(u"Amount", Variant(100));
    rs->Update();
    // The amounts of the other rows stay below 50, so 100 (row 10) and 99 (the added row) must
    // come first.
    rs->SetSort(u"Amount DESC");
    EXPECT_EQ(rs->Value(u"ItemID").AsInteger(), 10);
    rs->MoveNext();
    EXPECT_EQ(rs->Value(u"ItemID").AsInteger(), Count + 1);
    rs->SetSort(u"");
    rs->SetIndexName(u"Name");
    EXPECT_TRUE(rs->Seek({Variant(WideString(u"aaa"))}));
    EXPECT_EQ(rs->Value(u"ItemID").AsInteger(), Count + 1);
    rs->Delete();
    EXPECT_FALSE(rs->Seek({Variant(WideString(u"aaa"))}));
    // One row added and one deleted; the vanished row 950 still counts.
    EXPECT_EQ(rs->RecordCount(), Count);
}

TEST_F(KeysetTest, TakesRowsAnotherWriterAddedInTheirPlaces)
{
    auto sorted = Open(ctKeyset, u"Name");
    sorted->SetFilter(u"Amount < 10 OR Amount = 77");
    sorted->SetAbsolutePosition(5);
    const int current = sorted->Value(u"ItemID").AsInteger();
    const int visible = sorted->RecordCount();
    auto natural = Open(ctKeyset, u"");
    natural->MoveLast();
    const TAdoBookmark last = natural->Bookmark();

    // Rows written behind the recordsets' backs, one of them deleted again.
    std::vector<Int64> keys;
    // This gives 1022 c 77, 1018 c 77, 1020 b 50 and 1019 D 77, the last of which is deleted
    // below.
    for (int id : {Count + 5, Count + 1, Count + 3, Count + 2}) {
        Engine->Execute(u"INSERT INTO Item VALUES (" + IntToStr(id) + u", '" + WideString(1, u"bAcD"[id % 4]) +
                        u"', " + IntToStr(id % 3 == 0 ? 50 : 77) + u")");
        keys.push_back(id);
    }
    Engine->Execute(u"DELETE FROM Item WHERE ItemID = " + IntToStr(Count + 2));
    keys.push_back(7);         // held already
    keys.push_back(Count + 1); // named twice

    // The filtered and indexed view shows the new rows it lets through where
    // a fresh recordset shows them, and keeps its current row.
    ASSERT_TRUE(sorted->TakeAddedRows(keys));
    EXPECT_EQ(sorted->Value(u"ItemID").AsInteger(), current);
    // 1022 and 1018 pass with 77. 1020 has 50 and is filtered out, 1019 is gone, and neither key 7
    // nor the second 1018 adds a row.
    EXPECT_EQ(sorted->RecordCount(), visible + 2);
    auto fresh = Open(ctStatic, u"Name");
    fresh->SetFilter(u"Amount < 10 OR Amount = 77");
    sorted->MoveFirst();
    EXPECT_EQ(Rows(*sorted), Rows(*fresh));

    // The store's order gets the rows in the order the table keeps them.
    ASSERT_TRUE(natural->TakeAddedRows(keys));
    EXPECT_EQ(natural->Bookmark(), last);
    EXPECT_EQ(natural->RecordCount(), Count + 3);
    // The old last row is still current, so one step leads to the first new row. The rows come as
    // inserted, 1022, 1018, 1020, not by key.
    natural->MoveNext();
    EXPECT_EQ(Rows(*natural), std::to_string(Count + 5) + ":c:77 " + std::to_string(Count + 1) + ":c:77 " +
                                  std::to_string(Count + 3) + ":b:50 ");
    natural->SetIndexName(u"ItemID");
    EXPECT_TRUE(natural->Seek({Variant(Count + 3)}));

    // A snapshot has no keys to add to.
    EXPECT_FALSE(fresh->TakeAddedRows(keys));
}

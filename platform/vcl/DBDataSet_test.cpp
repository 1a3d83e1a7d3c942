/*
 * Checks data set behaviour against rows held in memory: event order, navigation, inserting,
 * editing, post errors, calculated and lookup fields, bookmarks and persistent fields. Google Test
 * builds a fresh fixture for each test, which fills Rows, opens Data and then drives it through
 * cursor calls and field assignments. Results are read back in two ways: from Rows for what was
 * really stored, and from fields, state and record number for what the cursor sees. Columns and
 * persistent fields have to be in place before Open, because opening works from them.
 */
#include "DBTestDataSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A data set of Count rows (ID 1..Count, Name "n1".."nCount") whose events
// are written to Log.
struct DataSetFixture : ::testing::Test {
    TTestDataSet Data;
    std::vector<std::string> Log;

    void Fill(int Count)
    {
        // Columns are replaced but rows are appended, so a second call on the same fixture would
        // repeat IDs from 1. Fill(0) leaves a table with columns and no rows.
        Data.Columns = {{u"ID", ftInteger}, {u"Name", ftWideString, 20}};
        for (int i = 1; i <= Count; ++i)
            Data.Rows.push_back({Variant(i), Variant(u"n" + IntToWide(i))});
    }

    static WideString IntToWide(int Value)
    {
        // std::to_string gives only ASCII digits and a minus sign, so widening one char at a time
        // is exact: 12 becomes u"12".
        WideString text;
        for (char c : std::to_string(Value))
            text.push_back(static_cast<WideChar>(c));
        return text;
    }

    void Record(TDataSetNotifyEvent& Event, const char* Name)
    {
        // The handler keeps the pointer and not a copy of the text, so Name has to outlive it; the
        // string literals passed by RecordEvents do.
        Event = [this, Name](TDataSet*) { Log.push_back(Name); };
    }

    void RecordEvents()
    {
        Record(Data.BeforeOpen, "BeforeOpen");
        Record(Data.AfterOpen, "AfterOpen");
        Record(Data.BeforeClose, "BeforeClose");
        Record(Data.AfterClose, "AfterClose");
        Record(Data.BeforeInsert, "BeforeInsert");
        Record(Data.AfterInsert, "AfterInsert");
        Record(Data.BeforeEdit, "BeforeEdit");
        Record(Data.AfterEdit, "AfterEdit");
        Record(Data.BeforePost, "BeforePost");
        Record(Data.AfterPost, "AfterPost");
        Record(Data.BeforeCancel, "BeforeCancel");
        Record(Data.AfterCancel, "AfterCancel");
        Record(Data.BeforeDelete, "BeforeDelete");
        Record(Data.AfterDelete, "AfterDelete");
        Record(Data.BeforeScroll, "BeforeScroll");
        Record(Data.AfterScroll, "AfterScroll");
        Record(Data.OnNewRecord, "OnNewRecord");
    }

    std::vector<int> IDs()
    {
        // Reads the stored rows and not the field buffers, so a record being edited does not show
        // here until it is posted.
        std::vector<int> ids;
        for (const auto& row : Data.Rows)
            ids.push_back(row[0].AsInteger());
        return ids;
    }
};

using Events = std::vector<std::string>;

} // namespace

TEST_F(DataSetFixture, EventsComeInThePlatformsOrder)
{
    Fill(3);
    RecordEvents();
    struct Step {
        const char* What;
        std::function<void()> Do;
        Events Expected;
    };
    // The steps share one data set and depend on their order. The cancelled insert needs the
    // insert before it, and the delete removes the record with ID 9 that the append step left
    // current.
    const Step steps[] = {
        {"open", [&] { Data.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"next", [&] { Data.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"insert", [&] { Data.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"cancel insert", [&] { Data.Cancel(); }, {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {"edit", [&] { Data.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"cancel edit", [&] { Data.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"append and post",
         [&] {
             // Append accounts for the first five events and Post for the last two, so posting
             // adds no scroll events of its own.
             Data.Append();
             Data.FieldByName(u"ID")->SetAsInteger(9);
             Data.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}},
        {"delete", [&] { Data.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"close", [&] { Data.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (const Step& step : steps) {
        // Without clearing, the events of earlier steps, and those of opening, would be compared
        // again.
        Log.clear();
        step.Do();
        EXPECT_EQ(Log, step.Expected) << step.What;
    }
}

TEST_F(DataSetFixture, NavigationKeepsTheEndsAndTheRecordNumber)
{
    Fill(5);
    Data.Open();
    EXPECT_TRUE(Data.Bof());
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 1);
    // MoveBy returns the distance really moved. From record 1 of 5 a request for 10 stops at
    // record 5, which gives 4.
    EXPECT_EQ(Data.MoveBy(10), 4);
    EXPECT_TRUE(Data.Eof());
    EXPECT_EQ(Data.RecNo(), 5);
    // Going back two from record 5 lands on record 3, hence the name n3 below.
    EXPECT_EQ(Data.MoveBy(-2), -2);
    EXPECT_EQ(Data.FieldByName(u"Name")->AsString(), u"n3");
    Data.First();
    EXPECT_TRUE(Data.Bof());
    // Prior on the first record must neither raise nor move, so the record number stays 1.
    Data.Prior();
    EXPECT_EQ(Data.RecNo(), 1);
    Data.Last();
    EXPECT_TRUE(Data.Eof());
    EXPECT_EQ(Data.RecNo(), 5);
}

TEST_F(DataSetFixture, AnEmptyDataSetIsAtBothEnds)
{
    Fill(0);
    Data.Open();
    EXPECT_TRUE(Data.IsEmpty());
    EXPECT_TRUE(Data.Bof());
    EXPECT_TRUE(Data.Eof());
    // The fields exist even without a record to read; their values are then null.
    EXPECT_TRUE(Data.FieldByName(u"ID")->IsNull());
    EXPECT_TRUE(Data.Bookmark().empty());
    EXPECT_THROW(Data.Delete(), EDatabaseError);
    // Editing an empty data set inserts.
    Data.Edit();
    EXPECT_EQ(Data.State(), dsInsert);
}

TEST_F(DataSetFixture, InsertGoesBeforeTheCurrentRecordAndAppendAtTheEnd)
{
    Fill(3);
    Data.Open();
    Data.Next(); // on 2
    Data.Insert();
    Data.FieldByName(u"ID")->SetAsInteger(20);
    Data.Post();
    EXPECT_EQ(IDs(), (std::vector<int>{1, 20, 2, 3}));
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 20);

    // Moving to the first record shows that the place Append uses does not depend on the current
    // record.
    Data.First();
    Data.Append();
    Data.FieldByName(u"ID")->SetAsInteger(40);
    Data.Post();
    EXPECT_EQ(IDs(), (std::vector<int>{1, 20, 2, 3, 40}));
    EXPECT_EQ(Data.RecNo(), 5);

    // The current record is the appended 40, the last one. With nothing after it, the cursor falls
    // back on the new last record, ID 3.
    Data.Delete();
    EXPECT_EQ(IDs(), (std::vector<int>{1, 20, 2, 3}));
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 3);
}

TEST_F(DataSetFixture, EditingRulesAreEnforced)
{
    Fill(2);
    // Set before Open, since the default field takes Required from its column, as the check on
    // name shows.
    Data.Columns[1].Required = true;
    Data.Open();
    TField* name = Data.FieldByName(u"Name");
    EXPECT_TRUE(name->Required());
    EXPECT_THROW(name->SetAsString(u"x"), EDatabaseError); // not editing
    EXPECT_THROW(Data.Post(), EDatabaseError);

    Data.Insert();
    // A try block is used so that the message can be compared too; FAIL ends the test if Post
    // raises nothing.
    try {
        Data.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Field 'Name' must have a value");
    }
    // The failed Post leaves the insert pending. Cancel drops it, so the count is still 2.
    Data.Cancel();
    EXPECT_EQ(Data.RecordCount(), 2);

    // Read-only is a rule of the field itself and holds even while the data set is in edit state.
    name->SetReadOnly(true);
    Data.Edit();
    EXPECT_THROW(name->SetAsString(u"x"), EDatabaseError);
    Data.Cancel();

    // Moving away from an edited record posts it; an unchanged one is cancelled.
    name->SetReadOnly(false);
    Data.Edit();
    name->SetAsString(u"changed");
    Data.Next();
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.Rows[0][1].AsWideString(), u"changed");
}

TEST_F(DataSetFixture, PostErrorsCanBeRetriedOrAborted)
{
    Fill(1);
    Data.Columns[1].Required = true;
    Data.Open();
    int calls = 0;
    // The first error is repaired and retried, the second one aborted. The counter runs on across
    // both posts, so the second insert starts at call 2.
    Data.OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& Action) {
        ++calls;
        if (calls == 1) {
            Data.FieldByName(u"Name")->SetAsString(u"fixed");
            Action = daRetry;
        } else {
            Action = daAbort;
        }
    };
    Data.Insert();
    // The retry posts the repaired record within this same call, so one error is counted and the
    // table grows from 1 to 2.
    Data.Post();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Data.RecordCount(), 2);

    Data.Insert();
    // daAbort reaches the caller as EAbort, and the record stays in insert state with its data
    // still to be corrected or cancelled.
    EXPECT_THROW(Data.Post(), EAbort);
    EXPECT_EQ(Data.State(), dsInsert);
}

TEST_F(DataSetFixture, CalculatedAndLookupFieldsAreComputedForEachRecord)
{
    // Keys 1 and 2 have a text and 3 has none, so the third record of Data tests a lookup without
    // a match.
    TTestDataSet names;
    names.Columns = {{u"Key", ftInteger}, {u"Text", ftWideString, 20}};
    names.Rows = {{Variant(1), Variant(u"one")}, {Variant(2), Variant(u"two")}};
    names.Open();

    Fill(3);
    // The field's name and kind are given before SetDataSet attaches it, and all three fields are
    // attached while Data is closed.
    auto* id = new TIntegerField(&Data);
    id->SetFieldName(u"ID");
    id->SetDataSet(&Data);
    auto* doubled = new TIntegerField(&Data);
    doubled->SetFieldName(u"Doubled");
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(&Data);
    auto* text = new TWideStringField(&Data);
    text->SetFieldName(u"Text");
    text->SetFieldKind(fkLookup);
    text->SetLookupDataSet(&names);
    text->SetKeyFields(u"ID");
    text->SetLookupKeyFields(u"Key");
    text->SetLookupResultField(u"Text");
    text->SetDataSet(&Data);
    int calcCalls = 0;
    Data.OnCalcFields = [&](TDataSet*) {
        ++calcCalls;
        // Calculated fields accept values only in this state; the same assignment from edit state
        // is refused at the end of the test.
        EXPECT_EQ(Data.State(), dsCalcFields);
        doubled->SetAsInteger(id->AsInteger() * 2);
    };

    Data.Open();
    EXPECT_EQ(doubled->AsInteger(), 2);
    EXPECT_EQ(text->AsString(), u"one");
    Data.Next();
    EXPECT_EQ(text->AsString(), u"two");
    Data.Next();
    EXPECT_TRUE(text->IsNull());

    Data.Edit();
    // This is the third record, whose ID was 3. With ID 1 the calculated value becomes 2 and the
    // lookup finds "one", all before posting.
    id->SetAsInteger(1);
    EXPECT_EQ(doubled->AsInteger(), 2); // AutoCalcFields recomputes after a data field changes
    EXPECT_EQ(text->AsString(), u"one");
    EXPECT_THROW(doubled->SetAsInteger(5), EDatabaseError);
    // Three records and one recalculation make at least four calls; the exact number is left open.
    EXPECT_GT(calcCalls, 3);
}

TEST_F(DataSetFixture, BookmarksAndLocateCentreTheBuffers)
{
    Fill(20);
    TDataSource source{nullptr};
    TDataLink grid;
    grid.SetBufferCount(5);
    grid.SetDataSource(&source);
    // The link asks for five buffers before Data opens, so the 20 records are seen through a
    // window of five.
    source.SetDataSet(&Data);
    Data.Open();
    EXPECT_EQ(Data.BufferCount(), 5);
    EXPECT_EQ(grid.RecordCount(), 5);

    ASSERT_TRUE(Data.Locate(u"ID", Variant(12), 0));
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 12);
    // Rows of the window count from 0, so 2 is the middle of five and record 12 has two records on
    // either side.
    EXPECT_EQ(grid.ActiveRecord(), 2); // centred

    const TBookmark mark = Data.Bookmark();
    Data.First();
    EXPECT_EQ(grid.ActiveRecord(), 0);
    Data.GotoBookmark(mark);
    EXPECT_EQ(Data.FieldByName(u"ID")->AsInteger(), 12);
    // A failed Locate leaves the cursor where it was, and Lookup does not move it either:
    // FieldValues below still reads record 12.
    EXPECT_FALSE(Data.Locate(u"ID", Variant(99), 0));
    EXPECT_EQ(Data.Lookup(u"ID", Variant(3), u"Name").AsWideString(), u"n3");
    EXPECT_TRUE(Data.Lookup(u"ID", Variant(99), u"Name").IsNull());
    // Several names separated by semicolons give an array in the same order, so index 1 is the
    // Name.
    Variant both = Data.FieldValues(u"ID;Name");
    EXPECT_EQ(both[1].AsWideString(), u"n12");
}

TEST_F(DataSetFixture, ClosingDiscardsDefaultFieldsAndKeepsPersistentOnes)
{
    Fill(1);
    Data.Open();
    EXPECT_TRUE(Data.DefaultFields());
    EXPECT_EQ(Data.FieldCount(), 2);
    EXPECT_THROW(Data.FieldByName(u"Missing"), EDatabaseError);
    Data.Close();
    EXPECT_EQ(Data.FieldCount(), 0);

    // One field attached before opening is enough to stop default fields being made, so the ID
    // column gets no field.
    auto* name = new TWideStringField(&Data);
    name->SetFieldName(u"Name");
    name->SetDataSet(&Data);
    Data.Open();
    EXPECT_FALSE(Data.DefaultFields());
    EXPECT_EQ(Data.FieldCount(), 1);
    EXPECT_THROW(name->SetDataSet(nullptr), EDatabaseError); // not while open
    Data.Close();
    EXPECT_EQ(Data.FieldCount(), 1);

    auto* wrong = new TIntegerField(&Data);
    wrong->SetFieldName(u"Name");
    EXPECT_THROW(wrong->SetDataSet(&Data), EDatabaseError); // duplicate name
    // The refused field never joined Data, so it is deleted here.
    delete wrong;
    // Renaming and later deleting this field leaves each name free for the field that takes it
    // next.
    name->SetFieldName(u"ID");
    auto* mismatch = new TWideStringField(&Data);
    mismatch->SetFieldName(u"Name");
    mismatch->SetDataSet(&Data);
    delete name;
    // A Boolean field on the integer column ID makes Open fail, and the data set has to end up
    // closed.
    auto* badType = new TBooleanField(&Data);
    badType->SetFieldName(u"ID");
    badType->SetDataSet(&Data);
    EXPECT_THROW(Data.Open(), EDatabaseError);
    EXPECT_FALSE(Data.Active());
}

/*
 * Exercises TAdoRecordset against a real engine file: moving, seeking, sorting, filtering,
 * finding, writing back, cloning and reading in chunks. Before each test the fixture fills a
 * Person table with five rows, chosen so that letter case, an apostrophe, a # sign and Nulls each
 * decide some result. Tests open recordsets over the shared engine through Open, or set one up by
 * hand where the fetch settings matter, and mostly compare the PersonIDs that Ids collects with an
 * expected list.
 */
#include "AdoRecordset.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Forms.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WideString file = Folder.WideFile("rs.zel");
        TJetEngine::Create(file, u"");
        Engine = TJetEngine::Open(file, u"", false);
        // The statements run in order, so the table exists before its indexes and rows. Rows 1 and
        // 3 differ in the case of their last name, to show that comparisons ignore it; row 4 has
        // no Born and row 5 no FirstName, to show where Nulls go.
        for (const char16_t* sql : {
                 u"CREATE TABLE Person (PersonID LONG NOT NULL CONSTRAINT PersonID PRIMARY KEY, LastName TEXT(30) NOT NULL, "
                 u"FirstName TEXT(30), Born DATETIME, Amount CURRENCY NOT NULL DEFAULT 0, Active BIT NOT NULL DEFAULT Yes, "
                 u"LastEdit DATETIME NOT NULL DEFAULT Now())",
                 u"CREATE INDEX Name ON Person (LastName, FirstName)",
                 u"CREATE INDEX BornDesc ON Person (Born DESC)",
                 u"INSERT INTO Person VALUES (1, 'Smith', 'Ann', #1/2/1960#, 10, True, 0)",
                 u"INSERT INTO Person VALUES (2, 'O''Brien', 'Pat', #5/6/1970#, 20.5, False, 0)",
                 u"INSERT INTO Person VALUES (3, 'smith', 'Bob', #3/4/1980#, 0, True, 0)",
                 u"INSERT INTO Person VALUES (4, 'Jones', 'Cy#1', Null, 7, True, 0)",
                 u"INSERT INTO Person VALUES (5, 'Adams', Null, #1/1/1990#, 1, False, 0)",
             })
            Engine->Execute(sql);
    }

    // The cursor and lock settings are assigned before Open runs, which is when they take effect.
    // With the defaults a test gets a static client cursor that it can edit.
    std::unique_ptr<TAdoRecordset> Open(const WideString& source, TCommandType type = cmdText, TLockType lock = ltOptimistic,
                                        TCursorType cursor = ctStatic, TCursorLocation location = clUseClient)
    {
        auto rs = std::make_unique<TAdoRecordset>();
        rs->CursorLocation = location;
        rs->CursorType = cursor;
        rs->LockType = lock;
        rs->Open(Engine, source, type);
        return rs;
    }

    // Walks the recordset in its current order and through its current filter, so the result shows
    // both. It needs a PersonID column and leaves the recordset at Eof: a test that goes on from a
    // row must move there again.
    static std::string Ids(TAdoRecordset& rs)
    {
        std::string out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            out += (out.empty() ? "" : ",") + std::to_string(rs.Value(u"PersonID").AsInteger());
        return out;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the engine before the
    // folder that holds its file goes.
    TTempFolder Folder;
    std::shared_ptr<TJetEngine> Engine;
};

} // namespace

TEST_F(RecordsetTest, ClientAndForwardOnlyCursors)
{
    auto rs = Open(u"SELECT * FROM Person ORDER BY PersonID");
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->Value(u"Born").VType(), varDate);
    EXPECT_EQ(rs->Value(u"Amount").AsCurrency(), Currency::FromDouble(10));
    EXPECT_TRUE(rs->Value(u"Active").AsBoolean());
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    const TAdoBookmark last = rs->Bookmark();
    rs->MoveFirst();
    rs->SetBookmark(last);
    EXPECT_EQ(rs->Value(0).AsInteger(), 5);
    // The first step past the last row only reaches Eof; the error comes from a further step.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_THROW(rs->MoveNext(), EOleException);

    // A forward-only server cursor does not know its count, hence -1. The refused MovePrevious
    // leaves it on row 2, from where Find can still go on to 4. The write is refused by the
    // read-only lock.
    auto forward = Open(u"SELECT PersonID FROM Person ORDER BY PersonID", cmdText, ltReadOnly, ctOpenForwardOnly, clUseServer);
    EXPECT_EQ(forward->RecordCount(), -1);
    forward->MoveNext();
    EXPECT_EQ(forward->Value(0).AsInteger(), 2);
    EXPECT_THROW(forward->MovePrevious(), EOleException);
    EXPECT_TRUE(forward->Find(u"PersonID = 4"));
    EXPECT_THROW(forward->SetValue(0, Variant(9)), EOleException);
}

TEST_F(RecordsetTest, TableDirectSeeksByIndex)
{
    auto rs = Open(u"Person", cmdTableDirect, ltOptimistic, ctKeyset, clUseServer);
    // Seek works through the chosen index, and the same index gives the order of the rows: Adams,
    // Jones, O'Brien, then Smith Ann before smith Bob.
    rs->SetIndexName(u"Name");
    EXPECT_TRUE(rs->Supports("Seek"));
    EXPECT_EQ(Ids(*rs), "5,4,2,1,3");
    // A key may give just the leading columns of the index. Jones lies between Adams and O'Brien,
    // so soBefore gives 5 and soAfter gives 2. K falls between Jones and O'Brien: soFirstEQ finds
    // nothing, while soAfterEQ takes the next entry, 2. Zed lies past the last entry, so even
    // soAfterEQ fails.
    struct {
        std::vector<Variant> Key;
        TSeekOption Option;
        int Expected; // 0: not found
    } seeks[] = {
        {{Variant(u"SMITH")}, soFirstEQ, 1},
        {{Variant(u"smith"), Variant(u"bob")}, soFirstEQ, 3},
        {{Variant(u"Smith")}, soLastEQ, 3},
        {{Variant(u"K")}, soFirstEQ, 0},
        {{Variant(u"K")}, soAfterEQ, 2},
        {{Variant(u"Jones")}, soAfter, 2},
        {{Variant(u"Jones")}, soBefore, 5},
        {{Variant(u"Zed")}, soAfterEQ, 0},
    };
    for (const auto& s : seeks) {
        const bool found = rs->Seek(s.Key, s.Option);
        EXPECT_EQ(found, s.Expected != 0) << s.Expected;
        // A failed seek leaves the recordset at Eof, not on the row of the seek before it.
        if (found)
            EXPECT_EQ(rs->Value(u"PersonID").AsInteger(), s.Expected);
        else
            EXPECT_TRUE(rs->Eof());
    }
    rs->SetIndexName(u"BornDesc");
    // Null ranks lowest, so in a descending index row 4, which has no Born, comes last.
    EXPECT_EQ(Ids(*rs), "5,3,2,1,4");
    rs->SetIndexName(u"PersonID");
    EXPECT_TRUE(rs->Seek({Variant(4)}));
    EXPECT_EQ(rs->Value(u"LastName").AsWideString(), u"Jones");
}

TEST_F(RecordsetTest, SortsFiltersAndFindsWithTheCriteriaGrammar)
{
    auto rs = Open(u"SELECT * FROM Person");
    rs->SetSort(u"LastName DESC, [FirstName]");
    EXPECT_EQ(Ids(*rs), "1,3,2,4,5");
    rs->SetSort(u"");
    // A # may quote a text, which spares doubling the apostrophe in O'Brien, as well as a date;
    // inside a quoted text it is a plain character. "= Null" matches missing values, unlike in
    // SQL. Row 4 is active but fails the test on Born, being Null there, and row 1 has Amount 10
    // but is shut out as a Smith.
    struct {
        const char16_t* Criteria;
        const char* Ids;
    } filters[] = {
        {u"(LastName = 'smith')", "1,3"},
        {u"LastName like 'S*'", "1,3"},
        {u"LastName LIKE '%ith'", "1,3"},
        {u"LastName = #O'Brien#", "2"},
        {u"LastName = 'O''Brien'", "2"},
        {u"FirstName = 'Cy#1'", "4"},
        {u"FirstName = Null", "5"},
        {u"Born < #1/1/1975# AND Active = True", "1"},
        {u"(Amount >= 10 OR PersonID = 5) AND LastName <> 'Smith'", "2,5"},
        {u"Active = False", "2,5"},
    };
    for (const auto& f : filters) {
        rs->SetFilter(f.Criteria);
        EXPECT_EQ(Ids(*rs), f.Ids) << Utf16ToUtf8(f.Criteria);
    }
    EXPECT_THROW(rs->SetFilter(u"Nowhere = 1"), EOleException);
    EXPECT_EQ(Ids(*rs), "2,5"); // the refused filter left the last one
    rs->ClearFilter();

    rs->MoveFirst();
    EXPECT_TRUE(rs->Find(u"LastName = #O'Brien#"));
    EXPECT_EQ(rs->Value(u"PersonID").AsInteger(), 2);
    // The 1 skips the current row before the search starts. Find only looks onward from there, so
    // it reaches row 3 and not row 1, which is a Smith too.
    EXPECT_TRUE(rs->Find(u"LastName = 'smith'", 1));
    EXPECT_EQ(rs->Value(u"PersonID").AsInteger(), 3);
    EXPECT_FALSE(rs->Find(u"LastName = 'Nobody'"));
    EXPECT_TRUE(rs->Eof());

    // A filter on bookmarks shows those rows once each, in the recordset's order.
    std::vector<TAdoBookmark> marks;
    // Inserting at the front collects the marks backwards as 4, 3, 1, and the first is then added
    // again at the end. Showing 1,3,4 therefore proves that neither the order nor the repeat in
    // the list matters.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (rs->Value(u"Active").AsBoolean())
            marks.insert(marks.begin(), rs->Bookmark());
    marks.push_back(marks.front());
    rs->SetFilter(marks);
    EXPECT_EQ(Ids(*rs), "1,3,4");
}

// Each kind of column sorts as the values compare (Null first, texts in the
// collation without regard to case, ties in the rows' order); an order kept
// for the rows follows a change, an insert and a delete, and a clone with a
// filter sees the sorted rows it shows.
TEST_F(RecordsetTest, SortsEveryKindOfColumnAndFollowsChanges)
{
    // Row 6 makes ties and tests the collation: it shares Born with row 5 and Amount with row 2,
    // and its accented name must fall between Adams and Jones.
    Engine->Execute(u"INSERT INTO Person VALUES (6, '\u00C9mile', 'Zoe', #1/1/1990#, 20.5, True, 0)");
    // Mixed holds the numbers 1 to 3 for the first three rows and the text x for the others, so
    // one column has to order both kinds.
    auto rs = Open(u"SELECT *, IIf(PersonID > 3, 'x', PersonID) AS Mixed FROM Person");
    // In "Mixed DESC" texts rank above numbers, and the three equal texts stay as 4,5,6:
    // descending turns the comparison round, not the order of ties. In "Born DESC" the Null of row
    // 4 comes last for the same reason that it comes first when ascending.
    struct {
        const char16_t* Sort;
        const char* Ids;
    } sorts[] = {
        {u"LastName", "5,6,4,2,1,3"},
        {u"LastName DESC, FirstName DESC", "3,1,2,4,6,5"},
        {u"FirstName", "5,1,3,4,2,6"},
        {u"Born DESC, PersonID", "5,6,3,2,1,4"},
        {u"Amount, PersonID DESC", "3,5,4,1,6,2"},
        {u"Active, LastName", "6,4,1,3,5,2"}, // True is -1, as the engine stores it
        {u"Mixed DESC", "4,5,6,3,2,1"},
    };
    for (const auto& sort : sorts) {
        rs->SetSort(sort.Sort);
        EXPECT_EQ(Ids(*rs), sort.Ids) << Utf16ToUtf8(sort.Sort);
    }

    rs->SetSort(u"LastName");
    auto clone = rs->Clone();
    clone->SetSort(u"LastName");
    clone->SetFilter(u"Active = True");
    EXPECT_EQ(Ids(*clone), "6,4,1,3");
    // The sort puts Adams first, so this edits row 5, which the clone's filter hides. Row 7 then
    // arrives through one recordset and row 4 leaves through the other, and both must end up with
    // the same order of the remaining rows.
    rs->MoveFirst();
    rs->SetValue(u"LastName", u"Zed"); // Adams
    rs->Update();
    rs->AddNew();
    rs->SetValue(u"PersonID", 7);
    rs->SetValue(u"LastName", u"Baker");
    rs->Update();
    clone->MoveFirst();
    clone->Find(u"PersonID = 4");
    clone->Delete();
    // Setting the same sort again asks for the order anew: Zed has moved from first to last, Baker
    // leads and Jones is gone.
    rs->SetSort(u"LastName");
    EXPECT_EQ(Ids(*rs), "7,6,2,1,3,5");
    clone->SetFilter(u"Active = True");
    EXPECT_EQ(Ids(*clone), "7,6,1,3");
}

TEST_F(RecordsetTest, WritesChangesBackByKey)
{
    // Fixes the time that the Now() default of LastEdit will see, so that the inserted row can be
    // compared with an exact value.
    TFixedClock clock(EncodeDate(2007, 1, 2) + 0.25);
    auto rs = Open(u"SELECT PersonID, LastName, FirstName, Amount, Active, LastEdit FROM Person ORDER BY PersonID");
    // The argument makes the clone read-only: it refuses writes of its own yet shows those made
    // through rs.
    auto clone = rs->Clone(true);
    EXPECT_THROW(clone->SetValue(1, Variant(u"x")), EOleException);

    rs->SetValue(u"LastName", Variant(u"Smyth"));
    EXPECT_EQ(rs->EditMode(), adEditInProgress);
    rs->Update();
    clone->MoveFirst();
    EXPECT_EQ(clone->Value(u"LastName").AsWideString(), u"Smyth"); // clones share the rows

    rs->AddNew();
    rs->SetValue(u"PersonID", Variant(6));
    rs->SetValue(u"LastName", Variant(u"New"));
    rs->Update();
    // Columns left out took their defaults, and the row shows them.
    EXPECT_TRUE(rs->Value(u"Active").AsBoolean());
    EXPECT_DOUBLE_EQ(rs->Value(u"LastEdit").AsDouble(), EncodeDate(2007, 1, 2) + 0.25);
    EXPECT_EQ(rs->RecordCount(), 6);

    rs->MoveFirst();
    // One step from the first row is PersonID 2, so O'Brien is the row deleted.
    rs->Move(1);
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 5);
    rs->AddNew();
    rs->SetValue(u"PersonID", Variant(7));
    EXPECT_THROW(rs->Update(), EOleException); // LastName is required
    // The failed insert is still pending after the error; cancelling drops it, and row 7 appears
    // in neither of the lists below.
    rs->CancelUpdate();

    // A second recordset reads the table afresh, so this checks what reached the file and not what
    // rs holds in memory.
    auto check = Open(u"SELECT PersonID, LastName, Active FROM Person ORDER BY PersonID", cmdText, ltReadOnly);
    std::string rows;
    for (; !check->Eof(); check->MoveNext())
        rows += std::to_string(check->Value(0).AsInteger()) + Utf16ToUtf8(check->Value(1).AsWideString()) + " ";
    EXPECT_EQ(rows, "1Smyth 3smith 4Jones 5Adams 6New ");

    rs->Requery();
    EXPECT_EQ(Ids(*rs), "1,3,4,5,6");
    // A computed column belongs to no table column, so there is nowhere to write a value back to.
    auto joined = Open(u"SELECT Count(*) AS N FROM Person");
    EXPECT_THROW(joined->SetValue(0, Variant(1)), EOleException);
}

TEST_F(RecordsetTest, FetchesInChunks)
{
    // Thirty rows join the fixture's five, which makes 35 to fetch.
    for (int i = 10; i < 40; ++i)
        Engine->Execute(u"INSERT INTO Person (PersonID, LastName) VALUES (" + Utf8ToUtf16(std::to_string(i)) + u", 'x')");
    TAdoRecordset rs;
    rs.CursorLocation = clUseClient;
    rs.AsyncFetch = true;
    rs.InitialFetchSize = 10;
    rs.BackgroundFetchSize = 8;
    int progress = 0;
    bool complete = false;
    rs.OnFetchProgress = [&](int) { ++progress; };
    rs.OnFetchComplete = [&] { complete = true; };
    rs.Open(Engine, u"SELECT PersonID FROM Person ORDER BY PersonID", cmdText);
    EXPECT_TRUE(rs.Fetching());
    EXPECT_EQ(rs.RecordCount(), 10);
    // Drives the background fetch by hand. After the first 10 rows the other 25 come as 8, 8, 8
    // and 1, which gives the four progress calls.
    while (rs.FetchNext()) {
    }
    EXPECT_EQ(rs.RecordCount(), 35);
    EXPECT_EQ(progress, 4);
    EXPECT_TRUE(complete);
    EXPECT_EQ(rs.Value(0).AsInteger(), 1);
}

TEST_F(RecordsetTest, FetchesTheRestChunkByChunkAsTheApplicationProcessesMessages)
{
    for (int i = 10; i < 40; ++i)
        Engine->Execute(u"INSERT INTO Person (PersonID, LastName) VALUES (" + Utf8ToUtf16(std::to_string(i)) + u", 'x')");
    // Handles whatever is already waiting, so that the single ProcessMessage below brings this
    // recordset's first chunk.
    Application()->ProcessMessages();
    TAdoRecordset rs;
    rs.CursorLocation = clUseClient;
    rs.AsyncFetch = true;
    rs.InitialFetchSize = 10;
    rs.BackgroundFetchSize = 8;
    std::vector<std::string> events;
    rs.OnFetchProgress = [&](int rows) { events.push_back(std::to_string(rows)); };
    rs.OnFetchComplete = [&] { events.push_back("complete"); };
    rs.Open(Engine, u"SELECT PersonID FROM Person ORDER BY PersonID", cmdText);
    EXPECT_EQ(rs.RecordCount(), 10);
    // The ids run 1 to 5 and then from 10, so the tenth row has id 14.
    rs.Move(9); // the last row read so far

    Application()->ProcessMessage();
    EXPECT_EQ(rs.RecordCount(), 18);
    EXPECT_EQ(rs.Value(0).AsInteger(), 14); // the position stays on its row
    Application()->ProcessMessages();
    EXPECT_EQ(rs.RecordCount(), 35);
    EXPECT_FALSE(rs.Fetching());
    // Each progress call gets the total read so far, not the size of the chunk, and completion is
    // reported once, after the last progress.
    EXPECT_EQ(events, (std::vector<std::string>{"18", "26", "34", "35", "complete"}));
    Application()->ProcessMessages();
    EXPECT_EQ(events.size(), 5u);

    // A recordset closed or gone before its next chunk is left alone.
    rs.Close();
    rs.Open(Engine, u"SELECT PersonID FROM Person", cmdText);
    rs.Close();
    {
        // Leaving the scope destroys this recordset before messages are processed again, so a
        // chunk still due for it must not reach the dead object.
        TAdoRecordset gone;
        gone.AsyncFetch = true;
        gone.InitialFetchSize = 5;
        gone.Open(Engine, u"SELECT PersonID FROM Person", cmdText);
    }
    Application()->ProcessMessages();
    EXPECT_EQ(events.size(), 5u);
}

/*
 * Checks the ADO data set against a real database file rather than a mock. The fixture builds a
 * new file with three contacts for each test and leaves the data set configured but closed, so
 * every test opens it first. The tests then change rows through the data set, through a clone, or
 * through SQL run on the connection, which plays the part of another writer. What the fields show
 * afterwards, or what a second data set selects, proves the result.
 */
#include "ADODataSet.h"
#include "AdoConnectionString.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class ADODataSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WideString file = Folder.WideFile("ds.zel");
        TJetEngine::Create(file, u"pw");
        // The file path is quoted because it may hold characters that have a meaning in a
        // connection string.
        Connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(file) +
                                       u";Jet OLEDB:Database Password=pw");
        Connection.Open();
        // The table must exist before the index and the rows. Names and keys sort differently (key
        // order 1, 2, 3 is Smith, Adams, O'Brien), so a wrong order shows up in the tests; only
        // contact 1 gets Notes, the others stay null.
        for (const char16_t* sql : {
                 u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, FileAs TEXT(75) NOT NULL DEFAULT \"\", "
                 u"Notes MEMO, Pledge CURRENCY NOT NULL DEFAULT 0, Deceased BIT NOT NULL DEFAULT False, LastEdit DATETIME NOT NULL DEFAULT Now())",
                 u"CREATE INDEX FileAs ON Contact (FileAs)",
                 u"INSERT INTO Contact (ContactID, FileAs, Notes, Pledge) VALUES (1, 'Smith, Ann', 'likes tea', 25)",
                 u"INSERT INTO Contact (ContactID, FileAs, Pledge) VALUES (2, 'Adams, Bob', 0)",
                 u"INSERT INTO Contact (ContactID, FileAs, Pledge) VALUES (3, 'O''Brien, Pat', 10)",
             })
            Connection.Execute(sql);
        Data.SetConnection(&Connection);
        Data.SetCommandText(u"Contact");
        Data.SetCommandType(cmdTableDirect);
        Data.SetIndexName(u"ContactID");
        Data.SetCursorLocation(clUseServer);
    }

    // Joins the visible names in their current order, so one string checks index, sort and filter
    // together. It moves the data set: afterwards the current record is the last one.
    std::string Names()
    {
        std::string out;
        for (Data.First(); !Data.Eof(); Data.Next())
            out += (out.empty() ? "" : ";") + Utf16ToUtf8(Data.FieldByName(u"FileAs")->AsString());
        return out;
    }

    // Members are destroyed in reverse order: the data set goes first, then its connection, and
    // last the folder that holds the database file.
    TTempFolder Folder;
    TADOConnection Connection{nullptr};
    TADODataSet Data{nullptr};
};

} // namespace

TEST_F(ADODataSetTest, ReadsNavigatesAndSearches)
{
    Data.Open();
    EXPECT_EQ(Data.RecordCount(), 3);
    EXPECT_EQ(Names(), "Smith, Ann;Adams, Bob;O'Brien, Pat");
    Data.SetIndexName(u"FileAs");
    EXPECT_EQ(Names(), "Adams, Bob;O'Brien, Pat;Smith, Ann");
    // The key matches whatever its case. By name the order is Adams, O'Brien, Smith, so the row
    // found is record 2, counted from 1; the failed Seek below leaves the data set there.
    EXPECT_TRUE(Data.Seek(Variant(u"o'brien, pat")));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 3);
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_FALSE(Data.Seek(Variant(u"Nobody")));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 3);

    // With the partial option "smith" matches the start of "Smith, Ann"; without options the whole
    // value must match, so the same key finds nothing.
    EXPECT_TRUE(Data.Locate(u"FileAs", Variant(u"smith"), loPartialKey | loCaseInsensitive));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 1);
    EXPECT_FALSE(Data.Locate(u"FileAs", Variant(u"smith"), 0));
    EXPECT_EQ(Data.Lookup(u"ContactID", Variant(3), u"FileAs").AsWideString(), u"O'Brien, Pat");

    Data.SetSort(u"Pledge DESC");
    EXPECT_EQ(Names(), "Smith, Ann;O'Brien, Pat;Adams, Bob");
    Data.SetFilterText(u"Pledge > 5");
    Data.SetFiltered(true);
    EXPECT_EQ(Names(), "Smith, Ann;O'Brien, Pat");
    Data.SetFiltered(false);
    // Without a sort the FileAs index orders the rows again, so Last below marks Smith and First
    // marks Adams.
    Data.SetSort(u"");

    std::vector<TBookmark> marks;
    Data.Last();
    marks.push_back(Data.Bookmark());
    Data.First();
    marks.push_back(Data.Bookmark());
    // Smith was marked first, yet Adams is listed first: the rows keep the order of the view, not
    // that of the bookmarks.
    Data.FilterOnBookmarks(marks);
    EXPECT_EQ(Names(), "Adams, Bob;Smith, Ann");

    TADODataSet clone(nullptr);
    clone.Clone(&Data, ltReadOnly);
    // The source shows two rows here but the clone counts all three, so the bookmark filter is not
    // carried over.
    EXPECT_EQ(clone.RecordCount(), 3);
    EXPECT_FALSE(clone.CanModify());
}

TEST_F(ADODataSetTest, WritesOnlyWhatChanged)
{
    Data.Open();
    // Another writer changes a column this data set does not touch.
    Connection.Execute(u"UPDATE Contact SET Notes = 'changed elsewhere' WHERE ContactID = 1");
    Data.First();
    Data.Edit();
    // Pledge is the only field set in this edit. Had Post written the whole row, the Notes text
    // read at the end would be the old one.
    Data.FieldByName(u"Pledge")->SetAsCurrency(Currency::FromDouble(30));
    Data.Post();

    Data.Append();
    Data.FieldByName(u"ContactID")->SetAsInteger(4);
    Data.FieldByName(u"FileAs")->SetAsString(u"Nguyễn, Lan");
    Data.Post();
    EXPECT_FALSE(Data.FieldByName(u"Deceased")->AsBoolean()); // the table's default
    EXPECT_FALSE(Data.FieldByName(u"LastEdit")->IsNull());

    Data.Locate(u"ContactID", Variant(2), 0);
    Data.Delete();
    // Three rows, plus the appended contact 4, minus the deleted contact 2.
    EXPECT_EQ(Data.RecordCount(), 3);

    Data.Append();
    Data.FieldByName(u"ContactID")->SetAsInteger(1);
    EXPECT_THROW(Data.Post(), EOleException); // a key that exists
    // The refused record is still being inserted after the exception; Cancel drops it.
    Data.Cancel();

    // A separate data set with its own query reads what the table holds, not what Data has in its
    // buffers.
    TADODataSet check(nullptr);
    check.SetConnection(&Connection);
    check.SetCommandText(u"SELECT ContactID, Notes, Pledge, FileAs FROM Contact ORDER BY ContactID");
    check.SetLockType(ltReadOnly);
    check.Open();
    std::string rows;
    for (; !check.Eof(); check.Next())
        rows += Utf16ToUtf8(check.Fields()[0]->AsString() + u"|" + check.Fields()[1]->AsString() + u"|" +
                            check.Fields()[2]->AsString() + u"|" + check.Fields()[3]->AsString()) + ";";
    EXPECT_EQ(rows, "1|changed elsewhere|30|Smith, Ann;3||10|O'Brien, Pat;4||0|Nguyễn, Lan;");

    // Data is never closed by hand: the connection tells its clients before it lets the engine go.
    Connection.Close();
    EXPECT_FALSE(Data.Active());
}

TEST_F(ADODataSetTest, RecordsShowTheRowTheyReadAndTheValuesSetInThem)
{
    Connection.Execute(u"UPDATE Contact SET Notes = 'caf\u00E9 \u0416' WHERE ContactID = 2");
    Data.Open();
    TField* notes = Data.FieldByName(u"Notes");
    TField* fileAs = Data.FieldByName(u"FileAs");
    EXPECT_EQ(notes->AsString(), u"likes tea");
    Data.Next();
    // A memo's text passes through the system code page, as its bytes do.
    EXPECT_EQ(notes->AsString(), u"caf\u00E9 ?");
    // As bytes the accented letter is the single byte E9, and the Cyrillic letter, which the code
    // page lacks, has become a question mark.
    EXPECT_EQ(static_cast<TBlobField*>(notes)->GetAsAnsiString(), "caf\xE9 ?");
    Data.Next();
    EXPECT_TRUE(notes->IsNull());
    EXPECT_EQ(notes->AsString(), u"");

    // Set values show until the edit ends; the others still come from the row.
    Data.First();
    Data.Edit();
    notes->SetAsString(u"new note");
    EXPECT_EQ(notes->AsString(), u"new note");
    EXPECT_EQ(fileAs->AsString(), u"Smith, Ann");
    Data.Cancel();
    EXPECT_EQ(notes->AsString(), u"likes tea");

    // A change made through a clone shows here once the record is read again.
    TADODataSet clone(nullptr);
    clone.Clone(&Data);
    clone.First();
    clone.Edit();
    clone.FieldByName(u"FileAs")->SetAsString(u"Smith, Anne");
    clone.Post();
    // The clone has posted, but this record still holds the row it read earlier; the new name
    // appears only after Refresh.
    EXPECT_EQ(fileAs->AsString(), u"Smith, Ann");
    Data.Refresh();
    Data.First();
    EXPECT_EQ(fileAs->AsString(), u"Smith, Anne");
}

TEST_F(ADODataSetTest, TakesRowsAddedBehindItsBackKeepingItsView)
{
    Data.Open();
    Data.SetSort(u"FileAs DESC");
    // Of the first three rows this keeps Smith (25) and O'Brien (10). Of the rows added below,
    // Zeta passes by its pledge of 5 and Nash by its initial, while Cole fails both tests, which
    // makes four.
    Data.SetFilterText(u"Pledge > 0 OR FileAs LIKE 'N*'");
    Data.SetFiltered(true);
    Data.First();
    Data.Next();
    ASSERT_EQ(Utf16ToUtf8(Data.FieldByName(u"FileAs")->AsString()), "O'Brien, Pat");
    const TBookmark mark = Data.GetBookmark();
    Connection.Execute(u"INSERT INTO Contact (ContactID, FileAs, Pledge) VALUES (40, 'Nash, Ned', 0)");
    Connection.Execute(u"INSERT INTO Contact (ContactID, FileAs, Pledge) VALUES (41, 'Zeta, Zoe', 5)");
    Connection.Execute(u"INSERT INTO Contact (ContactID, FileAs, Pledge) VALUES (42, 'Cole, Cy', 0)");

    Data.TakeAddedRows({40, 41, 42});
    // Zeta now sorts ahead of this record, so its position has shifted, yet it must remain the
    // current one.
    EXPECT_EQ(Utf16ToUtf8(Data.FieldByName(u"FileAs")->AsString()), "O'Brien, Pat");
    EXPECT_EQ(Data.GetRecordCount(), 4);
    EXPECT_TRUE(Data.BookmarkValid(mark));
    EXPECT_EQ(Names(), "Zeta, Zoe;Smith, Ann;O'Brien, Pat;Nash, Ned");
    EXPECT_TRUE(Data.Locate(u"ContactID", Variant(41), 0));
    EXPECT_EQ(Utf16ToUtf8(Data.FieldByName(u"FileAs")->AsString()), "Zeta, Zoe");
    Data.GotoBookmark(mark);
    EXPECT_EQ(Utf16ToUtf8(Data.FieldByName(u"FileAs")->AsString()), "O'Brien, Pat");
}

/*
 * Checks the list tables against a test database: their channels and sort order, the rows that
 * seeding writes, and the extra columns of the favourites. The fixture opens every table on one
 * shared connection, so rows written through one table object, or by raw SQL, can be read through
 * another. The seeding tests follow one pattern: seed, damage some rows behind the table's back,
 * seed again and compare. Task types are seeded through a helper that fills the history types
 * first, except in the test that shows what happens without them.
 */
#include "OrvSeededTables.h"

#include "OrvClasses.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <map>

namespace {

class SeededTablesTest : public ZelDatabaseTest {
protected:
    template <class TTable>
    std::unique_ptr<TTable> OpenTable()
    {
        auto table = std::make_unique<TTable>(nullptr);
        // The first table of a test opens the connection and later ones reuse it while it is
        // connected. Calling Open for each table instead would not be sure to show them the same
        // rows.
        table->SetConnection(FConnection && FConnection->Connected() ? FConnection.get() : &Open());
        table->Open();
        return table;
    }
    static std::map<Integer, WideString> Rows(TOrvListTable& Table) { return ListTableRows(Table); }
    // Keeps the order in which the table lists its descriptions, which Rows cannot show because
    // its map sorts by key.
    static std::vector<WideString> DescStrings(TOrvListTable& Table)
    {
        TOrvStringList strings;
        Table.GetDescStrings(&strings, false);
        std::vector<WideString> texts;
        for (int i = 0; i < strings.Count(); ++i)
            texts.push_back(strings.Strings(i));
        return texts;
    }
    // The history types, which the task types refer to, then the task types.
    std::unique_ptr<TOrvTaskTypeTable> SeededTaskTypes()
    {
        // This table object is gone at the end of the statement; only the rows it wrote matter to
        // the task types.
        OpenTable<TOrvHistoryTypeTable>()->InitLookupTable();
        auto taskTypes = OpenTable<TOrvTaskTypeTable>();
        taskTypes->InitLookupTable();
        return taskTypes;
    }
};

TEST(SeededTablesClassTest, EachTableListensOnItsChannelInItsOrder)
{
    // Owns its table through the base class, so that one loop can check all the classes. The
    // tables have no connection, since nothing checked here reads a row.
    struct Case {
        std::unique_ptr<TOrvListTable> Table;
        TZelChannel Channel;
        const char16_t* Name;
        bool Sorted;
    };
    Case cases[] = {
        {std::make_unique<TOrvTimeFrameTable>(nullptr), scTimeFrame, u"TimeFrame", false},
        {std::make_unique<TOrvZelPhaseTable>(nullptr), scZelPhase, u"ZelPhase", false},
        {std::make_unique<TOrvTaskTypeTable>(nullptr), scTaskType, u"TaskType", true},
        {std::make_unique<TOrvTaskReasonTable>(nullptr), scTaskReason, u"TaskReason", true},
        {std::make_unique<TOrvFamilyLevelTable>(nullptr), scFamilyLevel, u"FamilyLevel", false},
        {std::make_unique<TOrvFamilySideTable>(nullptr), scFamilySide, u"FamilySide", false},
        {std::make_unique<TOrvLikelyToGiveTable>(nullptr), scLikelyToGive, u"LikelyToGive", false},
        {std::make_unique<TOrvHistoryTypeTable>(nullptr), scHistoryType, u"HistoryType", true},
        {std::make_unique<TOrvHistoryResultTable>(nullptr), scHistoryResult, u"HistoryResult", true},
        {std::make_unique<TOrvAppealTable>(nullptr), scAppeal, u"Appeal", true},
        {std::make_unique<TOrvMergeFavoriteTable>(nullptr), scMergeFavorite, u"MergeFavorite", true},
        {std::make_unique<TOrvLookupFavoriteTable>(nullptr), scLookupFavorite, u"LookupFavorite", true},
    };
    for (const Case& c : cases) {
        // Adds the table's name to a failure message, which otherwise would not tell which pass of
        // the loop failed.
        SCOPED_TRACE(Utf16ToUtf8(c.Name));
        EXPECT_EQ(c.Table->GetZelDataChangeType(), c.Channel);
        EXPECT_EQ(c.Table->DataChangeType(), c.Channel);
        EXPECT_EQ(c.Table->GetListTableName(), c.Name);
        EXPECT_EQ(c.Table->GetStringsAsSorted(), c.Sorted);
    }
    // The exact text shows that TimeFrameID is the only merge field, so the base class adds none
    // of its own.
    EXPECT_EQ(TOrvTimeFrameTable(nullptr).GetMergeFields()->CommaText(), u"TimeFrameID");
}

TEST_F(SeededTablesTest, ANewDatabaseGetsEverySeedRow)
{
    auto timeFrames = OpenTable<TOrvTimeFrameTable>();
    timeFrames->InitLookupTable();
    // Comparing the whole map also catches an extra row or a wrong key, which looking up single
    // descriptions would miss.
    EXPECT_EQ(Rows(*timeFrames), (std::map<Integer, WideString>{{0, u"<none>"},
                                                               {1, u"monthly"},
                                                               {2, u"bi-monthly"},
                                                               {3, u"quarterly"},
                                                               {4, u"quad-monthly"},
                                                               {6, u"semi-annual"},
                                                               {12, u"annual"},
                                                               {24, u"biennial"}}));

    auto sides = OpenTable<TOrvFamilySideTable>();
    sides->InitLookupTable();
    EXPECT_EQ(Rows(*sides), (std::map<Integer, WideString>{{0, u"<none>"}, {1, u"His"}, {2, u"Hers"}}));

    auto levels = OpenTable<TOrvFamilyLevelTable>();
    levels->InitLookupTable();
    EXPECT_EQ(levels->DescFromID(0), u"<none>");
    EXPECT_EQ(levels->DescFromID(50), u"Nephew/Niece");
    // Row 0 and the keys 10 to 100 in steps of ten make eleven; the phases below are numbered the
    // same way.
    EXPECT_EQ(Rows(*levels).size(), 11u);

    auto phases = OpenTable<TOrvZelPhaseTable>();
    phases->InitLookupTable();
    EXPECT_EQ(phases->DescFromID(0), u"n/a");
    EXPECT_EQ(phases->DescFromID(60), u"PARTNER-Financial");
    EXPECT_EQ(Rows(*phases).size(), 11u);

    auto results = OpenTable<TOrvHistoryResultTable>();
    results->InitLookupTable();
    EXPECT_EQ(Rows(*results), (std::map<Integer, WideString>{{1, u"Done"}, {2, u"Received"}, {3, u"Attempted"}}));

    auto taskTypes = SeededTaskTypes();
    const std::map<Integer, std::pair<WideString, Integer>> expected = {
        {1, {u"Appointment", 1}},     {2, {u"Thank", 4}},           {3, {u"To Do", 6}},
        {20, {u"Call", 2}},           {30, {u"Reminder Letter", 3}}, {40, {u"Support Letter", 3}},
        {50, {u"Letter", 3}},         {70, {u"Pre Call Letter", 5}}, {100, {u"Email", 3}}};
    std::map<Integer, std::pair<WideString, Integer>> stored;
    // Walks the table by hand because Rows returns only keys and descriptions, while the history
    // type has to be compared as well.
    for (taskTypes->First(); !taskTypes->Eof(); taskTypes->Next())
        stored[taskTypes->GetQID()] = {taskTypes->GetQDesc(), taskTypes->GetQHistoryTypeID()};
    EXPECT_EQ(stored, expected);
    auto historyTypes = OpenTable<TOrvHistoryTypeTable>();
    EXPECT_EQ(historyTypes->DescFromID(6), u"Ignore (To Do)");
}

TEST_F(SeededTablesTest, KeyOrderedListsKeepTheirKeyOrderOthersAreSorted)
{
    auto timeFrames = OpenTable<TOrvTimeFrameTable>();
    timeFrames->InitLookupTable();
    // Sorting by text would put annual before monthly, so this order can only come from the keys.
    EXPECT_EQ(DescStrings(*timeFrames), (std::vector<WideString>{u"<none>", u"monthly", u"bi-monthly", u"quarterly",
                                                                 u"quad-monthly", u"semi-annual", u"annual",
                                                                 u"biennial"}));
    auto likely = OpenTable<TOrvLikelyToGiveTable>();
    likely->InitLookupTable();
    EXPECT_EQ(DescStrings(*likely),
              (std::vector<WideString>{u"Unassigned", u"Least Likely", u"Likely", u"Most Likely"}));

    auto results = OpenTable<TOrvHistoryResultTable>();
    results->InitLookupTable();
    // The keys would give Done, Received, Attempted; this list is sorted by text instead.
    EXPECT_EQ(DescStrings(*results), (std::vector<WideString>{u"Attempted", u"Done", u"Received"}));
}

TEST_F(SeededTablesTest, ReopeningRestoresFixedTaskTypesAndKeepsTheUsersOwn)
{
    // The returned table is dropped at once, so the statements below change rows that no open
    // table object is holding.
    SeededTaskTypes();
    // Four separate changes: a fixed row with another text, a fixed row with another history type,
    // a row of the user's own under the free key 5, and a fixed row removed.
    ExecuteRaw(u"UPDATE TaskType SET Description = 'Phone call' WHERE TaskTypeID = 20");
    ExecuteRaw(u"UPDATE TaskType SET HistoryTypeID = 2 WHERE TaskTypeID = 40");
    ExecuteRaw(u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (5, 'Visit', 1)");
    ExecuteRaw(u"DELETE FROM TaskType WHERE TaskTypeID = 100");

    auto taskTypes = OpenTable<TOrvTaskTypeTable>();
    taskTypes->InitLookupTable();
    EXPECT_EQ(taskTypes->DescFromID(20), u"Call");
    // Relies on DescFromID leaving the cursor on the row it found, as GetQHistoryTypeID reads the
    // current row.
    EXPECT_EQ(taskTypes->GetQHistoryTypeID(), 2);
    taskTypes->ForceID(40);
    EXPECT_EQ(taskTypes->GetQDesc(), u"Support Letter");
    EXPECT_EQ(taskTypes->GetQHistoryTypeID(), 3);
    EXPECT_EQ(taskTypes->DescFromID(100), u"Email");
    EXPECT_EQ(taskTypes->GetQHistoryTypeID(), 3);
    EXPECT_EQ(taskTypes->DescFromID(5), u"Visit");
    EXPECT_EQ(taskTypes->GetQHistoryTypeID(), 1);
}

TEST_F(SeededTablesTest, ReopeningRecreatesADeletedFixedRowAndLeavesUnchangedRowsUnstamped)
{
    auto likely = OpenTable<TOrvLikelyToGiveTable>();
    likely->InitLookupTable();
    // Closed so that the Open below reads the rows as the raw statements left them.
    likely->Close();
    ExecuteRaw(u"DELETE FROM LikelyToGive WHERE LikelyToGiveID = 2");
    ExecuteRaw(u"UPDATE LikelyToGive SET Description = 'Maybe' WHERE LikelyToGiveID = 1");
    ExecuteRaw(u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (7, 'Certain')");

    // The synchroniser tells changed rows by LastEdit: rows the seeding finds
    // as they should be keep their stamp.
    likely->Open();
    likely->ForceID(3);
    // Taken from row 3, which none of the statements above touched, so seeding has no reason to
    // post it.
    const TDateTime stamp = likely->GetQLastEdit();
    // Moves the clock before the second seeding; otherwise a row posted needlessly could get the
    // same stamp and go unnoticed.
    FClock.Set(EncodeDate(2024, 5, 16));
    likely->InitLookupTable();

    EXPECT_EQ(Rows(*likely), (std::map<Integer, WideString>{{0, u"Unassigned"},
                                                            {1, u"Least Likely"},
                                                            {2, u"Likely"},
                                                            {3, u"Most Likely"},
                                                            {7, u"Certain"}}));
    likely->ForceID(3);
    EXPECT_EQ(likely->GetQLastEdit(), stamp);
    // Row 1 had been renamed to Maybe, so seeding rewrote it and its stamp must be later than that
    // of the untouched row.
    likely->ForceID(1);
    EXPECT_GT(likely->GetQLastEdit(), stamp);
}

TEST_F(SeededTablesTest, SeedingOutOfOrderFailsOnTheMissingHistoryTypeAndLeavesNoRowBehind)
{
    auto taskTypes = OpenTable<TOrvTaskTypeTable>();
    // The first seed asks for history type 1, which does not exist because only the task types
    // were opened.
    EXPECT_ANY_THROW(taskTypes->InitLookupTable());
    // Shows that the failed append was dropped; a table still in insert state would hold a
    // half-made row.
    EXPECT_EQ(taskTypes->State(), dsBrowse);
    // Reads the rows again, so the check for emptiness is about the database and not about what
    // the table object remembers.
    taskTypes->Requery();
    EXPECT_TRUE(taskTypes->IsEmpty());
}

TEST_F(SeededTablesTest, MergeDocumentsFollowTheDocumentsFolder)
{
    TTestZelConnection& connection = Open();
    // Set on the same connection that OpenTable then picks up, which is where GetTranslatedDocName
    // looks for the folder.
    connection.SetZelFolder(u"/home/ann/Documents/Zel");
    auto favorites = OpenTable<TOrvMergeFavoriteTable>();
    struct Case {
        const char16_t* Stored;
        const char16_t* Translated;
    };
    // The three cases are a placeholder in lower case, two placeholders in one path, which must
    // both be replaced, and a path without any, which must stay as it is.
    const Case cases[] = {
        {u"[zel]/Letters/Thanks.docx", u"/home/ann/Documents/Zel/Letters/Thanks.docx"},
        {u"[ZEL]/a [Zel] b.docx", u"/home/ann/Documents/Zel/a /home/ann/Documents/Zel b.docx"},
        {u"/srv/merge/Appeal.docx", u"/srv/merge/Appeal.docx"},
    };
    for (const Case& c : cases) {
        favorites->Append();
        // The stored path doubles as the description, so that the second loop can find each row
        // with ForceDesc.
        favorites->SetQDesc(c.Stored);
        favorites->SetQMergeDocName(c.Stored);
        favorites->Post();
    }
    for (const Case& c : cases) {
        favorites->ForceDesc(c.Stored);
        EXPECT_EQ(favorites->GetQMergeDocName(), c.Stored);
        EXPECT_EQ(favorites->GetTranslatedDocName(), c.Translated);
    }
}

TEST_F(SeededTablesTest, LookupFavoritesKeepLongFiltersAndOrders)
{
    auto favorites = OpenTable<TOrvLookupFavoriteTable>();
    // More than 400 characters, most of them Cyrillic, so both a short column and a conversion to
    // a narrow character set would show up as a difference.
    const WideString filter = u"(Region = 'North') AND " + WideString(400, u'\u0416');
    favorites->Append();
    favorites->SetQDesc(u"Northern partners");
    favorites->SetQLookupFilter(filter);
    favorites->SetQLookupOrder(u"FileAs DESC");
    favorites->Post();
    // Closing and reopening makes the values come back from the database rather than from the row
    // just edited.
    favorites->Close();
    favorites->Open();
    favorites->ForceDesc(u"Northern partners");
    EXPECT_EQ(favorites->GetQLookupFilter(), filter);
    EXPECT_EQ(favorites->GetQLookupOrder(), u"FileAs DESC");
    favorites->Close();
    // Closing cleared the cached field, so the accessor has to raise the error instead of reading
    // through a dead pointer.
    EXPECT_THROW(favorites->GetQLookupFilter(), EOrvInternalError);
}

} // namespace

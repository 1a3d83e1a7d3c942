/*
 * Tests the table classes against a real Jet database that each fixture test creates in a
 * temporary folder. OrvTableTest connects a TGift table to three rows but leaves it closed, so a
 * test can still alter its command or mapping before Open. OrvTableLoopTest opens it and adds a
 * listener on the table's channel to count broadcasts. A fixed clock supplies both Now() and the
 * ticks of the progress window, so edit stamps and delays are exact and no test waits in real
 * time.
 */
#include "OrvTable.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Forms.h"
#include "OpenForms.h"
#include "OrvADOConnection.h"
#include "OrvClasses.h"
#include "OrvProgMsgForm.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// The table and the listener must share this number, or the broadcast counts would stay at zero.
constexpr TChannelRange GiftChannel = 22;

// Adds just one display name and one field that imports leave out; any other mapping the tests
// see, such as "Last Edit", comes from the base classes.
class TGift : public TOrvSyncableTable {
public:
    explicit TGift(TComponent* AOwner) : TOrvSyncableTable(AOwner)
    {
        AddDisplayFieldMap(u"GiftDate", u"Gift Date");
        NoImportFieldNames()->Add(u"Memo");
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info = TClassInfoBuilder<TGift>(u"TGift", &TOrvSyncableTable::StaticClassInfo()).Build();
        return Info;
    }
};

// Returns the message of a TException. Another exception type passes through and fails the test,
// and the fixed text at the end makes a missing exception show up as a mismatch.
template <class TException, class TAction>
WideString Raised(TAction Action)
{
    try {
        Action();
    } catch (const TException& E) {
        return E.Message();
    }
    return u"(nothing raised)";
}

// The progress window of a running loop, if any.
TOrvProgMsgForm* ProgressForm() { return FindOpenForm<TOrvProgMsgForm>(); }

class OrvTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WideString file = Folder.WideFile("gifts.zel");
        TJetEngine::Create(file, u"pw");
        Connection.SetPassword(u"pw");
        Connection.SetMdbFileName(file);
        Connection.Open();
        // Keys go in as 3, 1, 2, so a result in the order 1, 2, 3 shows the key index at work and
        // not the order of insertion. Row 2 holds the nulls, and each row has a LastEdit far from
        // the fixed clock, so a new stamp stands out.
        for (const char16_t* sql : {
                 u"CREATE TABLE Gift (GiftID LONG NOT NULL CONSTRAINT GiftID PRIMARY KEY, Donor TEXT(50), "
                 u"Memo TEXT(50), Amount CURRENCY, GiftDate DATETIME, Pieces LONG, Paid BIT NOT NULL DEFAULT No, "
                 u"LastEdit DATETIME)",
                 u"INSERT INTO Gift VALUES (3, 'Cyd', 'c', 30, #1/3/2005#, 3, True, #1/1/2005#)",
                 u"INSERT INTO Gift VALUES (1, 'Ann', 'a', 10, #1/1/2005#, 1, False, #1/1/2005#)",
                 u"INSERT INTO Gift VALUES (2, 'Bob', Null, Null, Null, Null, False, #1/1/2005#)",
             })
            Connection.Execute(sql);
        Table.SetConnection(&Connection);
        Table.SetCommandType(cmdTableDirect);
        Table.SetCommandText(u"Gift");
        Table.SetIndexName(u"GiftID");
        Table.SetDataChangeType(GiftChannel);
    }

    TField* Field(const char16_t* Name) { return Table.FieldByName(Name); }

    // Members are destroyed in reverse order: the table goes before its connection, and the folder
    // goes last, after the connection to the file in it.
    TTempFolder Folder;
    TFixedClock Clock{EncodeDate(2024, 2, 29) + 0.5};
    TOrvMdbConnection Connection{nullptr};
    TGift Table{nullptr};
};

// ---- keys ----

TEST_F(OrvTableTest, NewRowsKeepTheCallersKeyOrDrawOneThatIsNeitherZeroNorMinusOneNorTaken)
{
    Table.Open();
    // Each draw but the last must be refused: 0 and -1 are reserved, 3 is taken by Cyd, and 0
    // comes up again. Only 77 can become the key.
    std::vector<Integer> draws = {0, -1, 3, 0, 77};
    std::size_t drawn = 0;
    auto previous = SetRandomIntegerSource([&] { return draws.at(drawn++); });

    // A key set by the handler stands, so the random source isn't asked at all.
    Table.OnNewRecord = [](TDataSet* DataSet) { DataSet->FieldByName(u"GiftID")->SetAsInteger(500); };
    Table.Append();
    EXPECT_EQ(Table.GetQID(), 500);
    EXPECT_EQ(drawn, 0u);
    Table.Cancel();

    Table.OnNewRecord = nullptr;
    Table.Append();
    EXPECT_EQ(Table.GetQID(), 77);
    // All five draws were used, which proves that each refused number led to another draw. A sixth
    // would make at() throw.
    EXPECT_EQ(drawn, draws.size());
    EXPECT_DOUBLE_EQ(Table.GetQLastEdit(), Now());
    Field(u"Donor")->SetAsString(u"Dee");
    Table.Post();
    // The source is set outside the fixture, so the former one has to be put back by hand.
    SetRandomIntegerSource(previous);

    EXPECT_TRUE(Table.GotoID(77));
    EXPECT_EQ(Field(u"Donor")->AsString(), u"Dee");
}

TEST_F(OrvTableTest, RowsAreFoundByKeyAndTheSavedPositionIsTheKey)
{
    Table.Open();
    EXPECT_EQ(Table.GetIDs(), (std::vector<Integer>{1, 2, 3}));
    EXPECT_TRUE(Table.GotoID(3));
    EXPECT_EQ(Table.GetCurrentPositionNumber(), 3);
    EXPECT_FALSE(Table.GotoID(42));
    EXPECT_EQ(Raised<EOrvInternalError>([&] { Table.ForceID(42); }), u"GiftID (42) not found.");

    // First moves to key 1 in between, so ending on key 3 shows that the restore did the work.
    Table.SavePosition();
    Table.First();
    Table.RestorePosition();
    EXPECT_EQ(Table.GetQID(), 3);

    // A failed post cancels the edit and passes the error on.
    Table.Edit();
    // Key 1 belongs to Ann, so the primary key refuses the post.
    Field(u"GiftID")->SetAsInteger(1);
    EXPECT_ANY_THROW(Table.SafePost());
    EXPECT_EQ(Table.State(), dsBrowse);

    // The delete bypasses the table, which needs the Requery to notice that its rows are gone.
    // Without a row the position number is -1.
    Connection.Execute(u"DELETE FROM Gift");
    Table.Requery();
    EXPECT_FALSE(Table.GotoID(1));
    EXPECT_EQ(Table.GetCurrentPositionNumber(), -1);
}

// ---- change-only setters and LastEdit ----

TEST_F(OrvTableTest, SettersEnterEditModeOnlyForADifferentValue)
{
    Table.Open();
    // Same must leave the row in browse mode and Different must start an edit, both on the row
    // where Same left the table. Null counts as different from 0 for an integer but equal to 0 for
    // currency. Strings compare by case, and raw 100001 is 10.0001, the smallest step away from
    // 10.
    struct Case {
        const char* Name;
        std::function<void()> Same, Different;
    } cases[] = {
        {"integer", [&] { Table.SetIntegerFieldTo(Field(u"Pieces"), 1); },
         [&] { Table.SetIntegerFieldTo(Field(u"Pieces"), 2); }},
        {"integer on null", [&] { Table.GotoID(2); }, [&] { Table.SetIntegerFieldTo(Field(u"Pieces"), 0); }},
        {"string", [&] { Table.SetStringFieldTo(Field(u"Donor"), u"Ann"); },
         [&] { Table.SetStringFieldTo(Field(u"Donor"), u"ann"); }},
        {"currency", [&] { Table.SetCurrencyFieldTo(Field(u"Amount"), Currency(10)); },
         [&] { Table.SetCurrencyFieldTo(Field(u"Amount"), Currency::FromRaw(100001)); }},
        {"currency null reads 0", [&] {
             Table.GotoID(2);
             Table.SetCurrencyFieldTo(Field(u"Amount"), Currency(0));
         },
         [&] { Table.SetCurrencyFieldTo(Field(u"Amount"), Currency(1)); }},
        {"date", [&] { Table.SetDateFieldTo(Field(u"GiftDate"), EncodeDate(2005, 1, 1)); },
         [&] { Table.SetDateFieldTo(Field(u"GiftDate"), 0); }},
        {"no date", [&] {
             // Row 2 has a null GiftDate, and a date of 0 stands for no date, so there is nothing
             // to change.
             Table.GotoID(2);
             Table.SetDateFieldTo(Field(u"GiftDate"), 0);
         },
         [&] { Table.SetDateFieldTo(Field(u"GiftDate"), EncodeDate(2005, 1, 1)); }},
        {"boolean", [&] { Table.SetBooleanFieldTo(Field(u"Paid"), false); },
         [&] { Table.SetBooleanFieldTo(Field(u"Paid"), true); }},
    };
    const TDateTime stamped = EncodeDate(2005, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Table.GotoID(1);
        c.Same();
        EXPECT_EQ(Table.State(), dsBrowse);
        // Entering edit mode stamps LastEdit, so the old stamp confirms that no edit was begun.
        EXPECT_EQ(Table.GetQLastEdit(), stamped);
        c.Different();
        EXPECT_EQ(Table.State(), dsEdit);
        EXPECT_EQ(Table.GetQLastEdit(), Now());
        // Drops the change, so that the next case starts from the stored values.
        Table.Cancel();
    }
}

TEST_F(OrvTableTest, LastEditIsStampedBeforeTheAfterEditHandlerAndReadsBackBitForBit)
{
    Table.Open();
    // A time with every bit of the fraction in use, as a real clock gives.
    const TDateTime now = EncodeDate(2024, 2, 29) + 0.123456789012345678;
    Clock.Set(now);
    TDateTime seen = 0;
    // Reads the stamp from within the handler, which shows that it is already set when user code
    // runs.
    Table.AfterEdit = [&](TDataSet*) { seen = Table.GetQLastEdit(); };
    Table.GotoID(1);
    Table.Edit();
    // Compares the bits because EXPECT_DOUBLE_EQ accepts values a few units in the last place
    // apart.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(seen), std::bit_cast<std::uint64_t>(now));
    Table.Post();

    // Adding 1 to the bits of a positive double gives the next larger one, a difference that any
    // rounding on the way to the file would lose.
    const TDateTime odd = std::bit_cast<TDateTime>(std::bit_cast<std::uint64_t>(45000.987654321) + 1);
    Table.GotoID(2);
    Table.Edit();
    // Has to follow Edit, which writes the clock's time into the field; the later value must
    // survive the Post.
    Table.SetQLastEdit(odd);
    Table.Post();

    // Reopening makes the checks below read stored values and not the row buffer.
    Table.Close();
    Table.Open();
    Table.GotoID(1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Table.GetQLastEdit()), std::bit_cast<std::uint64_t>(now));
    Table.GotoID(2);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Table.GetQLastEdit()), std::bit_cast<std::uint64_t>(odd));
}

TEST_F(OrvTableTest, TheTrimFlagTrimsTextFieldsBeforeAPost)
{
    Table.SetTrimTextFields(true);
    Table.Open();
    Table.GotoID(1);
    Table.Edit();
    // Space, tab, carriage return and line feed must go from both ends, while the space inside the
    // name stays.
    Field(u"Donor")->SetAsString(u" \tAnn Lee\r\n");
    Table.Post();
    Table.Requery();
    Table.GotoID(1);
    EXPECT_EQ(Field(u"Donor")->AsString(), u"Ann Lee");
}

// ---- the loop over keys ----

class OrvTableLoopTest : public OrvTableTest {
protected:
    void SetUp() override
    {
        OrvTableTest::SetUp();
        Table.Open();
        // Listens on the channel that the base SetUp gave the table.
        Listener.SetChannel(GiftChannel);
        Listener.SetOrvConnection(&Connection);
        Listener.OnDataChange = [this](TObject*) { ++Broadcasts; };
    }
    // Runs ForEachID over Count keys (cycling over the three rows), each
    // callback taking StepMs; the index at which the Cancel button first
    // showed, or -1.
    int CancelShownAt(int Count, std::uint64_t StepMs)
    {
        // Five keys, for instance, become 1, 2, 3, 1, 2, so a long run needs no more than the
        // three rows.
        std::vector<Integer> ids;
        for (int i = 0; i < Count; ++i)
            ids.push_back(i % 3 + 1);
        int shownAt = -1, index = 0;
        Table.ForEachID(ids, nullptr, -1, true, u"Working", [&](void*, TOrvTable*, TField*) {
            // Looks at the button before advancing the clock, so the index equals the number of
            // keys already finished. Only the first sighting is kept.
            if (shownAt < 0 && ProgressForm()->CancelBtn()->Enabled())
                shownAt = index;
            ++index;
            Clock.AdvanceTicks(StepMs);
        }, nullptr);
        return shownAt;
    }

    TOrvDataChangeNotifier Listener{nullptr};
    int Broadcasts = 0;
};

TEST_F(OrvTableLoopTest, TheCancelButtonShowsOnlyWhenTheFirstTwentiethIsSlow)
{
    // A twentieth of 1000 keys is 50. At 20 ms each, 25 keys take exactly 500 ms, which is not yet
    // too long; 26 take 520 ms, still well inside the first 50.
    const int shownAt = CancelShownAt(1000, 20);
    // More than 500 ms after the start: after the 26th key.
    EXPECT_EQ(shownAt, 26);
    // A twentieth of 10 is half a key, so the first finished key is already past the point where
    // the button may appear.
    EXPECT_EQ(CancelShownAt(10, 600), -1); // however slow each key is
    // Two keys of 40 are exactly a twentieth: too late to offer it; of 41, not.
    EXPECT_EQ(CancelShownAt(40, 300), -1);
    // One key takes 300 ms and two take 600, the first total above 500. A twentieth of 41 is 2.05,
    // so two keys still fall short of it.
    EXPECT_EQ(CancelShownAt(41, 300), 2);
    EXPECT_EQ(ProgressForm(), nullptr);
}

TEST_F(OrvTableLoopTest, TheExcludedKeyIsSkippedButStepsTheBar)
{
    std::vector<std::pair<Integer, int>> calls; // key, bar position
    int data = 7;
    Table.ForEachID({1, 2, 3}, Field(u"Donor"), 2, false, u"Working", [&](void* Data, TOrvTable* Table, TField* Field) {
        EXPECT_EQ(Data, &data);
        EXPECT_EQ(Field->FieldName(), u"Donor");
        calls.emplace_back(Table->GetQID(), ProgressForm()->ProgBar()->Position());
    }, &data);
    // The bar goes from 0 to 2 between the two calls. Had the skipped key 2 not counted, the
    // second call would see 1.
    EXPECT_EQ(calls, (std::vector<std::pair<Integer, int>>{{1, 0}, {3, 2}}));
}

TEST_F(OrvTableLoopTest, PostsInsideTheLoopBroadcastOnceAtTheEnd)
{
    Table.GotoID(2);
    Table.ForEachRecord(Field(u"Pieces"), u"Working", false, [&](void*, TOrvTable* Table, TField* Field) {
        // 9 differs from the stored 1, null and 3, so the setter starts an edit on every row and
        // Post has something to write.
        Table->SetIntegerFieldTo(Field, 9);
        Table->Post();
        EXPECT_EQ(Broadcasts, 0);
    }, nullptr);
    // Three posts were held back by the lock and come out as a single broadcast, after which the
    // table is back on row 2, where it stood before the loop.
    EXPECT_EQ(Broadcasts, 1);
    EXPECT_EQ(Table.GetQID(), 2);
    EXPECT_FALSE(Table.Notifier()->IsLocked());
}

TEST_F(OrvTableLoopTest, AnErrorOrCancelEndsTheLoopOnTheFormerRowUnlocked)
{
    // The loops below fail on other rows, so finding key 3 afterwards means the position was
    // restored.
    Table.GotoID(3);
    int calls = 0;
    EXPECT_EQ(Raised<EOrvGeneralError>([&] {
                  Table.ForEachID({1, 2, 3}, nullptr, -1, false, u"Working", [&](void*, TOrvTable* Table, TField*) {
                      ++calls;
                      Table->SetIntegerFieldTo(Table->FieldByName(u"Pieces"), 5);
                      Table->Post();
                      // Throws after the second row has been posted, so two changes are already
                      // stored when the loop breaks off.
                      if (calls == 2)
                          throw EOrvGeneralError(u"stop");
                  }, nullptr);
              }),
              u"stop");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Table.GetQID(), 3);
    EXPECT_FALSE(Table.Notifier()->IsLocked());
    // The posts made before the error still reach the listener, as one broadcast; this loop runs
    // in no transaction that would take them back.
    EXPECT_EQ(Broadcasts, 1);
    EXPECT_EQ(ProgressForm(), nullptr);

    calls = 0;
    EXPECT_THROW(Table.ForEachID({1, 2, 3}, nullptr, -1, false, u"Working", [&](void*, TOrvTable*, TField*) {
                     ++calls;
                     // Calls the click handler directly, although the loop was started without
                     // offering Cancel. The callback returns normally, and the loop then raises
                     // EAbort before the second key.
                     ProgressForm()->CancelBtnClick(nullptr);
                 }, nullptr),
                 EAbort);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Table.GetQID(), 3);
    EXPECT_FALSE(Table.Notifier()->IsLocked());
}

// ---- filters, lookup lists, command texts ----

TEST_F(OrvTableTest, FilterOnIDsShowsEachFoundRowOnce)
{
    // The same expectations hold for both ways of finding a key, so each pass sets the table up
    // afresh.
    for (bool tableDirect : {true, false}) {
        SCOPED_TRACE(tableDirect ? "seek on the key index" : "find in an SQL result");
        Table.Close();
        if (tableDirect) {
            Table.SetCommandType(cmdTableDirect);
            Table.SetCommandText(u"Gift");
            Table.SetIndexName(u"GiftID");
        } else {
            // The index belongs to the direct table and is cleared first. Setting the SELECT text
            // then switches the command type by itself.
            Table.SetIndexName(u"");
            Table.SetCommandText(u"SELECT * FROM Gift ORDER BY Donor");
        }
        Table.Open();
        // An empty list means no filter, not a filter that hides every row.
        Table.FilterOnIDs({});
        EXPECT_EQ(Table.RecordCount(), 3);
        // Repeated keys and the unknown 99 add no rows. Order by key and order by donor agree here
        // (Ann is 1, Cyd is 3), so one expected list serves both passes.
        Table.FilterOnIDs({3, 1, 3, 99, 1, 99});
        EXPECT_EQ(Table.GetIDs(), (std::vector<Integer>{1, 3}));
        // A key the filter hides is not found, and the table stays put.
        EXPECT_TRUE(Table.GotoID(3));
        EXPECT_FALSE(Table.GotoID(2));
        EXPECT_EQ(Table.GetQID(), 3);
        EXPECT_EQ(Field(u"Donor")->AsString(), u"Cyd");
        EXPECT_TRUE(Table.GotoID(1));
        EXPECT_EQ(Field(u"Donor")->AsString(), u"Ann");
    }
}

TEST_F(OrvTableTest, LookupStringsComeFromTheRecordsetWithoutScrolling)
{
    Table.Open();
    // Starts on the middle row, so a table that had moved to the first or last row would be
    // noticed.
    Table.GotoID(2);
    int scrolls = 0;
    Table.AfterScroll = [&](TDataSet*) { ++scrolls; };
    TOrvStringList list;
    // Must be gone afterwards: the call replaces the list's contents.
    list.Add(u"old");
    Table.GetLookupStrings(u"Donor;Pieces", &list, true, true);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), u"Ann \t1");
    // Bob's Pieces is null and gives an empty second part, but the separator stays.
    EXPECT_EQ(list.Strings(1), u"Bob \t");
    EXPECT_EQ(list.Strings(2), u"Cyd \t3");
    // The object slot holds the row's key as a number and not a pointer, hence the cast.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(list.Objects(2)), 3);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(Table.GetQID(), 2);
    EXPECT_EQ(Field(u"Donor")->AsString(), u"Bob");

    // No field names give an empty list, while the unknown name below raises an error.
    Table.GetLookupStrings(u"", &list, false, false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Raised<EOrvInternalError>([&] { Table.GetLookupStrings(u"Nothing", &list, false, false); }),
              u"Internal Error: Fields \"Nothing\" can not be found in dataset.");
}

TEST_F(OrvTableTest, SqlCommandTextsSwitchToATextCommand)
{
    // Only a direct or plain table type switches. Blanks around a name, or inside brackets, don't
    // make it SQL, whereas a tab after SELECT does.
    struct Case {
        TCommandType Before;
        const char16_t* Text;
        TCommandType After;
    } cases[] = {
        {cmdTableDirect, u"Contact", cmdTableDirect},
        {cmdTable, u"  Contact  ", cmdTable},
        {cmdTableDirect, u"SELECT * FROM Contact", cmdText},
        {cmdTable, u"SELECT\t*\r\nFROM Contact", cmdText},
        {cmdTableDirect, u"[Home Address]", cmdTableDirect},
        {cmdText, u"Contact", cmdText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text)));
        // The type has to be set first, as setting the text may change it.
        Table.SetCommandType(c.Before);
        Table.SetCommandText(c.Text);
        EXPECT_EQ(Table.CommandType(), c.After);
        EXPECT_EQ(Table.GetCommandText(), c.Text);
    }
}

TEST_F(OrvTableTest, SqlLiteralsFollowTheTablesConnection)
{
    // 7 March has different day and month numbers, so a swapped order would show; an afternoon
    // hour checks the 12-hour form, 14:05:09 becoming 2:05:09 PM.
    const TDateTime when = EncodeDate(2005, 3, 7) + EncodeTime(14, 5, 9, 0);
    EXPECT_EQ(Table.DateToSQL(when), u"#3/7/2005#");
    EXPECT_EQ(Table.TimeToSQL(when), u"#2:05:09 PM#");
    EXPECT_EQ(Table.DateTimeToSQL(when), u"#3/7/2005 2:05:09 PM#");
    // Without a connection component, the data set's own connection string decides.
    TGift own(nullptr);
    own.SetConnectionString(MakeMDBConnectString(Folder.WideFile("gifts.zel"), u"pw", false));
    EXPECT_EQ(own.DateToSQL(when), u"#3/7/2005#");
    // The provider in the string is enough to choose quotes over # signs; the table is never
    // opened.
    own.SetConnectionString(u"Provider=SQLOLEDB;Data Source=server");
    EXPECT_EQ(own.DateToSQL(when), u"'3/7/2005'");
}

// ---- display names ----

TEST_F(OrvTableTest, DisplayNamesFindFieldsAndDuplicatesFailTheOpen)
{
    Table.Open();
    EXPECT_EQ(Table.FindDisplayField(u"Gift Date"), Field(u"GiftDate"));
    // The lookup ignores case.
    EXPECT_EQ(Table.FindDisplayField(u"last edit"), Field(u"LastEdit"));
    EXPECT_EQ(Table.FindDisplayField(u"GiftDate"), Field(u"GiftDate")); // the field's own name too
    EXPECT_EQ(Table.FindDisplayField(u"Nothing"), nullptr);
    EXPECT_EQ(Raised<EDatabaseError>([&] { Table.FieldByDisplayName(u"Nothing"); }), u"Field 'Nothing' not found");

    TOrvStringList columns;
    // These are display names, not field names: "Gift Date" stays, while Memo and "Last Edit" are
    // taken out.
    for (const char16_t* name : {u"GiftID", u"Donor", u"Memo", u"Gift Date", u"Last Edit"})
        columns.Add(name);
    Table.RemoveNoImportFieldNames(&columns, true);
    EXPECT_EQ(columns.CommaText(), u"GiftID,Donor,\"Gift Date\"");
    // Works on the list already shortened above; passing false takes out the key as well.
    Table.RemoveNoImportFieldNames(&columns, false);
    EXPECT_EQ(columns.CommaText(), u"Donor,\"Gift Date\"");

    Table.Close();
    // Donor has no mapping of its own and shows under its field name, so the two names collide.
    // AddDisplayFieldMap accepts this, and the error comes from Open.
    Table.AddDisplayFieldMap(u"Memo", u"Donor");
    EXPECT_EQ(Raised<EOrvInternalError>([&] { Table.Open(); }), u"Field [Gift].[Memo] has duplicate display name (Donor).");
    EXPECT_FALSE(Table.Active());
}

// A class name of one letter.
class T : public TOrvSyncableTable {
public:
    using TOrvSyncableTable::TOrvSyncableTable;
};

// Stripping the T from a class called just T would leave an empty name, so there it is kept. The
// names come from the class alone, and neither table needs a connection.
TEST(OrvSyncableTableTest, TheTableTypeIsTheClassNameWithoutItsPrefix)
{
    TGift gift(nullptr);
    T single(nullptr);
    EXPECT_EQ(gift.GetTableTypeStr(true), u"Gift");
    EXPECT_EQ(gift.GetTableTypeStr(false), u"TGift");
    EXPECT_EQ(single.GetTableTypeStr(true), u"T");
}

} // namespace

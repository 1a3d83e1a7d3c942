/*
 * Checks the history table, first alone and then on a seeded test database. The fixture opens a
 * contact table and a history table on one connection and links them, so an entry posted through
 * Log also rewrites the summary columns of its contact, which SummaryOf and AppealsOf read back.
 * Both readers move the contact table to the contact asked for, while Log leaves the history table
 * on the row it added, so a test that needs another row has to move there first. The database
 * tests take their days from March 2024 through Day.
 */
#include "OrvHistoryTable.h"

#include "DateUtils.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "SysUtils.h"
#include "TypInfo.h"
#include "ZelTestConnection.h"

#include <functional>

namespace {

// The seeded task types the tests log with.
constexpr Integer ttAppointment = 1;
// These values must equal the TaskTypeID keys inserted in SetUp, because the kind of an entry
// comes from the HistoryTypeID of its task type: 2 leads to type 4, 3 to type 6, 20 to type 2,
// both 30 and 40 to type 3, and 70 to type 5.
constexpr Integer ttThank = 2;
constexpr Integer ttToDo = 3;
constexpr Integer ttCall = 20;
constexpr Integer ttReminderLetter = 30;
constexpr Integer ttSupportLetter = 40;
constexpr Integer ttPreCallLetter = 70;
constexpr Integer hrDone = 1;
constexpr Integer hrReceived = 2;
constexpr Integer SpringAppeal = 7;

// The contact columns of the summary, in the order the tests list them.
const char16_t* const SummaryDates[] = {u"LastActivity", u"LastAppointment", u"LastPhoneCall",
                                        u"LastLetter",   u"LastThank",       u"LastPreCall"};

TEST(HistoryTableTest, ATableOfChannelHistoryMatchedByContactTypeTextAndResult)
{
    // No connection is set and the table stays closed, so what is checked here has to hold from
    // construction on.
    TOrvHistoryTable history(nullptr);
    EXPECT_EQ(history.GetZelDataChangeType(), scHistory);
    EXPECT_EQ(history.DataChangeType(), scHistory);
    EXPECT_EQ(history.CommandText(), u"History");
    EXPECT_EQ(history.GetMergeFields()->CommaText(), u"ContactID,TaskTypeID,TaskDesc,HistoryResultID");
    EXPECT_EQ(history.ContactTable(), nullptr);

    // ContactTable is published, and follows the table's life.
    auto contacts = std::make_unique<TOrvContactTable>(nullptr);
    GetPropInfo(&history, u"ContactTable")->SetObject(&history, contacts.get());
    EXPECT_EQ(history.ContactTable(), contacts.get());
    // Destroying the contact table must clear the link by itself, or ContactTable would return a
    // dangling pointer.
    contacts.reset();
    EXPECT_EQ(history.ContactTable(), nullptr);

    // The clock has to be in place before GetDefaultHistoryRec asks for the present time, so that
    // the expected value is known exactly.
    TFixedClock clock(EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0), 1000);
    const THistoryRec rec = GetDefaultHistoryRec(ttCall, hrDone);
    EXPECT_DOUBLE_EQ(rec.WhenArchived, EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(rec.TaskTypeID, ttCall);
    EXPECT_EQ(rec.HistoryResultID, hrDone);
    EXPECT_EQ(rec.AppealID, 0);
    EXPECT_EQ(rec.TaskDesc, u"");
    EXPECT_EQ(rec.Notes, u"");
}

// The history table keeps a link to the contact table, so both live as long as one test and are
// built and released in a fixed order.
class HistoryTableOnDatabaseTest : public ZelDatabaseTest {
protected:
    void SetUp() override
    {
        AddContactListRows();
        // Rows go in before the rows that name them: a history type comes before the task types
        // that carry its key. Type 6 is the one outside the summary's range of 1 to 5.
        for (const char16_t* sql : {
                 u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (1, 'Done')",
                 u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (2, 'Received')",
                 u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (3, 'Attempted')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Appointment')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (2, 'Phone')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'Mail')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (4, 'Thank')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (5, 'PreCall')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (6, 'Ignore (To Do)')",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (1, 'Appointment', 1)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (2, 'Thank', 4)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'To Do', 6)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (20, 'Call', 2)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (30, 'Reminder Letter', 3)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (40, 'Support Letter', 3)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (70, 'Pre Call Letter', 5)",
                 u"INSERT INTO Appeal (AppealID, Description) VALUES (7, 'Spring')",
             })
            ExecuteRaw(sql);
        TTestZelConnection& connection = OpenWithShippedCountries();
        FContacts = std::make_unique<TOrvContactTable>(nullptr);
        FContacts->SetConnection(&connection);
        // The contacts made here have little more than a last name, so they are posted without the
        // search for duplicates.
        FContacts->SetCheckForDuplicates(false);
        FContacts->Open();
        FHistory = std::make_unique<TOrvHistoryTable>(nullptr);
        FHistory->SetConnection(&connection);
        // The link has to stand before the first post, since a history post without a contact
        // table throws.
        FHistory->SetContactTable(FContacts.get());
        FHistory->Open();
    }
    void TearDown() override
    {
        // The table that holds the link goes first, so the history table never outlives the
        // contact table it points to.
        FHistory.reset();
        FContacts.reset();
    }

    // Leaves the contact table on the new row, which lets a caller edit that contact straight
    // away.
    Integer AddContact(const WideString& LastName)
    {
        FContacts->Append();
        SetAsWideString(FContacts->FieldByName(u"LastName"), LastName);
        FContacts->Post();
        return FContacts->GetQID();
    }

    // Logs an entry for the contact and posts it; the key of the new row.
    Integer Log(Integer ContactID, Integer TaskType, TDateTime When, Integer Result = hrDone, Integer AppealID = 0)
    {
        THistoryRec rec = GetDefaultHistoryRec(TaskType, Result);
        rec.WhenArchived = When;
        rec.AppealID = AppealID;
        // Append comes before the setters because they write fields only in insert or edit mode.
        // The contact's key is set separately, as THistoryRec does not carry it.
        FHistory->Append();
        FHistory->SetQContactID(ContactID);
        FHistory->ApplyHistoryRec(rec);
        FHistory->Post();
        return FHistory->GetQID();
    }

    // The contact's summary dates in the order of SummaryDates (0 for none).
    std::vector<TOrvDate> SummaryOf(Integer ContactID)
    {
        FContacts->ForceID(ContactID);
        std::vector<TOrvDate> days;
        for (const char16_t* name : SummaryDates) {
            TField* field = FContacts->FieldByName(name);
            // A Null column becomes 0 and a stored date is reduced to its day, so the result
            // compares directly with Day or 0.
            days.push_back(field->IsNull() ? 0 : GetOrvDate(field->AsDateTime()));
        }
        return days;
    }

    Integer AppealsOf(Integer ContactID)
    {
        FContacts->ForceID(ContactID);
        return FContacts->GetQAppealsSinceLastGift();
    }

    // Counts with its own query on the database, so the answer does not depend on the position or
    // state of FHistory.
    Integer HistoryRowCount()
    {
        Variant count;
        GetSqlResult(FConnection.get(), u"SELECT COUNT(*) FROM History", count);
        return count.AsInteger();
    }

    TOrvDate Day(int N) const { return static_cast<TOrvDate>(EncodeDate(2024, 3, N)); }

    std::unique_ptr<TOrvContactTable> FContacts;
    std::unique_ptr<TOrvHistoryTable> FHistory;
};

TEST_F(HistoryTableOnDatabaseTest, EachPostSetsTheDayOfTheLatestEntryOfItsKindThatWasNotMerelyAttempted)
{
    struct TEntry {
        Integer TaskType;
        int Day;
        Integer Result;
    };
    // Expected holds days of March in the order of SummaryDates, with 0 for a column that must be
    // Null. In the letter case the entry of the 12th is logged before the one of the 10th, so the
    // answer 12 shows that the latest date counts and not the latest post.
    const struct {
        const char* Name;
        std::vector<TEntry> Entries;
        // LastActivity, LastAppointment, LastPhoneCall, LastLetter, LastThank, LastPreCall
        std::vector<int> Expected;
    } cases[] = {
        {"only attempted clears every date", {{ttCall, 10, hrAttempted}}, {0, 0, 0, 0, 0, 0}},
        {"two task types count as letters, the later one wins",
         {{ttReminderLetter, 12, hrDone}, {ttSupportLetter, 10, hrDone}},
         {12, 0, 0, 12, 0, 0}},
        {"a To Do counts nowhere", {{ttCall, 10, hrDone}, {ttToDo, 20, hrDone}}, {10, 0, 10, 0, 0, 0}},
        {"an attempt after a call leaves the call",
         {{ttCall, 10, hrDone}, {ttCall, 15, hrAttempted}},
         {10, 0, 10, 0, 0, 0}},
        {"every kind has its day, the last activity is the latest",
         {{ttAppointment, 3, hrDone}, {ttCall, 4, hrReceived}, {ttSupportLetter, 5, hrDone}, {ttThank, 6, hrDone},
          {ttPreCallLetter, 7, hrDone}},
         {7, 3, 4, 5, 6, 7}},
    };
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A contact of its own for each case keeps the entries of earlier cases out of the
        // summary.
        const Integer contact = AddContact(u"Case" + IntToStr(++caseNumber));
        // Stale dates that the entries must replace or clear.
        for (const char16_t* name : SummaryDates)
            FContacts->SetDateFieldTo(FContacts->FieldByName(name), Day(28));
        // The stale dates must be stored before the first entry is logged. The 28th is later than
        // every entry in the cases, so a summary that only ever moved forward would keep it and
        // fail.
        FContacts->Post();

        for (const TEntry& entry : c.Entries)
            Log(contact, entry.TaskType, Day(entry.Day) + EncodeTime(15, 45, 0, 0), entry.Result);
        std::vector<TOrvDate> expected;
        for (const int day : c.Expected)
            expected.push_back(day == 0 ? 0 : Day(day));
        EXPECT_EQ(SummaryOf(contact), expected);
    }
}

// A delete must work the summary out again from the rows that remain, since the earlier day is no
// longer held in the contact's row.
TEST_F(HistoryTableOnDatabaseTest, DeletingTheNewestCallMovesLastPhoneCallBackThenClearsIt)
{
    const Integer contact = AddContact(u"Jones");
    const Integer earlier = Log(contact, ttCall, Day(10));
    const Integer newest = Log(contact, ttCall, Day(20));
    EXPECT_EQ(SummaryOf(contact)[2], Day(20));

    FHistory->ForceID(newest);
    FHistory->Delete();
    // With the call of the 20th gone, the call of the 10th is the latest again. LastActivity moves
    // back with LastPhoneCall because the contact has no entry of another kind.
    EXPECT_EQ(SummaryOf(contact), (std::vector<TOrvDate>{Day(10), 0, Day(10), 0, 0, 0}));

    FHistory->ForceID(earlier);
    FHistory->Delete();
    // With no entry left, all six columns must be Null again and not keep the last known day.
    EXPECT_EQ(SummaryOf(contact), (std::vector<TOrvDate>(6, 0)));
}

TEST_F(HistoryTableOnDatabaseTest, AppealsCountFromTheDayAfterTheLastGift)
{
    const Integer giver = AddContact(u"Giver");
    // This edits the giver because AddContact has just left the table on that row, so it must come
    // before the newcomer is added.
    FContacts->Edit();
    FContacts->FieldByName(u"LastGiftDate")->SetAsDateTime(Day(10));
    FContacts->Post();
    const Integer newcomer = AddContact(u"Newcomer");

    // Both contacts get the same three entries. For the giver, with a gift on the 10th, the entry
    // of the 10th at 18:00 does not count, the one of the 11th does, and the one of the 12th has
    // no appeal, which makes 1. The newcomer has no gift date, so the entries of the 10th and 11th
    // both count, which makes 2.
    for (const Integer contact : {giver, newcomer}) {
        Log(contact, ttSupportLetter, Day(10) + EncodeTime(18, 0, 0, 0), hrDone, SpringAppeal); // the gift's day
        Log(contact, ttSupportLetter, Day(11), hrDone, SpringAppeal);                           // the next day
        Log(contact, ttSupportLetter, Day(12));                                                 // no appeal
    }
    EXPECT_EQ(AppealsOf(giver), 1);
    // Without a last gift every entry with an appeal counts.
    EXPECT_EQ(AppealsOf(newcomer), 2);
}

TEST_F(HistoryTableOnDatabaseTest, GroupLoggingAppendsOneRowPerContactWithTheKeysInContactOrder)
{
    for (const char16_t* name : {u"Adams", u"Brown", u"Clark"})
        AddContact(name);
    // The keys are taken before the run, to be held against the order in which the rows are
    // created.
    const std::vector<Integer> contacts = FContacts->GetIDs();

    TAddHistoryRecList list;
    list.HistoryRec = GetDefaultHistoryRec(ttCall, hrDone);
    list.HistoryRec.WhenArchived = Day(5) + EncodeTime(9, 0, 0, 0);
    list.HistoryRec.TaskDesc = u"Newsletter call";
    list.HistoryRec.Notes = u"Asked about the trip";
    // bind_front supplies the history table as the object, and the address of list reaches the
    // callback as Data. The list must therefore stay alive until the loop is over, as each call
    // reads HistoryRec from it and adds a key to its IDs.
    FContacts->ForEachRecord(nullptr, u"Logging", false,
                             std::bind_front(&TOrvHistoryTable::AddToHistoryWithPAHRL, FHistory.get()), &list);

    ASSERT_EQ(list.IDs.Count(), 3);
    EXPECT_EQ(HistoryRowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FHistory->ForceID(list.IDs[i]);
        EXPECT_EQ(FHistory->GetQContactID(), contacts[static_cast<std::size_t>(i)]);
        // Appeal 0 in the record must be stored as Null, not as a key of 0; GetHistoryRec turns
        // the Null back into 0 below.
        EXPECT_TRUE(FHistory->FieldByName(u"AppealID")->IsNull());
        THistoryRec rec;
        FHistory->GetHistoryRec(rec);
        EXPECT_DOUBLE_EQ(rec.WhenArchived, list.HistoryRec.WhenArchived);
        EXPECT_EQ(rec.TaskTypeID, ttCall);
        EXPECT_EQ(rec.HistoryResultID, hrDone);
        EXPECT_EQ(rec.AppealID, 0);
        EXPECT_EQ(rec.TaskDesc, u"Newsletter call");
        EXPECT_EQ(rec.Notes, u"Asked about the trip");
        // Each row was posted with its after-post work.
        EXPECT_EQ(SummaryOf(contacts[static_cast<std::size_t>(i)])[2], Day(5));
    }
}

TEST_F(HistoryTableOnDatabaseTest, WithoutAContactTableThePostFailsButTheRowIsStored)
{
    // This has to run before AddContact, because the exception depends on the contact table having
    // no rows.
    EXPECT_THROW(SetContactHistoryData(FContacts.get()), EOrvInternalError); // no contact yet
    const Integer contact = AddContact(u"Lonely");
    FHistory->SetContactTable(nullptr);
    try {
        Log(contact, ttCall, Day(10));
        FAIL() << "the post did not fail";
    } catch (const EOrvInternalError&) {
        // The more derived class is caught first, so that an EOrvInternalError fails the test
        // instead of passing as an Exception in the next handler.
        FAIL() << "the plain exception was expected";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: No Contact Table assigned.");
    }
    // The summary is worked out after the row is posted, so its failure leaves the row in the
    // database and the contact's LastPhoneCall empty.
    EXPECT_EQ(HistoryRowCount(), 1);
    EXPECT_EQ(SummaryOf(contact)[2], 0);
}

} // namespace

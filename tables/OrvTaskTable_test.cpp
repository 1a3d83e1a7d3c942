/*
 * Checks how task rows, edit records and recurrence patterns turn into one another, first without
 * a database and then on a task table in one. The fixture seeds contacts and lookup rows, adds
 * tasks through the table's own setters and reopens the table before a stored row is judged. Tests
 * of editing hand an old and a new record to ApplyTaskDataRec, which compares them and writes to
 * the row the table stands on. Position therefore matters: the table has to be moved to the right
 * task before a record is read from it or applied to it. Whether a write took place is told from
 * LastEdit, set back beforehand.
 */
#include "OrvTaskTable.h"

#include "DateUtils.h"
#include "OrvClasses.h"
#include "SysUtils.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <algorithm>
#include <functional>

namespace {

TEST(TaskTableTest, ATableOfChannelTaskMatchedByContactTypeAndText)
{
    TOrvTaskTable tasks(nullptr);
    EXPECT_EQ(tasks.GetZelDataChangeType(), scTask);
    EXPECT_EQ(tasks.DataChangeType(), scTask);
    EXPECT_EQ(tasks.CommandText(), u"Task");
    EXPECT_EQ(tasks.GetMergeFields()->CommaText(), u"ContactID,TaskTypeID,TaskDesc");
}

TEST(TaskTableTest, ANewTaskIsForTodayHalfAnHourNormalAndDailyWithoutEnd)
{
    // The clock is fixed before the record is built, because the default date comes from it: 15
    // May 2024 at 10:30 gives "5/15/2024". The 10:30 is not taken over, so WhenTime stays empty.
    TFixedClock clock(EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0), 1000);
    const TTaskDataRec rec = GetDefaultTaskDataRec(4);
    EXPECT_EQ(rec.WhenDate, u"5/15/2024");
    EXPECT_EQ(rec.WhenTime, u"");
    EXPECT_EQ(rec.TaskTypeID, 4);
    EXPECT_EQ(rec.AppealID, 0);
    EXPECT_EQ(rec.ApptLength, 30);
    EXPECT_FALSE(rec.RecurrenceChanged);
    EXPECT_FALSE(rec.IsRecurring);
    // The arguments run: type, interval, day-of-week mask, instance, day of month, month,
    // regenerate, no end date, occurrences. The count of 10 is carried even though the pattern has
    // no end date.
    EXPECT_EQ(rec.Pattern, MakePattern(0, 1, 0, 1, 1, 1, false, true, 10));
    EXPECT_EQ(rec.Status, 0);
    EXPECT_EQ(rec.Importance, 1);
    EXPECT_EQ(rec.Sensitivity, 0);
    EXPECT_EQ(rec.BusyStatus, 0);
    EXPECT_EQ(rec.AllDayEvent, 0);
    EXPECT_EQ(rec.StartDate, u"");
    EXPECT_EQ(rec.TaskDesc, u"");
}

class TaskTableOnDatabaseTest : public ZelDatabaseTest {
protected:
    void SetUp() override
    {
        AddContactLookups();
        AddContact(11);
        AddContact(12);
        // The order counts: the HistoryType rows come before the TaskType rows that name them. The
        // tests rely on task types 1 and 3 and on appeal 7 being there.
        for (const char16_t* sql :
             {u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Appointment')",
              u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'To Do')",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (1, 'Appointment', 1)",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'To Do', 3)",
              u"INSERT INTO Appeal (AppealID, Description) VALUES (0, 'None')",
              u"INSERT INTO Appeal (AppealID, Description) VALUES (7, 'Spring')"})
            ExecuteRaw(sql);
        FTasks.SetConnection(&Open());
        FTasks.Open();
    }

    // A task the way other modules add one: contact, type, text and day.
    Integer AddTask(Integer ContactID, const WideString& Desc)
    {
        FTasks.Append();
        FTasks.SetQContactID(ContactID);
        FTasks.SetQTaskTypeID(3);
        FTasks.SetQTaskDesc(Desc);
        // One test expects this day as the literal "5/15/2024", so the fixture depends on Today()
        // being held at that date.
        FTasks.SetQWhenDate(Today());
        FTasks.Post();
        // The ID is read after Post, while the table still stands on the row just added. Callers
        // may go on with Edit without moving to it first.
        return FTasks.GetQID();
    }

    // Runs SQL through the open connection, then reads the table afresh and
    // stands on the task.
    void Execute(const WideString& SQL, Integer TaskID)
    {
        FConnection->Execute(SQL);
        Reread(TaskID);
    }
    void Reread(Integer TaskID)
    {
        // Reopening makes the checks that follow look at what the database holds instead of values
        // still kept by the open table. ForceID is needed because reopening loses the position.
        FTasks.Close();
        FTasks.Open();
        FTasks.ForceID(TaskID);
    }
    // Marks the task as last edited long ago, so that a write shows.
    void BackdateLastEdit(Integer TaskID)
    {
        // 1 January reads the same whether day or month comes first, so the literal agrees with
        // the EncodeDate value in WasWritten.
        Execute(u"UPDATE Task SET LastEdit = #1/1/2020# WHERE TaskID = " + IntToStr(TaskID), TaskID);
    }
    // Means something only after BackdateLastEdit, and for the task the table stands on. A row
    // that was never backdated counts as written whatever the code under test did.
    bool WasWritten() const { return FTasks.GetQLastEdit() != EncodeDate(2020, 1, 1); }

    TTaskDataRec Start()
    {
        TTaskDataRec rec;
        // Reads the current row, so the result depends on the last move of the table.
        FTasks.StartTaskDataRec(rec);
        return rec;
    }

    TOrvTaskTable FTasks{nullptr};
};

TEST_F(TaskTableOnDatabaseTest, ATaskAddedWithItsBasicsGetsTheColumnDefaults)
{
    const Integer id = AddTask(11, u"Thank you for your gift");
    Reread(id);
    EXPECT_EQ(FTasks.GetQContactID(), 11);
    EXPECT_EQ(FTasks.GetQWhenDate(), Today());
    EXPECT_TRUE(FTasks.FieldByName(u"WhenTime")->IsNull());
    EXPECT_EQ(FTasks.SyncItemDescription(), u"Thank you for your gift");
    // A bare row has length 0, unlike the 30 minutes of GetDefaultTaskDataRec: that default
    // belongs to the record and not to the column.
    EXPECT_EQ(FTasks.GetQApptLength(), 0);
    EXPECT_EQ(FTasks.GetQImportance(), 1u);
    EXPECT_EQ(FTasks.GetQAppealID(), 0);
    // The getter gives 0 for a null appeal, as the line before shows, so null and a stored 0 can
    // be told apart only through the field itself.
    EXPECT_TRUE(FTasks.FieldByName(u"AppealID")->IsNull());
    EXPECT_EQ(FTasks.GetQStartDate(), 0);
    EXPECT_FALSE(FTasks.GetQIsRecurring());
    EXPECT_EQ(FTasks.GetPattern(), GetDefaultPattern());

    const TTaskDataRec rec = Start();
    EXPECT_EQ(rec.WhenDate, u"5/15/2024");
    EXPECT_EQ(rec.WhenTime, u"");
    EXPECT_EQ(rec.Importance, 1);
    EXPECT_EQ(rec.Pattern, GetDefaultPattern());
}

TEST_F(TaskTableOnDatabaseTest, PatternsRoundTripThroughTheRecurrenceColumns)
{
    const Integer id = AddTask(11, u"Call");
    // Every field distinct, so that two swapped columns would show.
    const TRecurrencePattern distinct = MakePattern(6, 2, 34, 5, 17, 11, true, false, 4);
    FTasks.Edit();
    FTasks.SetPattern(distinct);
    FTasks.Post();
    Reread(id);
    EXPECT_FALSE(FTasks.GetQIsRecurring()); // the pattern leaves IsRecurring alone
    // The columns are read by name here because a round trip alone would not notice if SetPattern
    // and GetPattern both swapped the same two columns.
    const struct {
        const char16_t* Column;
        Integer Value;
    } columns[] = {{u"RecurrenceType", 6}, {u"Interval", 2},     {u"DayOfWeekMask", 34}, {u"Instance", 5},
                   {u"DayOfMonth", 17},    {u"MonthOfYear", 11}, {u"Occurrences", 4}};
    for (const auto& column : columns)
        EXPECT_EQ(FTasks.FieldByName(column.Column)->AsInteger(), column.Value) << Utf16ToUtf8(column.Column);
    EXPECT_TRUE(FTasks.FieldByName(u"Regenerate")->AsBoolean());
    EXPECT_FALSE(FTasks.FieldByName(u"NoEndDate")->AsBoolean());

    // The patterns are written over one another in the same row, so a column that SetPattern
    // skipped would still hold the previous value. Zeros have to survive too, as in the last
    // pattern with mask 0 and 0 occurrences.
    for (const TRecurrencePattern& pattern :
         {distinct, GetDefaultPattern(), MakePattern(1, 3, 65, 1, 1, 1, false, true, 10),
          MakePattern(3, 1, 62, 2, 1, 1, false, false, 1), MakePattern(5, 1, 0, 1, 29, 2, false, true, 0)}) {
        FTasks.Edit();
        FTasks.SetPattern(pattern);
        FTasks.Post();
        Reread(id);
        EXPECT_EQ(FTasks.GetPattern(), pattern) << pattern.RecurrenceType;
    }
}

TEST_F(TaskTableOnDatabaseTest, ANegativeEnumerationValueIsOutOfRange)
{
    const Integer id = AddTask(11, u"Call");
    // The update needs no task filter because the table holds a single task. Moving to the row
    // still succeeds; the error comes when a getter converts the negative number.
    Execute(u"UPDATE Task SET BusyStatus = -1, DayOfWeekMask = -2", id);
    EXPECT_THROW(FTasks.GetQBusyStatus(), ERangeError);
    EXPECT_THROW(FTasks.GetPattern(), ERangeError);
    // Filling the record reads these columns as well, so the same error reaches whoever opens the
    // task for editing.
    EXPECT_THROW(Start(), ERangeError);
    // The failed reads leave the table usable, and a column with a valid value can still be read.
    EXPECT_EQ(FTasks.GetQStatus(), 0u);
}

TEST_F(TaskTableOnDatabaseTest, TheRecordShowsTheRowAndForcedWritesEveryField)
{
    const Integer id = AddTask(11, u"Visit");
    TTaskDataRec rec = GetDefaultTaskDataRec(1);
    rec.WhenDate = u"6/3/2024";
    rec.WhenTime = u"2:30:00 PM";
    rec.AppealID = 7;
    rec.TaskDesc = u"Visit the Smiths";
    rec.ApptLength = 90;
    rec.IsRecurring = true;
    rec.Pattern = MakePattern(1, 2, 10, 1, 1, 1, false, false, 6);
    rec.StartDate = u"6/1/2024";
    rec.Status = 1;
    rec.Importance = 2;
    rec.PercentComplete = 25;
    rec.Sensitivity = 3;
    rec.TotalWork = 60;
    rec.ActualWork = 15;
    rec.Notes = u"Bring the photos\r\nand the letter";
    rec.Mileage = u"42";
    rec.BillingInfo = u"none";
    rec.Companies = u"Acme";
    rec.Categories = u"Visits";
    rec.AllDayEvent = 1;
    rec.BusyStatus = 2;
    rec.Location = u"Their home";

    // Old and new are the same record, so no field counts as changed and the writes come from the
    // last argument alone. It also overrides RecurrenceChanged, which is false in this record, yet
    // the recurrence is expected in the row.
    TOrvTaskTable::ApplyTaskDataRec(FTasks, rec, rec, true);
    EXPECT_FALSE(FTasks.InEditMode());
    Reread(id);
    EXPECT_EQ(FTasks.GetQWhenDate(), static_cast<TOrvDate>(EncodeDate(2024, 6, 3)));
    // A time is stored as a fraction of a day, 14.5 / 24 for 2:30 PM, hence the comparison with
    // tolerance.
    EXPECT_DOUBLE_EQ(FTasks.GetQWhenTime(), EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(FTasks.GetQStartDate(), static_cast<TOrvDate>(EncodeDate(2024, 6, 1)));
    EXPECT_EQ(FTasks.GetQAppealID(), 7);
    EXPECT_TRUE(FTasks.GetQAllDayEvent());
    EXPECT_EQ(FTasks.GetQSensitivity(), 3u);
    EXPECT_TRUE(FTasks.GetQIsRecurring());

    TTaskDataRec back = Start();
    EXPECT_EQ(back.StartDate, u"6/1/2024");
    // The flag tells of a user's edit and has no part in the stored row, so a record freshly read
    // starts with it false.
    EXPECT_FALSE(back.RecurrenceChanged);
    EXPECT_EQ(back.WhenDate, rec.WhenDate);
    EXPECT_EQ(back.WhenTime, rec.WhenTime);
    // AddTask gave the row type 3, so the 1 shows that the forced write replaces the task type as
    // well.
    EXPECT_EQ(back.TaskTypeID, 1);
    EXPECT_EQ(back.Pattern, rec.Pattern);
    for (const auto& [actual, expected] : {std::pair{back.TaskDesc, rec.TaskDesc}, {back.Notes, rec.Notes},
                                           {back.Mileage, rec.Mileage}, {back.BillingInfo, rec.BillingInfo},
                                           {back.Companies, rec.Companies}, {back.Categories, rec.Categories},
                                           {back.Location, rec.Location}})
        EXPECT_EQ(actual, expected);
    for (const auto& [actual, expected] :
         {std::pair{back.AppealID, 7}, {back.ApptLength, 90}, {back.Status, 1}, {back.Importance, 2},
          {back.PercentComplete, 25}, {back.Sensitivity, 3}, {back.TotalWork, 60}, {back.ActualWork, 15},
          {back.AllDayEvent, 1}, {back.BusyStatus, 2}})
        EXPECT_EQ(actual, expected);
}

TEST_F(TaskTableOnDatabaseTest, AnUnchangedRecordWritesNothing)
{
    const Integer id = AddTask(11, u"Call");
    // The backdate comes before the record is read and applied, otherwise the stamp from adding
    // the task would look like a write.
    BackdateLastEdit(id);
    const TTaskDataRec rec = Start();
    TOrvTaskTable::ApplyTaskDataRec(FTasks, rec, rec, false);
    EXPECT_FALSE(FTasks.InEditMode());
    Reread(id);
    EXPECT_FALSE(WasWritten());
}

TEST_F(TaskTableOnDatabaseTest, AMultiTaskEditWritesOnlyTheChangedFieldWhereItDiffers)
{
    const Integer shown = AddTask(11, u"Call");
    FTasks.Edit();
    FTasks.SetQNotes(u"about the first");
    FTasks.SetQLocation(u"Home");
    FTasks.Post();
    const Integer other = AddTask(12, u"Visit");
    FTasks.Edit();
    FTasks.SetQNotes(u"about the second");
    FTasks.SetQLocation(u"Office");
    FTasks.Post();
    // This task already has the text that the edit will set, which makes it the case where the
    // records differ but the row does not.
    const Integer already = AddTask(12, u"Letter");
    BackdateLastEdit(already);

    // The editor shows the first task; the user changes its text only.
    FTasks.ForceID(shown);
    const TTaskDataRec oldRec = Start();
    TTaskDataRec newRec = oldRec;
    newRec.TaskDesc = u"Letter";

    FTasks.ForceID(other);
    // The records come from the first task while the table stands on the second. TaskDesc went
    // from "Call" to "Letter" and the row says "Visit", so it is written. Notes and Location are
    // equal in both records, so the row keeps its own although they differ from the record's.
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    Reread(other);
    EXPECT_EQ(FTasks.GetQTaskDesc(), u"Letter");
    EXPECT_EQ(FTasks.GetQNotes(), u"about the second");
    EXPECT_EQ(FTasks.GetQLocation(), u"Office");
    EXPECT_EQ(FTasks.GetQContactID(), 12);

    // A task that already has the text is not touched.
    FTasks.ForceID(already);
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    EXPECT_FALSE(FTasks.InEditMode());
    Reread(already);
    EXPECT_FALSE(WasWritten());
}

TEST_F(TaskTableOnDatabaseTest, NoAppealIsStoredAsNull)
{
    const Integer id = AddTask(11, u"Call");
    Execute(u"UPDATE Task SET AppealID = 7", id);
    TTaskDataRec oldRec = Start();
    TTaskDataRec newRec = oldRec;
    // In the record 0 stands for no appeal; going from 7 to 0 must leave null in the column and
    // not the number.
    newRec.AppealID = 0;
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    Reread(id);
    EXPECT_TRUE(FTasks.FieldByName(u"AppealID")->IsNull());

    // A row that holds 0 is cleared even when the appeal was not changed.
    Execute(u"UPDATE Task SET AppealID = 0", id);
    oldRec = Start();
    EXPECT_EQ(oldRec.AppealID, 0);
    // The two records are identical, so the clearing here is triggered by what the row holds and
    // not by a difference between them.
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, oldRec, false);
    Reread(id);
    EXPECT_TRUE(FTasks.FieldByName(u"AppealID")->IsNull());
}

TEST_F(TaskTableOnDatabaseTest, TimeAndAllDayTextsReachTheirColumns)
{
    const Integer id = AddTask(11, u"Call");
    const struct {
        const char16_t* WhenTime;
        Integer AllDayEvent;
        bool TimeIsNull;
        bool AllDay;
    } cases[] = {{u"9:15:00 AM", 1, false, true}, {u"", 0, true, false}, {u"11:00:00 PM", 2, false, true},
                 {u"", -1, true, true}};
    // Each case starts from the row the previous one left. The second therefore has to remove 9:15
    // and the all-day mark, and the fourth removes 11 PM while the mark stays. For AllDayEvent 1,
    // 2 and -1 all count as true.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.WhenTime) + " " + std::to_string(c.AllDayEvent));
        const TTaskDataRec oldRec = Start();
        TTaskDataRec newRec = oldRec;
        newRec.WhenTime = c.WhenTime;
        newRec.AllDayEvent = c.AllDayEvent;
        TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
        Reread(id);
        EXPECT_EQ(FTasks.FieldByName(u"WhenTime")->IsNull(), c.TimeIsNull);
        EXPECT_EQ(Start().WhenTime, c.WhenTime);
        EXPECT_EQ(FTasks.GetQAllDayEvent(), c.AllDay);
    }
}

TEST_F(TaskTableOnDatabaseTest, ATimeThatDoesNotParseLeavesTheRowInEditMode)
{
    AddTask(11, u"Call");
    const TTaskDataRec oldRec = Start();
    TTaskDataRec newRec = oldRec;
    newRec.TaskDesc = u"Call back";
    newRec.WhenTime = u"half past";
    // The error comes after the row has entered edit mode, and ApplyTaskDataRec does not leave
    // that mode itself. The caller has to Cancel, which also drops any new text already put in the
    // row.
    EXPECT_THROW(TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false), EConvertError);
    EXPECT_TRUE(FTasks.InEditMode());
    FTasks.Cancel();
    EXPECT_EQ(FTasks.GetQTaskDesc(), u"Call");
}

TEST_F(TaskTableOnDatabaseTest, TheRecurrenceIsWrittenOnlyWhenMarkedChanged)
{
    const Integer id = AddTask(11, u"Call");
    const TRecurrencePattern weekly = MakePattern(1, 1, 2, 1, 1, 1, false, true, 10);
    FTasks.Edit();
    FTasks.SetQIsRecurring(true);
    FTasks.SetPattern(weekly);
    FTasks.Post();
    BackdateLastEdit(id);

    const TTaskDataRec oldRec = Start();
    TTaskDataRec newRec = oldRec;
    newRec.IsRecurring = false;
    newRec.Pattern = MakePattern(2, 1, 0, 1, 15, 1, false, true, 10);
    // Both the recurring flag and the pattern differ, but RecurrenceChanged is still false from
    // Start, so neither reaches the row.
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    Reread(id);
    EXPECT_FALSE(WasWritten());
    EXPECT_TRUE(FTasks.GetQIsRecurring());
    EXPECT_EQ(FTasks.GetPattern(), weekly);

    // Marked changed but the same: nothing to write.
    newRec = oldRec;
    newRec.RecurrenceChanged = true;
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    Reread(id);
    EXPECT_FALSE(WasWritten());

    // Ending the recurrence keeps the pattern's values in the row.
    newRec.IsRecurring = false;
    // RecurrenceChanged is still true from the step above. No new backdate is needed, since the
    // two applies before this one wrote nothing.
    TOrvTaskTable::ApplyTaskDataRec(FTasks, oldRec, newRec, false);
    Reread(id);
    EXPECT_TRUE(WasWritten());
    EXPECT_FALSE(FTasks.GetQIsRecurring());
    EXPECT_EQ(FTasks.GetPattern(), weekly);
}

TEST_F(TaskTableOnDatabaseTest, AGroupTaskGivesEveryContactItsOwnCopy)
{
    TOrvZelTable contacts(nullptr, scContact);
    contacts.SetConnection(FConnection.get());
    contacts.Open();
    TTaskDataRec rec = GetDefaultTaskDataRec(1);
    rec.TaskDesc = u"Prayer letter";
    rec.WhenTime = u"9:00:00 AM";
    rec.IsRecurring = true;
    rec.Pattern = MakePattern(2, 1, 0, 1, 1, 1, false, true, 10);
    // ForEachRecord calls the bound method for the contacts it visits and passes on the pointer to
    // rec, so rec has to live until the call returns. The new tasks are added through the
    // fixture's own table.
    contacts.ForEachRecord(nullptr, u"Scheduling", false, std::bind_front(&TOrvTaskTable::AddToTaskWithPTDR, &FTasks),
                           &rec);

    std::vector<Integer> contactIDs;
    FTasks.Close();
    FTasks.Open();
    // No task was added by hand in this test, so the IDs found here are those the group action
    // made.
    for (const Integer id : FTasks.GetIDs()) {
        FTasks.ForceID(id);
        contactIDs.push_back(FTasks.GetQContactID());
        EXPECT_EQ(FTasks.GetQTaskDesc(), u"Prayer letter");
        EXPECT_EQ(FTasks.GetQTaskTypeID(), 1);
        EXPECT_EQ(FTasks.GetQWhenDate(), Today());
        EXPECT_DOUBLE_EQ(FTasks.GetQWhenTime(), EncodeTime(9, 0, 0, 0));
        EXPECT_EQ(FTasks.GetQApptLength(), 30);
        EXPECT_TRUE(FTasks.FieldByName(u"AppealID")->IsNull());
        EXPECT_TRUE(FTasks.FieldByName(u"StartDate")->IsNull());
        // RecurrenceChanged was never set, yet the recurrence is there: a new task takes it from
        // the record without the mark an edit needs.
        EXPECT_TRUE(FTasks.GetQIsRecurring());
        EXPECT_EQ(FTasks.GetPattern(), rec.Pattern);
    }
    // Sorting frees the check from the order in which tasks were made or listed. The exact
    // comparison also catches a contact that got two copies or none.
    std::sort(contactIDs.begin(), contactIDs.end());
    EXPECT_EQ(contactIDs, (std::vector<Integer>{11, 12}));
}

} // namespace

/*
 * Runs the dialogs for clearing tasks and logging attempts against a test database and checks what
 * they leave in Task, History and Contact. A test adds its rows, queues with WhenShown the answer
 * to each form it expects, and then makes the call that opens the form. The answer has to be
 * queued first, because the call does not return until the form is closed. After that the tables
 * are read back by SQL.
 */
#include "OrvTaskTableClearFrm.h"

#include "CheckZelPhaseFrm.h"
#include "OrvHistoryEditForm.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

namespace {

class TaskClearTest : public TaskDatabaseTest {
protected:
    // Requery comes first so that ZelData->Task sees the rows that AddTask and ExecuteRaw put into
    // the table.
    void Clear(const std::vector<WideString>& IDs)
    {
        ZelData->Task->Requery();
        ClearTaskIDs(Db(), IDs);
    }
    Integer TaskCount(Integer ID) { return IntOf(u"SELECT COUNT(*) FROM Task WHERE TaskID = " + IntToStr(ID)); }
    WideString LastNotes() { return TextOf(u"SELECT Notes FROM History ORDER BY WhenArchived DESC"); }
};

TEST_F(TaskClearTest, TheHistoryNotesCarryTheTasksValues)
{
    // Columns and Values extend the INSERT and must match in number and order. The cases show that
    // a zero such as ActualWork is left out, that the ruler line appears only between values and
    // notes, and that a task of type 1 lists AllDayEvent but not its TotalWork of 60.
    const struct {
        const char16_t* Columns;
        const char16_t* Values;
        Integer TaskType;
        const char16_t* Notes;
    } cases[] = {
        {u", TotalWork, ActualWork, Mileage, Companies, Notes", u", 90, 0, '12', 'X', 'Talked.'", 3,
         u"TotalWork=90\r\nMileage=12\r\nCompanies=X\r\n=====================================\r\nTalked."},
        {u", Notes", u", 'Only notes'", 3, u"Only notes"},
        {u"", u"", 3, u""},
        {u", Location, AllDayEvent, TotalWork", u", 'Office', -1, 60", 1, u"Location=Office\r\nAllDayEvent=TRUE"},
    };
    // Raised before each use, so the cases get their own rows, 101 to 104.
    Integer id = 100;
    for (const auto& c : cases) {
        AddTask(++id, 11, c.TaskType, u"5/10/2024", c.Columns, c.Values);
        ZelData->Task->Requery();
        ZelData->Task->ForceID(id);
        EXPECT_EQ(MakeHistoryNotesForTask(ZelData->Task), c.Notes);
    }
}

TEST_F(TaskClearTest, ClearingLogsHistoryAndDeletesTheTask)
{
    // Contact 11 is the one whose name the form shows as "P11 L11".
    AddTask(1, 11, 1, u"5/10/2024", u", WhenTime, TaskDesc, Location", u", #14:00:00#, 'Visit', 'Office'");
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) {
        EXPECT_EQ(form->NameEdit->Text(), u"P11 L11");
        EXPECT_EQ(form->TaskEdit->Text(), u"Visit");
        EXPECT_EQ(form->TypeEdit->Text(), u"Appointment");
        EXPECT_FALSE(form->ScheduleNew->Visible());
        EXPECT_EQ(GetIntBox(form->ResultBox), 1);
        // Moves the result away from its preset 1, so that the 2 found in History below can only
        // come from the form.
        SetIntBox(form->ResultBox, 2);
        form->OKBtn->Click();
    });
    Clear({u"1"});
    EXPECT_EQ(TaskCount(1), 0);
    EXPECT_EQ(IntOf(u"SELECT HistoryResultID FROM History WHERE ContactID = 11"), 2);
    EXPECT_EQ(TextOf(u"SELECT TaskDesc FROM History WHERE ContactID = 11"), u"Visit");
    // An appointment is archived at its own date and time.
    Variant when;
    GetSqlResultDef(Db(), u"SELECT WhenArchived FROM History WHERE ContactID = 11", Variant(0.0), when);
    // 14:00 is 14/24 of a day. The tolerance of 1e-6 day is about 0.09 seconds, enough for
    // rounding in the stored date.
    EXPECT_NEAR(when.AsDouble(), EncodeDate(2024, 5, 10) + 14.0 / 24, 1e-6);
    EXPECT_EQ(LastNotes(), u"Location=Office");

    // Cancel writes nothing.
    AddTask(2, 11, 3, u"5/10/2024");
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) { form->CancelBtn->Click(); });
    Clear({u"2"});
    EXPECT_EQ(TaskCount(2), 1);
    // The one row is that of the first clearing.
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History"), 1);
}

TEST_F(TaskClearTest, ARecurringTaskMovesOnUntilItsLastOccurrence)
{
    // Weekly on Friday 10 May 2024, 3 occurrences left.
    AddRecurringTask(1, 11, 3, u"5/10/2024", 1, 1, 32, false, false, 3);
    // Progress is set to non-zero values so that the zeros checked below prove a reset for the
    // next occurrence.
    ExecuteRaw(u"UPDATE Task SET PercentComplete = 50, Status = 1 WHERE TaskID = 1");
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) {
        EXPECT_TRUE(form->ScheduleNew->Visible());
        EXPECT_TRUE(form->NewTaskDate->Visible());
        // One week after 10 May.
        EXPECT_EQ(form->NewTaskDate->Date(), EncodeDate(2024, 5, 17));
        ScreenshotForm(form, "TaskClearForm");
        form->OKBtn->Click();
    });
    Clear({u"1"});
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE TaskID = 1"), WideString(u"5/17/2024"));
    // Clearing used up one of the 3 occurrences; the row stays and carries the next date.
    EXPECT_EQ(IntOf(u"SELECT Occurrences FROM Task WHERE TaskID = 1"), 2);
    EXPECT_EQ(IntOf(u"SELECT PercentComplete FROM Task WHERE TaskID = 1"), 0);
    EXPECT_EQ(IntOf(u"SELECT Status FROM Task WHERE TaskID = 1"), 0);

    // With one occurrence left there is nothing to move on to: the form offers no new date, and
    // clearing deletes the row as for a single task.
    ExecuteRaw(u"UPDATE Task SET Occurrences = 1 WHERE TaskID = 1");
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) {
        EXPECT_FALSE(form->ScheduleNew->Visible());
        form->OKBtn->Click();
    });
    Clear({u"1"});
    EXPECT_EQ(TaskCount(1), 0);
}

TEST_F(TaskClearTest, ARegeneratingTaskDoneLateIsPlannedFromToday)
{
    // Every 2 weeks after completion; due 1 May, done 15 May.
    AddRecurringTask(1, 11, 3, u"5/1/2024", 1, 2, 0, true, true, 0);
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) {
        // Two weeks are counted from the day of completion: 15 May + 14 days = 29 May. Counted
        // from the due date it would be 15 May.
        EXPECT_EQ(form->NewTaskDate->Date(), EncodeDate(2024, 5, 29));
        form->OKBtn->Click();
    });
    Clear({u"1"});
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE TaskID = 1"), WideString(u"5/29/2024"));
    // The series has no end date, so its count of 0 is not taken down.
    EXPECT_EQ(IntOf(u"SELECT Occurrences FROM Task WHERE TaskID = 1"), 0);
}

TEST_F(TaskClearTest, SeveralTasksShareOneAnswerAndOnePhaseQuestion)
{
    ExecuteRaw(u"UPDATE Contact SET ZelPhaseID = 10 WHERE ContactID = 11");
    ExecuteRaw(u"UPDATE Contact SET ZelPhaseID = 30 WHERE ContactID = 12");
    AddTask(1, 11, 40, u"5/10/2024");
    // A daily series without end, next to the single task of contact 11, so one clearing covers
    // both outcomes.
    AddRecurringTask(2, 12, 40, u"5/10/2024", 0, 1, 0, false, true, 0);
    WhenShown<TOrvTaskTableClearForm>([](TOrvTaskTableClearForm* form) {
        EXPECT_EQ(form->NameEdit->Text(), u"The 2 selected tasks");
        EXPECT_EQ(form->ScheduleNew->Caption(), u"Schedule new task for recurring items.");
        EXPECT_TRUE(form->ScheduleNew->Visible());
        EXPECT_FALSE(form->NewTaskDate->Visible());
        form->OKBtn->Click();
    });
    // Queued once, like the form above, although two contacts are concerned: one Yes moves both,
    // from phases 10 and 30, to 50.
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) {
        EXPECT_EQ(form->PromptLbl->Caption(), u"Would you like to change the Zel Phase for all 2 contacts?");
        EXPECT_EQ(GetIntBox(form->ListTableComboBox1), 50);
        form->YesBtn->Click();
    });
    Clear({u"1", u"2"});
    EXPECT_EQ(TaskCount(1), 0);
    // The recurring task follows its own pattern, one day on from 10 May, while the single one is
    // deleted.
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE TaskID = 2"), WideString(u"5/11/2024"));
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History"), 2);
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Contact WHERE ZelPhaseID = 50"), 2);
}

TEST_F(TaskClearTest, AnAttemptCancelledInTheEditorLeavesNoHistory)
{
    AddTask(1, 11, 20, u"5/10/2024", u", TaskDesc", u", 'Ring'");
    ZelData->Task->Requery();
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) {
        EXPECT_EQ(GetIntBox(form->HistoryResultCombo), 3);
        form->CancelBtn->Click();
    });
    LogAttemptForTask(Db(), 1);
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History"), 0);
    EXPECT_EQ(TaskCount(1), 1);

    // The same attempt confirmed with OK: one History row with the preset result 3. The task stays
    // in both cases, since an attempt does not complete it.
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) { form->OKBtn->Click(); });
    LogAttemptForTask(Db(), 1);
    EXPECT_EQ(IntOf(u"SELECT HistoryResultID FROM History"), 3);
    EXPECT_EQ(TaskCount(1), 1);
}

} // namespace

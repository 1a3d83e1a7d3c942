/*
 * Checks the length and status helpers against small tables of cases, then drives the whole dialog
 * against a seeded test database. A dialog test first registers a script with WhenShown, because
 * the later call to NewTask, GroupScheduleTask or EditTaskIDs shows the form and returns only
 * after the script has clicked OK. The script checks and changes the controls, and SQL queries
 * then check what reached the Task table. Handlers are often called directly after a control is
 * set, so those steps do not depend on the control raising its own event.
 */
#include "OrvTaskEditForm.h"

#include "CoolCalendar.h"
#include "MeetingView.h"
#include "OrvRecurEditFrm.h"
#include "OrvSeededTables.h"
#include "TaskTestDatabase.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskLengthTest, LengthsShowInTheLargestWholeUnit)
{
    // 120 divides by 60 but not by 1440, so it shows as 2 hours; 90 divides by neither and stays
    // 90 minutes.
    const struct {
        Integer Minutes;
        const char16_t* Number;
        Integer Unit;
    } cases[] = {{120, u"2", 60}, {1440, u"1", 1440}, {90, u"90", 1}, {0, u"0", 1440}, {-2, u"-N/A-", -2}};
    for (const auto& c : cases) {
        WideString number;
        Integer unit = 0;
        LengthToText(c.Minutes, number, unit);
        EXPECT_EQ(number, c.Number);
        EXPECT_EQ(unit, c.Unit);
        // The text must read back to the same minutes. The fallback 77 equals none of the cases,
        // so a number that failed to parse would show up here.
        EXPECT_EQ(LengthFromText(number, unit, 77), c.Minutes);
    }
    EXPECT_EQ(LengthFromText(u"two", 60, 77), 77);
}

TEST(TaskStatusTest, PercentDoneMovesTheStatus)
{
    // Only status 2 gives way to a lower percentage: 50 turns it into 1 and 0 turns it into 0,
    // while 3 at 50 and 1 at 0 stay as they are.
    const struct {
        Integer Percent, Status, Expected;
    } cases[] = {{100, 0, 2}, {50, 2, 1}, {0, 2, 0}, {50, 3, 3}, {0, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(StatusForPercent(c.Percent, c.Status), c.Expected);
}

class TaskEditFormTest : public TaskDatabaseTest {
protected:
    // The name is fixed to P11 whichever contact is planned; the row is tied to its contact by
    // ContactID alone.
    void PlanFor(Integer ContactID, Integer TaskType)
    {
        NewTask(ZelData->Contact, ZelData->Task, ZelData->TaskType, ZelData->TaskReason, ZelData->Appeal, u"P11",
                ContactID, TaskType);
    }
    // Sets the text and then calls the change handler itself, as typing would; an edit without a
    // handler just takes the text.
    static void Type(TOrvEdit* Edit, const WideString& Text)
    {
        Edit->SetText(Text);
        if (Edit->OnChange)
            Edit->OnChange(Edit);
    }
};

TEST_F(TaskEditFormTest, ANewAllDayAppointmentIsStoredAtMidnightForADay)
{
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        EXPECT_EQ(form->Caption(), u"Schedule Task");
        EXPECT_EQ(form->NameEdit->Text(), u"P11");
        EXPECT_TRUE(form->ApptPanel->Visible());
        EXPECT_FALSE(form->TaskPanel->Visible());
        EXPECT_TRUE(form->LengthEdit->Visible());
        EXPECT_EQ(form->RecurLbl->Text(), u"once");
        // Typed before All Day is ticked, so the 1440 stored at the end proves that the all-day
        // choice overrides a length already entered.
        form->LengthEdit->SetText(u"45");
        form->AllDayBox->SetChecked(true);
        form->TaskTypeComboChange(form->AllDayBox);
        EXPECT_FALSE(form->LengthEdit->Visible());
        EXPECT_FALSE(form->WhenTime->Visible());
        form->ReasonEdit->SetText(u"Conference");
        ScreenshotForm(form, "TaskEditForm");
        form->OKBtn->Click();
    });
    PlanFor(11, 1);
    EXPECT_EQ(IntOf(u"SELECT ApptLength FROM Task WHERE ContactID = 11"), 1440);
    // Midnight is a real time value here, unlike the NULL that a task without a time stores.
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Task WHERE ContactID = 11 AND WhenTime = #00:00:00#"), 1);
    EXPECT_EQ(TextOf(u"SELECT TaskDesc FROM Task WHERE ContactID = 11"), u"Conference");
    // The script never touches the date, so this is the one the dialog opened with.
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE ContactID = 11"), u"5/15/2024");
}

TEST_F(TaskEditFormTest, TheDialogsDatesTimesAndPercentFollowEachOther)
{
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        EXPECT_TRUE(form->TaskPanel->Visible());
        EXPECT_FALSE(form->AllDayBox->Visible());
        form->CoolCalendar1->SetDate(EncodeDate(2024, 6, 3));
        form->CoolCalendar1Change(form->CoolCalendar1);
        EXPECT_EQ(form->WhenDate->Text(), u"6/3/2024");
        EXPECT_EQ(form->MeetingView1->FirstDate(), static_cast<TOrvDate>(EncodeDate(2024, 6, 3)));
        // Times are fractions of a day: 615 minutes / 1440 is 10:15, and the click is expected to
        // land on 10:00, the start of the hour.
        form->MeetingView1TimeClick(form->MeetingView1, 0, (10 * 60 + 15) / 1440.0);
        EXPECT_EQ(form->WhenTime->Text(), u"10:00:00 AM");
        EXPECT_TRUE(form->AnyTimeBtn->Enabled());
        // Clearing the time also disables the button, and the empty text is what becomes NULL in
        // the WhenTime query below.
        form->AnyTimeBtn->Click();
        EXPECT_EQ(form->WhenTime->Text(), u"");
        EXPECT_FALSE(form->AnyTimeBtn->Enabled());
        Type(form->PctDoneEdit, u"100");
        EXPECT_EQ(GetIntBox(form->StatusBox), 2);
        Type(form->PctDoneEdit, u"50");
        EXPECT_EQ(GetIntBox(form->StatusBox), 1);
        // There is no month 13, so leaving the field must bring back the last good date, and that
        // date is the one stored. The complaint is checked after the dialog closes.
        form->WhenDate->SetText(u"13/45/2024");
        form->WhenDateExit(form->WhenDate);
        EXPECT_EQ(form->WhenDate->Text(), u"6/3/2024");
        form->OKBtn->Click();
    });
    PlanFor(12, 3);
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE ContactID = 12"), u"6/3/2024");
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Task WHERE ContactID = 12 AND WhenTime IS NULL"), 1);
    EXPECT_EQ(IntOf(u"SELECT PercentComplete FROM Task WHERE ContactID = 12"), 50);
    EXPECT_EQ(IntOf(u"SELECT Status FROM Task WHERE ContactID = 12"), 1);
    // Stops the test here if no prompt was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(FPrompts.empty());
    EXPECT_NE(FPrompts.back().find(u"'13/45/2024' is not a valid date"), WideString::npos);
}

TEST_F(TaskEditFormTest, AGroupTaskGivesEveryContactARowAndOneBroadcast)
{
    TOrvFilteredContactTable* group = ZelData->DisplayContact;
    group->Requery();
    ASSERT_EQ(group->RecordCount(), 3);
    // Counts notifications on the task channel. Three rows are added but only one notification may
    // arrive, so the inserts have to be announced together.
    int broadcasts = 0;
    TZelDataChangeNotifier listener(nullptr);
    listener.SetZelChannel(scTask);
    listener.SetZelConnection(Db());
    listener.OnDataChange = [&broadcasts](TObject*) { ++broadcasts; };
    // Records the question and answers yes, so that planning goes past the confirmation for the
    // group.
    SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
        FPrompts.push_back(Request.Text);
        return IDYES;
    });
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        EXPECT_EQ(form->NameEdit->Text(), u"Current Group");
        EXPECT_EQ(GetIntBox(form->TaskTypeCombo), 3);
        form->ReasonEdit->SetText(u"Send the newsletter");
        form->OKBtn->Click();
    });
    GroupScheduleTask(group, ZelData->Task, ZelData->TaskType, ZelData->Appeal, ZelData->TaskReason);
    EXPECT_EQ(FPrompts.back(), u"Are you sure you want to schedule this task for all 3 contacts in this group?");
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Task WHERE TaskDesc = 'Send the newsletter'"), 3);
    // Counts over the whole table, so it also shows that no other contact has a task.
    EXPECT_EQ(IntOf(u"SELECT COUNT(DISTINCT ContactID) FROM Task"), 3);
    EXPECT_EQ(broadcasts, 1);
}

TEST_F(TaskEditFormTest, EditingSeveralTasksWritesOnlyWhatTheUserChanged)
{
    // The three tasks agree only in type and description; date, status and notes differ, so those
    // must open as not available.
    AddTask(1, 11, 3, u"5/20/2024", u", TaskDesc, Status, Notes", u", 'Write', 0, 'one'");
    AddTask(2, 12, 3, u"5/21/2024", u", TaskDesc, Status, Notes", u", 'Write', 3, 'two'");
    AddTask(3, 13, 3, u"5/22/2024", u", TaskDesc, Status, Notes", u", 'Write', 4, 'three'");
    ZelData->Task->Requery();
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        EXPECT_EQ(form->NameEdit->Text(), u"All 3 contacts.");
        EXPECT_EQ(form->WhenDate->Text(), u"-N/A-");
        EXPECT_EQ(form->ReasonEdit->Text(), u"Write");
        EXPECT_EQ(form->StatusBox->Text(), u"-N/A-");
        EXPECT_EQ(form->NotesMemo->Text(), u"-N/A-");
        // The only change made. The queries below check that the differing status, notes and date
        // keep each task's own value.
        form->ReasonEdit->SetText(u"Write again");
        form->OKBtn->Click();
    });
    EditTaskIDs(Db(), {u"1", u"2", u"3"});
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Task WHERE TaskDesc = 'Write again'"), 3);
    EXPECT_EQ(IntOf(u"SELECT Status FROM Task WHERE TaskID = 2"), 3);
    EXPECT_EQ(TextOf(u"SELECT Notes FROM Task WHERE TaskID = 3"), u"three");
    EXPECT_EQ(TextOf(u"SELECT WhenDate FROM Task WHERE TaskID = 1"), u"5/20/2024");

    // A status picked in the box reaches every task.
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        // The statuses are still 0, 3 and 4 after the first edit, so the box starts as not
        // available again and the picked 1 must replace all three.
        SetIntBox(form->StatusBox, 1);
        form->OKBtn->Click();
    });
    EditTaskIDs(Db(), {u"1", u"2", u"3"});
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Task WHERE Status = 1"), 3);
    EXPECT_EQ(TextOf(u"SELECT Notes FROM Task WHERE TaskID = 1"), u"one");
    // An empty list is an error here, whereas ClearTaskIDs simply returns for one.
    EXPECT_THROW(EditTaskIDs(Db(), {}), EOrvInternalError);
}

TEST_F(TaskEditFormTest, RemovingTheRecurrenceStoresTheTaskAsOnce)
{
    AddRecurringTask(1, 11, 3, u"5/20/2024", 1, 1, 2, false, true, 0);
    ZelData->Task->Requery();
    WhenShown<TOrvTaskForm>([](TOrvTaskForm* form) {
        EXPECT_NE(form->RecurLbl->Text(), u"once");
        // Registered before the button is clicked, because that click opens the recurrence dialog
        // on top of this one and the script must be waiting for it.
        WhenShown<TOrvRecurEditForm>([](TOrvRecurEditForm* recur) { recur->BitBtn3->Click(); });
        form->EditRecurBtn->Click();
        EXPECT_TRUE(form->OKBtn->Visible());
        EXPECT_EQ(form->RecurLbl->Text(), u"once");
        form->OKBtn->Click();
    });
    EditTaskIDs(Db(), {u"1"});
    EXPECT_EQ(IntOf(u"SELECT IsRecurring FROM Task WHERE TaskID = 1"), 0);
}

} // namespace

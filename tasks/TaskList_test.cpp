/*
 * Tests the task list window on a form against a real partner database: the order of the rows, the
 * narrowing by date, type and text, the loading of long lists, the clearing of ticked or selected
 * rows, and the menu. A test writes its tasks with AddTask, fixes the clock and calls Open, which
 * makes the table read them and gives the list its contact table. It then changes the list or
 * ZelData's tables and compares the task IDs from Listed.
 */
#include "TaskList.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "Forms.h"
#include "OrvMenus.h"
#include "OrvSeededTables.h"
#include "OrvTaskTableClearFrm.h"
#include "TaskTestDatabase.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TaskListTest : public TaskDatabaseTest {
protected:
    TaskListTest()
    {
        FForm.SetBounds(0, 0, 900, 260);
        FList = new TTaskList(&FForm);
        FList->SetParent(&FForm);
        FList->SetAlign(alClient);
        FList->SetZelDB(Db());
        FList->SetTaskTypeTable(ZelData->TaskType);
        FList->SetTaskTable(ZelData->Task);
    }

    // Call it after AddTask and under the test's fixed clock. The contact table is set last; until
    // then ContactTable is null, which the first test uses to tell its first pass from the second.
    void Open(TOrvListMode Mode)
    {
        // The tasks were written straight into the file.
        ZelData->Task->Requery();
        FForm.Show();
        FList->SetListMode(Mode);
        FList->SetContactTable(ZelData->DisplayContact);
    }

    std::vector<Integer> Listed()
    {
        std::vector<Integer> ids;
        for (int i = 0; i < FList->ListedCount(); ++i)
            ids.push_back(FList->ListedTask(i).TaskID);
        return ids;
    }

    TOrvDate ListedDay(std::size_t Row) const { return FList->ListedTask(static_cast<int>(Row)).WhenDate; }

    // An ID that is not listed gives the number of rows, one past the last.
    int RowOf(Integer TaskID)
    {
        const std::vector<Integer> ids = Listed();
        return static_cast<int>(std::find(ids.begin(), ids.end(), TaskID) - ids.begin());
    }

    // The window ticks the row's box and tells of it, as on a click.
    void TickAsTheUser(Integer TaskID)
    {
        const int row = RowOf(TaskID);
        // State image 2 is a ticked box and 1 an empty one, so the notification below reports a
        // change from unticked to ticked.
        LVITEMW state;
        state.stateMask = LVIS_STATEIMAGEMASK;
        state.state = INDEXTOSTATEIMAGEMASK(2);
        SendMessageW(FList->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        NMLISTVIEW change;
        change.hdr.code = LVN_ITEMCHANGED;
        change.iItem = row;
        change.uChanged = LVIF_STATE;
        change.uOldState = INDEXTOSTATEIMAGEMASK(1);
        change.uNewState = INDEXTOSTATEIMAGEMASK(2);
        // CN_NOTIFY is how a control gets its own notification back from its parent, so the list
        // handles the change itself.
        FList->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&change.hdr));
    }

    const TOrvDate FToday = Day(2024, 5, 20);
    // Members of this class are destroyed before the base destructor deletes ZelData, so the form
    // goes while the tables still exist.
    TForm FForm{nullptr};
    TTaskList* FList = nullptr;
};

TEST_F(TaskListTest, TasksFollowTheirDueTimeWithUntimedOnesDueNow)
{
    AddTask(1, 11, 3, u"5/20/2024", u", WhenTime, TaskDesc", u", #9:00:00#, 'Nine'");
    AddTask(2, 11, 3, u"5/20/2024", u", TaskDesc", u", 'Any time'");
    // Task 3 stores midnight and task 4 no time at all. At ten o'clock task 3 is expected after
    // the nine o'clock task 1, so a stored midnight counts as untimed.
    AddTask(3, 12, 20, u"5/20/2024", u", WhenTime", u", #00:00:00#");
    AddTask(4, 13, 20, u"5/20/2024");
    AddTask(5, 12, 2, u"5/19/2024", u", WhenTime", u", #15:00:00#");
    AddTask(6, 13, 2, u"5/21/2024", u", PercentComplete", u", 100");
    // Calls come before to-dos, and Adams before Young, when due at once.
    const struct {
        double Hour;
        std::vector<Integer> Order;
    } cases[] = {{10, {5, 1, 3, 4, 2, 6}}, {8, {5, 3, 4, 2, 1, 6}}};
    for (const auto& c : cases) {
        // The hour is a fraction of a day, 10 / 24 for ten o'clock. At ten the untimed tasks 3, 4
        // and 2 count as due after task 1 of nine o'clock, at eight before it.
        TFixedClock clock(FToday + c.Hour / 24);
        if (FList->ContactTable() == nullptr)
            Open(tmAllContacts);
        else
            FList->UpdateView();
        EXPECT_EQ(Listed(), c.Order) << c.Hour;
    }
    // The window asks the list for the texts of the rows it shows.
    EXPECT_EQ(FList->Items()->Count(), 6);
    EXPECT_EQ(FList->Columns()->Items(0)->Caption(), u"Name");
    auto* first = static_cast<TOrvListItem*>(FList->Items()->Item(0));
    EXPECT_EQ(first->Caption(), u"Adams, Bob");
    EXPECT_EQ(first->SubItems()->Get(0), OrvDateToStr(Day(2024, 5, 19)));
    EXPECT_EQ(first->SubItems()->Get(1), FormatDateTime(u"t", 15.0 / 24));
    EXPECT_EQ(first->SubItems()->Get(3), u"Thank");
    // Row 3 in the order for eight o'clock is task 2, written without WhenTime.
    EXPECT_EQ(static_cast<TOrvListItem*>(FList->Items()->Item(3))->SubItems()->Get(1), u"")
        << "a task without time shows none";

    // Ranges, types and the description text narrow the same rows.
    TFixedClock clock(FToday + 0.5);
    FList->FilterDate(0, FToday);
    EXPECT_EQ(FList->DateRangeText(), u"Past & Today");
    EXPECT_EQ(FList->ListedCount(), 5);
    FList->SetChosenTaskTypes({u"call"});
    EXPECT_EQ(Listed(), (std::vector<Integer>{3, 4}));
    FList->SetChosenTaskTypes({});
    FList->SetTaskFilter(u"TIME");
    EXPECT_EQ(Listed(), (std::vector<Integer>{2}));
    FList->SetTaskFilter(u"");
    EXPECT_EQ(FList->ListedCount(), 5) << "clearing the text restores the list";

    // The current contact's tasks follow the contact table.
    FList->PickAllDates();
    // All dates were picked again just before, or task 6 of 21 May would be missing from contact
    // 13's rows.
    FList->SetListMode(tmCurrent);
    ZelData->DisplayContact->GotoID(13);
    EXPECT_EQ(Listed(), (std::vector<Integer>{4, 6}));
    EXPECT_EQ(FList->Columns()->Items(0)->Caption(), u"");
    EXPECT_EQ(FList->Items()->Item(0)->Caption(), u"");
    ZelData->DisplayContact->GotoID(11);
    EXPECT_EQ(Listed(), (std::vector<Integer>{1, 2}));
    ScreenshotForm(&FForm, "TaskList-Current");
}

TEST_F(TaskListTest, ALongListShowsItsFirstDaysAtOnceAndTheRestAMomentLater)
{
    TFixedClock clock(FToday + 0.5);
    // Ten tasks a day over thirty days, written in no order of their dates.
    for (int i = 0; i < 300; ++i)
        AddTask(i + 1, 11 + i % 3, 3, FormatDateTime(u"m/d/yyyy", FToday - 40 + (i * 7) % 30));
    // Seven and thirty share no factor, so each run of thirty tasks touches every day once, from
    // 40 to 11 days before today: tasks 1, 2 and 3 fall 40, 33 and 26 days back. Ten such runs
    // give the ten tasks a day.
    Open(tmAllContacts);
    ASSERT_TRUE(FList->Loading());
    const std::vector<Integer> first = Listed();
    EXPECT_GE(first.size(), 200u);
    EXPECT_LT(first.size(), 300u);
    EXPECT_EQ(first.size() % 10, 0u) << "only whole days are shown";
    while (FList->Loading())
        WidgetSet().ProcessEvents(true);
    const std::vector<Integer> whole = Listed();
    ASSERT_EQ(whole.size(), 300u);
    const auto differ = std::mismatch(first.begin(), first.end(), whole.begin());
    EXPECT_EQ(differ.first, first.end()) << "the rest comes after the first days; row "
                                         << differ.first - first.begin() << " " << ListedDay(differ.first - first.begin());
    for (std::size_t i = 1; i < whole.size(); ++i)
        EXPECT_LE(ListedDay(i - 1), ListedDay(i));
}

TEST_F(TaskListTest, TickedRowsWinOverSelectedRowsAndTheTicksGo)
{
    TFixedClock clock(FToday + 0.5);
    AddTask(1, 11, 3, u"5/20/2024", u", TaskDesc", u", 'First'");
    AddTask(2, 12, 3, u"5/20/2024", u", TaskDesc", u", 'Second'");
    AddTask(3, 13, 3, u"5/20/2024", u", TaskDesc", u", 'Third'");
    Open(tmAllContacts);
    FList->Items()->Item(RowOf(1))->SetSelected(true);
    FList->Items()->Item(RowOf(2))->SetSelected(true);

    // No call to DoClearRows follows: the tick itself leads to the dialog, which opens while the
    // messages are processed. The answer has to be queued by then, for the modal dialog waits for
    // it.
    TickAsTheUser(3);
    WideString asked;
    WhenShown<TOrvTaskTableClearForm>([&asked](TOrvTaskTableClearForm* form) {
        asked = form->TaskEdit->Text();
        form->CancelBtn->Click();
    });
    Application()->ProcessMessages();
    EXPECT_EQ(asked, u"Third") << "the ticked task alone, not the selected ones";
    for (int i = 0; i < FList->ListedCount(); ++i)
        EXPECT_FALSE(FList->Ticked(i));
    EXPECT_EQ(FList->ListedCount(), 3) << "a cancelled clearing clears nothing";
    EXPECT_EQ(FList->SelectedRows().size(), 2u);

    // Without ticks the selected rows are cleared.
    WhenShown<TOrvTaskTableClearForm>([&asked](TOrvTaskTableClearForm* form) {
        asked = form->NameEdit->Text();
        form->LogHistory->SetChecked(false);
        form->OKBtn->Click();
    });
    // The ticks are gone and the cancelled dialog kept the selection, so this works on tasks 1 and
    // 2.
    FList->DoClearRows();
    EXPECT_EQ(asked, u"The 2 selected tasks");
    EXPECT_EQ(Listed(), (std::vector<Integer>{3}));
}

TEST_F(TaskListTest, SpaceNeverTicksAndTheMenuFollowsTheMode)
{
    TFixedClock clock(FToday + 0.5);
    AddTask(1, 11, 3, u"5/20/2024");
    Open(tmAllContacts);
    FList->Items()->Item(0)->SetSelected(true);
    // A list view with check boxes would by itself toggle the box of the focused row on Space.
    FList->Perform(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(FList->Ticked(0));

    FList->UpdateMenuItems();
    EXPECT_TRUE(FList->EditItem()->Enabled());
    EXPECT_TRUE(FList->LookupItem()->Visible());
    EXPECT_TRUE(FList->LogAttemptItem()->Enabled());
    ASSERT_FALSE(FList->NewItems().empty());
    EXPECT_FALSE(FList->NewItems().front()->Visible());
    FList->SetListMode(tmCurrent);
    FList->UpdateMenuItems();
    EXPECT_FALSE(FList->LookupItem()->Visible());
    EXPECT_TRUE(FList->NewItems().front()->Visible());
    for (TOrvMenuItem* item : FList->FilterItems())
        EXPECT_FALSE(item->Visible());

    // A new task type adds one "New" entry; its removal takes it away again.
    const std::size_t before = FList->NewItems().size();
    // The menu follows the table by itself, with no call to UpdateMenuItems in between.
    ZelData->TaskType->AddTaskTypeItem(77, u"Visit", 1);
    ASSERT_EQ(FList->NewItems().size(), before + 1);
    EXPECT_EQ(FList->NewItems().back()->Caption(), u"New Visit");
    // Delete takes no ID and removes the current record, so the table must stand on type 77 first.
    ZelData->TaskType->ForceID(77);
    ZelData->TaskType->Delete();
    EXPECT_EQ(FList->NewItems().size(), before);
}

} // namespace

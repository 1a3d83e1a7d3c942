/*
 * Drives the tasks, schedule and contacts windows through a real main window over a seeded
 * database, with the clock fixed on 20 May 2024. The fixture writes its rows first; a test then
 * opens the main window, reaches the other windows through actions found by name or the Show
 * functions, and reads captions, counts and status text. The windows live in global form
 * variables, and the shown contact is shared through ZelData->DisplayContact, so moving it there
 * changes what the contacts window lists. Screenshots are saved along the way as artifacts and are
 * not compared.
 */
#include "OrvTasksFrm.h"

#include "Clock.h"
#include "CoolCalendar.h"
#include "HistoryList.h"
#include "OrvActnList.h"
#include "OrvComCtrls.h"
#include "OrvCheckLst.h"
#include "OrvQVRegistry.h"
#include "OrvScheduleFrm.h"
#include "MeetingView.h"
#include "OrvStdCtrls.h"
#include "ReportWindowTestSupport.h"
#include "StandInOpener.h"
#include "TaskList.h"
#include "WidgetSet.h"

#include <fstream>
#include <sstream>

namespace {

// The clock member is constructed before the constructor body runs, and the body writes the tasks
// before a test can open a window, so the windows find both in place.
class TaskWindowsTest : public ReportWindowTest {
protected:
    TaskWindowsTest()
    {
        // Contacts 10 Young, 11 Adams, 12 Baker; today is Monday 20 May 2024.
        AddTask(1, 11, u"5/19/2024", u"Call Bob");
        // The four dates lie before, on, just after and well after today, so the Past & Today
        // filter keeps two of the four.
        AddTask(2, 12, u"5/20/2024", u"Write to Di");
        AddTask(3, 10, u"5/21/2024", u"Visit Zoë");
        AddTask(4, 11, u"6/1/2024", u"Thank Bob");
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived, TaskDesc) "
                   u"VALUES (1, 11, 3, 0, #5/2/2024 10:30:00#, 'Letter sent')");
    }
    ~TaskWindowsTest() override
    {
        // This body runs before the fixed clock and the base fixture are destroyed, so the forms
        // go while both still exist. Deleting a null pointer does nothing, which covers tests that
        // never opened one of these windows.
        delete OrvTasksForm;
        delete OrvScheduleForm;
    }

    // Day is written month first between # signs, as an Access date literal: 6/1/2024 is 1 June.
    // The tasks all share task type 3.
    void AddTask(Integer ID, Integer ContactID, const WideString& Day, const WideString& Desc)
    {
        ExecuteRaw(u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, WhenDate, TaskDesc) VALUES (" + IntToStr(ID) +
                   u", " + IntToStr(ContactID) + u", 3, #" + Day + u"#, '" + Desc + u"')");
    }

    // The cast is unchecked and passes a null form through as null, so a test has to make sure the
    // window exists before using the result.
    TOrvTasksForm* Tasks() const { return static_cast<TOrvTasksForm*>(OrvTasksForm); }
    WideString Status() const { return Tasks()->ChildStatusBar->Panels()->Items(0)->Text(); }

    void Screenshot(const std::string& Name)
    {
        // Pending paint messages are handled first; otherwise the grab could show a half-drawn
        // window.
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
        SaveTestArtifact(image, Name);
    }

    // The fraction of a date value is the time of day, so 0.5 makes it noon.
    TFixedClock FClock{Day(2024, 5, 20) + 0.5};
};

TEST_F(TaskWindowsTest, TheTasksWindowOpensOnPastAndTodayAndFollowsItsFilters)
{
    OpenMainWindow();
    auto* action = dynamic_cast<TBasicAction*>(FMain->FindComponent(u"ViewTasksAction"));
    ASSERT_NE(action, nullptr);
    // The action's enabled state is refreshed by this call, so it comes before the check.
    FMain->UpdateActions();
    EXPECT_TRUE(static_cast<TOrvAction*>(action)->Enabled());
    action->Execute();
    ASSERT_NE(Tasks(), nullptr);
    EXPECT_EQ(Tasks()->Caption(), u"Tasks [Past & Today]");
    // Call Bob of 19 May and Write to Di of 20 May; the tasks of 21 May and 1 June are still to
    // come.
    EXPECT_EQ(Status(), u"Tasks: 2");
    EXPECT_TRUE(Tasks()->PastTodayBtn->Checked());
    EXPECT_FALSE(Tasks()->CoolCalendar1->Visible());
    Screenshot("OrvTasksForm");
    TCustomForm* first = OrvTasksForm;
    EXPECT_FALSE(ShowTasksForm()) << "a second call brings the window forward";
    EXPECT_EQ(OrvTasksForm, first);

    // Three days picked in the calendar list those days at once.
    Tasks()->DateRangeBtnClick(nullptr);
    EXPECT_TRUE(Tasks()->CoolCalendar1->Visible());
    Tasks()->CoolCalendar1->SetDate(Day(2024, 5, 20));
    Tasks()->CoolCalendar1->SetEndDate(Day(2024, 5, 22));
    // The handler is called by hand once both ends of the range are set, so the list is checked
    // for the whole range.
    Tasks()->CoolCalendar1->OnChange(Tasks()->CoolCalendar1);
    // The tasks of 20 and 21 May. The count equals that of Past & Today, so it is the caption
    // below that tells the two filters apart.
    EXPECT_EQ(Status(), u"Tasks: 2");
    EXPECT_EQ(Tasks()->Caption(), u"Tasks [" + OrvDateToStr(Day(2024, 5, 20)) + u"-" +
                                      OrvDateToStr(Day(2024, 5, 22)) + u"]");
    Screenshot("OrvTasksForm-DateRange");
    Tasks()->AllBtnClick(nullptr);
    EXPECT_FALSE(Tasks()->CoolCalendar1->Visible());
    EXPECT_EQ(Tasks()->Caption(), u"Tasks [All]");
    EXPECT_EQ(Status(), u"Tasks: 4");

    // The description filter and the type boxes narrow the list.
    Tasks()->TaskFilterEdit->SetText(u"bob");
    // Call Bob and Thank Bob match although the filter is typed in lower case.
    EXPECT_EQ(Status(), u"Tasks: 2");
    // The text filter is emptied first, so that the next count depends on the type boxes alone.
    Tasks()->TaskFilterEdit->SetText(u"");
    Tasks()->UncheckAllMenuItemClick(nullptr);
    EXPECT_EQ(Status(), u"Tasks: 4") << "no type checked filters nothing";

    // "Put All into Excel" exports the list's columns; without a spreadsheet
    // program the desktop gets a CSV file.
    {
        TStandInOpener desktop;
        desktop.SetDefaultProgram("");
        Tasks()->PutAllIntoExcelBtnClick(nullptr);
        const std::string opened = desktop.Next();
        ASSERT_FALSE(opened.empty());
        std::ifstream file(opened);
        std::stringstream text;
        text << file.rdbuf();
        // A search backwards from position 0 can match at the very start or not at all, so this
        // checks that the text begins with the header.
        EXPECT_EQ(text.str().rfind("\"Name\",\"Date\",\"Time\",\"Recurs\",\"Type\",\"Appeal\",\"Description\"", 0), 0u)
            << text.str();
        // The two empty cells of the first row are Time and Recurs. The last text stops before the
        // ë, so the check does not depend on how the file encodes it.
        for (const char* row : {"\"Adams, Bob\",\"6/1/2024\",\"\",\"\",", "Call Bob", "Write to Di", "Visit Zo"})
            EXPECT_NE(text.str().find(row), std::string::npos) << row;
    }

    // The listed contacts become the group, and the contacts window shows them.
    Tasks()->LookupAllContactsBtnClick(nullptr);
    EXPECT_EQ(ZelData->DisplayContact->GroupDescription(), u"Tasks: All");
    // Four tasks give three contacts, because Adams has two of them and is counted once.
    EXPECT_EQ(ZelData->DisplayContact->GroupIDs().size(), 3u);
    EXPECT_NE(ContactsForm, nullptr);

    // The placement is written while the form goes away, so the registry is read after the delete.
    delete OrvTasksForm;
    EXPECT_EQ(OrvTasksForm, nullptr);
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel\\OrvTasksForm", true);
    EXPECT_TRUE(registry.ValueExists(u"WindowPlacement"));
}

TEST_F(TaskWindowsTest, TheScheduleStartsOnTheSundayOfThisWeek)
{
    // A Sunday is its own start of week, Saturday the 25th goes back six days and Monday the 20th
    // goes back one.
    const struct {
        TOrvDate Today, Sunday;
    } cases[] = {{Day(2024, 5, 19), Day(2024, 5, 19)},
                 {Day(2024, 5, 25), Day(2024, 5, 19)},
                 {Day(2024, 5, 20), Day(2024, 5, 19)}};
    for (const auto& c : cases)
        EXPECT_EQ(SundayOfWeek(c.Today), c.Sunday) << c.Today;

    OpenMainWindow();
    auto* action = dynamic_cast<TBasicAction*>(FMain->FindComponent(u"ViewScheduleAction"));
    ASSERT_NE(action, nullptr);
    action->Execute();
    auto* schedule = static_cast<TOrvScheduleForm*>(OrvScheduleForm);
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->Caption(), u"Schedule");
    // The three views follow on from one another in steps of seven days: 19 May, 26 May, 2 June.
    EXPECT_EQ(schedule->MeetingView1->FirstDate(), Day(2024, 5, 19));
    EXPECT_EQ(schedule->MeetingView2->FirstDate(), Day(2024, 5, 26));
    EXPECT_EQ(schedule->MeetingView3->FirstDate(), Day(2024, 6, 2));
    EXPECT_EQ(schedule->MeetingView1->NumDays(), 7);
    EXPECT_EQ(schedule->MeetingView1->Height(), schedule->ClientHeight() / 3);
    Screenshot("OrvScheduleForm");
    EXPECT_FALSE(ShowScheduleForm());
    EXPECT_EQ(OrvScheduleForm, schedule);
}

TEST_F(TaskWindowsTest, TheContactsWindowListsTheContactsTasksAndHistory)
{
    // Baker loses the one task he had, which makes contact 12 the case without tasks. The rows are
    // changed before the windows open and read them.
    ExecuteRaw(u"DELETE FROM Task WHERE ContactID = 12");
    ExecuteRaw(u"UPDATE Contact SET AppealsSinceLastGift = 2 WHERE ContactID = 11");
    OpenMainWindow();
    ShowContactsForm();
    auto* contacts = static_cast<TOrvContactsForm*>(ContactsForm);
    auto* tasks = dynamic_cast<TTaskList*>(contacts->FindComponent(u"TaskListView"));
    auto* history = dynamic_cast<THistoryList*>(contacts->FindComponent(u"HistoryListView"));
    ASSERT_NE(tasks, nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(tasks->ListMode(), tmCurrent);
    ZelData->DisplayContact->GotoID(11);
    // The tasks of 19 May and 1 June both count, so the list of the current contact is not limited
    // to past and today.
    EXPECT_EQ(tasks->ListedCount(), 2);
    EXPECT_EQ(history->Items()->Count(), 1);
    auto* tasksSheet = static_cast<TTabSheet*>(contacts->FindComponent(u"TasksSheet"));
    auto* appeals = static_cast<TOrvLabel*>(contacts->FindComponent(u"AppealsSinceLastGiftLabel"));
    EXPECT_TRUE(tasksSheet->Highlighted());
    EXPECT_EQ(appeals->Caption(), u"Appeals Since Last Gift: 2");
    ZelData->DisplayContact->GotoID(12);
    EXPECT_FALSE(tasksSheet->Highlighted()) << "no task, no highlight";
    EXPECT_EQ(appeals->Caption(), u"Appeals Since Last Gift: 0");
    // Back to the contact with rows, so that the screenshots show filled lists.
    ZelData->DisplayContact->GotoID(11);

    contacts->ContactPages->SetActivePage(
        static_cast<TTabSheet*>(contacts->FindComponent(u"TasksSheet")));
    Screenshot("OrvContactsForm-Tasks");
    contacts->ContactPages->SetActivePage(
        static_cast<TTabSheet*>(contacts->FindComponent(u"HistorySheet")));
    Screenshot("OrvContactsForm-History");

    tasks->SetListMode(tmGroup);
    // Tasks 1, 3 and 4 remain: two of Adams and one of Young.
    EXPECT_EQ(tasks->ListedCount(), 3) << "the group's tasks, Baker's deleted above";
}

// The task list behind another page sizes its columns for the contact shown
// once its page comes into sight, as it does for a move made in sight.
TEST_F(TaskWindowsTest, TheContactsWindowsTaskPageShownAfterMovesFitsItsColumnsToTheCurrentContact)
{
    ExecuteRaw(u"DELETE FROM Task WHERE ContactID = 12");
    OpenMainWindow();
    ShowContactsForm();
    auto* contacts = static_cast<TOrvContactsForm*>(ContactsForm);
    auto* tasks = dynamic_cast<TTaskList*>(contacts->FindComponent(u"TaskListView"));
    ASSERT_NE(tasks, nullptr);
    auto* tasksSheet = static_cast<TTabSheet*>(contacts->FindComponent(u"TasksSheet"));
    // Takes a copy of the column widths at the moment of the call, so that later layouts can be
    // compared with it.
    const auto Widths = [&] {
        std::vector<int> widths;
        for (int i = 0; i < tasks->Columns()->Count(); ++i)
            widths.push_back(tasks->Columns()->Items(i)->Width());
        return widths;
    };
    contacts->ContactPages->SetActivePage(tasksSheet);
    ZelData->DisplayContact->GotoID(12);
    // The reference is measured with the page in sight, where a move sizes the columns at once.
    const std::vector<int> withoutTasks = Widths();
    ZelData->DisplayContact->GotoID(11);
    // If both contacts gave the same widths, the last check would pass without any resizing, so
    // the test stops here in that case.
    ASSERT_NE(Widths(), withoutTasks);

    // With the address page in front, the next move happens while the task list is out of sight.
    contacts->ContactPages->SetActivePage(contacts->AddressSheet);
    ZelData->DisplayContact->GotoID(12);
    contacts->ContactPages->SetActivePage(tasksSheet);
    EXPECT_EQ(Widths(), withoutTasks);
}

TEST_F(TaskWindowsTest, TheContactsWindowsMenusComeBackWhenItIsActiveAgain)
{
    OpenMainWindow();
    TMainMenu* bar = FMain->Menu();
    ASSERT_NE(bar, nullptr);
    ShowContactsForm();
    TMainMenu* contactsMenu = ContactsForm->Menu();
    EXPECT_EQ(bar->Merged(), contactsMenu);

    // The ways back to the contacts window: the task list's lookup and
    // showing the window again (a click on it, the main window's command).
    const std::function<void()> BringBack[] = {
        [&] { static_cast<TOrvTasksForm*>(OrvTasksForm)->LookupAllContactsBtnClick(nullptr); },
        [] { ShowContactsForm(); },
    };
    for (const auto& Back : BringBack) {
        // Both rounds start with the tasks window in front and the contacts menu taken out of the
        // bar, so each way back has to merge the menu again by itself.
        ShowTasksForm();
        EXPECT_EQ(FMain->ActiveMDIChild(), OrvTasksForm);
        EXPECT_EQ(bar->Merged(), nullptr);
        Back();
        // Messages still waiting from the change of window are handled before the active window
        // and the menu are checked.
        Application()->ProcessMessages();
        EXPECT_EQ(FMain->ActiveMDIChild(), ContactsForm);
        EXPECT_EQ(bar->Merged(), contactsMenu);
    }
}

} // namespace

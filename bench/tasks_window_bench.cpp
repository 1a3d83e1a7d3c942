// tasks_window_bench [tasks]: the tasks window on "All" for a partner
// database of 50,000 tasks (1,000 contacts, 500 of the tasks recurring),
// from its opening until its first screen is shown, against reading the
// columns the list shows (contact, date, time, the recurrence columns, type,
// appeal, description) with a plain SELECT on the database engine in the
// same run.
//
// The data module is opened once, outside the timings. The list reads the
// first days of tasks before it is first shown and the rest a moment later;
// the window asks for the texts of the rows it shows. Also timed: the window
// until its whole list is read and shown, and the switch from "Past &&
// Today" to "All" in an open window (no new read). Prints the seconds of
// each (best of three) and the ratio (aim for the first screen: within 2x).
#include "BenchZelWindow.h"
#include "OrvTasksFrm.h"
#include "TaskList.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bench;

namespace {

constexpr int Contacts = 1000;
constexpr int Series = 500;

void AddTasks(TOrvZelConnection& Connection, int Tasks)
{
    if (EngineCount(Connection, u"SELECT * FROM TaskType WHERE TaskTypeID = 3") == 0) {
        Connection.Execute(u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (2, 'Phone')");
        Connection.Execute(u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (6, 'To Do')");
        Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'To Do', 6)");
        Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (20, 'Call', 2)");
    }
    Connection.Execute(u"INSERT INTO Appeal (AppealID, Description) VALUES (1, 'Spring letter')");
    const std::vector<Integer> contacts = EngineContactIDs(Connection);
    const TOrvDate today = static_cast<TOrvDate>(EncodeDate(2024, 5, 20));
    Connection.BeginTrans();
    for (int i = 0; i < Tasks; ++i) {
        const Integer contact = contacts[static_cast<std::size_t>(i) % contacts.size()];
        // Over two years around today; every third task at a time of day.
        const TOrvDate day = today - 365 + (i * 37) % 730;
        WideString sql = u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, WhenDate, TaskDesc, AppealID";
        WideString values = u") VALUES (" + IntToStr(i + 1) + u", " + IntToStr(contact) + u", " +
                            IntToStr(i % 2 == 0 ? 3 : 20) + u", " + Connection.DateToSQL(day) + u", 'Task " +
                            IntToStr(i) + u"', " + (i % 5 == 0 ? u"1" : u"NULL");
        if (i % 3 == 0) {
            sql += u", WhenTime";
            values += u", " + Connection.TimeToSQL((8 + i % 9) / 24.0);
        }
        if (i < Series) {
            sql += u", IsRecurring, RecurrenceType, [Interval], DayOfWeekMask, NoEndDate";
            values += u", -1, 1, 1, " + IntToStr(1 << (i % 7)) + u", -1";
        }
        Connection.Execute(sql + values + u")");
    }
    Connection.CommitTrans();
}

} // namespace

int main(int argc, char** argv)
{
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 50000;
    std::filesystem::path folder;
    const WideString file = PrepareClosedDatabase("tasks_window_bench", Contacts, folder,
                                                  [tasks](TOrvZelConnection& Connection) { AddTasks(Connection, tasks); });
    TOrvMdiMainForm* main = OpenWindowBenchData(file);

    int shown = 0;
    int listed = 0;
    const double firstScreen = Best([&] {
        delete OrvTasksForm;
        ShowTasksForm();
        auto* form = static_cast<TOrvTasksForm*>(OrvTasksForm);
        form->AllBtnClick(form->AllBtn);
        form->Repaint();
        shown = form->TaskListView->ListedCount();
    });
    const double whole = Best([&] {
        delete OrvTasksForm;
        ShowTasksForm();
        auto* form = static_cast<TOrvTasksForm*>(OrvTasksForm);
        form->AllBtnClick(form->AllBtn);
        form->TaskListView->LoadAll();
        form->Repaint();
        listed = form->TaskListView->ListedCount();
    });
    double switchToAll = 1e9;
    {
        auto* form = static_cast<TOrvTasksForm*>(OrvTasksForm);
        for (int i = 0; i < 3; ++i) {
            form->PastTodayBtnClick(form->PastTodayBtn);
            const auto start = std::chrono::steady_clock::now();
            form->AllBtnClick(form->AllBtn);
            form->Repaint();
            switchToAll = std::min(switchToAll, Since(start));
        }
    }

    int rows = 0;
    const double engine = Best([&] {
        TADOConnection raw(nullptr);
        OpenOnEngine(raw, file);
        rows = EngineCount(raw, u"SELECT Contact.FileAs, Task.WhenDate, Task.WhenTime, Task.IsRecurring, "
                                u"Task.RecurrenceType, Task.[Interval], Task.DayOfWeekMask, Task.Instance, "
                                u"Task.DayOfMonth, Task.MonthOfYear, Task.NoEndDate, Task.Occurrences, "
                                u"TaskType.Description, Appeal.Description, Task.TaskDesc "
                                u"FROM ((Task INNER JOIN Contact ON Task.ContactID = Contact.ContactID) "
                                u"INNER JOIN TaskType ON Task.TaskTypeID = TaskType.TaskTypeID) "
                                u"LEFT JOIN Appeal ON Task.AppealID = Appeal.AppealID");
    });

    std::printf("%-52s %10s %10s %7s\n", "", "window s", "engine s", "ratio");
    std::printf("tasks window on All, first screen (%d rows read) %*s %10.3f %10.3f %7.2fx raw read\n", shown, 3,
                "", firstScreen, engine, firstScreen / engine);
    std::printf("tasks window on All, whole list (%d rows) %*s %10.3f %10.3f %7.2fx raw read\n", listed, 9, "", whole,
                engine, whole / engine);
    std::printf("switch to All in the open window %18s %10.3f %10.3f %7.2fx raw read\n", "", switchToAll, engine,
                switchToAll / engine);
    std::printf("(engine read %d rows)\n", rows);
    CloseWindowBenchData(OrvTasksForm, main, folder);
    return 0;
}

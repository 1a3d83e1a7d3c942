// task_meeting_bench [tasks]: a month of the meeting view on a database of
// 20,000 tasks, 500 of them recurring appointment series, against a raw read
// of the whole task table on the database engine.
//
// Builds a database of 1,000 contacts (with their gifts) through the tables,
// adds the tasks in one transaction (appointments and to-dos spread over two
// years around the month, the series weekly, daily or monthly and begun up to
// half a year before it), then times, best of three:
//   month   SyncMtgList for the 31 days of the month into an empty list;
//   engine  SELECT * FROM Task stepped through with every column read.
// Prints the seconds of each and the ratio (aim: within 2x).
#include "BenchPartnerDatabase.h"
#include "TaskLink.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bench;

namespace {

constexpr int Contacts = 1000;

void AddTasks(TOrvZelConnection& Connection, int Tasks, int Series, TOrvDate Month)
{
    if (EngineCount(Connection, u"SELECT * FROM TaskType WHERE TaskTypeID = 1") == 0) {
        Connection.Execute(u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Appointment')");
        Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (1, 'Appointment', 1)");
        Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'To Do', 1)");
    }
    const std::vector<Integer> contacts = EngineContactIDs(Connection);
    Connection.BeginTrans();
    for (int i = 0; i < Tasks; ++i) {
        const Integer contact = contacts[static_cast<std::size_t>(i) % contacts.size()];
        const bool series = i < Series;
        // Series begin up to half a year before the month; single tasks
        // spread over a year either side of it.
        const TOrvDate day = series ? Month - 1 - (i * 7) % 180 : Month - 365 + (i * 37) % 730;
        const int type = series || i % 2 == 0 ? 1 : 3;
        WideString sql = u"INSERT INTO Task (TaskID, ContactID, TaskTypeID, WhenDate, WhenTime, ApptLength, TaskDesc";
        WideString values = u") VALUES (" + IntToStr(i + 1) + u", " + IntToStr(contact) + u", " + IntToStr(type) +
                            u", " + Connection.DateToSQL(day) + u", " + Connection.TimeToSQL((8 + i % 9) / 24.0) +
                            u", " + IntToStr(30 + 30 * (i % 3)) + u", 'Task " + IntToStr(i) + u"'";
        if (series) {
            const int kind = i % 3; // weekly, daily every 3 days, monthly on a day
            sql += u", IsRecurring, RecurrenceType, [Interval], DayOfWeekMask, DayOfMonth, NoEndDate, Occurrences";
            values += u", -1, " + IntToStr(kind == 0 ? 1 : kind == 1 ? 0 : 2) + u", " + IntToStr(kind == 1 ? 3 : 1) +
                      u", " + IntToStr(kind == 0 ? 1 << (i % 7) : 0) + u", " + IntToStr(1 + i % 28) + u", -1, 0";
        }
        Connection.Execute(sql + values + u")");
    }
    Connection.CommitTrans();
}

} // namespace

int main(int argc, char** argv)
{
    const int tasks = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int series = 500;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("task_meeting_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    TOrvZelConnection connection(nullptr);
    BuildDatabase(connection, file, Contacts);
    const TOrvDate month = static_cast<TOrvDate>(EncodeDate(2024, 5, 1));
    AddTasks(connection, tasks, series, month);

    int occurrences = 0;
    const double load = Best([&] {
        TApptItemList list;
        SyncMtgList(&connection, list, month, 31);
        occurrences = list.Count();
    });
    TADOConnection raw(nullptr);
    OpenOnEngine(raw, file);
    int rows = 0;
    const double engine = Best([&] { rows = EngineCount(raw, u"SELECT * FROM Task"); });

    std::printf("%d tasks (%d recurring series): a month of the meeting view holds %d occurrences\n", rows, series,
                occurrences);
    std::printf("month %.4f s, engine read of Task %.4f s: %.2fx raw task read\n", load, engine, load / engine);
    connection.Close();
    raw.Close();
    std::filesystem::remove_all(folder);
    return 0;
}

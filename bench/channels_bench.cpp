// channels_bench [posts]: what the change channels cost a table that posts.
//
// Makes a database file with one table of 1,000 rows in a fresh temporary
// folder, opens a linked table on channel 5 over it and posts edits (100,000
// by default, inside one transaction so the disk does not set the pace).
// Times, in one run:
//   reference  the posts with no other notifier on the channel;
//   unlocked   the posts with 20 notifiers listening: one broadcast per post;
//   locked     the same with the table locked around all posts: the listeners
//              hear one broadcast, at the unlock (this run may beat the
//              reference: a locked table has its controls disabled, which
//              also spares each post its data events);
//   broadcast  the broadcasts alone, as many as posts, to the 20 listeners.
// Each figure is printed per post (or per broadcast) with its time as a
// multiple of the reference run.
#include "AdoxCatalog.h"
#include "IntegerText.h"
#include "OrvADOConnection.h"
#include "OrvLinkedTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr TChannelRange Channel = 5;
constexpr int Rows = 1000;
constexpr int Listeners = 20;

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Posts Count edits, walking the rows; the seconds taken.
double Post(TOrvLinkedTable& Table, int Count, bool Locked)
{
    TOrvLinkedAdoConnection* connection = Table.OrvConnection();
    const auto start = std::chrono::steady_clock::now();
    connection->BeginTrans();
    if (Locked)
        Table.LockUpdate();
    TField* name = Table.FieldByName(u"Name");
    Table.First();
    for (int i = 0; i < Count; ++i) {
        if (Table.Eof())
            Table.First();
        Table.Edit();
        name->SetAsString(u"Edit " + IntToStr(i));
        Table.Post();
        Table.Next();
    }
    if (Locked)
        Table.UnlockUpdate();
    connection->CommitTrans();
    return Seconds(start);
}

void Report(const char* What, double Seconds, int Count, double Reference, long Heard)
{
    std::printf("%-10s %8.3f s %9.2f us each %7.2fx the reference   listeners heard %ld\n", What, Seconds,
                Seconds * 1e6 / Count, Seconds / Reference, Heard);
}

} // namespace

int main(int argc, char** argv)
{
    const int posts = argc > 1 ? std::atoi(argv[1]) : 100000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const WideString folder = CreateGarbageCollectedTempPath();
    const WideString file = folder + u"channels.zel";
    TAdoxCatalog::Create(MakeMDBConnectString(file, u"", false));

    TOrvMdbConnection connection(nullptr);
    connection.SetMdbFileName(file);
    connection.Open();
    connection.Execute(u"CREATE TABLE Item (ItemID LONG NOT NULL CONSTRAINT ItemID PRIMARY KEY, Name TEXT(50))");
    connection.BeginTrans();
    for (int i = 1; i <= Rows; ++i)
        connection.Execute(u"INSERT INTO Item (ItemID, Name) VALUES (" + IntToStr(i) + u", 'Row " + IntToStr(i) + u"')");
    connection.CommitTrans();

    TOrvLinkedTable table(nullptr);
    table.SetConnection(&connection);
    table.SetDataChangeType(Channel);
    table.SetCommandText(u"Item");
    table.SetCommandType(cmdTableDirect);
    table.SetIndexName(u"ItemID");
    table.SetCursorLocation(clUseServer);
    table.Open();

    std::printf("%d posts on channel %d of a %d-row table; %d listeners\n", posts, Channel, Rows, Listeners);
    Post(table, posts / 10, false); // warms the caches, so the reference is not the only cold run
    const double reference = Post(table, posts, false);
    Report("reference", reference, posts, reference, 0);

    long heard = 0;
    std::vector<std::unique_ptr<TOrvDataChangeNotifier>> listeners;
    for (int i = 0; i < Listeners; ++i) {
        auto& n = listeners.emplace_back(std::make_unique<TOrvDataChangeNotifier>(nullptr));
        n->SetChannel(Channel);
        n->SetOrvConnection(&connection);
        n->OnDataChange = [&heard](TObject*) { ++heard; };
    }
    const double unlocked = Post(table, posts, false);
    Report("unlocked", unlocked, posts, reference, heard);
    heard = 0;
    const double locked = Post(table, posts, true);
    Report("locked", locked, posts, reference, heard);

    heard = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < posts; ++i)
        connection.BroadcastDataChange(Channel, table.Notifier());
    const double broadcasts = Seconds(start);
    Report("broadcast", broadcasts, posts, reference, heard);
    return 0;
}

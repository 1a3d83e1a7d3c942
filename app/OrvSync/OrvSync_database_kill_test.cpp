// OrvSync killed at random moments while it synchronises two partner
// databases: whatever moment the kill hits, each database is whole, without
// orphan rows, and holds either all of the run's changes or none of them;
// the next whole run brings the two in step.
#include "DatabasePairFixture.h"
#include "SynchronizerList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

class KilledDatabaseRuns : public DatabasePairTest {
protected:
    KilledDatabaseRuns()
    {
        RegisterOrvZelSync();
        TSynchronizerList List;
        auto* Pair = new TOrvZelSync(nullptr);
        Pair->LocalMDB = Local;
        Pair->RemoteMDB = Remote;
        Pair->StartReplicationLife(true);
        List.Add(Pair);
        List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    }

    // Many rows in one transaction, so that a run takes a while.
    static void AddRows(const WideString& File, const std::function<WideString(int)>& Statement, int Count)
    {
        TADOConnection Raw(nullptr);
        Raw.SetConnectionString(MakeMDBConnectString(File, DefaultZelDatabasePassword(), false));
        Raw.Open();
        Raw.BeginTrans();
        for (int I = 0; I < Count; ++I)
            Raw.Execute(Statement(I));
        Raw.CommitTrans();
    }

    // Runs the program; kills it after Delay when one is given. Its wait status.
    int RunProgram(std::optional<std::chrono::milliseconds> Delay = std::nullopt)
    {
        const std::string Program = ORV_SYNC_PROGRAM;
        char* Argv[] = {const_cast<char*>(Program.c_str()), nullptr};
        pid_t Child = 0;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 2, FFolder.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        EXPECT_EQ(posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv, environ), 0);
        posix_spawn_file_actions_destroy(&Actions);
        if (Delay) {
            std::this_thread::sleep_for(*Delay);
            ::kill(Child, SIGKILL);
        }
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        return Status;
    }

    static std::string Counts(const WideString& File)
    {
        return Rows(File, "SELECT (SELECT Count(*) FROM Contact) || '/' || (SELECT Count(*) FROM Gift)");
    }

    // The two files and the state files (under the configuration and data folders).
    void Snapshot(const std::string& Name)
    {
        namespace fs = std::filesystem;
        const fs::path To = FFolder.File(Name);
        fs::create_directories(To);
        for (const char* Item : {"Local.zel", "Remote.zel", "config", "data"})
            if (fs::exists(FFolder.File(Item)))
                fs::copy(FFolder.File(Item), To / Item, fs::copy_options::recursive);
    }
    void Restore(const std::string& Name)
    {
        namespace fs = std::filesystem;
        for (const char* Item : {"Local.zel", "Remote.zel", "Local.zel-journal", "Remote.zel-journal",
                                        "config", "data"}) {
            fs::remove_all(FFolder.File(Item));
            if (fs::exists(FFolder.File(Name + "/" + Item)))
                fs::copy(FFolder.File(Name + "/" + Item), FFolder.File(Item), fs::copy_options::recursive);
        }
    }
    std::string ReadStderr() const
    {
        std::ifstream File(FFolder.File("stderr"));
        return {std::istreambuf_iterator<char>(File), {}};
    }

    TScopedEnv Runtime{"XDG_RUNTIME_DIR", FFolder.Path()};
    TScopedEnv Unattended{"ORV_SYNC_RUN_ALL_AND_EXIT", "1"};
};

TEST_F(KilledDatabaseRuns, EachDatabaseHoldsAllOfARunOrNoneOfIt)
{
    // New contacts on the local side, new gifts of an old contact on the remote one.
    AddRows(Local, [](int I) {
        return u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, LastName, LastEdit) "
               u"VALUES (" + IntToStr(1000 + I) + u", 840, 840, 840, 'New" + IntToStr(I) + u"', #5/2/2024#)";
    }, 1500);
    AddRows(Remote, [](int I) {
        return u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) VALUES (" + IntToStr(5000 + I) +
               u", 2, #5/2/2024#, " + IntToStr(I + 1) + u", #5/2/2024#)";
    }, 1500);
    const std::string LocalBefore = Counts(Local), RemoteBefore = Counts(Remote);
    const std::string After = "1502/1501";
    // Each kill meets the pair as it was before any run: the files and the
    // state files are put back. A whole run takes about a second here, so
    // the moments fall before, during and after its commits.
    Snapshot("before");
    std::mt19937 Random{48};
    std::uniform_int_distribution<int> Moment(50, 1500);
    for (int Kill = 0; Kill < 6; ++Kill) {
        Restore("before");
        RunProgram(std::chrono::milliseconds(Moment(Random)));
        for (const WideString& File : {Local, Remote})
            ExpectConsistent(File);
        const std::string LocalNow = Counts(Local), RemoteNow = Counts(Remote);
        EXPECT_TRUE(LocalNow == LocalBefore || LocalNow == After) << LocalNow;
        EXPECT_TRUE(RemoteNow == RemoteBefore || RemoteNow == After) << RemoteNow;
        // The next run, from whatever the kill left, completes the pair.
        const int Status = RunProgram();
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 0) << ReadStderr();
        EXPECT_EQ(Counts(Local), After);
        EXPECT_EQ(Counts(Remote), After);
    }
    EXPECT_EQ(Rows(Local, "SELECT Sum(Amount) FROM Gift"), Rows(Remote, "SELECT Sum(Amount) FROM Gift"));
    // A last run finds nothing to do.
    Run();
    EXPECT_TRUE(Proposed.empty()) << Proposed.begin()->first;
}

} // namespace

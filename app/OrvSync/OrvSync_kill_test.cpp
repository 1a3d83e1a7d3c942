// OrvSync killed at random moments, as scripts run it: whatever moment the
// kill hits, no file is lost or cut short, and the next whole run ends with
// two identical trees and no file of the program's own left in either.
#include "FileSynchronizer.h"
#include "ScopedEnv.h"
#include "SynchronizerList.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The fixture saves a sync list with one local and remote folder pair, and the tests then start
// OrvSync as a child process that inherits the environment set here. Files made through Write have
// their digests recorded in Versions. KillLoop kills run after run, checks after each kill that
// the files in both trees match a recorded digest, and ends with a run left to finish. The other
// tests let the program end by itself and judge it by its status, its standard error and the files
// left behind.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using TTree = std::map<std::string, std::string>; // relative name -> digest of the contents

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string Read(const fs::path& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), {}};
}

// Short enough to be shown when trees differ.
std::string Digest(const std::string& Contents)
{
    // The size stands first, so a shortened file is easy to spot in a failure message: 100 bytes
    // give "100:" and the hash. Both sides of a comparison are hashed in the test's own process,
    // so the hash need not be stable between runs.
    return std::to_string(Contents.size()) + ":" + std::to_string(std::hash<std::string>{}(Contents));
}

TTree TreeOf(const fs::path& Root)
{
    TTree Tree;
    // Only regular files are entered, so an extra empty folder on one side does not make two trees
    // differ.
    for (const auto& Entry : fs::recursive_directory_iterator(Root))
        if (Entry.is_regular_file())
            Tree[fs::relative(Entry.path(), Root).string()] = Digest(Read(Entry.path()));
    return Tree;
}

class KilledRuns : public ::testing::Test {
protected:
    // The members below are initialized before this body runs, so the environment and both root
    // paths are already set when the list is saved.
    KilledRuns()
    {
        fs::create_directories(LocalRoot);
        fs::create_directories(RemoteRoot);
        RegisterFileSynchronizer();
        TSynchronizerList List;
        auto* Sync = new TFileSynchronizer(nullptr);
        Sync->SetLocalPath(Utf8ToUtf16(LocalRoot.string()));
        Sync->SetRemotePath(Utf8ToUtf16(RemoteRoot.string()));
        Sync->StartReplicationLife(true);
        List.Add(Sync);
        List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    }

    void Write(const fs::path& Path, const std::string& Contents, int SecondsFromNow = 0)
    {
        fs::create_directories(Path.parent_path());
        // The temporary stream is closed at the end of this statement, so no late flush can
        // overwrite the time set next.
        std::ofstream(Path, std::ios::binary | std::ios::trunc) << Contents;
        fs::last_write_time(Path, fs::file_time_type::clock::now() + std::chrono::seconds(SecondsFromNow));
        // The name is taken relative to whichever root holds the file, so "big1/f1.dat" is one key
        // for both sides and either side may hold a version written on the other.
        Versions[fs::relative(Path, Path.string().starts_with(LocalRoot.string()) ? LocalRoot : RemoteRoot).string()]
            .insert(Digest(Contents));
    }

    // Runs the program; kills it after Delay when one is given. Its wait status.
    int Run(std::optional<std::chrono::milliseconds> Delay = std::nullopt)
    {
        const std::string Program = ORV_SYNC_PROGRAM;
        char* Argv[] = {const_cast<char*>(Program.c_str()), nullptr};
        pid_t Child = 0;
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        // Descriptor 2 is standard error. Truncating it at each start means the file holds the
        // messages of the latest run only.
        posix_spawn_file_actions_addopen(&Actions, 2, Temp.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(posix_spawn(&Child, Program.c_str(), &Actions, nullptr, Argv, environ), 0);
        posix_spawn_file_actions_destroy(&Actions);
        if (Delay) {
            // The child may have ended before the delay is over. It is not reaped until waitpid,
            // so its process id still belongs to it and the signal does no harm.
            std::this_thread::sleep_for(*Delay);
            ::kill(Child, SIGKILL);
        }
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        // This is the raw wait status, not an exit code. It equals 0 only after a normal exit with
        // code 0.
        return Status;
    }

    // Every file either tree holds is one whole version of it.
    void ExpectNothingCutShort()
    {
        for (const fs::path& Root : {LocalRoot, RemoteRoot})
            for (const auto& [Name, Contents] : TreeOf(Root)) {
                if (fs::path(Name).filename().string().starts_with("tmp-"))
                    continue; // a copy under way
                // Indexing Versions with a name that was never written gives an empty set, so an
                // unknown file fails here too.
                EXPECT_TRUE(Versions[Name].contains(Contents)) << Root / Name << " holds " << Contents;
            }
    }

    // Kills runs at moments spread over a run's life, then lets one finish.
    void KillLoop(int Kills)
    {
        // Both ends are included, in milliseconds from the spawn. The fixed seed of Random repeats
        // the same delays, but how far the program gets within them still varies.
        std::uniform_int_distribution<int> Moment(20, 300);
        for (int I = 0; I < Kills; ++I) {
            Run(std::chrono::milliseconds(Moment(Random)));
            ExpectNothingCutShort();
        }
        const int Status = Run();
        // A failed ASSERT leaves only KillLoop; the calling test goes on with its own checks.
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(WEXITSTATUS(Status), 0);
        EXPECT_EQ(Read(Temp.File("stderr")), "");
    }

    TTempRegistry Registry;
    // Temp must stay declared above the environment settings and roots, since their initializers
    // call it.
    TTempFolder Temp;
    TScopedEnv Data{"XDG_DATA_HOME", Temp.File("data")};
    TScopedEnv Offscreen{"QT_QPA_PLATFORM", "offscreen"};
    TScopedEnv Runtime{"XDG_RUNTIME_DIR", Temp.Path()};
    TScopedEnv Unattended{"ORV_SYNC_RUN_ALL_AND_EXIT", "1"};
    fs::path LocalRoot = Temp.File("local");
    fs::path RemoteRoot = Temp.File("remote");
    // Earlier digests are kept when a file is rewritten, because a killed run may rightly leave
    // the old version on one side.
    std::map<std::string, std::set<std::string>> Versions;
    std::mt19937 Random{35};
};

// The index overwrites the first characters and the length stays the same: Contents(12, 100, 'b')
// is "12" followed by 98 times b. Files of equal size thus still differ by index.
std::string Contents(int Index, std::size_t Size, char Tag)
{
    std::string Text(Size, Tag);
    Text.replace(0, std::min(Size, std::to_string(Index).size()), std::to_string(Index));
    return Text;
}

TEST_F(KilledRuns, AFirstSyncAndALaterOneEndWithIdenticalTreesAndNoStrayFile)
{
    for (int I = 0; I < 16; ++I)
        Write(LocalRoot / ("big" + std::to_string(I % 4)) / ("f" + std::to_string(I) + ".dat"),
              Contents(I, 768 * 1024, 'a'));
    for (int I = 0; I < 60; ++I)
        Write(RemoteRoot / "small" / ("s" + std::to_string(I) + ".txt"), Contents(I, 100, 'b'));
    KillLoop(6);
    EXPECT_EQ(TreeOf(LocalRoot), TreeOf(RemoteRoot));
    // 16 big files from the local side and 60 small ones from the remote side.
    EXPECT_EQ(TreeOf(LocalRoot).size(), 76u);

    // Deletes, replaces and creates on both sides.
    for (int I = 0; I < 3; ++I) {
        fs::remove(LocalRoot / "big0" / ("f" + std::to_string(I * 4) + ".dat"));
        fs::remove(RemoteRoot / "small" / ("s" + std::to_string(I) + ".txt"));
        // I * 4 + 1 picks f1, f5 and f9, which lie in big1 because their index modulo 4 is 1. The
        // time ten seconds ahead dates the replacement after the copies already there.
        Write(RemoteRoot / "big1" / ("f" + std::to_string(I * 4 + 1) + ".dat"), Contents(I, 768 * 1024, 'r'), 10);
        Write(LocalRoot / "new" / ("n" + std::to_string(I) + ".dat"), Contents(I, 1024 * 1024, 'n'));
    }
    KillLoop(6);
    const TTree Local = TreeOf(LocalRoot);
    EXPECT_EQ(Local, TreeOf(RemoteRoot));
    // Three deletes on each side take away six and the new files add three, giving 73; replaced
    // files do not change the count.
    EXPECT_EQ(Local.size(), 76u - 6 + 3);
    EXPECT_FALSE(Local.contains("big0/f0.dat"));
    EXPECT_FALSE(Local.contains("small/s0.txt"));
    EXPECT_EQ(Local.at("big1/f1.dat"), Digest(Contents(0, 768 * 1024, 'r')));
    EXPECT_TRUE(Local.contains("new/n2.dat"));
    // The search covers the whole temporary folder, so leftovers in the data folder count as well.
    for (const auto& Entry : fs::recursive_directory_iterator(Temp.Path()))
        EXPECT_FALSE(Entry.path().filename().string().starts_with("tmp-") || Entry.path().extension() == ".new")
            << Entry.path();
}

TEST_F(KilledRuns, ASwappedStickDeletesNothingInAnUnattendedRun)
{
    for (int I = 0; I < 12; ++I)
        Write(LocalRoot / ("f" + std::to_string(I) + ".txt"), Contents(I, 10, 'x'));
    ASSERT_EQ(Run(), 0);
    fs::rename(RemoteRoot, Temp.File("first-stick"));
    // Write creates the remote folder again under the same path, so the saved pair now points to a
    // folder without the twelve files.
    Write(RemoteRoot / "other.txt", "another stick");
    const std::string Command = std::string("'") + ORV_SYNC_PROGRAM + "' 2>'" + Temp.File("stderr") + "'";
    EXPECT_EQ(std::system(Command.c_str()), 0);
    // The twelve files that were kept, plus other.txt copied from the new folder.
    EXPECT_EQ(TreeOf(LocalRoot).size(), 13u);
    const std::string Told = Read(Temp.File("stderr"));
    EXPECT_NE(Told.find("The 12 deletions this would make in " + LocalRoot.string() + "/ are held"), std::string::npos)
        << Told;
    EXPECT_NE(Told.find("f3.txt is missing from " + RemoteRoot.string() + "/ and was not deleted"), std::string::npos);
}

TEST_F(KilledRuns, ASettingsStoreItCannotReadEndsWithExitCodeOneAndLeavesTheStoreAlone)
{
    const fs::path Store = fs::path(Registry.Folder().Path()) / "CurrentUser.reg";
    ASSERT_TRUE(fs::exists(Store));
    std::string Garbage(300, '\0');
    // Random is seeded and not used earlier in this test, so the bytes are the same each time.
    for (char& C : Garbage)
        C = static_cast<char>(Random());
    std::ofstream(Store, std::ios::binary | std::ios::trunc) << Garbage;
    const std::string Command = std::string("'") + ORV_SYNC_PROGRAM + "' 2>'" + Temp.File("stderr") + "'";
    const int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 1);
    EXPECT_NE(Read(Temp.File("stderr")).find("OrvSync's settings cannot be read"), std::string::npos);
    // Comparing all bytes shows that the program did not write its own settings over the
    // unreadable store.
    EXPECT_EQ(Read(Store), Garbage);
}

} // namespace

// OrvSync as the user's scripts start it: a child process, offscreen.
#include "FileSynchronizer.h"
#include "ScopedEnv.h"
#include "SynchronizerList.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The test builds two small folders, saves them as a pair in the registry and runs OrvSync twice
// through the shell. The first run must copy each side's file to the other. The second meets a
// file edited on both sides and must report it on standard error while still ending with status 0.
// Last, the list is loaded again to see that the pair is still there.
TEST(OrvSyncProgram, RunsTheConfiguredPairAndExits)
{
    TTempRegistry Registry;
    TTempFolder Temp;
    TScopedEnv Data("XDG_DATA_HOME", Temp.File("data"));
    fs::create_directories(Temp.File("local/sub"));
    fs::create_directories(Temp.File("remote"));
    std::ofstream(Temp.File("local/sub/a.txt")) << "from the local side";
    std::ofstream(Temp.File("remote/b.txt")) << "from the remote side";

    RegisterFileSynchronizer();
    {
        TSynchronizerList List;
        auto* Sync = new TFileSynchronizer(nullptr);
        Sync->SetLocalPath(Utf8ToUtf16(Temp.File("local")));
        Sync->SetRemotePath(Utf8ToUtf16(Temp.File("remote")));
        Sync->StartReplicationLife(true);
        List.Add(Sync);
        List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    }

    // The two variables before the program name hold for this command only; the data folder
    // reaches the child through the test's own environment.
    const std::string Command = std::string("ORV_SYNC_RUN_ALL_AND_EXIT=1 QT_QPA_PLATFORM=offscreen '") +
                                ORV_SYNC_PROGRAM + "' 2>'" + Temp.File("stderr") + "'";
    const int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    std::ifstream Copied(Temp.File("remote/sub/a.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Copied), {}), "from the local side");
    EXPECT_TRUE(fs::exists(Temp.File("local/b.txt")));
    std::ifstream Errors(Temp.File("stderr"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Errors), {}).find("left"), std::string::npos);
    // The state files lie in the data folder, and the list is saved again.
    EXPECT_FALSE(fs::is_empty(Temp.File("data/Orv/OrvSync")));
    // Changed on both sides: left alone, and the run says so.
    std::ofstream(Temp.File("local/b.txt")) << "local edit";
    std::ofstream(Temp.File("remote/b.txt")) << "remote edit";
    // The first run left b.txt on both sides. Dating the two edits 10 and 20 seconds ahead makes
    // both later than that run and different from each other.
    fs::last_write_time(Temp.File("local/b.txt"), fs::file_time_type::clock::now() + std::chrono::seconds(10));
    fs::last_write_time(Temp.File("remote/b.txt"), fs::file_time_type::clock::now() + std::chrono::seconds(20));
    ASSERT_EQ(std::system(Command.c_str()), 0);
    // The shell's redirection empties the file at each start, so only the second run's messages
    // are read.
    std::ifstream Told(Temp.File("stderr"));
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(Told), {}).find("b.txt was changed on both sides"),
              std::string::npos);

    TSynchronizerList Loaded;
    Loaded.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    // A count of 1 rules out both a lost pair and one saved twice.
    EXPECT_EQ(Loaded.Count(), 1);
}

} // namespace

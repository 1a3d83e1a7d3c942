/*
 * Checks the process lookups against real processes: a spawned copy of sleep is followed from its
 * start through its kill to its collection, and the test's own parent is compared with its /proc
 * link.
 */
#include "OrvModuleInfoUtils.h"

#include "OrvQVUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

extern char** environ;

namespace {

TEST(OrvModuleInfoUtils, ARunningProgramIsFoundByItsFileUntilItEnds)
{
    const TTempFolder temp;
    const std::string program = temp.File("Orv Sync");
    // A copy in a temporary folder has a path no other process runs from, so the search can expect
    // exactly one process.
    std::filesystem::copy_file("/bin/sleep", program);
    pid_t child = 0;
    const char* argv[] = {program.c_str(), "30", nullptr};
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The file is compared without regard to case.
    const WideString upper = temp.WidePath() + u"/ORV SYNC";
    // Up to 200 tries of 5 ms give the child about a second to show up.
    for (int Tries = 0; Tries < 200 && ProcessesOfProgram(upper).empty(); ++Tries)
        usleep(5000);
    EXPECT_EQ(ProcessesOfProgram(upper), std::vector<int>{child});
    EXPECT_EQ(ProcessFileName(child), Utf8ToUtf16(program));
    EXPECT_TRUE(ProcessIsRunning(child));
    kill(child, SIGKILL);
    // Ended but not yet collected: no longer running.
    for (int Tries = 0; Tries < 200 && ProcessIsRunning(child); ++Tries)
        usleep(5000);
    EXPECT_FALSE(ProcessIsRunning(child));
    EXPECT_TRUE(ProcessesOfProgram(upper).empty());
    // Collecting the child removes its /proc entry, so the lookup after it must come back empty.
    waitpid(child, nullptr, 0);
    EXPECT_EQ(ProcessFileName(child), u"");
}

TEST(OrvModuleInfoUtils, TheParentIsTheProgramThatStartedThisOne)
{
    const std::string parent = std::filesystem::read_symlink("/proc/" + std::to_string(getppid()) + "/exe").string();
    EXPECT_EQ(GetParentProcessFileName(), Utf8ToUtf16(parent));
    // The fallback to the setup's own file would make these two equal, so this shows that the
    // parent was really found.
    EXPECT_NE(GetParentProcessFileName(), GetExeFileName());
}

} // namespace

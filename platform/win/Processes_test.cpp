/*
 * Exercises starting, waiting and exit codes with real child processes such as /bin/sh and
 * /bin/sleep. Start turns a command line into a process handle; RunToEnd adds the wait, the exit
 * code and the close, in that order, for children that end by themselves. The splitting test has a
 * child write its arguments to a file and compares the text, while the remaining tests check exit
 * codes, time-outs and last-error codes.
 */
#include "Processes.h"

#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct TStarted {
    bool Ok = false;
    PROCESS_INFORMATION Info;
};

// CreateProcessW takes a writable command line, so the text comes by value and its own buffer is
// passed. When Ok is true the caller owns Info.hProcess and has to close it.
TStarted Start(WideString commandLine, const WideChar* folder = nullptr, const WideChar* application = nullptr)
{
    TStarted started;
    STARTUPINFOW startup;
    startup.cb = sizeof startup;
    started.Ok = CreateProcessW(application, commandLine.data(), nullptr, nullptr, false, NORMAL_PRIORITY_CLASS,
                                nullptr, folder, &startup, &started.Info);
    return started;
}

// The wait is bounded at 10 seconds, so a hanging child fails the test rather than blocking it.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
DWORD RunToEnd(WideString commandLine, const WideChar* folder = nullptr)
{
    TStarted started = Start(std::move(commandLine), folder);
    EXPECT_TRUE(started.Ok);
    EXPECT_EQ(WaitForSingleObject(started.Info.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(started.Info.hProcess, &code));
    CloseHandle(started.Info.hProcess);
    return code;
}

TEST(ProcessesTest, TheCommandLineSplitsByTheSystemsQuotingRules)
{
    TTempFolder folder;
    // The child writes each argument it received in brackets to "out".
    const WideString echo = u"/bin/sh -c \"printf '[%s]' \\\"$@\\\" > out\" sh ";
    struct Case {
        WideString Arguments;
        std::string Expected;
    } cases[] = {
        {u"a \"b c\"\td", "[a][b c][d]"},
        {u"x\\y \\\\server", "[x\\y][\\\\server]"},
        {u"\\\"q\\\" \"a\\\\\"", "[\"q\"][a\\]"},
        {u"\"\" \"say \"\"hi\"\"\"", "[][say \"hi\"]"},
        {u"$(touch pwned) ;|&", "[$(touch][pwned)][;|&]"},
    };
    // The shell's ">" truncates "out" on every run, so one folder serves all cases. In the third
    // case the two backslashes before the closing quote give one backslash and end the group,
    // hence [a\]; in the fourth a doubled quote inside a group gives one literal quote.
    for (const Case& c : cases) {
        EXPECT_EQ(RunToEnd(echo + c.Arguments, folder.WidePath().c_str()), 0u);
        std::ifstream in(folder.File("out"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.Expected) << Utf16ToUtf8(c.Arguments);
    }
    // The file would exist if a shell had interpreted "$(touch pwned)" instead of receiving it as
    // plain arguments.
    EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
}

TEST(ProcessesTest, ExitCodesWaitsAndFailures)
{
    EXPECT_EQ(RunToEnd(u"/bin/sh -c \"exit 7\""), 7u);
    EXPECT_EQ(RunToEnd(u"sh -c \"kill -TERM $$\""), 128u + 15u); // found on PATH

    // The application name decides what runs, so "ignored" only fills argument zero and "5" is the
    // number of seconds to sleep.
    TStarted sleeper = Start(u"ignored 5", nullptr, u"/bin/sleep");
    ASSERT_TRUE(sleeper.Ok);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(sleeper.Info.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(sleeper.Info.hProcess, 20), WAIT_TIMEOUT);
    ::kill(static_cast<pid_t>(sleeper.Info.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForSingleObject(sleeper.Info.hProcess, INFINITE), WAIT_OBJECT_0);
    CloseHandle(sleeper.Info.hProcess);

    EXPECT_EQ(WaitForSingleObject(12345, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetExitCodeProcess(12345, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ProcessesTest, StartFailuresReportTheSystemsCodes)
{
    TTempFolder folder;
    std::ofstream(folder.File("not-runnable")) << "#!/bin/sh\n"; // no execute permission
    const struct {
        WideString CommandLine;
        DWORD Error;
    } cases[] = {
        {u"/no/such/program", ERROR_FILE_NOT_FOUND},
        {u"no-such-program-on-the-path", ERROR_FILE_NOT_FOUND},
        {u"", ERROR_FILE_NOT_FOUND},
        {folder.WideFile("not-runnable"), ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        // Clears the code left by the previous case, which could otherwise satisfy the check
        // below.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(Start(c.CommandLine).Ok) << Utf16ToUtf8(c.CommandLine);
        EXPECT_EQ(GetLastError(), c.Error) << Utf16ToUtf8(c.CommandLine);
    }

    // The program itself is startable, so the refusal can come only from the non-null environment.
    WideString commandLine = u"/bin/true";
    STARTUPINFOW startup;
    PROCESS_INFORMATION info;
    WideChar environment[] = u"A=1\0";
    EXPECT_FALSE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, false, 0, environment, nullptr, &startup,
                                &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace

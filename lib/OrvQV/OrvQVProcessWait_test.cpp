/*
 * Runs a small shell script through the process-starting functions and checks what comes back. The
 * fixture writes the script into a temporary folder; the tests build command lines with Command,
 * start them, and compare the exit code, the raised message or, through Arguments, the lines the
 * script left in a file. The script has ended when the call returns, so its output can be read
 * without further waiting.
 */
#include "OrvQVProcessWait.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

// A program in a folder with a blank that writes its arguments, one a line,
// and ends with the exit code of its first argument.
class ProcessWaitTest : public ::testing::Test {
protected:
    ProcessWaitTest()
    {
        mkdir(Temp.File("with blank").c_str(), 0700);
        // The exit code is shifted away before the loop, so it does not appear among the written
        // arguments. The temporary stream closes at the end of this statement, which leaves the
        // script complete before it is started.
        std::ofstream(Program) << "#!/bin/sh\ncode=$1; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                      Temp.File("args") + "\"\nexit $code\n";
        chmod(Program.c_str(), 0755);
    }
    WideString Command(const std::string& Arguments) const
    {
        return u"\"" + Utf8ToUtf16(Program) + u"\" " + Utf8ToUtf16(Arguments);
    }
    std::string Arguments() const
    {
        std::ifstream in(Temp.File("args"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TTempFolder Temp;
    std::string Program = Temp.File("with blank/tool");
};

TEST_F(ProcessWaitTest, ExitCodesComeBackWithOrWithoutHandlingMessages)
{
    for (const bool handleMessages : {false, true}) {
        EXPECT_EQ(RunProcessAndWaitEx(Command("0"), handleMessages, SetupStartFlags, SetupShowWindow), 0u);
        EXPECT_EQ(RunProcessAndWaitEx(Command("3"), handleMessages, SetupStartFlags, SetupShowWindow), 3u);
        EXPECT_NO_THROW(RunProcessAndWait(Command("0"), handleMessages, SetupStartFlags, SetupShowWindow));
    }
    try {
        RunProcessAndWait(Command("7"), false, SetupStartFlags, SetupShowWindow);
        ADD_FAILURE() << "a failing program passed";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), u"Process \"" + Command("7") + u"\" failed with exit code (7)");
    }
    EXPECT_ANY_THROW(RunProcessAndWaitEx(Temp.WideFile("missing"), false, SetupStartFlags, SetupShowWindow));
}

TEST_F(ProcessWaitTest, AQuotedArgumentArrivesWhole)
{
    // The empty argument must still arrive as an empty line, and "$HOME; ls" unexpanded, as no
    // shell may interpret the command line.
    const std::vector<std::string> awkward{"plain", "two words", "say \"hi\"", "ends\\", "a\\\"b", "", "$HOME; ls"};
    // The leading 0 is the script's exit code, which is why expected starts empty.
    std::string line = "0";
    std::string expected;
    for (const std::string& argument : awkward) {
        line += " " + Utf16ToUtf8(QuotedArgument(Utf8ToUtf16(argument)));
        expected += argument + "\n";
    }
    ASSERT_EQ(RunProcessAndWaitEx(Command(line), false, SetupStartFlags, SetupShowWindow), 0u);
    EXPECT_EQ(Arguments(), expected);
}

} // namespace

/*
 * Checks the line in its three origins: taken from the process, joined from arguments, and set
 * whole. The line is global state, so the fixture saves it before each test and puts it back
 * afterwards.
 */
#include "CommandLine.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void TearDown() override { SetProgramCommandLine(saved); }
    // Runs when the fixture is built, ahead of the test body, so it holds the line before that
    // test changes it.
    WideString saved = GetCommandLineW();
};

TEST_F(CommandLineTest, WithoutRecordedArgumentsTheLineIsTheProcesssOwn)
{
    // Every test here restores the line it found, which came from the process.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string expected;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find('\0', start);
        const std::string argument = all.substr(start, end - start);
        ASSERT_EQ(argument.find_first_of(" \""), std::string::npos) << "the test runs with plain arguments";
        if (start > 0)
            expected += ' ';
        expected += argument;
        start = end + 1;
    }
    EXPECT_EQ(Utf16ToUtf8(saved), expected);
}

TEST_F(CommandLineTest, ArgumentsAreQuotedAsTheSystemQuotesThem)
{
    const char* argv[] = {"/opt/orv/Orv Zel", "plain", "two words", "", "say \"hi\"", "tab\there", "end\\", "a b\\",
                          "\xC3\xA9t\xC3\xA9"};
    SetProgramArguments(static_cast<int>(std::size(argv)), argv);
    EXPECT_EQ(WideString(GetCommandLineW()),
              u"\"/opt/orv/Orv Zel\" plain \"two words\" \"\" \"say \\\"hi\\\"\" \"tab\there\" end\\ \"a b\\\\\" \u00E9t\u00E9");
}

TEST_F(CommandLineTest, ARawLineIsKeptAsGiven)
{
    // Joining would not produce the double space outside quotes or the quotes inside a word, so a
    // line that was parsed and rebuilt would differ.
    SetProgramCommandLine(u"prog  \"a b\" \"\"c\"\"d");
    EXPECT_EQ(WideString(GetCommandLineW()), u"prog  \"a b\" \"\"c\"\"d");
}

} // namespace

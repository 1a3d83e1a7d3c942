/*
 * Checks which requests start an opener and what it receives, reading its argument back through
 * the fixture's Opener. Accepted requests are compared one by one; refused ones are checked by
 * result code and then by the absence of any argument.
 */
#include "Shell.h"

#include "StandInOpener.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace {

class ShellTest : public ::testing::Test {
protected:
    TTempFolder Folder;
    TStandInOpener Opener;
};

TEST_F(ShellTest, AddressesAndChosenFilesReachTheOpenerAsOneArgument)
{
    std::ofstream(Folder.File("my file.txt")) << "x";
    // "$(id)" must arrive unexpanded and the blank in "my file.txt" must not split the argument.
    // "MAILTO:" passes the scheme check in capitals and keeps its spelling, and the relative name
    // is joined to Directory.
    struct Case {
        const WideChar* Operation;
        WideString File;
        WideString Directory;
        std::string Expected;
    } cases[] = {
        {u"open", u"https://example.org/a?b=1&c=$(id)", u"", "https://example.org/a?b=1&c=$(id)"},
        {nullptr, u"MAILTO:someone@example.org", u"", "MAILTO:someone@example.org"},
        {u"Open", u"my file.txt", Folder.WidePath(), Folder.File("my file.txt")},
        {u"explore", Folder.WidePath(), u"", Folder.Path()},
    };
    for (const Case& c : cases) {
        EXPECT_GT(ShellExecuteW(c.Operation, c.File.c_str(), nullptr, c.Directory.c_str(), SW_SHOW), 32);
        EXPECT_EQ(Opener.Next(), c.Expected);
    }
}

TEST_F(ShellTest, EverythingElseIsRefusedWithTheShellsCodes)
{
    std::ofstream(Folder.File("a.txt")) << "x";
    const WideString existing = Folder.WideFile("a.txt");
    // The "print" and parameter cases name a file that exists, so the refusal cannot be due to the
    // file.
    struct Case {
        const WideChar* Operation;
        WideString File;
        const WideChar* Parameters;
        std::intptr_t Expected;
    } cases[] = {
        {u"open", u"file:///etc/passwd", nullptr, SE_ERR_ACCESSDENIED},
        {u"open", u"javascript:alert(1)", nullptr, SE_ERR_ACCESSDENIED},
        {u"print", existing, nullptr, SE_ERR_NOASSOC},
        {u"open", existing, u"--evil", SE_ERR_ACCESSDENIED},
        {u"open", Folder.WideFile("missing.txt"), nullptr, SE_ERR_FNF},
        {u"open", Folder.WideFile("no/such/folder.txt"), nullptr, SE_ERR_PNF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellExecuteW(c.Operation, c.File.c_str(), c.Parameters, nullptr, SW_SHOW), c.Expected)
            << Utf16ToUtf8(c.File);
    // One short wait after the loop covers all the refused calls together.
    EXPECT_EQ(Opener.Next(std::chrono::milliseconds(100)), "");
}

} // namespace


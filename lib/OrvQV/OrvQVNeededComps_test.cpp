/*
 * Tests the component check and the system report against the real table of this computer. The
 * fixture swaps the prompt handler for one that records texts, and puts both table and handler
 * back afterwards, because they outlive a single test. The report test works without the fixture
 * and leaves its program list and database settings in place.
 */
#include "OrvQVNeededComps.h"

#include "Forms.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class NeededComps_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy of the whole table is taken, as the tests write into the shared rows.
        FSaved = NeededComps();
        FOld = SetPromptHandler([this](const TPromptRequest& Request) {
            Shown.push_back(Request.Text);
            // The default answer returns at once, so no message box waits for a user.
            return TPromptAnswer{};
        });
    }
    void TearDown() override
    {
        NeededComps() = FSaved;
        SetPromptHandler(FOld);
    }
    std::vector<WideString> Shown;

private:
    std::vector<TNeededComp> FSaved;
    TPromptHandler FOld;
};

TEST_F(NeededComps_, TheFirstMissingRowOfTheMaskIsReportedAlone)
{
    std::vector<TNeededComp>& Rows = NeededComps();
    ASSERT_EQ(4u, Rows.size());
    EXPECT_EQ(u"INET", Rows[0].Code);
    EXPECT_EQ(u"MAIL", Rows[1].Code);
    EXPECT_EQ(u"CRYPT", Rows[2].Code);
    EXPECT_EQ(u"DB", Rows[3].Code);
    // This computer has what the build needed.
    EXPECT_GE(Rows[0].CurrentVersion, Rows[0].MinVersion);
    EXPECT_GE(Rows[2].CurrentVersion, Rows[2].MinVersion);
    EXPECT_GE(Rows[3].CurrentVersion, Rows[3].MinVersion);

    Rows[1].CurrentVersion = 0;
    // 3.7 must fall below 3.31: minors compare as whole numbers, 7 against 31, not as decimals.
    Rows[3].CurrentVersion = (3u << 16) | 7u;
    // Mail and database both fall short here, yet one message is expected, for the lower row.
    EXPECT_FALSE(NeededComponentsExist(0xF));
    ASSERT_EQ(1u, Shown.size());
    EXPECT_EQ(u"This program requires Desktop mail hand-off (xdg-email).\r\nYou can download it from "
              u"your distribution's packages (xdg-utils).",
              Shown[0]);
    EXPECT_FALSE(NeededComponentsExist(0x8));
    ASSERT_EQ(2u, Shown.size());
    EXPECT_EQ(0u, Shown[1].find(u"This program requires SQLite 3.31 or newer.\r\n"));
    // 0x5 selects rows 0 and 2, which were left untouched.
    EXPECT_TRUE(NeededComponentsExist(0x5));
    // Exactly the minimum passes; the maximum is not looked at here.
    Rows[3].CurrentVersion = Rows[3].MinVersion;
    Rows[3].MaxVersion = 0;
    EXPECT_TRUE(NeededComponentsExist(0x8));
    EXPECT_EQ(2u, Shown.size());
}

TEST(SysInfo, ReportShowsProgramsSystemAndComponents)
{
    AddSysInfoApplication(u"/nonexistent/OrvZel");
    // The repeated name must not add a second line; the separator expected at index 2 below proves
    // it.
    AddSysInfoApplication(u"/nonexistent/OrvZel");
    SetSysInfoDBInfo(u"", false);
    const char* SavedLang = std::getenv("LANG");
    // The value is copied because setenv may invalidate the pointer from getenv.
    const std::string Lang = SavedLang != nullptr ? SavedLang : "";
    setenv("LANG", "fi_FI.UTF-8", 1);
    TOrvStringList Lines;
    Lines.Add(u"old");
    GetSysInfo(&Lines);
    setenv("LANG", Lang.c_str(), 1);
    const WideString Text = Lines.Text();
    // The running program comes first, with the version of its file.
    EXPECT_EQ(0u, Lines.Strings(0).find(u"OrvQV_tests: ")) << Utf16ToUtf8(Lines.Strings(0));
    EXPECT_EQ(WideString::npos, Lines.Strings(0).find(u"Not Installed"));
    EXPECT_EQ(u"OrvZel: (Not Installed)", Lines.Strings(1));
    EXPECT_EQ(u"-------------------------------------", Lines.Strings(2));
    EXPECT_NE(WideString::npos, Text.find(u"\r\nSystem Locale ID = ")) << Utf16ToUtf8(Text);
    EXPECT_NE(WideString::npos, Text.find(u"\r\nUser Locale ID = 1035: Finnish (Finland)\r\n")) << Utf16ToUtf8(Text);
    EXPECT_EQ(WideString::npos, Text.find(u"Database:"));
    EXPECT_EQ(WideString::npos, Text.find(u"old"));
    for (const char16_t* Expected : {u"\r\nOS = ", u"\r\nKernel = ", u"\r\nDistribution = ", u"\r\nScreen = ",
                                     u"\r\nTotal Physical Memory: ", u"\r\nMemory Load: ",
                                     u"\r\nTotal System HD Space (/) = ", u"\r\nINET\t(", u"\r\nDB\t(3."})
        EXPECT_NE(WideString::npos, Text.find(Expected)) << Utf16ToUtf8(Expected);

    SetSysInfoDBInfo(u"", true);
    GetSysInfo(&Lines);
    // Index 3 follows two program lines and a separator.
    EXPECT_EQ(u"Database: (None)", Lines.Strings(3));
}

} // namespace

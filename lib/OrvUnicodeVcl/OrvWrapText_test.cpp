/*
 * Checks wrapping by comparing whole results, so the place of each break and the spaces kept
 * before it both count.
 */
#include "OrvWrapText.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvWrapTextTest, BreaksAtTheLastBreakCharacterBeforeTheLimit)
{
    EXPECT_EQ(WideWrapText(u"one two three four five", 9), u"one two \r\nthree \r\nfour five");
    EXPECT_EQ(WideWrapText(u"short", 70), u"short");
    EXPECT_EQ(WideWrapText(u"", 10), u"");
    EXPECT_EQ(WideWrapText(u"self-made words", 6), u"self-\r\nmade \r\nwords");
    EXPECT_EQ(WideWrapText(u"averyveryverylongword next", 5), u"averyveryverylongword \r\nnext");
    // No # follows the last bar: by then the scan stands on character 7 of 7, and a break needs
    // more text than that.
    EXPECT_EQ(WideWrapText(u"a|b|c|d", u"#", MakeCharSet8("|"), 2), u"a|#b|#c|d");
}

TEST(OrvWrapTextTest, QuotesStayWholeAndExistingBreaksAreKept)
{
    // The quoted phrase takes 22 characters against a limit of 10; its inner spaces do not count
    // as break places.
    EXPECT_EQ(WideWrapText(u"say \"a quoted phrase here\" now", 10), u"say \r\n\"a quoted phrase here\" \r\nnow");
    EXPECT_EQ(WideWrapText(u"first line\r\nsecond", 70), u"first line\r\nsecond");
    EXPECT_EQ(WideWrapText(u"PRIVACY WARNING:  This file was not encrypted.  Others with OrvCrypt can easily open "
                           u"the file and view it's contents.\r\n\r\nWould you like to continue?",
                           70),
              u"PRIVACY WARNING:  This file was not encrypted.  Others with OrvCrypt \r\ncan easily open the file and "
              u"view it's contents.\r\n\r\nWould you like to continue?");
    EXPECT_TRUE(WideCharIn(u'-', MakeCharSet8("-")));
    // The low byte of 0x012D is 0x2D, the hyphen, so cutting the code to 8 bits would wrongly
    // match.
    EXPECT_FALSE(WideCharIn(WideChar(0x012D), MakeCharSet8("-")));
}

} // namespace

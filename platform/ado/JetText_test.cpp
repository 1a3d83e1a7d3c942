#include "JetText.h"

#include <gtest/gtest.h>

TEST(JetText, ComparesWithoutRegardToCase)
{
    EXPECT_EQ(JetCompareText(u"straße", u"STRASSE") != 0, true); // simple folding: ß stays ß
    EXPECT_EQ(JetCompareText(u"Ärger", u"äRGER"), 0);
    EXPECT_LT(JetCompareText(u"apple", u"Banana"), 0);
    EXPECT_LT(JetCompareText(u"abc", u"ABCD"), 0);
    EXPECT_EQ(JetCompareUtf8("ÉCOLE", "école"), 0);
}

TEST(JetText, LikeFollowsJetPatterns)
{
    struct {
        const char16_t* Pattern;
        const char16_t* Text;
        bool Matches;
    } cases[] = {
        {u"Pending[-]%", u"Pending-Never Ask", true},
        {u"Pending[-]%", u"Pending Never Ask", false},
        {u"A*", u"abc", true},
        {u"%b%", u"ABC", true},
        {u"a?c", u"abc", true},
        {u"a_c", u"ac", false},
        {u"[a-c]x", u"Bx", true},
        {u"[!a-c]x", u"bx", false},
        {u"[!a-c]x", u"dx", true},
        {u"[*]*", u"*star", true},
        {u"[*]*", u"star", false},
        {u"O'Brien[[]x]", u"o'brien[x]", true},
        {u"*ss", u"miss", true},
        {u"", u"", true},
        {u"*", u"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetLikeMatch(c.Pattern, c.Text), c.Matches) << std::u16string(c.Pattern).size();
}

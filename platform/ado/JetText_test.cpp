/*
 * Checks text comparison, sort keys and LIKE matching, partly by fixed examples and partly against
 * ICU itself. The ordering tests hold the UTF-16 comparison, the UTF-8 comparison and the sort
 * keys to one another over the same texts, since an index or a sort may use one where a filter
 * uses another. The random test opens a collator of its own and derives the expected order from
 * it. The LIKE cases run under the Jet SQL syntax, with two further checks for the criteria
 * syntax.
 */
#include "JetText.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <unicode/ucol.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(JetText, ComparesWithoutRegardToCase)
{
    // Only the difference is asserted here, not which of the two comes first.
    EXPECT_EQ(JetCompareText(u"straße", u"STRASSE") != 0, true); // simple folding: ß stays ß
    EXPECT_EQ(JetCompareText(u"Ärger", u"äRGER"), 0);
    EXPECT_LT(JetCompareText(u"apple", u"Banana"), 0);
    EXPECT_LT(JetCompareText(u"abc", u"ABCD"), 0);
    EXPECT_EQ(JetCompareUtf8("ÉCOLE", "école"), 0);
    EXPECT_TRUE(JetSameText(u"ÉCOLE", u"école"));
    EXPECT_FALSE(JetSameText(u"Ecole", u"école"));
}

TEST(JetText, SortsAccentedLettersBesideTheirBaseLetter)
{
    std::vector<WideString> names = {u"Zed", u"Ärger", u"élise", u"Elise", u"Elisabeth", u"apple", u"Éclair", u"Arm", u"zebra", u"ÄRGER"};
    // "Ärger" and "ÄRGER" compare equal, so only a stable sort guarantees that they keep their
    // input order, which the expected list relies on.
    std::stable_sort(names.begin(), names.end(), [](const WideString& a, const WideString& b) { return JetCompareText(a, b) < 0; });
    const std::vector<WideString> expected = {u"apple", u"Ärger", u"ÄRGER", u"Arm", u"Éclair", u"Elisabeth", u"Elise", u"élise", u"zebra", u"Zed"};
    EXPECT_EQ(names, expected);

    // The order is total and agrees with equality, as an index needs: the
    // UTF-8 and UTF-16 forms agree, swapping the sides swaps the sign, and 0
    // means equal without regard to case (ß is not ss, a decomposed é is not é).
    const WideString samples[] = {u"straße", u"STRASSE", u"strasse", u"e\u0301lise", u"élise", u"Elise", u"ǅ", u"ǆ", u"", u"a b", u"a-b", u"ab", u"\U0001F600x"};
    // Every pair is tried in both directions, each text against itself included. The samples take
    // in an empty text, a title-case letter, punctuation and a character beyond U+FFFF.
    for (const auto& a : samples)
        for (const auto& b : samples) {
            const int ab = JetCompareText(a, b);
            EXPECT_EQ(ab, JetCompareUtf8(Utf16ToUtf8(a), Utf16ToUtf8(b)));
            // Comparing the numbers directly works because the functions give exactly -1, 0 or 1.
            EXPECT_EQ(ab, -JetCompareText(b, a));
            EXPECT_EQ(ab == 0, JetSameText(a, b));
            // A sort key orders as the comparison does.
            const int keys = JetTextSortKey(a).compare(JetTextSortKey(b));
            EXPECT_EQ(keys < 0 ? -1 : keys > 0 ? 1 : 0, ab < 0 ? -1 : ab > 0 ? 1 : 0) << Utf16ToUtf8(a) << " / " << Utf16ToUtf8(b);
        }
}

// Plain ASCII names take a shortcut past the collator: it must give the
// collator's own order on the folded texts.
TEST(JetText, AsciiShortcutKeepsTheCollatorsOrder)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* root = ucol_open("", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(15);
    auto text = [&] {
        WideString t;
        const int length = static_cast<int>(random() % 6);
        // Two draws in three pick from 14 characters chosen to collide in case, punctuation and
        // digits; the rest span 0x20 to 0x7E. With at most five characters, equal texts and shared
        // prefixes turn up often.
        for (int i = 0; i < length; ++i)
            t += static_cast<WideChar>(random() % 3 ? u"aAbB-' 09zZ_.,"[random() % 14] : 0x20 + random() % 95);
        return t;
    };
    // Folds by hand instead of calling the code under test, so an error there cannot hide in the
    // expected value.
    auto folded = [](WideString t) {
        for (auto& c : t)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<WideChar>(c + 32);
        return t;
    };
    for (int i = 0; i < 20000; ++i) {
        const WideString a = text(), b = text();
        const WideString fa = folded(a), fb = folded(b);
        const UCollationResult icu = ucol_strcoll(root, fa.data(), static_cast<int32_t>(fa.size()), fb.data(), static_cast<int32_t>(fb.size()));
        // Equal folded texts give 0, a tie in the collator falls back to code units, and otherwise
        // ICU's own result serves, as UCOL_LESS is -1 and UCOL_GREATER is 1.
        const int expected = fa == fb ? 0 : icu == UCOL_EQUAL ? (fa < fb ? -1 : 1) : icu;
        ASSERT_EQ(JetCompareText(a, b), expected) << Utf16ToUtf8(a) << " / " << Utf16ToUtf8(b);
        ASSERT_EQ(JetCompareUtf8(Utf16ToUtf8(a), Utf16ToUtf8(b)), expected);
        // std::string compares its characters as unsigned bytes, the order the keys are made for;
        // only the sign of the result counts.
        const int keys = JetTextSortKey(a).compare(JetTextSortKey(b));
        ASSERT_EQ(keys < 0 ? -1 : keys > 0 ? 1 : 0, expected) << Utf16ToUtf8(a) << " / " << Utf16ToUtf8(b);
    }
    ucol_close(root);
}

TEST(JetText, LikeFollowsJetPatterns)
{
    // In O'Brien[[]x] the class holds just "[", and the last "]" stands outside any class, so it
    // matches itself. [#]# needs a literal hash and then a digit, which is why "11" fails.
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
        {u"Apt ##", u"apt 12", true},
        {u"Apt ##", u"apt 1x", false},
        {u"[#]#", u"#1", true},
        {u"[#]#", u"11", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JetLikeMatch(c.Pattern, c.Text), c.Matches) << std::u16string(c.Pattern).size();
    // The recordset's criteria take # as itself.
    EXPECT_TRUE(JetLikeMatch(u"Apt #*", u"apt #5", TJetLikeSyntax::Criteria));
    // With # as a literal, a digit in its place is not enough.
    EXPECT_FALSE(JetLikeMatch(u"Apt #*", u"apt 5", TJetLikeSyntax::Criteria));
}

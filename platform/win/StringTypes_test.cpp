/*
 * Checks the classification unit by unit against a mixed string, then checks that unsupported
 * arguments are refused with the right error and without a write.
 */
#include "StringTypes.h"

#include <gtest/gtest.h>

namespace {

constexpr LCID kEnglishUS = 0x0409;

TEST(StringTypes, ClassifiesEachUnit)
{
    const WideChar text[] = u"7 a,+\u00E9\u0436\u0663\u3000\n\u4E2D";
    const Word expected[] = {C1_DIGIT, C1_SPACE, C1_ALPHA, C1_PUNCT, C1_PUNCT, C1_ALPHA,
                             C1_ALPHA, C1_DIGIT, C1_SPACE, C1_SPACE, C1_ALPHA};
    // The call writes one word per unit of text, so text and expected must stay equally long.
    Word types[std::size(expected)] = {};
    ASSERT_TRUE(GetStringTypeExW(kEnglishUS, CT_CTYPE1, text, -1, types));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(types[i], expected[i]) << "unit " << i;

    // All bits are set beforehand, so a result merely ORed into the old word would show.
    Word one = 0xFFFF;
    ASSERT_TRUE(GetStringTypeExW(kEnglishUS, CT_CTYPE1, u"\u00A0", 1, &one));
    EXPECT_EQ(one, C1_SPACE);
    ASSERT_TRUE(GetStringTypeExW(kEnglishUS, CT_CTYPE1, u"\0", 1, &one)); // a counted U+0000
    EXPECT_EQ(one, 0);
}

TEST(StringTypes, RefusesWhatItDoesNotKnow)
{
    // A marker value: it must survive the three refused calls below.
    Word type = 0x1234;
    EXPECT_FALSE(GetStringTypeExW(kEnglishUS, 2, u"a", 1, &type));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(GetStringTypeExW(0x7FFF, CT_CTYPE1, u"a", 1, &type));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetStringTypeExW(kEnglishUS, CT_CTYPE1, u"a", 0, &type));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(type, 0x1234);
}

} // namespace

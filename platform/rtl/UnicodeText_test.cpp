/*
 * Checks how ill-formed UTF-8 is replaced and that well-formed text survives the way to UTF-8 and
 * back.
 */
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

constexpr WideChar R = 0xFFFD;

// Takes unsigned char, because values such as 0xF1 would be a narrowing error in a list of signed
// char.
WideString Decode(std::initializer_list<unsigned char> bytes)
{
    return Utf8ToUtf16(std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(UnicodeText, Utf8ReplacesEachMaximalSubpartOnce)
{
    struct Case {
        const char* Name;
        std::initializer_list<unsigned char> Bytes;
        WideString Expected;
    };
    // The cases of the Unicode standard's section on U+FFFD substitution.
    const Case cases[] = {
        {"mixed", {0x61, 0xF1, 0x80, 0x80, 0xE1, 0x80, 0xC2, 0x62, 0x80, 0x63, 0x80, 0xBF, 0x64},
         {u'a', R, R, R, u'b', R, u'c', R, R, u'd'}},
        {"non-shortest forms", {0xC0, 0xAF, 0xE0, 0x80, 0xBF, 0xF0, 0x81, 0x82, 0x41},
         {R, R, R, R, R, R, R, R, u'A'}},
        {"surrogates", {0xED, 0xA0, 0x80, 0xED, 0xBF, 0xBF, 0xED, 0xAF, 0x41}, {R, R, R, R, R, R, R, R, u'A'}},
        {"beyond U+10FFFF and bad bytes", {0xF4, 0x91, 0x92, 0x93, 0xFF, 0x41, 0x80, 0xBF, 0x42},
         {R, R, R, R, R, u'A', R, R, u'B'}},
        {"truncated sequences", {0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}, {R, R, R, R, u'A'}},
        {"truncated at the end", {0x41, 0xF0, 0x9F, 0x98}, {u'A', R}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.Bytes), c.Expected) << c.Name;
}

TEST(UnicodeText, Utf8RoundTripsEveryLengthAtItsLimits)
{
    // The ends of the one-, two- and three-byte ranges, then two surrogate pairs for the ends of
    // the four-byte range, U+10000 and U+10FFFF.
    const WideString text = {u'\x7F', u'\x80', 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0xD800, 0xDC00, 0xDBFF, 0xDFFF};
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    // A lone surrogate cannot come back, so it is checked one way: it is encoded as U+FFFD.
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

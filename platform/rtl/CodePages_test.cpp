/*
 * Checks the conversions between code page bytes and UTF-16 in both directions. The single-byte
 * tables are compared exhaustively with ICU, which IcuConverter wraps as the reference: first all
 * 256 bytes of each table, then the characters up to U+FFFF except the surrogates. The multi-byte
 * pages are checked with fixed samples, since DecodeCodePage and EncodeCodePage must agree with
 * known bytes there. The remaining tests cover unsupported numbers and the choice of the system
 * code page. The tests that read the system code page need ORV_ACP=1252 in their environment.
 */
#include "CodePages.h"

#include "CodePageTables.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Holds one open ICU converter for its lifetime and answers one byte or one character at a time,
// so a caller can tell "undefined" from a real result.
struct IcuConverter {
    explicit IcuConverter(Cardinal codePage)
    {
        UErrorCode error = U_ZERO_ERROR;
        converter = ucnv_open(("windows-" + std::to_string(codePage)).c_str(), &error);
        EXPECT_TRUE(U_SUCCESS(error)) << codePage;
        // ICU substitutes a replacement by default. The stop callbacks turn an unmappable byte or
        // character into an error, and Decode and Encode need that error to report nothing.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    }
    ~IcuConverter() { ucnv_close(converter); }

    // The character of one byte, or nothing when ICU leaves the byte undefined.
    std::optional<WideChar> Decode(unsigned char byte)
    {
        const char in = static_cast<char>(byte);
        const char* source = &in;
        // Room for two units, so that a byte giving two is seen as such and rejected by the length
        // test below.
        UChar out[2];
        UChar* target = out;
        UErrorCode error = U_ZERO_ERROR;
        // Clears what an earlier failed conversion left behind, so the answers do not depend on
        // the order of calls.
        ucnv_reset(converter);
        // The flush argument is true because this byte is the whole input; an incomplete sequence
        // then counts as an error instead of waiting for more.
        ucnv_toUnicode(converter, &target, out + 2, &source, &in + 1, nullptr, true, &error);
        if (U_FAILURE(error) || target - out != 1)
            return std::nullopt;
        return out[0];
    }

    // The bytes of one character, empty when ICU cannot write it.
    std::string Encode(WideChar c)
    {
        const UChar* source = &c;
        char out[8];
        char* target = out;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_reset(converter);
        ucnv_fromUnicode(converter, &target, out + 8, &source, &c + 1, nullptr, true, &error);
        return U_FAILURE(error) ? std::string() : std::string(out, target);
    }

    UConverter* converter = nullptr;
};

// The range in which the tables are expected to place bytes that ICU leaves undefined.
bool IsPrivateUse(WideChar c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

TEST(CodePagesTest, SingleByteTablesAgreeWithIcuAndRoundTripEveryByte)
{
    // Fixes the number of tables, so the loops cannot pass by having nothing to visit.
    ASSERT_EQ(SingleByteCodePages().size(), 10u);
    for (const auto& table : SingleByteCodePages()) {
        SCOPED_TRACE(table.CodePage);
        IcuConverter icu(table.CodePage);
        // Characters already produced by this table. Two bytes with the same character could not
        // both survive the round trip.
        std::set<WideChar> seen;
        for (int byte = 0; byte < 256; ++byte) {
            // Built from a count and a character, so byte 0 gives a string of length one and not
            // an empty one.
            const std::string bytes(1, static_cast<char>(byte));
            const WideString text = DecodeCodePage(table.CodePage, bytes).value();
            // Stops the test here on failure, because the checks below index text[0].
            ASSERT_EQ(text.size(), 1u);
            // Where ICU defines the byte, the characters must match. Elsewhere a private-use
            // character is required, with byte 0xCA of 1255 as the one exception.
            if (const auto expected = icu.Decode(static_cast<unsigned char>(byte)))
                EXPECT_EQ(text[0], *expected) << "byte " << byte;
            else
                EXPECT_TRUE(IsPrivateUse(text[0]) || (table.CodePage == 1255 && byte == 0xCA)) << "byte " << byte;
            EXPECT_TRUE(seen.insert(text[0]).second) << "two bytes give character " << int(text[0]);
            const auto back = EncodeCodePage(table.CodePage, text).value();
            EXPECT_EQ(back.Bytes, bytes);
            EXPECT_FALSE(back.UsedDefaultChar);
        }
    }
}

TEST(CodePagesTest, SingleByteEncodingWritesWhatIcuWritesAndNothingElse)
{
    for (const auto& table : SingleByteCodePages()) {
        SCOPED_TRACE(table.CodePage);
        IcuConverter icu(table.CodePage);
        // The counter is wider than 16 bits; a 16-bit one would wrap after 0xFFFF and the loop
        // would not end.
        for (char32_t c = 0; c < 0x10000; ++c) {
            // A lone surrogate is half of a pair and not a character, so there is nothing to
            // compare.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const WideString text(1, static_cast<WideChar>(c));
            const auto ours = EncodeCodePage(table.CodePage, text).value();
            const std::string expected = icu.Encode(static_cast<WideChar>(c));
            // Three outcomes: ICU writes the character and our bytes must be equal; ICU cannot but
            // we can, which is allowed for a few characters; or neither can, and the default
            // character appears.
            if (!expected.empty()) {
                EXPECT_EQ(ours.Bytes, expected) << "U+" << std::hex << int(c);
            } else if (!ours.UsedDefaultChar) {
                // Only the characters of bytes ICU leaves undefined go beyond ICU.
                EXPECT_TRUE(IsPrivateUse(text[0]) || c == 0x05BA) << "U+" << std::hex << int(c);
            } else {
                EXPECT_EQ(ours.Bytes, "?");
            }
        }
    }
}

TEST(CodePagesTest, UnmappableCharactersGiveTheDefaultCharacterOncePerCharacter)
{
    // U+0416 is not in 1252; a surrogate pair is one character.
    const auto encoded = EncodeCodePage(1252, u"a\u0416b\U0001F600c", '#').value();
    // One '#' stands for U+0416 and one for the whole surrogate pair, so six UTF-16 units become
    // five bytes.
    EXPECT_EQ(encoded.Bytes, "a#b#c");
    EXPECT_TRUE(encoded.UsedDefaultChar);

    // Both characters exist in 1251, as bytes 0xC6 and 0x88, so the default character is not
    // needed and the flag stays false.
    const auto plain = EncodeCodePage(1251, u"\u0416\u20AC").value();
    EXPECT_EQ(plain.Bytes, "\xC6\x88");
    EXPECT_FALSE(plain.UsedDefaultChar);
}

// A text and its bytes, which must convert into each other exactly in both directions.
struct MultiByteCase {
    Cardinal CodePage;
    const char16_t* Text;
    const char* Bytes;
};

TEST(CodePagesTest, MultiByteCodePagesGoThroughIcu)
{
    // The UTF-8 row includes a surrogate pair that becomes four bytes. In the UTF-7 row "+Jjo-" is
    // U+263A, and the hyphen after it belongs to the text.
    const MultiByteCase cases[] = {
        {932, u"\u65E5\u672C a", "\x93\xFA\x96\x7B a"},
        {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {949, u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9"},
        {950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
        {65001, u"\u20AC\U00010000", "\xE2\x82\xAC\xF0\x90\x80\x80"},
        {65000, u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CodePage);
        EXPECT_EQ(DecodeCodePage(c.CodePage, c.Bytes).value(), c.Text);
        const auto encoded = EncodeCodePage(c.CodePage, c.Text).value();
        EXPECT_EQ(encoded.Bytes, c.Bytes);
        EXPECT_FALSE(encoded.UsedDefaultChar);
    }
}

TEST(CodePagesTest, MultiByteFailuresAreReplacedNotDropped)
{
    // A lead byte cut off by the end of the text.
    EXPECT_EQ(DecodeCodePage(932, "a\x93").value(), u"a\uFFFD");
    // Thai is not in Shift-JIS.
    const auto encoded = EncodeCodePage(932, u"x\u0E01y").value();
    // The replacement stands where the character stood, and its neighbours are kept.
    EXPECT_EQ(encoded.Bytes, "x?y");
    EXPECT_TRUE(encoded.UsedDefaultChar);
}

TEST(CodePagesTest, OnlyRealCodePagesAreSupported)
{
    EXPECT_TRUE(IsCodePageSupported(1252));
    EXPECT_TRUE(IsCodePageSupported(932));
    EXPECT_TRUE(IsCodePageSupported(CP_UTF8));
    EXPECT_TRUE(IsCodePageSupported(CP_UTF7));
    // CP_ACP and CP_THREAD_ACP refer to whichever code page is current and are not code pages
    // themselves. Such numbers give an empty result in both directions, not an exception.
    for (Cardinal codePage : {CP_ACP, CP_THREAD_ACP, 12345u}) {
        EXPECT_FALSE(IsCodePageSupported(codePage)) << codePage;
        EXPECT_FALSE(DecodeCodePage(codePage, "a").has_value()) << codePage;
        EXPECT_FALSE(EncodeCodePage(codePage, u"a").has_value()) << codePage;
    }
}

TEST(CodePagesTest, SystemCodePageComesFromTheEnvironmentOr1252)
{
    // A null pointer stands for an unset variable. The whole text must be a number, so "1251x"
    // falls back to 1252, and so does 65000 although conversions support it.
    const std::pair<const char*, Cardinal> cases[] = {
        {nullptr, 1252}, {"", 1252}, {"1251", 1251}, {"932", 932}, {"65001", 65001},
        {"65000", 1252}, {"12345", 1252}, {"1251x", 1252}, {"-1", 1252}, {"abc", 1252},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(SystemCodePageFrom(value), expected) << (value ? value : "(unset)");
    // The tests run with ORV_ACP=1252.
    EXPECT_EQ(SystemCodePage(), 1252u);
}

} // namespace

// The system code page is 1252 under the tests (ORV_ACP).
TEST(CodePagesTest, SystemByteStringsGoThroughTheSystemCodePage)
{
    // The bytes below depend on the code page, so the test stops if the environment selects
    // another one.
    ASSERT_EQ(SystemCodePage(), 1252u);
    EXPECT_EQ(SystemBytesToWide("R\xE9union \x80"), u"Réunion €");
    // Omega is not in 1252 and becomes "?"; this function returns just the bytes, with no flag to
    // tell that it happened.
    EXPECT_EQ(WideToSystemBytes(u"Réunion € Ω"), "R\xE9union \x80 ?");
}

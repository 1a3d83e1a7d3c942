/*
 * Runs the formatter over tables of format, arguments and expected text, under settings read from
 * the locale table. Results are compared as UTF-8 so that a mismatch prints readably, and rejected
 * formats must raise the convert error with the exact message. The last test covers the
 * byte-string overload, whose expected bytes hold in one code page only.
 */
#include "Format.h"

#include "CodePages.h"
#include "LocaleSettingsForTests.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const WideString& text)
{
    return Utf16ToUtf8(text);
}

} // namespace

TEST(Format, WritesEachSpecifierKind)
{
    const TFormatSettings us = Settings(0x0409);
    int value = 42;
    // The lists stay valid because each row is initialized in place: the array behind a
    // std::initializer_list lives as long as the member it initializes. Copying a list out of the
    // table would not extend that life.
    struct Case { const char16_t* format; std::initializer_list<TVarRec> args; const char16_t* expected; };
    // In "%1:s %0:s %s" the index 0 moves the argument pointer back, so the last specifier takes
    // argument 1 and the text is "b a b". Exact halves round away from zero, as 2.5 to 3 and 0.125
    // to 0.13. A raw Currency counts ten-thousandths: 12345678 is 1234.5678, and -5 is -0.0005,
    // which must come out as "0.00" without a minus sign.
    const Case cases[] = {
        {u"%d of %s", {3, WideString(u"x")}, u"3 of x"},
        {u"[%5d|%-5d|%.3d|%5.3d]", {7, 7, -7, 7}, u"[    7|7    |-007|  007]"},
        {u"%d %d", {-2147483647 - 1, Int64(-9000000000)}, u"-2147483648 -9000000000"},
        {u"%u %u", {-1, Int64(-1)}, u"4294967295 18446744073709551615"},
        {u"%x %X %.4x %x", {255, 255, 10, -1}, u"FF FF 000A FFFFFFFF"},
        {u"%x", {Int64(-1)}, u"FFFFFFFFFFFFFFFF"},
        {u"%s|%4s|%-4s|%.2s", {u"abc", u"ab", u"ab", u"abc"}, u"abc|  ab|ab  |ab"},
        {u"%s%s%s", {'a', u'\u00FC', AnsiString("bc")}, u"a\u00FCbc"},
        {u"%1:s %0:s %s", {u"a", u"b"}, u"b a b"},
        {u"%*d|%-*d|%.*f", {4, 1, 3, 2, 1, 1.25}, u"   1|2  |1.3"},
        {u"100%% %d%", {5}, u"100% 5%"},
        {u"% x", {}, u"% x"},
        // 1.005 is 1.00499999999999989... as a double: it rounds down.
        {u"%f %.0f %.3f %f", {1.005, 2.5, -0.0005, 0.125}, u"1.00 3 -0.001 0.13"},
        {u"%e|%.3e|%E", {1234.5, -0.000123456, 0.0}, u"1.23450000000000E+003|-1.23E-004|0.00000000000000E+000"},
        {u"%g|%g|%g|%.3g", {0.1, 1e20, 0.000001, 1234.5}, u"0.1|1E20|1E-6|1.23E3"},
        {u"%n|%.0n|%n", {1234567.891, 999.5, -1234.0}, u"1,234,567.89|1,000|-1,234.00"},
        {u"%m|%m|%.0m", {1234.5, -1234.5, 2.5}, u"$1,234.50|($1,234.50)|$3"},
        {u"%m|%f", {Currency::FromRaw(12345678), Currency::FromRaw(-5)}, u"$1,234.57|0.00"},
        {u"%8.2f|%-8.2f|", {3.14159, 3.14159}, u"    3.14|3.14    |"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(Format(c.format, c.args, us)), Utf8(c.expected)) << Utf8(c.format);
    EXPECT_EQ(Format(u"%p", {static_cast<const void*>(nullptr)}, us), u"0000000000000000");
    // The address differs from run to run, so only its length is checked: two digits for each of
    // eight bytes.
    EXPECT_EQ(Format(u"%p", {&value}, us).size(), 16u);
}

TEST(Format, CurrencyAndNumbersFollowTheSettings)
{
    const TFormatSettings de = Settings(0x0407);
    EXPECT_EQ(Format(u"%m", {1234.5}, de), u"1.234,50 €");
    EXPECT_EQ(Format(u"%m", {-1234.5}, de), u"-1.234,50 €");
    EXPECT_EQ(Format(u"%n", {1234567.891}, de), u"1.234.567,89");
    // 2.25 is exact in binary, so "2,3" shows the rounding of a half as well as the decimal comma.
    EXPECT_EQ(Format(u"%.1f|%g", {2.25, 0.5}, de), u"2,3|0,5");
    const TFormatSettings jp = Settings(0x0411);
    EXPECT_EQ(Format(u"%m", {1234.5}, jp), u"¥1,235") << "yen have no decimals";
}

TEST(Format, WrongOrMissingArgumentsRaiseConvertErrors)
{
    const TFormatSettings us = Settings(0x0409);
    struct Case { const char16_t* format; std::initializer_list<TVarRec> args; const char16_t* message; };
    // Arguments are not converted to suit the specifier: an integer is refused by "%f" and a
    // boolean by "%s". "%5" fails for want of a type letter, and "%2:d" moves past the single
    // argument, so it counts as missing.
    const Case cases[] = {
        {u"%d", {1.5}, u"Format '%d' invalid or incompatible with argument"},
        {u"%f", {1}, u"Format '%f' invalid or incompatible with argument"},
        {u"%s", {1}, u"Format '%s' invalid or incompatible with argument"},
        {u"%s", {true}, u"Format '%s' invalid or incompatible with argument"},
        {u"%p", {1}, u"Format '%p' invalid or incompatible with argument"},
        {u"a %z", {1}, u"Format 'a %z' invalid or incompatible with argument"},
        {u"%*d", {u"x", 1}, u"Format '%*d' invalid or incompatible with argument"},
        {u"%.d", {1}, u"Format '%.d' invalid or incompatible with argument"},
        {u"%1234567d", {1}, u"Format '%1234567d' invalid or incompatible with argument"},
        {u"%5", {1}, u"Format '%5' invalid or incompatible with argument"},
        {u"%d %d", {1}, u"No argument for format '%d %d'"},
        {u"%2:d", {1}, u"No argument for format '%2:d'"},
    };
    for (const Case& c : cases) {
        try {
            Format(c.format, c.args, us);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining rows are
            // still tried.
            ADD_FAILURE() << "no error for " << Utf8(c.format);
        } catch (const EConvertError& e) {
            EXPECT_EQ(Utf8(e.Message()), Utf8(c.message));
        }
    }
}

TEST(Format, TheByteStringFormatterWorksInTheSystemCodePage)
{
    const TFormatSettings de = Settings(0x0407);
    // An ASSERT, not an EXPECT, because the bytes below mean nothing in another code page: in 1252
    // the euro sign is 80 and u-umlaut is FC.
    ASSERT_EQ(SystemCodePage(), 1252u);
    // The wide string has to be converted to bytes, while the byte E4 and the A1 in the format
    // must pass through unchanged.
    const TVarRec args[] = {1.5, WideString(u"\u00FC\u20AC"), AnsiString("\xE4")};
    EXPECT_EQ(Format(AnsiString("%m %s %s\xA1"), args, de), "1,50 \x80 \xFC\x80 \xE4\xA1");
}

/*
 * Checks number formatting and parsing against tables of literal results, chosen around the points
 * where the output changes shape: rounding carries, the switch to exponent form, signs lost at
 * zero and empty picture sections. Settings are passed explicitly in each call, so the global
 * FormatSettings has no influence on the results.
 */
#include "FloatFormat.h"

#include "LocaleSettingsForTests.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Neighbouring cases pin the limits. 123456789012345 has 15 integer digits and stays fixed at
// precision 15, while 1e15 has 16 and turns to exponent form. -0.004 loses its sign with its
// digits, and -999.999 carries into a fourth integer digit and so gains a separator.
TEST(FloatFormat, FloatToStrFWritesEachFormat)
{
    const TFormatSettings us = Settings(0x0409);
    struct Case { double value; TFloatFormat format; int precision, digits; const char16_t* expected; };
    const Case cases[] = {
        {0.1 + 0.2, ffGeneral, 15, 0, u"0.3"},
        {100, ffGeneral, 15, 0, u"100"},
        {-1.5e-7, ffGeneral, 15, 0, u"-1.5E-7"},
        {0.00001, ffGeneral, 15, 0, u"0.00001"},
        {123456789012345.0, ffGeneral, 15, 0, u"123456789012345"},
        {1e15, ffGeneral, 15, 0, u"1E15"},
        {1e15, ffGeneral, 15, 3, u"1E015"},
        {2.0 / 3, ffGeneral, 4, 0, u"0.6667"},
        {0, ffGeneral, 15, 0, u"0"},
        {1234.5, ffExponent, 4, 2, u"1.235E+03"},
        {-0.5, ffExponent, 3, 0, u"-5.00E-1"},
        {0, ffExponent, 2, 2, u"0.0E+00"},
        {1234.5678, ffFixed, 15, 2, u"1234.57"},
        {-0.004, ffFixed, 15, 2, u"0.00"},
        {0.5, ffFixed, 15, 0, u"1"},
        {1234.5678, ffFixed, 3, 2, u"1.23E3"},
        {1234567.5, ffNumber, 15, 1, u"1,234,567.5"},
        {-999.999, ffNumber, 15, 2, u"-1,000.00"},
        {1234.5, ffCurrency, 15, 2, u"$1,234.50"},
        {-0.5, ffCurrency, 15, 2, u"($0.50)"},
        {std::numeric_limits<double>::quiet_NaN(), ffFixed, 15, 2, u"NAN"},
        {-std::numeric_limits<double>::infinity(), ffGeneral, 15, 0, u"-INF"},
    };
    // Compared as UTF-8 so that a failure prints readable text.
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(FloatToStrF(c.value, c.format, c.precision, c.digits, us)), Utf16ToUtf8(c.expected))
            << c.value << " format " << c.format;
    // These settings swap the two separators and put the symbol last, which shows that none of
    // them is fixed in the code.
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, Settings(0x0407)), u"-1.234,50 €");
    EXPECT_EQ(FloatToStr(2.5, Settings(0x0407)), u"2,5");
}

// The largest raw value needs 19 digits, more than a double can carry, so a detour through
// floating point would change the last ones. The lowest raw value has no positive counterpart in
// Int64. Raw -50 is -0.005, a half that rounds away from zero.
TEST(FloatFormat, CurrencyStaysExact)
{
    const TFormatSettings us = Settings(0x0409);
    EXPECT_EQ(CurrToStr(Currency::FromRaw(12345), us), u"1.2345");
    EXPECT_EQ(CurrToStr(Currency(1234), us), u"1234");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<Int64>::max()), us), u"922337203685477.5807");
    EXPECT_EQ(CurrToStr(Currency::FromRaw(std::numeric_limits<Int64>::min()), us), u"-922337203685477.5808");
    EXPECT_EQ(FloatToStrF(Currency::FromRaw(-50), ffFixed, 19, 2, us), u"-0.01");
}

// "0-00" shows that literal text may stand between digit places, and "#" with 0 that a picture may
// write nothing at all.
TEST(FloatFormat, FormatFloatFollowsThePicture)
{
    const TFormatSettings us = Settings(0x0409);
    struct Case { const char16_t* format; double value; const char16_t* expected; };
    const Case cases[] = {
        {u"0.00", 1234.567, u"1234.57"},
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", -0.5, u"-0.50"},
        {u"#.##", 0.5, u".5"},
        {u"0.##", 1, u"1"},
        {u"000", 7, u"007"},
        {u"#", 0, u""},
        {u"00.0E+00", 12345, u"12.3E+03"},
        {u"0.00E-0", 0.00123, u"1.23E-3"},
        {u"0.0 'kr'", 2.25, u"2.3 kr"},
        {u"0.00;(0.00)", -3.14159, u"(3.14)"},
        {u"0.00;(0.00);'zero'", 0.001, u"zero"},
        {u"0.00;;'zero'", -2, u"-2.00"},
        {u"", 1.5, u"1.5"},
        {u"0-00", 123, u"1-23"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(FormatFloat(c.format, c.value, us)), Utf16ToUtf8(c.expected)) << Utf16ToUtf8(c.format);
    EXPECT_EQ(FormatFloat(u"#,##0.00", 1234.5, Settings(0x0407)), u"1.234,50");
}

TEST(FloatFormat, StrToFloatReadsTheSettingsDecimalSeparator)
{
    const TFormatSettings us = Settings(0x0409);
    EXPECT_DOUBLE_EQ(StrToFloat(u"  -1.5e3 ", us), -1500);
    EXPECT_DOUBLE_EQ(StrToFloat(u"+.25", us), 0.25);
    EXPECT_DOUBLE_EQ(StrToFloat(u"3,75", Settings(0x0407)), 3.75);
    // Each entry breaks one rule: no digits, a foreign separator, trailing text, an exponent
    // without a mantissa or without digits, overflow, and a doubled sign.
    for (const char16_t* bad : {u"", u"1,5", u"1.5x", u"e3", u"1e", u"1e999", u"--1"}) {
        try {
            StrToFloat(bad, us);
            // Reached only when the call did not throw.
            ADD_FAILURE() << Utf16ToUtf8(bad);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(bad) + u"' is not a valid floating point value");
        }
    }
}

/*
 * Checks the text conversions against tables: a row pairs a text, and in the accepting tests a
 * locale, with the value or result code it must give. Accepted and refused texts have separate
 * tests, and the refusing ones fill the output with a marker first, which has to survive a
 * failure. The accepted dates run under a fixed clock, because a date without a year depends on
 * the current one. The failing text is printed as UTF-8, so a broken row can be found in its
 * table.
 */
#include "OleAuto.h"

#include "Clock.h"
#include "DateUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

TDateTime Day(Word y, Word m, Word d)
{
    return EncodeDate(y, m, d);
}

TDateTime Time(Word h, Word n, Word s = 0)
{
    return EncodeTime(h, n, s, 0);
}

} // namespace

TEST(OleAuto, VarDateFromStrReadsDatesAndTimesOfALocale)
{
    // Holds today at 15 June 2024, so that "3/5" gives 5 March 2024 in whatever year the test
    // runs.
    TFixedClock clock(Day(2024, 6, 15));
    struct Case { LCID locale; const char16_t* text; TDateTime expected; };
    // In the month-first locale "13/5/2021" still reads as 13 May, since 13 cannot be a month. Day
    // 0 is 30 December 1899. Before it the time counts away from zero: "12/29/1899 6:00" is day -1
    // and a quarter day, so -1.25 and not -0.75.
    const Case cases[] = {
        {0x0409, u"3/5/2021", Day(2021, 3, 5)},
        {0x0409, u"3/5/21", Day(2021, 3, 5)},
        {0x0409, u"3/5/29", Day(2029, 3, 5)},
        {0x0409, u"3/5/30", Day(1930, 3, 5)},
        {0x0409, u"13/5/2021", Day(2021, 5, 13)},
        {0x0409, u"2021-03-05", Day(2021, 3, 5)},
        {0x0409, u"March 5, 2021", Day(2021, 3, 5)},
        {0x0409, u"Friday, March 5, 2021", Day(2021, 3, 5)},
        {0x0409, u"5-mar-2021", Day(2021, 3, 5)},
        {0x0409, u"3/5", Day(2024, 3, 5)},
        {0x0409, u"3/2021", Day(2021, 3, 1)},
        {0x0409, u" 3/5/2021 2:07:09 PM ", Day(2021, 3, 5) + Time(14, 7, 9)},
        {0x0409, u"12:30 am", Time(0, 30)},
        {0x0409, u"3 PM", Time(15, 0)},
        {0x0409, u"14:07", Time(14, 7)},
        {0x0409, u"10:00 12/30/1899", Time(10, 0)},
        {0x0409, u"12/29/1899 6:00", -1 - 0.25},
        {0x0407, u"5.3.2021", Day(2021, 3, 5)},
        {0x0407, u"05.03.2021 09:07", Day(2021, 3, 5) + Time(9, 7)},
        {0x0407, u"Freitag, 5. März 2021", Day(2021, 3, 5)},
        {0x0407, u"5. mrz 2021", Day(2021, 3, 5)},
        {0x0411, u"2021/03/05", Day(2021, 3, 5)},
        {0x0411, u"2021年3月5日", Day(2021, 3, 5)},
        {0x080A, u"5/3/2021 2:00 p.m.", Day(2021, 3, 5) + Time(14, 0)},
    };
    for (const Case& c : cases) {
        // No row expects -999, so a call that reports success without writing a result fails the
        // comparison below.
        TDateTime result = -999;
        EXPECT_EQ(VarDateFromStr(c.text, c.locale, 0, &result), S_OK) << Utf16ToUtf8(c.text);
        // The tolerance is in days: 1e-9 of a day is under a tenth of a millisecond, enough for
        // rounding in the sum of day and time.
        EXPECT_NEAR(result, c.expected, 1e-9) << Utf16ToUtf8(c.text);
    }
}

TEST(OleAuto, VarDateFromStrKeepsOnlyWhatTheFlagsAskFor)
{
    TDateTime result = 0;
    ASSERT_EQ(VarDateFromStr(u"3/5/2021 6:00 PM", 0x0409, VAR_DATEVALUEONLY, &result), S_OK);
    EXPECT_DOUBLE_EQ(result, Day(2021, 3, 5));
    ASSERT_EQ(VarDateFromStr(u"3/5/2021 6:00 PM", 0x0409, VAR_TIMEVALUEONLY, &result), S_OK);
    // 6 PM is 18 of 24 hours, 0.75 of a day, with the day part dropped.
    EXPECT_DOUBLE_EQ(result, 0.75);
}

TEST(OleAuto, VarDateFromStrRefusesWhatIsNoDate)
{
    struct Case { const char16_t* text; HRESULT result; };
    // "13/13/2021" fails because neither order yields a month. The accepted "1/1/99" stands beside
    // "1/1/10000" to show that a short year is fine while a five-digit one overflows.
    const Case cases[] = {
        {u"", DISP_E_TYPEMISMATCH},         {u"abc", DISP_E_TYPEMISMATCH},     {u"5", DISP_E_TYPEMISMATCH},
        {u"2/30/2021", DISP_E_TYPEMISMATCH}, {u"13/13/2021", DISP_E_TYPEMISMATCH}, {u"25:00", DISP_E_TYPEMISMATCH},
        {u"13:00 PM", DISP_E_TYPEMISMATCH}, {u"3/5/2021 PM", DISP_E_TYPEMISMATCH}, {u"1/2/3/4", DISP_E_TYPEMISMATCH},
        {u"Mayday 5", DISP_E_TYPEMISMATCH}, {u"10:", DISP_E_TYPEMISMATCH},     {u"3/5/2021 x", DISP_E_TYPEMISMATCH},
        {u"1/1/10000", DISP_E_OVERFLOW},    {u"1/1/99", S_OK},                 {u"1/1/1234567890", DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        TDateTime result = 123;
        EXPECT_EQ(VarDateFromStr(c.text, 0x0409, 0, &result), c.result) << Utf16ToUtf8(c.text);
        if (c.result != S_OK) {
            EXPECT_EQ(result, 123) << "the output stays untouched";
        }
    }
    TDateTime result = 0;
    EXPECT_EQ(VarDateFromStr(u"1/1/2000", 0x0C07, 0, &result), E_INVALIDARG);
    EXPECT_EQ(HResultMessage(DISP_E_TYPEMISMATCH), u"Type mismatch.");
    EXPECT_EQ(HResultMessage(DISP_E_OVERFLOW), u"Overflow.");
}

TEST(OleAuto, VarCyFromStrReadsAmountsExactly)
{
    struct Case { LCID locale; const char16_t* text; Int64 raw; };
    // The raw value is the amount times 10000, so "1234.5" is 12345000. Ties show the rounding:
    // 1.00005 is 10000.5 and goes down to the even 10000, 1.00015 is 10001.5 and goes up to 10002,
    // while 1.000051 is past the half and gives 10001.
    const Case cases[] = {
        {0x0409, u"1234.5", 12345000},
        {0x0409, u"$1,234.56", 12345600},
        {0x0409, u" -$1,234.56 ", -12345600},
        {0x0409, u"($12.00)", -120000},
        {0x0409, u"12-", -120000},
        {0x0409, u"1.00005", 10000},  // halves go to even
        {0x0409, u"1.00015", 10002},
        {0x0409, u"1.000051", 10001},
        {0x0409, u"-1.00005", -10000},
        {0x0409, u"1.5e3", 15000000},
        {0x0409, u"25E-6", 0},
        {0x0409, u"0.00005", 0},
        {0x0409, u"0.0000500001", 1},
        {0x0409, u"922337203685477.5807", INT64_MAX},
        {0x0409, u"-922337203685477.5808", INT64_MIN},
        {0x0409, u"0.1", 1000},
        {0x0407, u"1.234,56 €", 12345600},
        {0x0407, u"-1.234,5", -12345000},
        {0x040C, u"1\u00A0234,56 €", 12345600},
        {0x0406, u"kr. 1.234,56", 12345600},
    };
    for (const Case& c : cases) {
        Currency value;
        EXPECT_EQ(VarCyFromStr(c.text, c.locale, 0, &value), S_OK) << Utf16ToUtf8(c.text);
        EXPECT_EQ(value.Raw(), c.raw) << Utf16ToUtf8(c.text);
    }
}

TEST(OleAuto, VarCyFromStrRefusesWhatIsNoAmount)
{
    struct Case { const char16_t* text; HRESULT result; };
    // The positive limit ends in .5807, so .5808 overflows here although the same digits with a
    // minus sign are accepted above. "€1" is refused because the symbol is not this locale's.
    const Case cases[] = {
        {u"", DISP_E_TYPEMISMATCH},        {u"abc", DISP_E_TYPEMISMATCH},   {u"$", DISP_E_TYPEMISMATCH},
        {u"1.2.3", DISP_E_TYPEMISMATCH},   {u"(12", DISP_E_TYPEMISMATCH},   {u"--1", DISP_E_TYPEMISMATCH},
        {u"1e", DISP_E_TYPEMISMATCH},      {u"1 2", DISP_E_TYPEMISMATCH},   {u"€1", DISP_E_TYPEMISMATCH},
        {u"922337203685477.5808", DISP_E_OVERFLOW}, {u"1e20", DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        Currency value = Currency(7);
        EXPECT_EQ(VarCyFromStr(c.text, 0x0409, 0, &value), c.result) << Utf16ToUtf8(c.text);
        EXPECT_EQ(value, Currency(7));
    }
}

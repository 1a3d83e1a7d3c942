/*
 * Checks the locale functions through their public API: text lookup, size and error rules,
 * code-page output, currency layout, collation and in-place case mapping. Small helpers wrap the
 * calls that write to a buffer, so that a test compares plain strings and a failed call shows up
 * as the text "<failed>". Most expectations use fixed locale identifiers, which keeps the results
 * independent of the user's own locale. Where an error code is tested, the last error is cleared
 * or comes from a preceding failure with a different code, so a stale value can't pass.
 */
#include "WinNls.h"

#include "Locales.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The returned length counts the terminator, so one unit is taken off to build the string; 0 means
// failure and never reaches the subtraction.
WideString LocaleInfo(LCID locale, LCTYPE type)
{
    WideChar buffer[100];
    const int length = GetLocaleInfoW(locale, type, buffer, 100);
    return length > 0 ? WideString(buffer, length - 1) : u"<failed>";
}

std::string CurrencyText(LCID locale, const WideChar* value, const CURRENCYFMTW* format = nullptr)
{
    WideChar buffer[64];
    const int length = GetCurrencyFormatW(locale, 0, value, format, buffer, 64);
    return length > 0 ? Utf16ToUtf8(WideString(buffer, length - 1)) : "<failed>";
}

int Compare(LCID locale, DWORD flags, const WideChar* a, const WideChar* b)
{
    return CompareStringW(locale, flags, a, -1, b, -1);
}

} // namespace

TEST(WinNls, GetLocaleInfoAnswersFromTheTable)
{
    // Expected values are UTF-16 literals, converted to UTF-8 for comparing so that a mismatch
    // prints as readable text.
    struct Case { LCID locale; LCTYPE type; const char16_t* expected; };
    // Numbered items are reached by offset from the first constant, so LOCALE_SABBREVMONTHNAME1 +
    // 8 is the ninth month, "Sep".
    const Case cases[] = {
        {0x0409, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
        {0x0409, LOCALE_IDEFAULTCODEPAGE, u"437"},
        {0x0409, LOCALE_SCURRENCY, u"$"},
        {0x0409, LOCALE_ILANGUAGE, u"0409"},
        {0x0409, LOCALE_SABBREVLANGNAME, u"ENU"},
        {0x0409, LOCALE_SLANGUAGE, u"English (United States)"},
        {0x0409, LOCALE_SSHORTDATE, u"M/d/yyyy"},
        {0x0409, LOCALE_IDATE, u"0"},
        {0x0409, LOCALE_ITIME, u"0"},
        {0x0409, LOCALE_ICENTURY, u"1"},
        {0x0409, LOCALE_SDAYNAME1, u"Monday"},
        {0x0409, LOCALE_SDAYNAME7, u"Sunday"},
        {0x0409, LOCALE_SABBREVMONTHNAME1 + 8, u"Sep"},
        {0x0409, LOCALE_SISO3166CTRYNAME, u"US"},
        {0x0409, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, u"."},
        {0x0407, LOCALE_SCURRENCY, u"€"},
        {0x0407, LOCALE_ICURRENCY, u"3"},
        {0x0407, LOCALE_INEGCURR, u"8"},
        {0x0407, LOCALE_IDATE, u"1"},
        {0x0407, LOCALE_ITIME, u"1"},
        {0x0407, LOCALE_ITLZERO, u"1"},
        {0x0407, LOCALE_SNATIVELANGNAME, u"Deutsch"},
        {0x0411, LOCALE_IDATE, u"2"},
        {0x0411, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
        {0x0404, LOCALE_ITIMEMARKPOSN, u"1"},
        {0x0419, LOCALE_IDEFAULTANSICODEPAGE, u"1251"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(LocaleInfo(c.locale, c.type)), Utf16ToUtf8(c.expected)) << std::hex << c.locale << " " << c.type;
    ASSERT_TRUE(SetThreadLocale(0x0409));
    // The expected name is looked up at run time because the user's locale differs between
    // machines.
    EXPECT_EQ(LocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SNAME), WideString(FindLocale(GetUserDefaultLCID())->Name));
}

TEST(WinNls, GetLocaleInfoKeepsTheSizeRules)
{
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGCOUNTRY, nullptr, 0), 14) << "United States plus the terminator";
    // Five units can't hold the 14 that "United States" needs, so the first call below fails on
    // size alone.
    WideChar small[5];
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGCOUNTRY, small, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoW(0x0C07, LOCALE_SENGCOUNTRY, small, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7777, small, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(WinNls, GetLocaleInfoAWritesTheLocaleCodePage)
{
    char buffer[16];
    // One byte for the euro sign plus the terminator gives 2; the six Cyrillic letters below
    // likewise give 7.
    ASSERT_EQ(GetLocaleInfoA(0x0407, LOCALE_SCURRENCY, buffer, 16), 2);
    EXPECT_EQ(std::string(buffer), "\x80") << "the euro sign in code page 1252";
    ASSERT_EQ(GetLocaleInfoA(0x0419, LOCALE_SMONTHNAME1, buffer, 16), 7);
    EXPECT_EQ(std::string(buffer), "\xDF\xED\xE2\xE0\xF0\xFC") << "Январь in code page 1251";
    ASSERT_EQ(GetLocaleInfoA(0x0409, LOCALE_IDEFAULTANSICODEPAGE, buffer, 6), 5);
    EXPECT_EQ(std::string(buffer), "1252");
}

TEST(WinNls, GetCurrencyFormatLaysOutAmounts)
{
    EXPECT_EQ(CurrencyText(0x0409, u"1234.5"), "$1,234.50");
    EXPECT_EQ(CurrencyText(0x0409, u"-1234.5"), "($1,234.50)");
    EXPECT_EQ(CurrencyText(0x0409, u"0.005"), "$0.01") << "halves away from zero";
    // The amount rounds to zero and loses its sign, so no parentheses appear.
    EXPECT_EQ(CurrencyText(0x0409, u"-0.001"), "$0.00");
    EXPECT_EQ(CurrencyText(0x0409, u"999999.999"), "$1,000,000.00");
    EXPECT_EQ(CurrencyText(0x0407, u"-1234567.891"), "-1.234.567,89 €");
    // The yen has no decimals here, so the .5 rounds the whole amount up.
    EXPECT_EQ(CurrencyText(0x0411, u"1234.5"), "¥1,235");
    // Three decimals, no leading zero and grouping 32: 1234567 splits from the right into 567,
    // then 34, then 12.
    CURRENCYFMTW format{3, 0, 32, u",", u" ", 15, 3, u"Rs"};
    EXPECT_EQ(CurrencyText(0x0409, u"1234567.5", &format), "12 34 567,500 Rs");
    EXPECT_EQ(CurrencyText(0x0409, u"-0.5", &format), "(,500 Rs)");
    // With 30 one group of three is split off and the remaining digits stay together, giving "1234
    // 567".
    format.Grouping = 30;
    EXPECT_EQ(CurrencyText(0x0409, u"1234567", &format), "1234 567,000 Rs");
    for (const char16_t* bad : {u"", u"1,5", u"--1", u"1.2.3", u"abc", u" 1"}) {
        SetLastError(0);
        EXPECT_EQ(CurrencyText(0x0409, bad), "<failed>") << Utf16ToUtf8(bad);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // "$1.00" is five units, and the terminator makes six.
    EXPECT_EQ(GetCurrencyFormatW(0x0409, 0, u"1", nullptr, nullptr, 0), 6);
}

TEST(WinNls, CompareStringUsesTheLocaleCollation)
{
    EXPECT_EQ(Compare(0x0409, 0, u"apple", u"Banana"), CSTR_LESS_THAN) << "not by code point";
    EXPECT_EQ(Compare(0x0409, 0, u"a", u"A"), CSTR_LESS_THAN);
    EXPECT_EQ(Compare(0x0409, NORM_IGNORECASE, u"Hello W\u00F6rld", u"hELLO w\u00D6RLD"), CSTR_EQUAL);
    EXPECT_EQ(Compare(0x0409, NORM_IGNORECASE, u"abc", u"ABD"), CSTR_LESS_THAN);
    EXPECT_EQ(Compare(0x0409, NORM_IGNORECASE, u"\u00E9", u"e"), CSTR_GREATER_THAN) << "accents still count";
    EXPECT_EQ(Compare(0x041D, 0, u"\u00F6", u"z"), CSTR_GREATER_THAN) << "ö sorts after z in Swedish";
    EXPECT_EQ(Compare(0x0407, 0, u"\u00F6", u"z"), CSTR_LESS_THAN);
    // The counts stop both strings after "abc", so the differing fourth unit is not compared.
    EXPECT_EQ(CompareStringW(0x0409, 0, u"abcX", 3, u"abcY", 3), CSTR_EQUAL);
    SetLastError(0);
    EXPECT_EQ(Compare(0x0409, 0x1000000, u"a", u"b"), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(WinNls, CaseMappingWorksUnitByUnit)
{
    WideString text = u"Stra\u00DFe \u00E4\u03C3\u0131 \U0001D400x";
    EXPECT_EQ(CharUpperBuffW(text.data(), static_cast<DWORD>(text.size())), text.size());
    EXPECT_EQ(text, u"STRA\u00DFE \u00C4\u03A3I \U0001D400X") << "ß has no one-unit capital; surrogates stay";
    // Only the first four units are lowered, so the E after the ß must stay a capital.
    CharLowerBuffW(text.data(), 4);
    EXPECT_EQ(text.substr(0, 6), u"stra\u00DFE");
}

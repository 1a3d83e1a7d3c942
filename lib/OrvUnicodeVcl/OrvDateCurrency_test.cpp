/*
 * Checks that dates, times and currency amounts are parsed and written by the rules of the calling
 * thread's locale. Most tests first set that locale through a scope object, then compare results
 * with literal values; failed parses are compared by their full message text. Scopes may nest, and
 * each puts back the locale it found. The last test works on named locales and on the settings
 * cache instead.
 */
#include "OrvDateCurrency.h"

#include "DateUtils.h"
#include "Locales.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <thread>

namespace {

// Runs a test body in one thread locale and puts the previous one back.
class TThreadLocale {
public:
    // The initializer list runs before the body, so the old locale is read before it is replaced.
    explicit TThreadLocale(LCID locale) : FPrevious(GetThreadLocale()) { SetThreadLocale(locale); }
    ~TThreadLocale() { SetThreadLocale(FPrevious); }

private:
    LCID FPrevious;
};

// Only EConvertError becomes text; another exception type passes through and fails the test. The
// fixed text for success keeps a missing error from matching an expected message.
std::string ConvertErrorMessage(const std::function<void()>& action)
{
    try {
        action();
        return "(no error)";
    } catch (const EConvertError& e) {
        return Utf16ToUtf8(e.Message());
    }
}

} // namespace

TEST(OrvDateCurrency, ParsesDatesInTheThreadLocale)
{
    TThreadLocale us(0x0409);
    // The whole part counts days and the fraction is the time: 18 of 24 hours is 0.75.
    EXPECT_DOUBLE_EQ(OrvStrToDateTime(u"3/5/2021 6:00 PM"), EncodeDate(2021, 3, 5) + 0.75);
    EXPECT_DOUBLE_EQ(OrvStrToDate(u"3/5/2021 6:00 PM"), EncodeDate(2021, 3, 5));
    EXPECT_DOUBLE_EQ(OrvStrToTime(u"3/5/2021 6:00 PM"), 0.75);
    {
        TThreadLocale de(0x0407);
        EXPECT_DOUBLE_EQ(OrvStrToDate(u"3.5.2021"), EncodeDate(2021, 5, 3));
    }
    // 31 is no month in either position, so swapping day and month cannot rescue the text.
    EXPECT_EQ(ConvertErrorMessage([] { OrvStrToDate(u"31/31/2021"); }),
              "Type mismatch.\r\n'31/31/2021' is not a valid date");
    EXPECT_EQ(ConvertErrorMessage([] { OrvStrToTime(u"noon"); }), "Type mismatch.\r\n'noon' is not a valid time");
    // The first line follows the cause: a year past 9999 is an overflow, not a type mismatch.
    EXPECT_EQ(ConvertErrorMessage([] { OrvStrToDateTime(u"1/1/10000"); }),
              "Overflow.\r\n'1/1/10000' is not a valid date and time");
}

TEST(OrvDateCurrency, WritesAndReadsCurrencyInTheThreadLocale)
{
    TThreadLocale us(0x0409);
    // Raw values count ten-thousandths: 12345678 is 1234.5678, which rounds to 1,234.57.
    EXPECT_EQ(OrvCurrToStr(Currency::FromRaw(12345678)), u"$1,234.57");
    // -50 is -0.0050; the half cent rounds away from zero.
    EXPECT_EQ(OrvCurrToStr(Currency::FromRaw(-50)), u"($0.01)");
    // A double of this size moves in steps of 0.125, so a conversion through one would lose the
    // cents.
    EXPECT_EQ(OrvCurrToStr(Currency::FromRaw(std::numeric_limits<Int64>::max())), u"$922,337,203,685,477.58")
        << "every digit of the amount counts";
    // No decimals, groups of 3, negative order 1 (minus, symbol, amount) and positive order 3.
    CURRENCYFMTW format{0, 1, 3, u".", u"'", 1, 3, u"CHF"};
    EXPECT_EQ(OrvCurrToStr(Currency(-1234), &format), u"-CHF1'234");
    EXPECT_EQ(OrvStrToCurr(u"$1,234.56").Raw(), 12345600);
    EXPECT_TRUE(ValidCurrencyStr(u"(12.50)"));
    EXPECT_FALSE(ValidCurrencyStr(u"12 apples"));
    EXPECT_EQ(OrvStrToCurrDef(u"junk", Currency(5)), Currency(5));
    EXPECT_EQ(OrvStrToCurrDef(u"7", Currency(5)), Currency(7));
    EXPECT_EQ(ConvertErrorMessage([] { OrvStrToCurr(u"junk"); }),
              "Type mismatch.\r\n'junk' is not a valid currency value");
    TThreadLocale de(0x0407);
    EXPECT_EQ(OrvCurrToStr(Currency::FromRaw(-12345678)), u"-1.234,57 €");
    EXPECT_EQ(OrvStrToCurr(u"1.234,56 €").Raw(), 12345600);
}

TEST(OrvDateCurrency, DefaultCurrencyFormatComesFromTheThreadLocale)
{
    TThreadLocale de(0x0407);
    CURRENCYFMTW format;
    GetDefaultCurrencyFmt(format);
    EXPECT_EQ(format.NumDigits, 2u);
    EXPECT_EQ(format.LeadingZero, 1u);
    EXPECT_EQ(format.Grouping, 3u);
    EXPECT_EQ(WideString(format.lpDecimalSep), u",");
    EXPECT_EQ(WideString(format.lpThousandSep), u".");
    EXPECT_EQ(format.NegativeOrder, 8u);
    EXPECT_EQ(format.PositiveOrder, 3u);
    EXPECT_EQ(WideString(format.lpCurrencySymbol), u"€");
    // Another thread's call leaves this thread's texts alone.
    std::thread([] {
        // The locale belongs to the thread and ends with it, so nothing is restored here.
        SetThreadLocale(0x0409);
        CURRENCYFMTW other;
        GetDefaultCurrencyFmt(other);
        EXPECT_EQ(WideString(other.lpCurrencySymbol), u"$");
    }).join();
    EXPECT_EQ(WideString(format.lpCurrencySymbol), u"€");
    TThreadLocale jp(0x0411);
    // This call on the same thread ends the life of the German texts that format pointed to.
    GetDefaultCurrencyFmt(format);
    EXPECT_EQ(format.NumDigits, 0u);
}

TEST(OrvDateCurrency, LocaleTextsAndEnglishSettings)
{
    EXPECT_EQ(WideGetLocaleStr(0x0407, LOCALE_SMONTHNAME1 + 2, u"?"), u"März");
    EXPECT_EQ(WideGetLocaleStr(0x0C07, LOCALE_SMONTHNAME1 + 2, u"?"), u"?");
    EXPECT_EQ(WideGetLocaleStr(0x0409, 0x7777, u"none"), u"none");

    const Cardinal stamp = SettingsChangeStamp();
    TFormatSettings english;
    ENG_US_FormatSettings(english);
    EXPECT_EQ(english.DecimalSeparator, u'.');
    EXPECT_EQ(english.CurrencyString, u"$");
    EXPECT_EQ(english.LongMonthNames[0], u"January");
    EXPECT_EQ(ENG_US_FloatToStr(1234.5), u"1234.5");
    // A moved stamp makes the next call build the settings again instead of using the cached ones;
    // the old stamp is put back at the end for later tests.
    SetSettingsChangeStamp(stamp + 1);
    ENG_US_FormatSettings(english);
    EXPECT_EQ(english.ShortDateFormat, u"M/d/yyyy");
    SetSettingsChangeStamp(stamp);
}

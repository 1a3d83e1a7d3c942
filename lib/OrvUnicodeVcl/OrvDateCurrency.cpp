/*
 * Converts dates, times and currency amounts to and from text by the calling thread's locale,
 * leaving the parsing and layout to the system. The reading functions raise EConvertError on
 * failure, apart from the two currency ones that return a result instead. Amounts are first
 * written as English text, the form the system's currency layout takes. Two caches are kept:
 * currency texts per thread, and English settings shared by all threads under a lock.
 */
#include "OrvDateCurrency.h"

#include "FloatFormat.h"
#include "IntegerText.h"
#include "Locales.h"
#include "OleAuto.h"

#include <mutex>

namespace {

// Both sizes count characters including the terminating zero. A locale text that does not fit
// yields the caller's default, while a currency text that does not fit raises an error.
constexpr int LocaleBufferSize = 255;
constexpr int CurrencyBufferSize = 64;

[[noreturn]] void RaiseConvertError(HRESULT Result, const WideString& Expected)
{
    throw EConvertError(HResultMessage(Result) + u"\r\n" + Expected);
}

TDateTime ParseDate(const WideString& S, DWORD Flags, const char16_t* What)
{
    TDateTime value = 0;
    const HRESULT result = VarDateFromStr(S.c_str(), GetThreadLocale(), Flags, &value);
    if (result != S_OK)
        RaiseConvertError(result, u"'" + S + u"' is not a valid " + What);
    return value;
}

// A number of the thread locale, or Default when the locale has none that reads.
unsigned LocaleNumber(LCTYPE Type, const WideString& Default, bool FirstCharOnly = false)
{
    WideString text = WideGetLocaleStr(GetThreadLocale(), Type, Default);
    // Grouping arrives as a list such as "3;0", which is no integer as a whole; its first
    // character gives 3.
    if (FirstCharOnly)
        text = text.substr(0, 1);
    Integer value = 0;
    // Negative numbers are refused because the result is unsigned. Default must itself start with
    // a readable number, or StrToInt raises.
    if (!TryStrToInt(text, value) || value < 0)
        value = StrToInt(Default.substr(0, FirstCharOnly ? 1 : Default.size()));
    return static_cast<unsigned>(value);
}

// The texts GetDefaultCurrencyFmt hands out, kept per thread.
struct TCurrencyTexts {
    WideString DecimalSeparator;
    WideString ThousandSeparator;
    WideString CurrencySymbol;
};

// The pointers in a filled CURRENCYFMTW lead into these strings, so they hold until the same
// thread asks for the format again or ends.
thread_local TCurrencyTexts CurrencyTexts;

// The English (United States) settings and the stamp they were read under.
std::mutex EnglishLock;
bool EnglishValid = false;
// Has a meaning only while EnglishValid is true, since 0 could also be a real stamp.
Cardinal EnglishStamp = 0;
TFormatSettings EnglishSettings;

} // namespace

TDateTime OrvStrToDateTime(const WideString& S)
{
    return ParseDate(S, 0, u"date and time");
}

TDateTime OrvStrToDate(const WideString& S)
{
    return ParseDate(S, VAR_DATEVALUEONLY, u"date");
}

TDateTime OrvStrToTime(const WideString& S)
{
    return ParseDate(S, VAR_TIMEVALUEONLY, u"time");
}

WideString OrvCurrToStr(Currency Value, const CURRENCYFMTW* Format)
{
    // The amount goes to the layout as exact decimal text with a full stop.
    TFormatSettings english;
    ENG_US_FormatSettings(english);
    const WideString amount = CurrToStr(Value, english);
    WideChar buffer[CurrencyBufferSize];
    // A null Format makes the system use the locale's own currency layout.
    const int length = GetCurrencyFormatW(GetThreadLocale(), 0, amount.c_str(), Format, buffer, CurrencyBufferSize);
    if (length == 0)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    // The length includes the terminating zero: "$1.50" is reported as 6 and returned as 5
    // characters.
    return WideString(buffer, length - 1);
}

Currency OrvStrToCurr(const WideString& S)
{
    Currency value;
    const HRESULT result = VarCyFromStr(S.c_str(), GetThreadLocale(), 0, &value);
    if (result != S_OK)
        RaiseConvertError(result, u"'" + S + u"' is not a valid currency value");
    return value;
}

bool ValidCurrencyStr(const WideString& S)
{
    Currency value;
    return VarCyFromStr(S.c_str(), GetThreadLocale(), 0, &value) == S_OK;
}

Currency OrvStrToCurrDef(const WideString& S, Currency Default)
{
    Currency value;
    return VarCyFromStr(S.c_str(), GetThreadLocale(), 0, &value) == S_OK ? value : Default;
}

void GetDefaultCurrencyFmt(CURRENCYFMTW& Format)
{
    const LCID locale = GetThreadLocale();
    TCurrencyTexts& texts = CurrencyTexts;
    // All three texts are assigned before their pointers are taken below, because a later
    // assignment could move a string's buffer.
    texts.DecimalSeparator = WideGetLocaleStr(locale, LOCALE_SMONDECIMALSEP, u".");
    texts.ThousandSeparator = WideGetLocaleStr(locale, LOCALE_SMONTHOUSANDSEP, u",");
    texts.CurrencySymbol = WideGetLocaleStr(locale, LOCALE_SCURRENCY, u"");
    Format = CURRENCYFMTW{};
    Format.NumDigits = LocaleNumber(LOCALE_ICURRDIGITS, u"2");
    Format.LeadingZero = LocaleNumber(LOCALE_ILZERO, u"1");
    Format.Grouping = LocaleNumber(LOCALE_SMONGROUPING, u"3;0", true);
    Format.lpDecimalSep = texts.DecimalSeparator.c_str();
    Format.lpThousandSep = texts.ThousandSeparator.c_str();
    Format.NegativeOrder = LocaleNumber(LOCALE_INEGCURR, u"0");
    Format.PositiveOrder = LocaleNumber(LOCALE_ICURRENCY, u"0");
    Format.lpCurrencySymbol = texts.CurrencySymbol.c_str();
}

WideString WideGetLocaleStr(LCID Locale, LCTYPE LocaleType, const WideString& Default)
{
    WideChar buffer[LocaleBufferSize];
    const int length = GetLocaleInfoW(Locale, LocaleType, buffer, LocaleBufferSize);
    // 0 means the call failed. A length of 1 is a setting that is present but empty, and gives
    // empty text, not Default.
    return length > 0 ? WideString(buffer, length - 1) : Default;
}

void ENG_US_FormatSettings(TFormatSettings& Settings)
{
    // The lock covers the check, the reload and the copy out, so no caller receives half-loaded
    // settings.
    std::lock_guard lock(EnglishLock);
    // The stamp is taken before the settings are read. A change during the read leaves an older
    // stamp behind, and the next call loads again.
    const Cardinal stamp = SettingsChangeStamp();
    if (!EnglishValid || EnglishStamp != stamp) {
        GetLocaleFormatSettings(EnglishUnitedStates, EnglishSettings);
        // Set after loading, whatever separator was read, because OrvCurrToStr depends on a full
        // stop in its amount.
        EnglishSettings.DecimalSeparator = u'.';
        EnglishStamp = stamp;
        EnglishValid = true;
    }
    Settings = EnglishSettings;
}

// Gives the same decimal mark in every thread locale: 1.5 becomes "1.5" even where a comma is
// usual.
WideString ENG_US_FloatToStr(double Value)
{
    TFormatSettings english;
    ENG_US_FormatSettings(english);
    return FloatToStr(Value, english);
}

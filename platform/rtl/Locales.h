// Windows locale identifiers and the data the platform keeps for each.
//
// A locale identifier (LCID) holds a language identifier in its low 16 bits
// (primary language in bits 0-9, sublanguage in bits 10-15) and a sort order
// above them; only the language identifier selects the record. The user's
// locale comes from LANG (language_COUNTRY, any code set or modifier ignored);
// a value that names no shipped locale gives English (United States). Each
// thread starts in the user's locale and may switch with SetThreadLocale.
#pragma once

#include "SysTypes.h"

#include <span>

struct TLocaleData {
    LCID Id;
    const char16_t* Name;                // "en-US"
    const char16_t* AbbrevLanguageName;  // "ENU"
    const char16_t* EnglishLanguageName; // "English"
    const char16_t* NativeLanguageName;
    const char16_t* EnglishCountryName;
    const char16_t* NativeCountryName;
    const char16_t* AbbrevCountryName; // "USA"
    int CountryCode;                   // the international dialling code
    int AnsiCodePage;
    int OemCodePage;
    const char16_t* ListSeparator;
    int Measure; // 0 metric, 1 U.S.
    const char16_t* DecimalSeparator;
    const char16_t* ThousandSeparator;
    const char16_t* Grouping; // "3;0"
    int Digits;               // decimals of plain numbers
    int LeadingZero;          // 1 when "0.7", 0 when ".7"
    int NegativeNumberFormat; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
    const char16_t* CurrencySymbol;
    const char16_t* IntlCurrencySymbol; // "USD"
    const char16_t* MonetaryDecimalSeparator;
    const char16_t* MonetaryThousandSeparator;
    const char16_t* MonetaryGrouping;
    int CurrencyDigits;
    int PositiveCurrencyFormat; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegativeCurrencyFormat; // 0 to 15, as the currency formatter numbers them
    const char16_t* DateSeparator;
    const char16_t* TimeSeparator;
    const char16_t* ShortDateFormat; // pictures in the locale syntax: d M y, h H m s t
    const char16_t* LongDateFormat;
    const char16_t* TimeFormat;
    const char16_t* AMDesignator;
    const char16_t* PMDesignator;
    int FirstDayOfWeek;  // 0 Monday ... 6 Sunday
    int FirstWeekOfYear; // 0 the week of 1 January, 1 the first full week, 2 the first four-day week
    const char16_t* LongDayNames[7]; // index 0 is Sunday
    const char16_t* ShortDayNames[7];
    const char16_t* LongMonthNames[12];
    const char16_t* ShortMonthNames[12];
    int TwoDigitYearMax; // a two-digit year yy means the latest year <= this that ends in yy
};

// The locale taken where the user's is not shipped (English, United States).
inline constexpr LCID EnglishUnitedStates = 0x0409;

// Every shipped locale, in no particular order.
std::span<const TLocaleData> LocaleTable();

// The record of a locale: the user's for LOCALE_USER_DEFAULT (0x0400) and
// LOCALE_SYSTEM_DEFAULT (0x0800); a language-neutral identifier (sublanguage 0)
// takes the first locale of that language. Null when nothing matches.
const TLocaleData* FindLocale(LCID locale);

// The locale named by a POSIX locale name such as "de_DE.UTF-8", or 0.
LCID LocaleFromPosixName(std::string_view name);

LCID GetUserDefaultLCID();
LCID GetThreadLocale();
// False (and no change) for a locale that is not shipped.
bool SetThreadLocale(LCID locale);

// Format settings: how numbers, currency amounts and dates are written in one
// locale, in the form the formatter and the date routines read them.
//
// Time pictures are built from the locale's clock: "h:mm:ss AMPM" for a
// 12-hour locale with its marker after the time, "AMPM h:mm:ss" with the
// marker first, "hh:mm:ss" for a 24-hour locale that pads the hour; ":" in a
// picture stands for TimeSeparator and "/" for DateSeparator.
#pragma once

#include "SysTypes.h"

struct TFormatSettings {
    WideString CurrencyString;
    Byte CurrencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    Byte NegCurrFormat = 0;  // 0 "($1)" ... 15 "(1 $)"
    Byte CurrencyDecimals = 2;
    WideChar ThousandSeparator = u',';
    WideChar DecimalSeparator = u'.';
    WideChar DateSeparator = u'/';
    WideChar TimeSeparator = u':';
    WideChar ListSeparator = u',';
    WideString ShortDateFormat;
    WideString LongDateFormat;
    WideString TimeAMString;
    WideString TimePMString;
    WideString ShortTimeFormat;
    WideString LongTimeFormat;
    WideString ShortMonthNames[12]; // index 0 is January
    WideString LongMonthNames[12];
    WideString ShortDayNames[7]; // index 0 is Sunday
    WideString LongDayNames[7];
    Word TwoDigitYearCenturyWindow = 50;
};

// The settings of a locale; a locale that is not shipped gives those of
// English (United States).
void GetLocaleFormatSettings(LCID locale, TFormatSettings& settings);

// The settings of the user's locale, read once at start.
extern TFormatSettings FormatSettings;

// A stamp that changes whenever the system's settings change; caches built
// from locale data compare it to know when to rebuild. The application object
// sets it at its creation and on every settings-change notice.
Cardinal SettingsChangeStamp();
void SetSettingsChangeStamp(Cardinal stamp);

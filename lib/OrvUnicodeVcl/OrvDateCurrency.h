// Dates, times and currency amounts in the thread locale, and locale texts.
//
// Parse failures raise EConvertError with the system's message for the
// failure ("Type mismatch."), CR LF, and what was expected:
// "'%s' is not a valid date and time", "... date", "... time",
// "... currency value".
#pragma once

#include "Currency.h"
#include "FormatSettings.h"
#include "WinNls.h"

TDateTime OrvStrToDateTime(const WideString& S);
// The day only; a time in the text is dropped.
TDateTime OrvStrToDate(const WideString& S);
// The time of day only; a date in the text is dropped.
TDateTime OrvStrToTime(const WideString& S);

// The amount with the thread locale's currency layout, or with Format when
// one is given; a failure of the layout raises the OS error.
WideString OrvCurrToStr(Currency Value, const CURRENCYFMTW* Format = nullptr);
Currency OrvStrToCurr(const WideString& S);
bool ValidCurrencyStr(const WideString& S);
Currency OrvStrToCurrDef(const WideString& S, Currency Default);

// The thread locale's currency layout, each item with its default when the
// locale has none (2 decimals, a leading zero, groups of 3, ".", ",", order 0,
// no symbol). The texts stay valid until the next call on the same thread.
void GetDefaultCurrencyFmt(CURRENCYFMTW& Format);

// GetLocaleInfoW, or Default when it fails.
WideString WideGetLocaleStr(LCID Locale, LCTYPE LocaleType, const WideString& Default);

// The settings of English (United States) with "." as decimal separator,
// cached until the settings-change stamp moves.
void ENG_US_FormatSettings(TFormatSettings& Settings);
// FloatToStr with those settings.
WideString ENG_US_FloatToStr(double Value);

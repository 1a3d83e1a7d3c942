// The automation library's text conversions, by their API names: date and
// time text and currency text in a locale.
//
// Both read what people type in that locale: dates in its short-date order
// (month-day-year, day-month-year or year-month-day), its month names, its
// separators or "/", "-", "." and ","; times as h:mm[:ss] with the locale's
// or the English AM/PM marker; amounts with the locale's currency symbol,
// thousand and decimal separators, a leading or trailing sign or parentheses,
// and an exponent. Results: S_OK, DISP_E_TYPEMISMATCH for text that is not
// a date or an amount, DISP_E_OVERFLOW for one out of range, E_INVALIDARG for
// a locale that is not shipped. On failure the output is left alone.
#pragma once

#include "Currency.h"
#include "HResult.h"
#include "LastError.h"

inline constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001; // the time of day only
inline constexpr DWORD VAR_DATEVALUEONLY = 0x00000002; // the day only

// Two-digit years follow the locale's two-digit-year limit (29 is 2029, 30 is
// 1930); years run from 100 to 9999. A date without a year takes the current
// year; a text with only a time gives that time on day 0.
HRESULT VarDateFromStr(const WideChar* Text, LCID Locale, DWORD Flags, TDateTime* Result);

// Rounds to the nearest ten-thousandth, halves to even.
HRESULT VarCyFromStr(const WideChar* Text, LCID Locale, DWORD Flags, Currency* Result);

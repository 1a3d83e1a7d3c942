// Floating-point and currency values as text, and back.
//
// Values are first turned into decimal digits (18 significant digits for a
// double, all of them for a Currency, which therefore never passes through
// floating point) and then rounded on those digits, halves away from zero, as
// the platform's formatter does: 0.125 with two decimals gives 0.13.
// Non-finite doubles are written "NAN", "INF" and "-INF" in every format.
#pragma once

#include "Currency.h"
#include "FormatSettings.h"

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: the shortest text with at most Precision significant digits,
//   fixed unless the value needs more than Precision integer digits or is
//   below 0.00001; Digits is the least number of exponent digits.
// ffExponent: "-d.dddE+ddd" with Precision digits and at least Digits
//   exponent digits.
// ffFixed, ffNumber (with thousand separators), ffCurrency (with the currency
//   symbol and layouts of the settings): Digits decimals; a value with more
//   than Precision integer digits is written in general scientific form.
WideString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
WideString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);
// The same for an exact currency amount (up to 19 significant digits).
WideString FloatToStrF(Currency value, TFloatFormat format, int precision, int digits, const TFormatSettings& settings);

// FloatToStrF(value, ffGeneral, 15, 0).
WideString FloatToStr(double value);
WideString FloatToStr(double value, const TFormatSettings& settings);
// The amount in general format with every significant digit: "1234.5".
WideString CurrToStr(Currency value);
WideString CurrToStr(Currency value, const TFormatSettings& settings);

// A picture of up to three sections (positive;negative;zero) made of "0" and
// "#" digit places, "." decimal point, "," thousand separators, "E+0" / "E-0"
// exponents and literal text in quotes; an empty picture is FloatToStr.
WideString FormatFloat(const WideString& format, double value);
WideString FormatFloat(const WideString& format, double value, const TFormatSettings& settings);

// Reads "[sign]digits[decimal separator digits][E[sign]digits]" between
// optional spaces; anything else raises EConvertError "'%s' is not a valid
// floating point value".
double StrToFloat(const WideString& text);
double StrToFloat(const WideString& text, const TFormatSettings& settings);

// Lays out an amount already written as digits ("1,234.50") with its currency
// symbol: positiveFormat 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"; negativeFormat
// 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-",
// 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)",
// 15 "(1 $)". A format out of range counts as 0.
WideString CurrencyLayout(WideStringView amount, WideStringView symbol, bool negative, int positiveFormat,
                          int negativeFormat);

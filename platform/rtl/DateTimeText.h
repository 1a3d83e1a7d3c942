// Dates and times as text, by the platform's picture letters (case does not
// matter unless said):
//   c        ShortDateFormat, then " " and LongTimeFormat unless the time is midnight
//   d dd     day; ddd dddd short and long day name; ddddd ShortDateFormat; dddddd LongDateFormat
//   m mm     month (minutes right after an hour); mmm mmmm short and long month name
//   yy yyyy  two- and four-digit year
//   h hh     hour (12-hour when the picture holds an am/pm marker)
//   n nn     minutes; s ss seconds; z zzz milliseconds
//   t tt     ShortTimeFormat and LongTimeFormat
//   am/pm    "am"/"pm" in the case written; a/p likewise; ampm TimeAMString/TimePMString
//   /  :     DateSeparator and TimeSeparator
//   "x" 'x'  literal text; any other character stands for itself.
// An empty picture is "c".
#pragma once

#include "FormatSettings.h"

WideString FormatDateTime(const WideString& format, TDateTime value);
WideString FormatDateTime(const WideString& format, TDateTime value, const TFormatSettings& settings);

// "ddddd", "tt" and "c" with the global or given settings.
WideString DateToStr(TDateTime value);
WideString DateToStr(TDateTime value, const TFormatSettings& settings);
WideString TimeToStr(TDateTime value);
WideString TimeToStr(TDateTime value, const TFormatSettings& settings);
WideString DateTimeToStr(TDateTime value);
WideString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// The date functions of Jet SQL's expression service: DateSerial, DateAdd,
// DateDiff and DatePart, with the intervals yyyy q m y d w ww h n s (case
// does not matter).
//
// Dates are TDateTime values; for days before 30 December 1899 the time of
// day still counts forwards from midnight, so arithmetic on times works on
// the linear value (day plus time). Week rules take the first day of the week
// as 1 (Sunday) to 7 (Saturday), or 0 for the locale's, and the first week of
// the year as 1 (the week of 1 January), 2 (the first week with four days of
// the year), 3 (the first full week), or 0 for the locale's. Bad arguments and
// results outside the years 100 to 9999 raise Exception "Invalid procedure
// call or argument".
#pragma once

#include "SysTypes.h"

// DateSerial: months and days out of range carry into the next or previous
// unit (month 14 is February of the next year, day 0 the last day of the
// previous month); years 0-29 are 2000-2029 and 30-99 are 1930-1999.
TDateTime JetDateSerial(double Year, double Month, double Day);
// Adds Number intervals (rounded to a whole number); a month added to 31
// January gives the last day of February.
TDateTime JetDateAdd(WideStringView Interval, double Number, TDateTime Date);
// The number of interval boundaries crossed from Date1 to Date2 ("w" counts
// whole weeks, "ww" the first days of the week after Date1 up to Date2).
Int64 JetDateDiff(WideStringView Interval, TDateTime Date1, TDateTime Date2, int FirstDayOfWeek = 1, int FirstWeekOfYear = 1);
// The part of the date: year, quarter, month, day of the year, day, weekday
// (1 for the first day of the week), week of the year, hour, minute, second.
int JetDatePart(WideStringView Interval, TDateTime Date, int FirstDayOfWeek = 1, int FirstWeekOfYear = 1);

// The rules the task and history lists share: the caption of a date range,
// the icon of a history type, and their order.
#pragma once

#include "OrvQVUtils.h"

// The range's caption, read against today's date from the clock: "All" with
// both ends open, "Past" and "Past & Today" for an open start ending
// yesterday or today, "Yesterday", "Today", "Tomorrow" or the short date for
// a single day, else the two short dates joined by "-" (an open end empty).
WideString DateRangeText(TOrvDate FromDate, TOrvDate ToDate);

// The small image of a history type: 3 appointment (1), 1 phone (2), 2 mail,
// thank-you and pre-call (3 to 5), 4 to do (6); -1 for any other.
int GetImageIndexForHistoryType(Integer HistoryTypeID);

// The moment a list row sorts by: its date plus its time of day, where a row
// without a time (or at exactly midnight) counts as due at the clock's time
// of day.
double ListSortMoment(TOrvDate WhenDate, double WhenTime);
// The same with the time of day given, for orders of many rows that read
// the clock once (TimeOfDayNow).
double ListSortMoment(TOrvDate WhenDate, double WhenTime, double TimeOfDay);
double TimeOfDayNow();

// Ties of equal moments: by type, then caption, case-insensitively in the
// locale's order. <0, 0, >0.
int CompareTypeThenCaption(const WideString& TypeA, const WideString& CaptionA, const WideString& TypeB,
                           const WideString& CaptionB);

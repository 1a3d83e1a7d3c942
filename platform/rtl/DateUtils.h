// Calendar arithmetic on TDateTime: whole days since 30 December 1899, the time
// of day as the fraction (for days before 1899 the fraction still counts
// forwards from midnight, as the platform's dates do).
#pragma once

#include "SysTypes.h"

bool IsLeapYear(Word year);
Word DaysInAMonth(Word year, Word month);

// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& result);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& result);

// A value outside the calendar, 1 January 0001 to 31 December 9999 (or not a
// number), gives year, month and day 0: no date, on either side alike.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec);
// Day of the week, 1 for Sunday to 7 for Saturday.
Word DayOfWeek(TDateTime value);

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

/*
 * Converts between calendar fields and a TDateTime, a double whose whole part counts days from 30
 * December 1899 and whose fraction is the time of day. Encoding adds up the days since year 1 and
 * subtracts kDateDelta. DecodeDate, DecodeTime and DayOfWeek start from ToTimeStamp, which undoes
 * this and rounds to milliseconds, so they agree on which day a value falls.
 */
#include "DateUtils.h"

#include "SysUtils.h"

#include <cmath>

namespace {

constexpr Int64 kMSecsPerDay = 24LL * 60 * 60 * 1000;
// Days from 1 January 0001 to 30 December 1899, counting that first day as 1.
constexpr Int64 kDateDelta = 693594;
// 31 December 9999, the calendar's last day, counted the same way.
constexpr Int64 kLastCalendarDay = 3652059;

// The second row is for leap years.
const Word kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Whole days since 1 January 0001 (day 1) and milliseconds into the day.
void ToTimeStamp(TDateTime value, Int64& days, Int64& msecs)
{
    // Truncates toward zero, and the fraction counts forward within the day even for negative
    // values: -1.25 is day -1 at 06:00, that is 29 December 1899.
    const double whole = std::trunc(value);
    days = static_cast<Int64>(whole) + kDateDelta;
    msecs = static_cast<Int64>(std::llround(std::fabs(value - whole) * kMSecsPerDay));
    if (msecs >= kMSecsPerDay) {
        // Rounding reached the next midnight.
        msecs -= kMSecsPerDay;
        // The carry moves away from zero, so -1.9999999999 becomes midnight of day -2, the whole
        // number it is closest to.
        days += value < 0 ? -1 : 1;
    }
}

} // namespace

bool IsLeapYear(Word year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

Word DaysInAMonth(Word year, Word month)
{
    // The month must be 1 to 12, as it indexes the table unchecked.
    return kDaysInMonth[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& result)
{
    // The month is tested before the day, so DaysInAMonth is not reached with a month outside its
    // table. On failure result is left untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    Int64 days = day;
    for (Word m = 1; m < month; ++m)
        days += DaysInAMonth(year, m);
    const Int64 y = year - 1;
    // Adds the leap days of the full years before this one. For 30 December 1899: 364 days in the
    // year plus 693230 before it make 693594, which is kDateDelta, so the result is 0.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    result = static_cast<double>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(Word year, Word month, Word day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(u"Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& result)
{
    // Word is unsigned, so upper limits are enough.
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    // The sum is a double, which keeps the division from truncating: 18:00 gives 0.75.
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / kMSecsPerDay;
    return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(u"Invalid argument to time encode");
    return result;
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day)
{
    // Zeros are the answer for values outside the calendar. The test below is negated so that NaN,
    // for which the comparison is false, also returns here.
    year = month = day = 0;
    // Far outside the calendar, or not a number: not even a day count to take apart.
    if (!(std::fabs(value) <= static_cast<double>(kLastCalendarDay)))
        return;
    Int64 days, msecs;
    ToTimeStamp(value, days, msecs);
    if (days <= 0 || days > kLastCalendarDay)
        return;
    // Civil-from-days on the proleptic Gregorian calendar.
    Int64 t = days - 1;
    // Peels off 400-year cycles of 146097 days, then centuries, four-year groups and single years.
    Int64 y = 1;
    y += 400 * (t / 146097); t %= 146097;
    // The last day of a 400-year cycle would give a fifth century (146096 / 36524 = 4), so it is
    // held at 3.
    Int64 c = t / 36524; if (c == 4) c = 3;
    y += 100 * c; t -= c * 36524;
    y += 4 * (t / 1461); t %= 1461;
    // Likewise 31 December of a leap year is day 1460 of its group and would give a fifth year.
    Int64 n = t / 365; if (n == 4) n = 3;
    y += n; t -= n * 365;
    year = static_cast<Word>(y);
    Word m = 1;
    // t is now the day within the year, from 0, so the loop ends by December.
    while (t >= DaysInAMonth(year, m)) {
        t -= DaysInAMonth(year, m);
        ++m;
    }
    month = m;
    day = static_cast<Word>(t + 1);
}

void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec)
{
    Int64 days, msecs;
    ToTimeStamp(value, days, msecs);
    // Works on rounded milliseconds, so 14:07 does not come out as 14:06:59.999 from an inexact
    // fraction.
    hour = static_cast<Word>(msecs / 3600000);
    min = static_cast<Word>(msecs / 60000 % 60);
    sec = static_cast<Word>(msecs / 1000 % 60);
    msec = static_cast<Word>(msecs % 1000);
}

// Gives 1 for Sunday to 7 for Saturday. The remainder of a negative day number is negative in C++,
// so 7 is added before the second remainder.
Word DayOfWeek(TDateTime value)
{
    Int64 days, msecs;
    ToTimeStamp(value, days, msecs);
    // Day 1 (1 January 0001) was a Monday; days before it keep the week's cycle.
    return static_cast<Word>((days % 7 + 7) % 7 + 1);
}

TDateTime DateOf(TDateTime value)
{
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value)
{
    // Drops the sign, as ToTimeStamp does: -1.25 gives 0.25, but without rounding to milliseconds.
    return std::fabs(value - std::trunc(value));
}

/*
 * Implements Jet's DateSerial, DateAdd, DateDiff and DatePart on TDateTime values. Dates are
 * turned into whole seconds or day numbers that run evenly through the epoch, the arithmetic is
 * done on those integers, and the result is turned back. Interval names and the week settings are
 * checked before use, and bad arguments or years outside 100 to 9999 end in one common error.
 */
#include "JetDates.h"

#include "DateUtils.h"
#include "JetTokens.h"
#include "Locales.h"

#include <cmath>

namespace {

enum class TInterval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

[[noreturn]] void FailArgument() { throw Exception(u"Invalid procedure call or argument"); }

TInterval ParseInterval(WideStringView text)
{
    // Names are compared in upper case and as a whole, so "y" (day of year) and "yyyy" (year) do
    // not clash. Minutes are "n" because "m" is the month.
    const WideString name = JetUpper(text);
    struct {
        const char16_t* Name;
        TInterval Interval;
    } constexpr names[] = {
        {u"YYYY", TInterval::Year}, {u"Q", TInterval::Quarter},   {u"M", TInterval::Month},
        {u"Y", TInterval::DayOfYear}, {u"D", TInterval::Day},     {u"W", TInterval::Weekday},
        {u"WW", TInterval::Week},   {u"H", TInterval::Hour},      {u"N", TInterval::Minute},
        {u"S", TInterval::Second},
    };
    for (const auto& n : names)
        if (name == n.Name)
            return n.Interval;
    FailArgument();
}

// Whole seconds since the epoch, with the time counting forwards on every day.
Int64 LinearSeconds(TDateTime date)
{
    // Before the epoch the fraction of a TDateTime still counts forwards from midnight: -1.25 is
    // 06:00 on day -1. Splitting off the day and adding the time gives -0.75 days, or -64800
    // seconds, which sorts and subtracts correctly.
    const double day = std::trunc(date);
    const double time = std::fabs(date - day);
    return static_cast<Int64>(std::llround((day + time) * 86400.0));
}

TDateTime FromLinearSeconds(Int64 seconds)
{
    // Rounds the day down for negative values too, then writes the time back with the sign of the
    // day. -64800 gives day -1 and 21600 seconds, that is -1.25 again.
    const Int64 day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const double time = static_cast<double>(seconds - day * 86400) / 86400.0;
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// C++ division rounds towards zero; this one rounds down, so that -1 month falls in year -1 (-1 /
// 12 gives -1, not 0).
Int64 FloorDiv(Int64 a, Int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The day number (midnight) of the date.
Int64 DayNumber(TDateTime date) { return FloorDiv(LinearSeconds(date), 86400); }

void CheckRange(TDateTime date)
{
    Word y, m, d;
    DecodeDate(date, y, m, d);
    if (y < 100 || y > 9999)
        FailArgument();
}

void Decode(TDateTime date, Word& y, Word& m, Word& d)
{
    // Decodes the rounded day number, not the raw date, so that the date parts agree with
    // LinearSeconds: half a second or less before midnight already counts as the next day.
    DecodeDate(static_cast<double>(DayNumber(date)), y, m, d);
    if (y == 0)
        FailArgument();
}

int WeekdayOf(Int64 day) { return DayOfWeek(static_cast<double>(day)); } // 1 Sunday

int FirstDay(int firstDayOfWeek)
{
    if (firstDayOfWeek == 0) {
        const TLocaleData* locale = FindLocale(GetThreadLocale());
        // Monday, 0 in the table, becomes 2, and Sunday, 6, becomes 1. Without locale data the
        // week starts on Sunday.
        return locale ? (locale->FirstDayOfWeek + 1) % 7 + 1 : 1; // the table counts from Monday = 0
    }
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        FailArgument();
    return firstDayOfWeek;
}

int FirstWeek(int firstWeekOfYear)
{
    if (firstWeekOfYear == 0) {
        const TLocaleData* locale = FindLocale(GetThreadLocale());
        const int rule = locale ? locale->FirstWeekOfYear : 0; // 0 January 1st, 1 full week, 2 four days
        // Translates the locale's rule into the argument's numbering: 1 is the week of January
        // 1st, 2 the first with four days, 3 the first full week.
        return rule == 1 ? 3 : rule == 2 ? 2 : 1;
    }
    if (firstWeekOfYear < 1 || firstWeekOfYear > 3)
        FailArgument();
    return firstWeekOfYear;
}

// Goes back to the latest first day of the week on or before the day. With Monday (2) first, a
// Sunday (1) goes back (1 - 2 + 7) % 7 = 6 days.
Int64 WeekStart(Int64 day, int firstDay) { return day - (WeekdayOf(day) - firstDay + 7) % 7; }

// The first day of week 1 of the year.
Int64 FirstWeekStart(int year, int firstDay, int firstWeek)
{
    const Int64 january1 = static_cast<Int64>(EncodeDate(static_cast<Word>(year), 1, 1));
    const Int64 start = WeekStart(january1, firstDay);
    const Int64 daysBefore = january1 - start; // days of the old year in that week
    // More than three days of the old year leave fewer than four of the new one. January 1st 2021
    // was a Friday: with Monday first, four days come before it, so under rule 2 week 1 starts on
    // January 4th.
    if ((firstWeek == 3 && daysBefore > 0) || (firstWeek == 2 && daysBefore > 3))
        return start + 7;
    return start;
}

int WeekOfYear(Int64 day, int firstDay, int firstWeek)
{
    Word y, m, d;
    DecodeDate(static_cast<double>(day), y, m, d);
    Int64 first = FirstWeekStart(y, firstDay, firstWeek);
    // Early January days may still belong to the last week of the year before. January 1st 2021
    // under rule 2 with Monday first is counted from December 30th 2019 and gives week 53.
    if (day < first && y > 100)
        first = FirstWeekStart(y - 1, firstDay, firstWeek);
    return static_cast<int>((WeekStart(day, firstDay) - first) / 7 + 1);
}

double WholeNumber(double value)
{
    // The limit also makes the later conversion to int well defined. Halves round to the even
    // number by default: 2.5 gives 2, 3.5 gives 4.
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        FailArgument();
    return std::nearbyint(value);
}

} // namespace

TDateTime JetDateSerial(double Year, double Month, double Day)
{
    int year = static_cast<int>(WholeNumber(Year));
    const Int64 month = static_cast<Int64>(WholeNumber(Month)), day = static_cast<Int64>(WholeNumber(Day));
    // Two-digit years are split at 30: 29 means 2029 and 30 means 1930.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Counting in months lets the month run over or under: month 14 of 2024 is February 2025, and
    // month 0 is December 2023.
    const Int64 months = static_cast<Int64>(year) * 12 + (month - 1);
    const Int64 y = FloorDiv(months, 12);
    if (y < 100 || y > 9999)
        FailArgument();
    const TDateTime result = EncodeDate(static_cast<Word>(y), static_cast<Word>(months - y * 12 + 1), 1) +
                             static_cast<double>(day - 1);
    // The day is added as an offset, so day 0 of March 2024 is February 29th. A large offset can
    // leave the valid years, hence this second check.
    CheckRange(result);
    return result;
}

TDateTime JetDateAdd(WideStringView Interval, double Number, TDateTime Date)
{
    const TInterval interval = ParseInterval(Interval);
    const Int64 n = static_cast<Int64>(WholeNumber(Number));
    const Int64 seconds = LinearSeconds(Date);
    // WholeNumber keeps n within 32 bits, so even weeks in seconds fit into Int64.
    Int64 shifted = 0;
    switch (interval) {
    case TInterval::Year:
    case TInterval::Quarter:
    case TInterval::Month: {
        Word y, m, d;
        Decode(Date, y, m, d);
        const Int64 months = static_cast<Int64>(y) * 12 + (m - 1) +
                             n * (interval == TInterval::Year ? 12 : interval == TInterval::Quarter ? 3 : 1);
        const Int64 year = FloorDiv(months, 12);
        if (year < 100 || year > 9999)
            FailArgument();
        const Word month = static_cast<Word>(months - year * 12 + 1);
        // A day the target month lacks is cut to its last one: January 31st 2024 plus one month
        // gives February 29th.
        const Word day = std::min<Word>(d, DaysInAMonth(static_cast<Word>(year), month));
        const Int64 newDay = static_cast<Int64>(EncodeDate(static_cast<Word>(year), month, day));
        // Adds the time of day back, which the calendar calculation leaves out.
        shifted = newDay * 86400 + (seconds - DayNumber(Date) * 86400);
        break;
    }
    case TInterval::DayOfYear:
    case TInterval::Day:
    case TInterval::Weekday:
        shifted = seconds + n * 86400;
        break;
    case TInterval::Week:
        shifted = seconds + n * 7 * 86400;
        break;
    case TInterval::Hour:
        shifted = seconds + n * 3600;
        break;
    case TInterval::Minute:
        shifted = seconds + n * 60;
        break;
    case TInterval::Second:
        shifted = seconds + n;
        break;
    }
    const TDateTime result = FromLinearSeconds(shifted);
    CheckRange(result);
    return result;
}

Int64 JetDateDiff(WideStringView Interval, TDateTime Date1, TDateTime Date2, int FirstDayOfWeek, int FirstWeekOfYear)
{
    const TInterval interval = ParseInterval(Interval);
    const int firstDay = FirstDay(FirstDayOfWeek);
    // Called only to reject a bad argument; counting weeks between dates does not depend on where
    // week 1 starts.
    FirstWeek(FirstWeekOfYear);
    Word y1, m1, d1, y2, m2, d2;
    switch (interval) {
    case TInterval::Year:
    case TInterval::Quarter:
    case TInterval::Month:
        Decode(Date1, y1, m1, d1);
        Decode(Date2, y2, m2, d2);
        // Counts boundaries crossed, not time passed: December 31st to January 1st is one year,
        // one quarter and one month.
        if (interval == TInterval::Year)
            return static_cast<Int64>(y2) - y1;
        if (interval == TInterval::Quarter)
            return (static_cast<Int64>(y2) * 4 + (m2 - 1) / 3) - (static_cast<Int64>(y1) * 4 + (m1 - 1) / 3);
        return (static_cast<Int64>(y2) * 12 + m2) - (static_cast<Int64>(y1) * 12 + m1);
    case TInterval::DayOfYear:
    case TInterval::Day:
        return DayNumber(Date2) - DayNumber(Date1);
    case TInterval::Weekday:
        // Counts full spans of seven days, while the week case below counts week starts crossed.
        // From a Saturday to the next day, with Sunday first, this gives 0 and the other 1.
        return (DayNumber(Date2) - DayNumber(Date1)) / 7;
    case TInterval::Week:
        return (WeekStart(DayNumber(Date2), firstDay) - WeekStart(DayNumber(Date1), firstDay)) / 7;
    case TInterval::Hour:
        // Each side is rounded down to its hour before subtracting, so 10:59 to 11:00 is one hour.
        return FloorDiv(LinearSeconds(Date2), 3600) - FloorDiv(LinearSeconds(Date1), 3600);
    case TInterval::Minute:
        return FloorDiv(LinearSeconds(Date2), 60) - FloorDiv(LinearSeconds(Date1), 60);
    case TInterval::Second:
        return LinearSeconds(Date2) - LinearSeconds(Date1);
    }
    FailArgument();
}

int JetDatePart(WideStringView Interval, TDateTime Date, int FirstDayOfWeek, int FirstWeekOfYear)
{
    const TInterval interval = ParseInterval(Interval);
    const int firstDay = FirstDay(FirstDayOfWeek);
    const int firstWeek = FirstWeek(FirstWeekOfYear);
    Word y, m, d;
    Decode(Date, y, m, d);
    const Int64 day = DayNumber(Date);
    // Stays between 0 and 86399 even before the epoch, because DayNumber rounds down.
    const Int64 secondOfDay = LinearSeconds(Date) - day * 86400;
    switch (interval) {
    case TInterval::Year:
        return y;
    case TInterval::Quarter:
        return (m - 1) / 3 + 1;
    case TInterval::Month:
        return m;
    case TInterval::DayOfYear:
        return static_cast<int>(day - static_cast<Int64>(EncodeDate(y, 1, 1)) + 1);
    case TInterval::Day:
        return d;
    case TInterval::Weekday:
        // Numbers the day relative to the chosen first day: with Monday (2) first, a Sunday (1)
        // gives 7.
        return (WeekdayOf(day) - firstDay + 7) % 7 + 1;
    case TInterval::Week:
        return WeekOfYear(day, firstDay, firstWeek);
    case TInterval::Hour:
        return static_cast<int>(secondOfDay / 3600);
    case TInterval::Minute:
        return static_cast<int>(secondOfDay / 60 % 60);
    case TInterval::Second:
        return static_cast<int>(secondOfDay % 60);
    }
    FailArgument();
}

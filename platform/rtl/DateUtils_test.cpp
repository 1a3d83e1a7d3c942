#include "DateUtils.h"
#include "Clock.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DateUtils, EncodesAndDecodesTheDayNumbers)
{
    struct Case { Word y, m, d; double days; Word dow; };
    const Case cases[] = {
        {1899, 12, 30, 0, 7}, {1900, 1, 1, 2, 2}, {2000, 2, 29, 36585, 3},
        {1899, 12, 29, -1, 6}, {2026, 12, 17, 46373, 5}, {1, 1, 1, -693593, 2},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
        Word y, m, d;
        // A time of day moves away from zero: -1.75 is 29 December 1899 at 18:00.
        DecodeDate(c.days < 0 ? c.days - 0.75 : c.days + 0.75, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfWeek(c.days), c.dow) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
}

// Outside 1 January 0001 .. 31 December 9999 there is no calendar date: both
// sides decode to 0/0/0, however far out (a 16-bit year would wrap, and the
// leap day of a wrapped year would fall past December).
TEST(DateUtils, DaysOutsideTheCalendarDecodeToZeros)
{
    struct Case { double value; Word y, m, d; };
    const Case cases[] = {
        {2958465.99, 9999, 12, 31},   // the calendar's last day, late evening
        {2958466.0, 0, 0, 0},         // 1 January 10000
        {2958465.999999995, 0, 0, 0}, // rounds to the next midnight
        {23279463.0, 0, 0, 0},        // 31 December 65636, year 100 when wrapped
        {23242573.0, 0, 0, 0},        // 1 January 65536, year 0 when wrapped
        {1e300, 0, 0, 0},
        {std::nan(""), 0, 0, 0},
        {-693593.5, 1, 1, 1},
        {-693594.0, 0, 0, 0},
        {-1e300, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Word y = 7, m = 7, d = 7;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(y, c.y) << c.value;
        EXPECT_EQ(m, c.m) << c.value;
        EXPECT_EQ(d, c.d) << c.value;
    }
}

// Every day has a weekday, before 1 January 0001 too.
TEST(DateUtils, DayOfWeekBeforeTheFirstYearStaysInTheWeek)
{
    EXPECT_EQ(DayOfWeek(-693594), 1); // the Sunday before 1 January 0001
    EXPECT_EQ(DayOfWeek(-693595), 7);
    EXPECT_EQ(DayOfWeek(-693600), 2);
}

TEST(DateUtils, TimeOfDayRoundsToMilliseconds)
{
    const TDateTime t = EncodeDate(2024, 3, 1) + EncodeTime(23, 59, 59, 999);
    Word h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h, 23); EXPECT_EQ(n, 59); EXPECT_EQ(s, 59); EXPECT_EQ(ms, 999);
    // Before 1899 the fraction still counts forwards from midnight.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(Clock, FixedClockReplacesAndRestoresTheTime)
{
    {
        TFixedClock clock(45000.5, 1000);
        EXPECT_DOUBLE_EQ(Now(), 45000.5);
        EXPECT_DOUBLE_EQ(Date(), 45000.0);
        clock.AdvanceTicks(250);
        EXPECT_EQ(GetTickCount(), 1250u);
    }
    EXPECT_GT(Now(), 45000.0);
}

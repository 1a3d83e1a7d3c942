/*
 * Checks the recurrence rules with fixed calendar dates, mostly from 2024 because its leap day
 * exposes month-end mistakes. Small builders turn a few numbers into a full pattern. Tables of
 * cases then pass each pattern to the engine and compare a date, a yes or no, or a text, naming
 * the case on failure where it has a name. Tests of texts run in a fixture that swaps the global
 * FormatSettings and puts it back, and tests of the store copy use a fake that logs each property
 * access. Apart from that global, the tests share no state, so they can run in any order.
 */
#include "OrvRecurrence.h"

#include "DateUtils.h"
#include "FormatSettings.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cast gives the engine's whole day number, so tests can compare dates directly and step past
// a limit by adding or subtracting 1. EncodeDate refuses impossible dates, so D cannot build a day
// outside the calendar.
TOrvDate D(Word year, Word month, Word day)
{
    return static_cast<TOrvDate>(EncodeDate(year, month, day));
}

// Comparing texts makes a failed case print "2024-3-4" instead of a bare day number. The parts are
// not padded with zeros, so both sides of a comparison must come from this function.
std::string DateText(TOrvDate date)
{
    Word y, m, d;
    DecodeDate(date, y, m, d);
    return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}

// One bit for each day, so days combine with |. The tables write the other days as plain numbers:
// Sunday 1, Friday 32, Saturday 64.
constexpr Integer kMonday = 2, kTuesday = 4, kWednesday = 8, kThursday = 16;
// Monday to Friday: 2 + 4 + 8 + 16 + 32 = 62.
constexpr Integer kWeekdays = 62;

// The 1s passed for instance, day and month are fillers that a daily rule does not use. The end
// settings, no end date and 10 occurrences, are the same in all these builders and do not
// influence the dates.
TRecurrencePattern Daily(Integer interval, Integer mask)
{
    return MakePattern(0, interval, mask, 1, 1, 1, false, true, 10);
}
TRecurrencePattern Weekly(Integer interval, Integer mask)
{
    return MakePattern(1, interval, mask, 1, 1, 1, false, true, 10);
}
// The mask stays 0 because this rule goes by the day number alone. The day is passed on unchecked,
// so tests can ask for 31, 65537 or -1.
TRecurrencePattern Monthly(Integer interval, Integer dayOfMonth)
{
    return MakePattern(2, interval, 0, 1, dayOfMonth, 1, false, true, 10);
}
TRecurrencePattern MonthNth(Integer interval, Integer instance, Integer mask)
{
    return MakePattern(3, interval, mask, instance, 1, 1, false, true, 10);
}
// Takes the month before the day, while MakePattern wants the day first; the call swaps them.
// Yearly(2, 29) means 29 February.
TRecurrencePattern Yearly(Integer month, Integer day)
{
    return MakePattern(5, 1, 0, 1, day, month, false, true, 10);
}
// The month comes last here, after instance and mask: YearNth(4, kThursday, 11) is the fourth
// Thursday of November.
TRecurrencePattern YearNth(Integer instance, Integer mask, Integer month)
{
    return MakePattern(6, 1, mask, instance, 1, month, false, true, 10);
}
// The type only selects the unit of the interval: 0 days, 1 weeks, 2 months, 5 years. Types 3 and
// 6 have no such unit, and the tests use them as regenerating patterns that do not advance.
TRecurrencePattern Regenerating(Integer type, Integer interval)
{
    return MakePattern(type, interval, 0, 1, 1, 1, true, true, 10);
}

// An expected date equal to from stands for "no further occurrence".
struct NextCase {
    const char* name;
    TRecurrencePattern pattern;
    TOrvDate from;
    TOrvDate expected;
};

// The interval counts only once the current month has no later match: monthly on the 20th from 10
// March gives 20 March, but every 3 months on the 15th from 15 November 2024 gives 15 February
// 2025. Clamping to a short month does not stick, since the pattern keeps its 31: 31 January, 29
// February, then 31 March again.
TEST(OrvRecurrence, NextOccurrenceFollowsEachRule)
{
    // Two cases traced: 1 March 2024 is a Friday, so the weekday mask passes over the 2nd and 3rd
    // and lands on Monday the 4th. For every second week on Monday and Wednesday, Wednesday the
    // 6th is the last match of its week; the week from Sunday the 10th is skipped, and Monday the
    // 18th is next.
    const NextCase cases[] = {
        {"daily weekdays skip the weekend", Daily(1, kWeekdays), D(2024, 3, 1), D(2024, 3, 4)},
        {"daily every 3 days", Daily(3, 0), D(2024, 2, 27), D(2024, 3, 1)},
        {"daily interval 0 counts as 1", Daily(0, 0), D(2024, 2, 28), D(2024, 2, 29)},
        {"daily mask above 127 means any day", Daily(1, 128), D(2024, 3, 2), D(2024, 3, 3)},
        {"weekly Mon+Wed same week", Weekly(1, kMonday | kWednesday), D(2024, 3, 4), D(2024, 3, 6)},
        {"weekly every 2 weeks skips a week at Sunday", Weekly(2, kMonday | kWednesday), D(2024, 3, 6),
         D(2024, 3, 18)},
        {"weekly any day gives the next day", Weekly(3, 0), D(2024, 3, 6), D(2024, 3, 7)},
        {"monthly 31 from 31 Jan, common year", Monthly(1, 31), D(2023, 1, 31), D(2023, 2, 28)},
        {"monthly 31 from 31 Jan, leap year", Monthly(1, 31), D(2024, 1, 31), D(2024, 2, 29)},
        {"monthly 31 from the clamped February day", Monthly(1, 31), D(2024, 2, 29), D(2024, 3, 31)},
        {"monthly later in the same month", Monthly(1, 20), D(2024, 3, 10), D(2024, 3, 20)},
        {"monthly on the day itself moves on", Monthly(3, 15), D(2024, 11, 15), D(2025, 2, 15)},
        {"month-nth last weekday", MonthNth(1, 5, kWeekdays), D(2024, 3, 1), D(2024, 3, 29)},
        {"month-nth last weekday from itself", MonthNth(1, 5, kWeekdays), D(2024, 3, 29), D(2024, 4, 30)},
        {"month-nth second Tuesday from itself", MonthNth(2, 2, kTuesday), D(2024, 3, 12), D(2024, 5, 14)},
        {"month-nth last of any day is the month end", MonthNth(1, 5, 0), D(2024, 2, 10), D(2024, 2, 29)},
        {"yearly 29 Feb in a common year", Yearly(2, 29), D(2023, 1, 15), D(2023, 2, 28)},
        {"yearly 29 Feb reaches the leap day", Yearly(2, 29), D(2023, 2, 28), D(2024, 2, 29)},
        {"yearly 29 Feb after the leap day", Yearly(2, 29), D(2024, 2, 29), D(2025, 2, 28)},
        {"yearly on the day itself", Yearly(12, 25), D(2024, 12, 25), D(2025, 12, 25)},
        {"year-nth fourth Thursday of November", YearNth(4, kThursday, 11), D(2024, 1, 1), D(2024, 11, 28)},
        {"year-nth from the day itself", YearNth(4, kThursday, 11), D(2024, 11, 28), D(2025, 11, 27)},
        {"regenerating days", Regenerating(0, 3), D(2024, 2, 27), D(2024, 3, 1)},
        {"regenerating weeks", Regenerating(1, 2), D(2024, 3, 6), D(2024, 3, 20)},
        {"regenerating months clamp", Regenerating(2, 1), D(2024, 1, 31), D(2024, 2, 29)},
        {"regenerating years clamp", Regenerating(5, 1), D(2024, 2, 29), D(2025, 2, 28)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateText(GetNextOccurrence(c.from, c.pattern)), DateText(c.expected)) << c.name;
}

// Returning the start date is how the engine says that a series is over, so callers must test for
// a result that is not later. A negative interval must give the same answer, not an earlier date.
TEST(OrvRecurrence, PatternsThatCannotAdvanceGiveNoFurtherOccurrence)
{
    const TOrvDate from = D(2024, 3, 6);
    // The mask -128 has its low seven bits clear, so it holds no weekday, yet it is neither 0 nor
    // at least 127 and so does not mean any day. A search by day would find no match and must give
    // up by itself.
    const NextCase cases[] = {
        {"regenerating month-nth", MakePattern(3, 1, kTuesday, 2, 1, 1, true, true, 10), from, from},
        {"regenerating year-nth", MakePattern(6, 1, kTuesday, 2, 1, 3, true, true, 10), from, from},
        {"regenerating interval 0", Regenerating(0, 0), from, from},
        {"regenerating negative interval", Regenerating(2, -3), from, from},
        {"type 4", MakePattern(4, 1, 0, 1, 1, 1, false, true, 10), from, from},
        {"daily mask naming no day", Daily(1, -128), from, from},
        {"weekly mask naming no day", Weekly(1, -128), from, from},
        {"month-nth mask naming no day", MonthNth(1, 1, -128), from, from},
        {"year-nth mask naming no day", YearNth(1, -128, 3), from, from},
    };
    // Compares the day numbers themselves, because the very date passed in has to come back.
    for (const auto& c : cases)
        EXPECT_EQ(GetNextOccurrence(c.from, c.pattern), c.expected) << c.name;
}

// The occurrences from the start on, as a series ended by a count or a date
// walks them; stops where the engine reports no further occurrence.
std::vector<TOrvDate> Series(TOrvDate start, const TRecurrencePattern& pattern, size_t maxCount, TOrvDate endBy)
{
    std::vector<TOrvDate> dates;
    // Both limits are tested before a date is added: endBy itself is included, and a start after
    // endBy or a maxCount of 0 gives an empty list.
    for (TOrvDate d = start; dates.size() < maxCount && d <= endBy;) {
        dates.push_back(d);
        const TOrvDate next = GetNextOccurrence(d, pattern);
        // Without this test a pattern that cannot advance would add the same date again and again
        // until maxCount is reached.
        if (next <= d)
            break;
        d = next;
    }
    return dates;
}

TEST(OrvRecurrence, SeriesEndByCountAndByDate)
{
    // The last day of the calendar serves as the date limit where the count, or a pattern that
    // stops, should end the series. Monthly on the 31st gives 31 January, 29 February, 31 March
    // and 30 April, so the fourth is 30 April. In the weekly series 6, 13, 20 and 27 March count,
    // the end date included.
    const TOrvDate farAway = D(9999, 12, 31);
    // Ended by count: the last of 4 monthly occurrences on the 31st.
    EXPECT_EQ(DateText(Series(D(2024, 1, 31), Monthly(1, 31), 4, farAway).back()), DateText(D(2024, 4, 30)));
    // Ended by date three weeks after the start of a weekly pattern: 4 occurrences.
    EXPECT_EQ(Series(D(2024, 3, 6), Weekly(1, kWednesday), 1000, D(2024, 3, 27)).size(), 4u);
    // The last weekday of each month through a year, across the leap day.
    const auto lastWeekdays = Series(D(2024, 1, 31), MonthNth(1, 5, kWeekdays), 1000, D(2024, 12, 31));
    // An ASSERT, because the next lines index the vector and a shorter one would be read past its
    // end.
    ASSERT_EQ(lastWeekdays.size(), 12u);
    EXPECT_EQ(DateText(lastWeekdays[1]), DateText(D(2024, 2, 29)));
    // 30 June 2024 is a Sunday, so the last weekday lies two days before the month end.
    EXPECT_EQ(DateText(lastWeekdays[5]), DateText(D(2024, 6, 28)));
    // A pattern that cannot advance yields its start once instead of looping.
    EXPECT_EQ(Series(D(2024, 3, 6), Daily(1, -128), 1000, farAway).size(), 1u);
}

// The question is asked without a start date, so a "yes" says nothing about the interval: every
// second week on any day accepts any date. It is also stricter than GetNextOccurrence. Monthly on
// the 31st produces 29 February by clamping, but that date is not accepted here.
TEST(OrvRecurrence, PossibleOccurrences)
{
    struct Case {
        const char* name;
        TRecurrencePattern pattern;
        TOrvDate date;
        bool expected;
    };
    // Near misses matter most: 24 October 2024 is a fourth Thursday too, but in the wrong month.
    // The type 4 pattern carries day 2 and month 3, which match 2 March, and is still refused
    // because the type decides first.
    const Case cases[] = {
        {"daily weekdays on a Saturday", Daily(1, kWeekdays), D(2024, 3, 2), false},
        {"daily weekdays on a Friday", Daily(1, kWeekdays), D(2024, 3, 1), true},
        {"weekly any day", Weekly(2, 0), D(2024, 3, 2), true},
        {"monthly 31 on the last day of February", Monthly(1, 31), D(2024, 2, 29), false},
        {"monthly 31 on 31 March", Monthly(1, 31), D(2024, 3, 31), true},
        {"month-nth last weekday", MonthNth(1, 5, kWeekdays), D(2024, 3, 29), true},
        {"month-nth last weekday, day before", MonthNth(1, 5, kWeekdays), D(2024, 3, 28), false},
        {"month-nth second Tuesday", MonthNth(1, 2, kTuesday), D(2024, 3, 12), true},
        {"yearly 29 Feb on the leap day", Yearly(2, 29), D(2024, 2, 29), true},
        {"yearly 29 Feb on 28 Feb of a common year", Yearly(2, 29), D(2023, 2, 28), false},
        {"yearly in another month", Yearly(3, 29), D(2024, 2, 29), false},
        {"year-nth in its month", YearNth(4, kThursday, 11), D(2024, 11, 28), true},
        {"year-nth, same weekday instance in another month", YearNth(4, kThursday, 11), D(2024, 10, 24), false},
        {"regenerating fits any date", Regenerating(3, 1), D(2024, 3, 2), true},
        {"type 4 fits no date", MakePattern(4, 1, 0, 1, 2, 3, false, true, 10), D(2024, 3, 2), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDatePossibleOccurrence(c.date, c.pattern), c.expected) << c.name;
}

TEST(OrvRecurrence, InstanceDatesAndMasks)
{
    // 1 March 2024 is a Friday, so the first Monday is the 4th.
    EXPECT_EQ(GetInstanceDate(3, 2024, 1, kMonday), D(2024, 3, 4));
    // Instance 0 counts as the first, not as "no day".
    EXPECT_EQ(GetInstanceDate(3, 2024, 0, kMonday), D(2024, 3, 4));
    // With mask 0 each day matches, so the fourth match is simply the 4th of the month.
    EXPECT_EQ(GetInstanceDate(3, 2024, 4, 0), D(2024, 3, 4));
    EXPECT_EQ(GetInstanceDate(2, 2023, 7, 0), D(2023, 2, 28));
    // Day number 0 is the answer for "no such day", so callers have to test for it before using
    // the result as a date.
    EXPECT_EQ(GetInstanceDate(3, 2024, 1, -128), 0);
    EXPECT_TRUE(DateInMask(D(2024, 3, 2), 127));
    EXPECT_TRUE(DateInMask(D(2024, 3, 2), 1000));
    // 2 March 2024 is a Saturday, bit 64, which 62 does not contain.
    EXPECT_FALSE(DateInMask(D(2024, 3, 2), kWeekdays));
    EXPECT_TRUE(DayInMask(kTuesday, kWeekdays));
    EXPECT_FALSE(DayInMask(1, kWeekdays));
}

TEST(OrvRecurrence, DefaultPattern)
{
    // The defaulted operator== compares all nine fields, so a change to any single default fails
    // here.
    EXPECT_EQ(GetDefaultPattern(), MakePattern(0, 1, 0, 1, 1, 1, false, true, 10));
}

TEST(OrvRecurrence, DateArithmeticOutOfRangeRaises)
{
    // The largest 32-bit interval added to a day number in 2024 does not fit in 32 bits; it must
    // raise instead of wrapping to a date in the past.
    EXPECT_THROW(GetNextOccurrence(D(2024, 1, 1), Daily(2147483647, 0)), ERangeError);
    // The 15th has already passed on 20 December, so the next one would fall in January 10000,
    // which the encoding refuses.
    EXPECT_THROW(GetNextOccurrence(D(9999, 12, 20), Monthly(1, 15)), EConvertError);
    EXPECT_THROW(GetNextOccurrence(D(2024, 1, 1), Regenerating(5, 2147483647)), ERangeError);
    EXPECT_THROW(GetNextOccurrence(D(2024, 1, 1), Yearly(13, 1)), ERangeError);
    // A day beyond the year 65535 is refused, not taken apart into a wrapped year.
    EXPECT_THROW(IsDatePossibleOccurrence(23242573, Monthly(1, 15)), ERangeError);
    // 23242572 is 31 December 65535, the last day whose year fits in 16 bits. It can be taken
    // apart and simply is not a 15th; one day more raises.
    EXPECT_FALSE(IsDatePossibleOccurrence(23242572, Monthly(1, 15)));
}

// The engine's values are 32-bit, the calendar's parts 16-bit: a month or year
// that would wrap into a valid one is a range error, a year past the calendar
// that 16 bits still hold is the encoding's refusal, and a day in such a year
// is no possible occurrence of a monthly or yearly rule.
TEST(OrvRecurrence, WideValuesAndDaysPastTheCalendar)
{
    EXPECT_THROW(GetInstanceDate(65537, 2024, 1, 0), ERangeError);
    EXPECT_THROW(GetInstanceDate(3, 65536 + 2024, 1, 0), ERangeError);
    // 10000 fits in 16 bits but lies past the last calendar year, 9999, hence the other exception
    // type.
    EXPECT_THROW(GetInstanceDate(3, 10000, 1, 0), EConvertError);
    EXPECT_THROW(GetNextOccurrence(D(2024, 1, 1), Yearly(65537, 1)), ERangeError);
    EXPECT_THROW(GetNextOccurrence(D(9999, 3, 1), Regenerating(5, 1)), EConvertError);
    EXPECT_THROW(GetNextOccurrence(D(9999, 3, 1), Regenerating(2, 12)), EConvertError);
    // The end of the last month has to be found without encoding 1 January 10000, which would
    // raise.
    EXPECT_EQ(DateText(GetNextOccurrence(D(9999, 12, 1), MonthNth(1, 5, 0))), DateText(D(9999, 12, 31)));

    // This is 1 January 10000, reached by adding to the day number because D would raise for that
    // year.
    const TOrvDate pastCalendar = D(9999, 12, 31) + 1;
    EXPECT_TRUE(IsDatePossibleOccurrence(pastCalendar, Daily(1, 0)));
    // Month and day both match this rule, so only the year past the calendar makes the answer
    // false.
    EXPECT_FALSE(IsDatePossibleOccurrence(pastCalendar, Yearly(1, 1)));
    EXPECT_FALSE(IsDatePossibleOccurrence(pastCalendar, MonthNth(1, 1, 0)));
    // The day before 1 January of year 1 is treated differently from a day past the end: it raises
    // instead of answering false.
    EXPECT_THROW(IsDatePossibleOccurrence(D(1, 1, 1) - 1, Monthly(1, 1)), ERangeError);
}

// A pattern's day is a 32-bit value: it is clamped to the month, never wrapped
// into a small day; and the last month of the calendar still has its days.
TEST(OrvRecurrence, PatternDaysAreClampedNotWrapped)
{
    // Cut to 16 bits, 65537 would be day 1, and the monthly case would give 1 February instead of
    // 31 January. The December case stays within its month and must not fail by looking ahead into
    // January 10000.
    const NextCase cases[] = {
        {"monthly day past 16 bits", Monthly(1, 65537), D(2024, 1, 10), D(2024, 1, 31)},
        {"yearly day past 16 bits", Yearly(2, 65537), D(2023, 1, 1), D(2023, 2, 28)},
        {"monthly later in December 9999", Monthly(1, 25), D(9999, 12, 20), D(9999, 12, 25)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateText(GetNextOccurrence(c.from, c.pattern)), DateText(c.expected)) << c.name;
    // Clamping works only from above; a negative day is refused and not raised to 1.
    EXPECT_THROW(GetNextOccurrence(D(2024, 1, 10), Monthly(1, -1)), EConvertError);
}

// Pins the day and month names to a locale for the length of a test.
class RecurDescription : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the next line overwrites the global settings; the other way round TearDown
        // would restore the pinned names and leak them into later tests.
        saved = FormatSettings;
        GetLocaleFormatSettings(0x0409, FormatSettings);
    }
    // The framework runs this even when an assertion in the test has failed, so the global
    // settings are restored then too.
    void TearDown() override { FormatSettings = saved; }

private:
    TFormatSettings saved;
};

// The expected texts need the English day and month names that SetUp has loaded.
TEST_F(RecurDescription, EnglishTexts)
{
    struct Case {
        TRecurrencePattern pattern;
        const char16_t* expected;
    };
    // An interval of 1 drops the number and the plural: "every day" but "every 3 days". Two masks
    // have words of their own, 62 "weekday" and 65 (1 + 64) "weekend day"; add Thursday to 65 and
    // the days are listed by name from Sunday on. Ordinals follow the last digit, as in 22nd and
    // 31st, except that 11 and 12 take "th".
    const Case cases[] = {
        {Daily(1, 0), u"every day"},
        {Daily(3, 127), u"every 3 days"},
        {Daily(1, kWeekdays), u"every weekday"},
        {Daily(1, 128), u"every "},
        {Weekly(1, 65), u"every week on every weekend day"},
        {Weekly(2, kMonday | 32), u"every 2 weeks on every Monday and Friday"},
        {Weekly(1, kMonday | kWednesday | 32), u"every week on every Monday, Wednesday and Friday"},
        {Weekly(1, 1 | 64), u"every week on every weekend day"},
        {Weekly(1, 1 | kThursday | 64), u"every week on every Sunday, Thursday and Saturday"},
        {Monthly(1, 1), u"every month on the 1st day"},
        {Monthly(1, 3), u"every month on the 3rd day"},
        {Monthly(1, 11), u"every month on the 11th day"},
        {Monthly(1, 12), u"every month on the 12th day"},
        {Monthly(2, 22), u"every 2 months on the 22nd day"},
        {Monthly(1, 30), u"every month on the 30th day"},
        {Monthly(1, 31), u"every month on the 31st day"},
        {MonthNth(1, 1, kMonday), u"every first Monday of every month"},
        {MonthNth(3, 2, kTuesday), u"every second Tuesday of every 3 months"},
        {MonthNth(1, 5, kWeekdays), u"every last weekday of every month"},
        {MonthNth(1, 7, 0), u"every 7 day of every month"},
        {Yearly(12, 25), u"every December 25th"},
        {Yearly(3, 21), u"every March 21st"},
        {YearNth(5, 32, 11), u"every last Friday of November"},
        {Regenerating(0, 1), u"regenerates day after marked completed"},
        {Regenerating(1, 2), u"regenerates 2 weeks after marked completed"},
        {Regenerating(2, 1), u"regenerates month after marked completed"},
        {Regenerating(5, 3), u"regenerates 3 years after marked completed"},
        {Regenerating(3, 1), u"Internal Error: unexpected pattern"},
        {MakePattern(4, 1, 0, 1, 1, 1, false, true, 10), u"Internal Error: unexpected pattern"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRecurDescription(D(2024, 3, 6), c.pattern), WideString(c.expected));
    EXPECT_EQ(GetDayMaskDescription(kWeekdays), u"every weekday");
    EXPECT_EQ(GetDayMaskDescription(kMonday | kTuesday), u"every Monday and Tuesday");
}

TEST_F(RecurDescription, DayAndMonthNamesComeFromTheLocale)
{
    // Replaces the locale SetUp has just pinned; TearDown still restores the settings from before
    // the test.
    GetLocaleFormatSettings(0x0407, FormatSettings);
    // Only the day names follow the locale. The frame words "every", "week" and "and", and the
    // ordinal ending in the next check, stay English.
    EXPECT_EQ(GetRecurDescription(0, Weekly(1, kMonday | 32)), u"every week on every Montag and Freitag");
    EXPECT_EQ(GetRecurDescription(0, Yearly(3, 21)), u"every März 21st");
}

TEST_F(RecurDescription, ImpossibleValuesRaise)
{
    // Written out as try and catch because the message is checked as well as the type. If nothing
    // is thrown, FAIL is reached.
    try {
        GetRecurDescription(0, Monthly(1, -1));
        FAIL() << "a negative day was described";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected day: -1");
    }
    // The month is needed to look up its name, so 13 here and 0 below, just outside 1 to 12, must
    // raise instead of giving a text.
    EXPECT_THROW(GetRecurDescription(0, Yearly(13, 1)), ERangeError);
    EXPECT_THROW(GetRecurDescription(0, YearNth(1, kMonday, 0)), ERangeError);
}

// Records every property access in order, so the copy's order shows.
class FakeOutlookPattern : public IOutlookRecurrencePattern {
public:
    // The braces start all fields at 0 or false. Tests set and inspect the values directly, which
    // leaves no trace in the log.
    TRecurrencePattern values{};
    std::vector<std::string> log;

    Integer GetRecurrenceType() override { return Read("RecurrenceType", values.RecurrenceType); }
    void SetRecurrenceType(Integer v) override { Write("RecurrenceType", values.RecurrenceType, v); }
    Integer GetInterval() override { return Read("Interval", values.Interval); }
    void SetInterval(Integer v) override { Write("Interval", values.Interval, v); }
    Integer GetDayOfWeekMask() override { return Read("DayOfWeekMask", values.DayOfWeekMask); }
    void SetDayOfWeekMask(Integer v) override { Write("DayOfWeekMask", values.DayOfWeekMask, v); }
    Integer GetInstance() override { return Read("Instance", values.Instance); }
    void SetInstance(Integer v) override { Write("Instance", values.Instance, v); }
    Integer GetDayOfMonth() override { return Read("DayOfMonth", values.DayOfMonth); }
    void SetDayOfMonth(Integer v) override { Write("DayOfMonth", values.DayOfMonth, v); }
    Integer GetMonthOfYear() override { return Read("MonthOfYear", values.MonthOfYear); }
    void SetMonthOfYear(Integer v) override { Write("MonthOfYear", values.MonthOfYear, v); }
    bool GetRegenerate() override { return Read("Regenerate", values.Regenerate); }
    void SetRegenerate(bool v) override { Write("Regenerate", values.Regenerate, v); }
    bool GetNoEndDate() override { return Read("NoEndDate", values.NoEndDate); }
    void SetNoEndDate(bool v) override { Write("NoEndDate", values.NoEndDate, v); }
    Integer GetOccurrences() override { return Read("Occurrences", values.Occurrences); }
    void SetOccurrences(Integer v) override { Write("Occurrences", values.Occurrences, v); }

private:
    // Logs the access first, then hands back the stored value; the template serves both Integer
    // and bool properties.
    template <typename T> T Read(const char* name, T value)
    {
        log.push_back(std::string("get ") + name);
        return value;
    }
    // Takes the field by reference, so a later Read returns what was written and a pattern can
    // make the round trip.
    template <typename T> void Write(const char* name, T& field, T value)
    {
        log.push_back(std::string("set ") + name);
        field = value;
    }
};

using Log = std::vector<std::string>;

// The exact log is compared, so a missing, extra or reordered access fails even when the final
// values would be right.
TEST(OrvRecurrence, CopyToOutlookWritesWhatTheTypeUses)
{
    struct Case {
        const char* name;
        TRecurrencePattern pattern;
        // What the store holds before the copy. The copy reads this flag and writes it only when
        // the pattern differs.
        bool storedRegenerate;
        Log expected;
    };
    // "set Regenerate" appears just in the two cases where stored flag and pattern disagree. A
    // regenerating monthly pattern writes its interval but no day, since the completion date
    // decides. Yearly rules write no interval, and the unknown type 4 writes only its type and the
    // end settings.
    const Case cases[] = {
        {"weekly", MakePattern(1, 2, 10, 1, 1, 1, false, false, 5), false,
         {"set RecurrenceType", "get Regenerate", "set Interval", "set DayOfWeekMask", "set Occurrences",
          "set NoEndDate"}},
        {"monthly", MakePattern(2, 1, 0, 1, 15, 1, false, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set Interval", "set DayOfMonth", "set Occurrences",
          "set NoEndDate"}},
        {"month-nth", MakePattern(3, 1, 4, 2, 1, 1, false, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set Interval", "set DayOfWeekMask", "set Instance",
          "set Occurrences", "set NoEndDate"}},
        {"yearly", MakePattern(5, 1, 0, 1, 25, 12, false, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set DayOfMonth", "set MonthOfYear", "set Occurrences",
          "set NoEndDate"}},
        {"year-nth", MakePattern(6, 1, 32, 5, 1, 11, false, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set DayOfWeekMask", "set Instance", "set MonthOfYear",
          "set Occurrences", "set NoEndDate"}},
        {"regenerating switched on", MakePattern(2, 3, 0, 1, 15, 1, true, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set Regenerate", "set Interval", "set Occurrences",
          "set NoEndDate"}},
        {"regenerating switched off", MakePattern(0, 1, 62, 1, 1, 1, false, true, 10), true,
         {"set RecurrenceType", "get Regenerate", "set Regenerate", "set Interval", "set DayOfWeekMask",
          "set Occurrences", "set NoEndDate"}},
        {"type 4", MakePattern(4, 1, 0, 1, 1, 1, false, true, 10), false,
         {"set RecurrenceType", "get Regenerate", "set Occurrences", "set NoEndDate"}},
    };
    for (const auto& c : cases) {
        FakeOutlookPattern outlook;
        // Set on the field and not through SetRegenerate, which would put an extra entry into the
        // log.
        outlook.values.Regenerate = c.storedRegenerate;
        CopyRecurPatternToOutlook(c.pattern, outlook);
        EXPECT_EQ(outlook.log, c.expected) << c.name;
        // Holds also where the log shows no write, because the stored flag was already right.
        EXPECT_EQ(outlook.values.Regenerate, c.pattern.Regenerate) << c.name;
    }
}

TEST(OrvRecurrence, PatternRoundTripsThroughOutlook)
{
    // The store keeps its own values of the fields a month-nth pattern leaves alone.
    FakeOutlookPattern outlook;
    // The copy does not write DayOfMonth and MonthOfYear for this type. The default holds 1 in
    // both, the same as the pattern below, so the full comparison can succeed; another stored day
    // would make it fail.
    outlook.values = GetDefaultPattern();
    const TRecurrencePattern pattern = MakePattern(3, 2, 4, 2, 1, 1, false, false, 7);
    CopyRecurPatternToOutlook(pattern, outlook);
    EXPECT_EQ(GetRecurPatternFromOutlook(outlook), pattern);

    // The seven numbers all differ, as do the two flags, so a getter read into the wrong field
    // would show.
    outlook.values = MakePattern(6, 9, 16, 4, 12, 11, true, false, 3);
    // Drops the entries of the copy and the first read, leaving only the read under test.
    outlook.log.clear();
    EXPECT_EQ(GetRecurPatternFromOutlook(outlook), outlook.values);
    // Reading takes each property once whatever the type, unlike the copy to the store, and writes
    // nothing.
    EXPECT_EQ(outlook.log, (Log{"get RecurrenceType", "get Interval", "get DayOfWeekMask", "get Instance",
                                "get DayOfMonth", "get MonthOfYear", "get Regenerate", "get NoEndDate",
                                "get Occurrences"}));
}

} // namespace

// The recurrence engine: when a recurring task or appointment recurs.
//
// A pattern is a plain value whose fields are the recurrence columns of the
// task table one to one and carry the numbers of the mail-and-calendar store's
// recurrence pattern (types 0 daily, 1 weekly, 2 monthly on a day, 3 monthly on
// the n-th weekday, 5 yearly on a date, 6 yearly on the n-th weekday; weekday
// bits Sunday 1 to Saturday 64; instance 5 meaning "last").
//
// Invariant kept by GetNextOccurrence: its result is after the given date, or
// it is the given date itself when the pattern cannot produce a further
// occurrence (an unknown type, a regenerating pattern that does not advance, a
// weekday mask that names no day). Every loop over occurrences stops there.
//
// The engine does not end a series: NoEndDate and Occurrences are carried for
// the callers that count occurrences down.
#pragma once

#include "OrvQVUtils.h"
#include "SysTypes.h"

struct TRecurrencePattern {
    Integer RecurrenceType;
    // Days, weeks or months between occurrences; for a regenerating pattern
    // the days, weeks, months or years after completion.
    Integer Interval;
    // Weekday bits; 0 and every value of 127 or more mean any day.
    Integer DayOfWeekMask;
    // 1 first to 4 fourth, 5 last.
    Integer Instance;
    Integer DayOfMonth;
    Integer MonthOfYear;
    // The next occurrence counts from the day the task was completed.
    bool Regenerate;
    bool NoEndDate;
    // Without NoEndDate: the occurrences still to come, the current one included.
    Integer Occurrences;

    bool operator==(const TRecurrencePattern&) const = default;
};

TRecurrencePattern MakePattern(Integer recurrenceType, Integer interval, Integer dayOfWeekMask,
                               Integer instance, Integer dayOfMonth, Integer monthOfYear,
                               bool regenerate, bool noEndDate, Integer occurrences);
// Daily, every day, no end (10 occurrences offered when an end is chosen).
TRecurrencePattern GetDefaultPattern();

bool DayInMask(Integer dayBit, Integer mask);
bool DateInMask(TOrvDate date, Integer mask);
// The instance-th day of the month that the mask holds (instance 5 or more:
// the last such day), or 0 when the mask holds no day.
TOrvDate GetInstanceDate(Integer month, Integer year, Integer instance, Integer mask);

// The next occurrence after the date; for a regenerating pattern the date is
// the day the task was completed. See the invariant above.
TOrvDate GetNextOccurrence(TOrvDate date, const TRecurrencePattern& pattern);
bool IsDatePossibleOccurrence(TOrvDate date, const TRecurrencePattern& pattern);

// One line in the user's language ("every 2 weeks on every Monday and
// Friday"); the start date does not change the text.
WideString GetRecurDescription(TOrvDate startDate, const TRecurrencePattern& pattern);
// "every " followed by the mask's day words ("every weekday").
WideString GetDayMaskDescription(Integer mask);

// The recurrence pattern of an item of the mail-and-calendar store, reached
// property by property; a failing access raises.
class IOutlookRecurrencePattern {
public:
    virtual ~IOutlookRecurrencePattern() = default;

    virtual Integer GetRecurrenceType() = 0;
    virtual void SetRecurrenceType(Integer value) = 0;
    virtual Integer GetInterval() = 0;
    virtual void SetInterval(Integer value) = 0;
    virtual Integer GetDayOfWeekMask() = 0;
    virtual void SetDayOfWeekMask(Integer value) = 0;
    virtual Integer GetInstance() = 0;
    virtual void SetInstance(Integer value) = 0;
    virtual Integer GetDayOfMonth() = 0;
    virtual void SetDayOfMonth(Integer value) = 0;
    virtual Integer GetMonthOfYear() = 0;
    virtual void SetMonthOfYear(Integer value) = 0;
    virtual bool GetRegenerate() = 0;
    virtual void SetRegenerate(bool value) = 0;
    virtual bool GetNoEndDate() = 0;
    virtual void SetNoEndDate(bool value) = 0;
    virtual Integer GetOccurrences() = 0;
    virtual void SetOccurrences(Integer value) = 0;
};

// Writes only what the pattern's type uses, then Occurrences and, last,
// NoEndDate, so that the end flag has the last word over the count.
void CopyRecurPatternToOutlook(const TRecurrencePattern& pattern, IOutlookRecurrencePattern& outlookPattern);
TRecurrencePattern GetRecurPatternFromOutlook(IOutlookRecurrencePattern& outlookPattern);

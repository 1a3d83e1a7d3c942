/*
 * Turns dates, times and type numbers into what task and history rows show and sort by. Today and
 * the time of day come from the clock, so the same arguments can give another result later. A
 * caller builds an order from a sort moment and settles equal moments with CompareTypeThenCaption.
 */
#include "DetailListRules.h"

#include "Clock.h"
#include "OrvSystem.h"

namespace {

ORV_RESOURCESTRING(DetailListRules, SAllDates, "All");
ORV_RESOURCESTRING(DetailListRules, SPast, "Past");
ORV_RESOURCESTRING(DetailListRules, SPastAndToday, "Past & Today");
ORV_RESOURCESTRING(DetailListRules, SYesterday, "Yesterday");
ORV_RESOURCESTRING(DetailListRules, SToday, "Today");
ORV_RESOURCESTRING(DetailListRules, STomorrow, "Tomorrow");

} // namespace

WideString DateRangeText(TOrvDate FromDate, TOrvDate ToDate)
{
    const TOrvDate today = GetOrvDate(Date());
    // Must come before the single-day branch: 0 and 0 are equal too and would otherwise be
    // formatted as a date.
    if (FromDate == 0 && ToDate == 0)
        return WideLoadResString(&SAllDates);
    if (FromDate == 0 && ToDate == today - 1)
        return WideLoadResString(&SPast);
    if (FromDate == 0 && ToDate == today)
        return WideLoadResString(&SPastAndToday);
    if (FromDate == ToDate) {
        if (FromDate == today - 1)
            return WideLoadResString(&SYesterday);
        if (FromDate == today)
            return WideLoadResString(&SToday);
        if (FromDate == today + 1)
            return WideLoadResString(&STomorrow);
        return OrvDateToStr(FromDate);
    }
    return OrvDateToStr(FromDate) + u"-" + OrvDateToStr(ToDate);
}

int GetImageIndexForHistoryType(Integer HistoryTypeID)
{
    switch (HistoryTypeID) {
    case 1:
        return 3;
    case 2:
        return 1;
    case 3:
    case 4:
    case 5:
        return 2;
    case 6:
        return 4;
    default:
        return -1;
    }
}

double TimeOfDayNow()
{
    // One reading serves both the day and the fraction, so midnight cannot fall between them; at
    // 18:00 the result is 0.75.
    const TDateTime now = Now();
    return now - static_cast<double>(GetOrvDate(now));
}

double ListSortMoment(TOrvDate WhenDate, double WhenTime, double TimeOfDay)
{
    // -1 and 0 both take TimeOfDay: on day d at noon, a row without a time gives d + 0.5.
    return WhenDate + (WhenTime > 0 ? WhenTime : TimeOfDay);
}

double ListSortMoment(TOrvDate WhenDate, double WhenTime)
{
    return WhenTime > 0 ? WhenDate + WhenTime : ListSortMoment(WhenDate, WhenTime, TimeOfDayNow());
}

int CompareTypeThenCaption(const WideString& TypeA, const WideString& CaptionA, const WideString& TypeB,
                           const WideString& CaptionB)
{
    const int byType = DbCompareString(TypeA, TypeB, dcoCaseInsensitive);
    return byType != 0 ? byType : DbCompareString(CaptionA, CaptionB, dcoCaseInsensitive);
}

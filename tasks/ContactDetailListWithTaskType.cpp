#include "ContactDetailListWithTaskType.h"

#include "Clock.h"
#include "OrvSystem.h"

ORV_RESOURCESTRING(ContactDetailListWithTaskType, SAllDates, "All");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SPast, "Past");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SPastAndToday, "Past & Today");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SYesterday, "Yesterday");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, SToday, "Today");
ORV_RESOURCESTRING(ContactDetailListWithTaskType, STomorrow, "Tomorrow");

WideString DateRangeText(TOrvDate FromDate, TOrvDate ToDate)
{
    const TOrvDate today = GetOrvDate(Date());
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

double ListSortMoment(TOrvDate WhenDate, double WhenTime)
{
    if (WhenTime > 0)
        return WhenDate + WhenTime;
    const TDateTime now = Now();
    return WhenDate + (now - static_cast<double>(GetOrvDate(now)));
}

int CompareTypeThenCaption(const WideString& TypeA, const WideString& CaptionA, const WideString& TypeB,
                           const WideString& CaptionB)
{
    const int byType = DbCompareString(TypeA, TypeB, dcoCaseInsensitive);
    return byType != 0 ? byType : DbCompareString(CaptionA, CaptionB, dcoCaseInsensitive);
}

#include "OrvRecurrence.h"

#include "DateUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"

#include <algorithm>

// The words of the descriptions, in English; translations replace them.
const WideChar* const SDay = u"day";
const WideChar* const SWeekday = u"weekday";
const WideChar* const SWeekendDay = u"weekend day";
const WideChar* const SWeek = u"week";
const WideChar* const SMonth = u"month";
const WideChar* const SYear = u"year";
const WideChar* const SFirst = u"first";
const WideChar* const SSecond = u"second";
const WideChar* const SThird = u"third";
const WideChar* const SFourth = u"fourth";
const WideChar* const SLast = u"last";
const WideChar* const SEvery = u"every %s";
const WideChar* const SAOnB = u"%s on %s";
const WideChar* const SAOnTheB = u"%s on the %s";
const WideChar* const SAOfB = u"%s of %s";
const WideChar* const SRegeratesAfterComplete = u"regenerates %s after marked completed";
const WideChar* const SAnd = u"and";
const WideChar* const SMakePluralChar = u"s";
const WideChar* const SThSuffix0 = u"%dth";
const WideChar* const SThSuffix1 = u"%dst";
const WideChar* const SThSuffix2 = u"%dnd";
const WideChar* const SThSuffix3 = u"%drd";
const WideChar* const SThSuffix4 = u"%dth";
const WideChar* const SThSuffix5 = u"%dth";
const WideChar* const SThSuffix6 = u"%dth";
const WideChar* const SThSuffix7 = u"%dth";
const WideChar* const SThSuffix8 = u"%dth";
const WideChar* const SThSuffix9 = u"%dth";
const WideChar* const SThSuffixTeens = u"%dth";
// "True" where the language gives 11 to 19 their own ending.
const WideChar* const SThSuffixTeens_Use = u"True";

namespace {

// Recurrence types, with the store's numbers.
constexpr Integer kRecursDaily = 0;
constexpr Integer kRecursWeekly = 1;
constexpr Integer kRecursMonthly = 2;
constexpr Integer kRecursMonthNth = 3;
constexpr Integer kRecursYearly = 5;
constexpr Integer kRecursYearNth = 6;

constexpr Integer kSunday = 1;
constexpr Integer kLastInstance = 5;
// The bit of each weekday, Sunday first.
constexpr Integer kDayBits[7] = {1, 2, 4, 8, 16, 32, 64};
constexpr Integer kAllDayBits = 127;

// Day numbers of 31 December 9999, the calendar's last day, and of 31
// December 65535, the last day a 16-bit year could name.
constexpr TOrvDate kLastCalendarDate = 2958465;
constexpr TOrvDate kLastSixteenBitYearDate = 23242572;

// The date arithmetic is OrvQV's; these wrappers keep what the engine needs
// where OrvQV's routines take narrower arguments or fail differently.

// OrvQV refuses every year after 9999 with a range error. The engine keeps
// the class library's distinction: a year that fits 16 bits but lies past the
// calendar is a date the encoding refuses (its EConvertError); only a year
// beyond 16 bits, which would wrap, is a range error.
Word EncodableYear(Int64 year)
{
    if (year < 1 || year > 65535)
        throw ERangeError();
    const Word result = static_cast<Word>(year);
    EncodeDate(result, 1, 1); // raises after 9999
    return result;
}

// A day after the calendar in a year that still fits 16 bits. The encoding
// refuses its year, so no monthly or yearly rule lands on it; by the same
// distinction it is no possible occurrence of such a rule rather than a range
// error, which stays for days that no 16-bit year holds.
bool InEncodingRefusedYears(TOrvDate date)
{
    return date > kLastCalendarDate && date <= kLastSixteenBitYearDate;
}

// OrvQV takes the day and the month as 16-bit Words, a pattern's are any
// 32-bit values: each is clamped before it could wrap into a small valid one
// (65537 into 1). A day below 1 becomes 0, which the encoding refuses; a month
// outside 1..12 becomes 0 or 13, which OrvQV refuses with a range error.
Word DayArgument(Integer day)
{
    return static_cast<Word>(std::clamp<Integer>(day, 0, 31));
}

Word MonthArgument(Integer month)
{
    return static_cast<Word>(std::clamp<Integer>(month, 0, 13));
}

// OrvQV's SafeEncodeDate on the engine's wider values.
TOrvDate EncodeClamped(Int64 year, Integer month, Integer day)
{
    return SafeEncodeDate(EncodableYear(year), MonthArgument(month), DayArgument(day));
}

// OrvQV's DIncMonth and DIncYear, with a target year past the calendar
// refused as EncodableYear refuses it.
TOrvDate IncMonths(TOrvDate date, Integer months)
{
    EncodableYear((Int64(GetYear(date)) * 12 + (GetMonth(date) - 1) + months) / 12);
    return DIncMonth(date, months);
}

TOrvDate IncYears(TOrvDate date, Integer years)
{
    EncodableYear(Int64(GetYear(date)) + years);
    return DIncYear(date, years);
}

void DecodeYearMonth(TOrvDate date, Word& year, Word& month)
{
    year = GetYear(date);
    month = GetMonth(date);
}

bool MaskMeansAnyDay(Integer mask)
{
    return mask == 0 || mask >= kAllDayBits;
}

// A mask below 0 may hold none of the seven day bits; no date fits it.
bool MaskHoldsNoDay(Integer mask)
{
    return !MaskMeansAnyDay(mask) && (mask & kAllDayBits) == 0;
}

bool DateIsInstance(TOrvDate date, Integer instance, Integer mask)
{
    Word y, m;
    DecodeYearMonth(date, y, m);
    return date == GetInstanceDate(m, y, instance, mask);
}

TOrvDate NextOccurDaily(TOrvDate date, Integer interval, Integer mask)
{
    TOrvDate d = DIncDay(date, interval);
    while (!DateInMask(d, mask))
        d = DIncDay(d, 1);
    return d;
}

// One day on; on reaching a Sunday, the weeks between two recurring weeks are
// skipped as well.
TOrvDate MyNextDate(TOrvDate date, Integer interval)
{
    TOrvDate d = DIncDay(date, 1);
    if (DayOfWeek(d) == kSunday)
        d = DIncWeek(d, interval - 1);
    return d;
}

TOrvDate NextOccurWeekly(TOrvDate date, Integer interval, Integer mask)
{
    TOrvDate d = MyNextDate(date, interval);
    while (!DateInMask(d, mask))
        d = MyNextDate(d, interval);
    return d;
}

TOrvDate NextOccurMonthly(TOrvDate date, Integer interval, Integer dayOfMonth)
{
    TOrvDate f = FirstOfMonth(date);
    if (GetDay(date) >= dayOfMonth || date == LastOfMonth(date))
        f = IncMonths(f, interval);
    return SafeSetDay(f, DayArgument(dayOfMonth));
}

TOrvDate NextOccurMonthNth(TOrvDate date, Integer interval, Integer instance, Integer mask)
{
    Word y, m;
    DecodeYearMonth(date, y, m);
    const TOrvDate c = GetInstanceDate(m, y, instance, mask);
    if (c > date)
        return c;
    DecodeYearMonth(IncMonths(date, interval), y, m);
    return GetInstanceDate(m, y, instance, mask);
}

TOrvDate NextOccurYearly(TOrvDate date, Integer monthOfYear, Integer dayOfMonth)
{
    Word y, m;
    DecodeYearMonth(date, y, m);
    const TOrvDate c = EncodeClamped(y, monthOfYear, dayOfMonth);
    return c > date ? c : EncodeClamped(Int64(y) + 1, monthOfYear, dayOfMonth);
}

TOrvDate NextOccurYearNth(TOrvDate date, Integer monthOfYear, Integer instance, Integer mask)
{
    Word y, m;
    DecodeYearMonth(date, y, m);
    const TOrvDate c = GetInstanceDate(monthOfYear, y, instance, mask);
    return c > date ? c : GetInstanceDate(monthOfYear, Integer(y) + 1, instance, mask);
}

TOrvDate NextRegeneratedOccurrence(TOrvDate date, const TRecurrencePattern& pattern)
{
    // A step of no time or back in time never reaches a later day.
    if (pattern.Interval < 1)
        return date;
    switch (pattern.RecurrenceType) {
    case kRecursDaily:
        return DIncDay(date, pattern.Interval);
    case kRecursWeekly:
        return DIncWeek(date, pattern.Interval);
    case kRecursMonthly:
        return IncMonths(date, pattern.Interval);
    case kRecursYearly:
        return IncYears(date, pattern.Interval);
    default:
        return date;
    }
}

TOrvDate NextCalendarOccurrence(TOrvDate date, const TRecurrencePattern& pattern)
{
    const Integer interval = pattern.Interval < 1 ? 1 : pattern.Interval;
    switch (pattern.RecurrenceType) {
    case kRecursDaily:
        return NextOccurDaily(date, interval, pattern.DayOfWeekMask);
    case kRecursWeekly:
        return NextOccurWeekly(date, interval, pattern.DayOfWeekMask);
    case kRecursMonthly:
        return NextOccurMonthly(date, interval, pattern.DayOfMonth);
    case kRecursMonthNth:
        return NextOccurMonthNth(date, interval, pattern.Instance, pattern.DayOfWeekMask);
    case kRecursYearly:
        return NextOccurYearly(date, pattern.MonthOfYear, pattern.DayOfMonth);
    case kRecursYearNth:
        return NextOccurYearNth(date, pattern.MonthOfYear, pattern.Instance, pattern.DayOfWeekMask);
    default:
        return date;
    }
}

// Whether the calendar rule of the pattern's type looks at the weekday mask.
bool TypeUsesMask(Integer recurrenceType)
{
    return recurrenceType == kRecursDaily || recurrenceType == kRecursWeekly
        || recurrenceType == kRecursMonthNth || recurrenceType == kRecursYearNth;
}

// Descriptions.

constexpr Integer kWeekdayMask = 62;
constexpr Integer kWeekendMask = 65;

// "day", "weekday", "weekend day" or the day names of the mask in week order
// ("Monday, Wednesday and Friday").
WideString GetCoreDayMaskDescription(Integer mask)
{
    if (mask == 0 || mask == kAllDayBits)
        return SDay;
    if (mask == kWeekdayMask)
        return SWeekday;
    if (mask == kWeekendMask)
        return SWeekendDay;
    WideString result;
    int namesFound = 0;
    for (int i = 6; i >= 0; --i) {
        if (!DayInMask(kDayBits[i], mask))
            continue;
        const WideString& name = FormatSettings.LongDayNames[i];
        if (namesFound == 0)
            result = name;
        else if (namesFound == 1)
            result = name + u" " + SAnd + u" " + result;
        else
            result = name + u", " + result;
        ++namesFound;
    }
    return result;
}

WideString Every(const WideString& what)
{
    return Format(SEvery, {what});
}

WideString PluralWord(Integer count, const WideString& word)
{
    if (count == 1)
        return word;
    return IntToStr(count) + u" " + word + SMakePluralChar;
}

// 1st, 2nd, 3rd, 4th ... 11th ... 21st.
WideString ThNum(Integer n)
{
    static const WideChar* const suffixes[10] = {SThSuffix0, SThSuffix1, SThSuffix2, SThSuffix3, SThSuffix4,
                                                 SThSuffix5, SThSuffix6, SThSuffix7, SThSuffix8, SThSuffix9};
    if (n < 0)
        throw EOrvInternalError(Format(u"Internal Error: Unexpected day: %d", {n}));
    if (n / 10 == 1 && DbCompareString(SThSuffixTeens_Use, u"True", dcoCaseInsensitive) == 0)
        return Format(SThSuffixTeens, {n});
    return Format(suffixes[n % 10], {n});
}

WideString WeekInstanceName(Integer instance)
{
    static const WideChar* const names[5] = {SFirst, SSecond, SThird, SFourth, SLast};
    if (instance >= 1 && instance <= 5)
        return names[instance - 1];
    return IntToStr(instance);
}

WideString RegeneratesAfterComplete(const WideString& when)
{
    return Format(SRegeratesAfterComplete, {when});
}

const WideString& LongMonthName(Integer month)
{
    if (month < 1 || month > 12)
        throw ERangeError();
    return FormatSettings.LongMonthNames[month - 1];
}

} // namespace

TRecurrencePattern MakePattern(Integer recurrenceType, Integer interval, Integer dayOfWeekMask,
                               Integer instance, Integer dayOfMonth, Integer monthOfYear,
                               bool regenerate, bool noEndDate, Integer occurrences)
{
    return TRecurrencePattern{recurrenceType, interval, dayOfWeekMask, instance, dayOfMonth,
                              monthOfYear, regenerate, noEndDate, occurrences};
}

TRecurrencePattern GetDefaultPattern()
{
    return MakePattern(kRecursDaily, 1, 0, 1, 1, 1, false, true, 10);
}

bool DayInMask(Integer dayBit, Integer mask)
{
    return (dayBit & mask) != 0;
}

bool DateInMask(TOrvDate date, Integer mask)
{
    return MaskMeansAnyDay(mask) || DayInMask(kDayBits[DayOfWeek(date) - 1], mask);
}

TOrvDate GetInstanceDate(Integer month, Integer year, Integer instance, Integer mask)
{
    const TOrvDate first = EncodeClamped(year, month, 1);
    const TOrvDate last = LastOfMonth(first);
    if (instance < kLastInstance) {
        Integer count = 0;
        for (TOrvDate d = first; d <= last; ++d)
            if (DateInMask(d, mask) && ++count >= instance)
                return d;
    } else {
        for (TOrvDate d = last; d >= first; --d)
            if (DateInMask(d, mask))
                return d;
    }
    return 0;
}

TOrvDate GetNextOccurrence(TOrvDate date, const TRecurrencePattern& pattern)
{
    if (pattern.Regenerate)
        return NextRegeneratedOccurrence(date, pattern);
    if (TypeUsesMask(pattern.RecurrenceType) && MaskHoldsNoDay(pattern.DayOfWeekMask))
        return date;
    return NextCalendarOccurrence(date, pattern);
}

bool IsDatePossibleOccurrence(TOrvDate date, const TRecurrencePattern& pattern)
{
    if (pattern.Regenerate)
        return true;
    const bool weekdayRule = pattern.RecurrenceType == kRecursDaily || pattern.RecurrenceType == kRecursWeekly;
    if (!weekdayRule && InEncodingRefusedYears(date))
        return false;
    switch (pattern.RecurrenceType) {
    case kRecursDaily:
    case kRecursWeekly:
        return DateInMask(date, pattern.DayOfWeekMask);
    case kRecursMonthly:
        return GetDay(date) == pattern.DayOfMonth;
    case kRecursMonthNth:
        return DateIsInstance(date, pattern.Instance, pattern.DayOfWeekMask);
    case kRecursYearly: {
        Word y, m;
        DecodeYearMonth(date, y, m);
        return GetDay(date) == pattern.DayOfMonth && m == pattern.MonthOfYear;
    }
    case kRecursYearNth: {
        Word y, m;
        DecodeYearMonth(date, y, m);
        return m == pattern.MonthOfYear && DateIsInstance(date, pattern.Instance, pattern.DayOfWeekMask);
    }
    default:
        return false;
    }
}

WideString GetDayMaskDescription(Integer mask)
{
    return Every(GetCoreDayMaskDescription(mask));
}

WideString GetRecurDescription(TOrvDate /*startDate*/, const TRecurrencePattern& pattern)
{
    WideString result = u"Internal Error: unexpected pattern";
    if (pattern.Regenerate) {
        const WideChar* unit = nullptr;
        switch (pattern.RecurrenceType) {
        case kRecursDaily: unit = SDay; break;
        case kRecursWeekly: unit = SWeek; break;
        case kRecursMonthly: unit = SMonth; break;
        case kRecursYearly: unit = SYear; break;
        default: break;
        }
        if (unit)
            result = RegeneratesAfterComplete(PluralWord(pattern.Interval, unit));
        return result;
    }
    switch (pattern.RecurrenceType) {
    case kRecursDaily:
        if (pattern.DayOfWeekMask != 0 && pattern.DayOfWeekMask != kAllDayBits)
            result = GetDayMaskDescription(pattern.DayOfWeekMask);
        else
            result = Every(PluralWord(pattern.Interval, SDay));
        break;
    case kRecursWeekly:
        result = Format(SAOnB, {Every(PluralWord(pattern.Interval, SWeek)),
                                GetDayMaskDescription(pattern.DayOfWeekMask)});
        break;
    case kRecursMonthly:
        result = Format(SAOnTheB, {Every(PluralWord(pattern.Interval, SMonth)),
                                   ThNum(pattern.DayOfMonth) + u" " + SDay});
        break;
    case kRecursMonthNth:
        result = Every(Format(SAOfB, {WeekInstanceName(pattern.Instance) + u" "
                                          + GetCoreDayMaskDescription(pattern.DayOfWeekMask),
                                      Every(PluralWord(pattern.Interval, SMonth))}));
        break;
    case kRecursYearly:
        result = Every(LongMonthName(pattern.MonthOfYear) + u" " + ThNum(pattern.DayOfMonth));
        break;
    case kRecursYearNth:
        result = Every(Format(SAOfB, {WeekInstanceName(pattern.Instance) + u" "
                                          + GetCoreDayMaskDescription(pattern.DayOfWeekMask),
                                      LongMonthName(pattern.MonthOfYear)}));
        break;
    default:
        break;
    }
    return result;
}

void CopyRecurPatternToOutlook(const TRecurrencePattern& pattern, IOutlookRecurrencePattern& outlookPattern)
{
    outlookPattern.SetRecurrenceType(pattern.RecurrenceType);
    if (outlookPattern.GetRegenerate() != pattern.Regenerate)
        outlookPattern.SetRegenerate(pattern.Regenerate);
    if (pattern.Regenerate) {
        outlookPattern.SetInterval(pattern.Interval);
    } else {
        switch (pattern.RecurrenceType) {
        case kRecursDaily:
        case kRecursWeekly:
            outlookPattern.SetInterval(pattern.Interval);
            outlookPattern.SetDayOfWeekMask(pattern.DayOfWeekMask);
            break;
        case kRecursMonthly:
            outlookPattern.SetInterval(pattern.Interval);
            outlookPattern.SetDayOfMonth(pattern.DayOfMonth);
            break;
        case kRecursMonthNth:
            outlookPattern.SetInterval(pattern.Interval);
            outlookPattern.SetDayOfWeekMask(pattern.DayOfWeekMask);
            outlookPattern.SetInstance(pattern.Instance);
            break;
        case kRecursYearly:
            outlookPattern.SetDayOfMonth(pattern.DayOfMonth);
            outlookPattern.SetMonthOfYear(pattern.MonthOfYear);
            break;
        case kRecursYearNth:
            outlookPattern.SetDayOfWeekMask(pattern.DayOfWeekMask);
            outlookPattern.SetInstance(pattern.Instance);
            outlookPattern.SetMonthOfYear(pattern.MonthOfYear);
            break;
        default:
            break;
        }
    }
    outlookPattern.SetOccurrences(pattern.Occurrences);
    outlookPattern.SetNoEndDate(pattern.NoEndDate);
}

TRecurrencePattern GetRecurPatternFromOutlook(IOutlookRecurrencePattern& outlookPattern)
{
    TRecurrencePattern pattern{};
    pattern.RecurrenceType = outlookPattern.GetRecurrenceType();
    pattern.Interval = outlookPattern.GetInterval();
    pattern.DayOfWeekMask = outlookPattern.GetDayOfWeekMask();
    pattern.Instance = outlookPattern.GetInstance();
    pattern.DayOfMonth = outlookPattern.GetDayOfMonth();
    pattern.MonthOfYear = outlookPattern.GetMonthOfYear();
    pattern.Regenerate = outlookPattern.GetRegenerate();
    pattern.NoEndDate = outlookPattern.GetNoEndDate();
    pattern.Occurrences = outlookPattern.GetOccurrences();
    return pattern;
}

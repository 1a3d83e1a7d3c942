// Recurrence values come from a database's task and history tables, which a
// partner database from another program version, a synchronised copy or a
// hand edit may fill with any number. Whatever the values, the next
// occurrence is after the date or the date itself (the pattern produces no
// further one), following occurrences never go back, and the description
// is made without fault. Dates past the calendar's end are refused with the
// library's error.
#include "OrvRecurrence.h"

#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    Integer Values[9] = {};
    std::memcpy(Values, Data, std::min(Size, sizeof Values));
    const TRecurrencePattern Pattern = MakePattern(Values[0], Values[1], Values[2], Values[3], Values[4], Values[5],
                                                   (Values[6] & 1) != 0, (Values[6] & 2) != 0, Values[7]);
    const TOrvDate Start = Values[8];
    try {
        GetRecurDescription(Start, Pattern);
        GetDayMaskDescription(Pattern.DayOfWeekMask);
        IsDatePossibleOccurrence(Start, Pattern);
        TOrvDate Date = Start;
        for (int I = 0; I < 5; ++I) {
            const TOrvDate Next = GetNextOccurrence(Date, Pattern);
            if (Next < Date)
                std::abort();
            if (Next == Date)
                break;
            Date = Next;
        }
        GetInstanceDate(Pattern.MonthOfYear, Values[8] % 10000, Pattern.Instance, Pattern.DayOfWeekMask);
    } catch (const Exception&) {
    }
    return 0;
}

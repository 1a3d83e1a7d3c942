/*
 * Checks the range captions against a fixed clock and the icon of each history type, both from
 * tables of cases.
 */
#include "DetailListRules.h"

#include "Clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactDetailRange, TheTextNamesTheRangeAgainstToday)
{
    const TOrvDate d = SafeEncodeDate(2026, 12, 18);
    // Late in the day: the time of day must not move "today".
    TFixedClock clock(d + 0.99);
    // Both open ends, each named day, and the ranges that fall through to short dates; 0 stands
    // for an open end.
    const struct {
        TOrvDate From, To;
        WideString Text;
    } cases[] = {
        {0, 0, u"All"},
        {0, d - 1, u"Past"},
        {0, d, u"Past & Today"},
        {0, d + 1, u"-" + OrvDateToStr(d + 1)},
        {d - 1, d - 1, u"Yesterday"},
        {d, d, u"Today"},
        {d + 1, d + 1, u"Tomorrow"},
        {d + 3, d + 3, OrvDateToStr(d + 3)},
        {d - 7, d, OrvDateToStr(d - 7) + u"-" + OrvDateToStr(d)},
        {d, 0, OrvDateToStr(d) + u"-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateRangeText(c.From, c.To), c.Text) << c.From - d << " to " << c.To - d;
}

TEST(ContactDetailRange, EachHistoryTypeHasItsIcon)
{
    // 0 and 7 lie just outside the known types 1 to 6 and must give -1.
    const std::pair<Integer, int> cases[] = {{0, -1}, {1, 3}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 4}, {7, -1}};
    for (const auto& [type, image] : cases)
        EXPECT_EQ(GetImageIndexForHistoryType(type), image) << type;
}

} // namespace

// Gifts added up per calendar month, per block of months for the gift
// charts, and spread over the months a pledge gift pays for.
//
// A window of months is addressed oldest first: index 0 is the oldest month,
// index MonthsBack - 1 the month the window ends with. Every sum and share is
// a Currency, so it is exact to the ten-thousandth and rounded there
// (halves to even) when a share is divided out.
#pragma once

#include "Currency.h"
#include "OrvQVUtils.h"

#include <vector>

class TOrvCoreGiftTable;
class TOrvZelConnection;

// The index a gift table must be ordered by for the per-contact walk.
inline constexpr WideStringView ContactDateIndexName = u"contact_date_asc";

// Label flags of CalcMonthGiftData.
enum TGiftLabelFlag {
    glMonthName = 1,   // the month's short name
    glYear = 2,        // the two-digit year on every label
    glYearOnOld = 4,   // the two-digit year on the months older than the newest twelve
};

// The first day of the window of Months months that ends on LastDay: the day
// after LastDay moved back by Months months.
TOrvDate GetBottomOfWindow(TOrvDate LastDay, int Months);

// Amounts (and Labels) get one entry per month of the MonthsBack months that
// end with Month of Year. The gifts come from GiftTable itself when it is
// given for one contact without a gift filter (or with "TRUE"); it must then
// be ordered by contact_date_asc, and with OnlyCountPledgedGifts the gifts
// that do not count toward the pledge are left out. Otherwise an SQL query
// adds them up: for the one contact, or for the contacts of ContactFilter
// (a condition on Contact), or for all, within GiftFilter (a condition on
// Gift) when given; OnlyCountPledgedGifts is refused there.
void CalcMonthGiftData(TOrvZelConnection* Connection, bool ForOneContact, TOrvCoreGiftTable* GiftTable,
                       bool OnlyCountPledgedGifts, std::vector<Currency>& Amounts, std::vector<WideString>& Labels,
                       int LabelFlags, Word Year, Word Month, int MonthsBack, const WideString& GiftFilter,
                       const WideString& ContactFilter, Integer ContactID);

// The gift chart of Blocks blocks of BlockSize months ending with the current
// month, the oldest block first. The blocks begin on calendar boundaries
// (quarters, years), so the newest one may be incomplete. Labels are month
// names for single months, years for whole years, both otherwise; with
// YearOnOldLabels the months older than the newest twelve carry their year.
// Averages[Blocks - 1 - i] is the mean of the blocks 0 to i.
void CalcChartData(TOrvZelConnection* Connection, bool ForOneContact, TOrvCoreGiftTable* GiftTable,
                   bool YearOnOldLabels, std::vector<Currency>& Averages, std::vector<Currency>& BlockAmounts,
                   std::vector<WideString>& Labels, int Blocks, int BlockSize, const WideString& GiftFilter,
                   const WideString& ContactFilter, Integer ContactID);

// Spreads the first Months monthly amounts for a pledge average: the newest
// gift pays the monthly pledge forward, one month at a time, as far as it
// reaches; and when the averaging window (AveWindow months) is shorter than
// the months given, the oldest month's gift is shared evenly over the months
// up to the next gift.
void SpreadGiftsForAve(std::vector<Currency>& Amounts, int AveWindow, int Months, Currency MonthlyPledge);

/*
 * Turns gifts into one amount per calendar month, then folds those months into chart blocks or
 * spreads pledge money over them. CalcMonthGiftData fixes the window and the labels, then leaves
 * the adding to a walk over a gift table already in order or to one grouped SQL query. Both find a
 * month's slot by subtracting the number of the window's first month. CalcChartData calls it with
 * a window cut to a calendar boundary and builds the blocks and their running averages.
 * SpreadGiftsForAve stands apart and works in place on amounts its caller supplies.
 */
#include "OrvGiftCalc.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "DateUtils.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "OrvGiftTable.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "ZelConnection.h"

#include <algorithm>

namespace {

// Months counted from the year 0, so that two months subtract.
int YearMonth(TOrvDate Date) { return GetYear(Date) * 12 + GetMonth(Date); }

WideString TwoDigitYear(Word Year)
{
    // Both digits are written out, so 2005 gives yy = 5 and the text 05.
    const Word yy = Year % 100;
    return WideString(1, static_cast<WideChar>(u'0' + yy / 10)) + static_cast<WideChar>(u'0' + yy % 10);
}

WideString MonthLabel(TOrvDate FirstDay, bool WithName, bool WithYear)
{
    WideString label;
    if (WithName)
        label = FormatSettings.ShortMonthNames[GetMonth(FirstDay) - 1];
    // The dash appears only between a name and a year: Jan-24 with both, 24 for the year alone.
    if (WithYear)
        label += (WithName ? u"-" : u"") + TwoDigitYear(GetYear(FirstDay));
    return label;
}

bool IsContactDateIndex(const WideString& IndexName)
{
    // Upper-casing both names makes the comparison ignore case.
    return Orv_WideUpperCase(IndexName) == Orv_WideUpperCase(WideString(ContactDateIndexName));
}

// Adds the contact's gifts of the window from the gift table, which stands
// on them in date order.
void SumGiftTable(TOrvCoreGiftTable* GiftTable, bool OnlyCountPledgedGifts, Integer ContactID, TOrvDate First,
                  TOrvDate Last, std::vector<Currency>& Amounts)
{
    // The walk stops at the first other contact or the first date past the window. That finds all
    // the gifts only if the rows are sorted by contact and then by date.
    if (!IsContactDateIndex(GiftTable->IndexName()))
        throw EOrvInternalError(u"Internal Error: The index for GiftTable must be contact_date_asc.");
    const int firstMonth = YearMonth(First);
    // Looks for the first row at or after the contact and First. If the contact has no gift that
    // late, the row found belongs to another contact and the loop condition ends the walk.
    if (!GiftTable->Seek(VarArrayOf({Variant(ContactID), Variant::FromDateTime(First)}), soAfterEQ))
        return;
    for (; !GiftTable->Eof() && GiftTable->GetQContactID() == ContactID; GiftTable->Next()) {
        const TOrvDate day = GiftTable->GetQGiftDate();
        if (day > Last)
            break;
        // Tested after the date, because the pledge check may itself query the database.
        if (OnlyCountPledgedGifts && !GiftCountsTowardPledge(GiftTable))
            continue;
        // For a window from March 2024 firstMonth is 2024 * 12 + 3 = 24291; a gift in May has
        // 24293 and goes to slot 2.
        Amounts[static_cast<std::size_t>(YearMonth(day) - firstMonth)] += GiftTable->GetQAmount();
    }
}

// Adds the gifts of the window by one query grouped by month.
void SumByQuery(TOrvZelConnection* Connection, bool ForOneContact, Integer ContactID, TOrvDate First, TOrvDate Last,
                const WideString& GiftFilter, const WideString& ContactFilter, std::vector<Currency>& Amounts)
{
    // Contact is joined only when a filter on it has to be applied. For one contact the ContactID
    // decides and ContactFilter is not used.
    WideString source = u"FROM Gift";
    WideString condition;
    if (ForOneContact) {
        condition = u"Gift.ContactID = " + IntToStr(ContactID);
    } else if (!ContactFilter.empty()) {
        source = u"FROM (Gift INNER JOIN Contact ON Gift.ContactID = Contact.ContactID)";
        condition = ContactFilter;
    }
    // Y12M repeats the formula of YearMonth, so the two must change together. A month without
    // gifts yields no row and keeps its zero.
    WideString sql = u"SELECT\r\n"
                     u"  (Year([GiftDate])*12)+Month([GiftDate]) AS Y12M,\r\n"
                     u"  Sum(Gift.Amount) AS SumOfAmount\r\n" +
                     source + u"\r\nWHERE ((Gift.GiftDate) Between " + DateToSQL(Connection, First) + u" And " +
                     DateToSQL(Connection, Last) + u")";
    // The parentheses keep an OR inside a filter from undoing the date range.
    if (!condition.empty())
        sql += u" AND (" + condition + u")";
    if (!GiftFilter.empty())
        sql += u" AND (" + GiftFilter + u")";
    sql += u"\r\nGROUP BY (Year([GiftDate])*12)+Month([GiftDate])";

    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(), sql, cmdText);
    const int firstMonth = YearMonth(First);
    for (; !rows.Eof(); rows.MoveNext()) {
        const Variant sum = rows.Value(1);
        const int index = rows.Value(0).AsInteger() - firstMonth;
        // Sum is Null for a month whose amounts are all Null; such a month stays at zero.
        if (!sum.IsNull() && index >= 0 && index < static_cast<int>(Amounts.size()))
            Amounts[static_cast<std::size_t>(index)] += sum.AsCurrency();
    }
}

} // namespace

// Adding the day first means that, for the last day of a month, the step starts from the first of
// the next: 31 May 2024 becomes 1 June, and 12 months back is 1 June 2023.
TOrvDate GetBottomOfWindow(TOrvDate LastDay, int Months) { return DIncMonth(LastDay + 1, -Months); }

void CalcMonthGiftData(TOrvZelConnection* Connection, bool ForOneContact, TOrvCoreGiftTable* GiftTable,
                       bool OnlyCountPledgedGifts, std::vector<Currency>& Amounts, std::vector<WideString>& Labels,
                       int LabelFlags, Word Year, Word Month, int MonthsBack, const WideString& GiftFilter,
                       const WideString& ContactFilter, Integer ContactID)
{
    // Must precede the sizing below, where a negative count turned into size_t would become huge.
    if (MonthsBack < 1)
        throw EOrvInternalError(u"MonthsBack < 1");
    const TOrvDate last = LastOfMonth(EncodeDate(Year, Month, 1));
    const TOrvDate first = GetBottomOfWindow(last, MonthsBack);

    const auto count = static_cast<std::size_t>(MonthsBack);
    Amounts.assign(count, Currency());
    Labels.assign(count, WideString());
    if (LabelFlags != 0)
        for (int k = 0; k < MonthsBack; ++k) {
            // With 13 months only k = 0 is old, so the oldest month alone gets its year through
            // glYearOnOld.
            const bool old = k < MonthsBack - 12;
            Labels[static_cast<std::size_t>(k)] =
                MonthLabel(DIncMonth(first, k), (LabelFlags & glMonthName) != 0,
                           (LabelFlags & glYear) != 0 || ((LabelFlags & glYearOnOld) != 0 && old));
        }

    // The filter TRUE excludes nothing, so the walk can serve it too. Other filters are SQL
    // conditions, which only the query can apply.
    if (ForOneContact && GiftTable && (GiftFilter.empty() || GiftFilter == u"TRUE")) {
        SumGiftTable(GiftTable, OnlyCountPledgedGifts, ContactID, first, last, Amounts);
        return;
    }
    // The query has no counterpart to GiftCountsTowardPledge, so the flag is refused here, also
    // when the cause is a missing gift table and not a filter.
    if (OnlyCountPledgedGifts)
        throw EOrvInternalError(u"CalcMonthGiftData should not use OnlyCountPledgedGifts with a custom GiftFilter.");
    SumByQuery(Connection, ForOneContact, ContactID, first, last, GiftFilter, ContactFilter, Amounts);
}

void CalcChartData(TOrvZelConnection* Connection, bool ForOneContact, TOrvCoreGiftTable* GiftTable,
                   bool YearOnOldLabels, std::vector<Currency>& Averages, std::vector<Currency>& BlockAmounts,
                   std::vector<WideString>& Labels, int Blocks, int BlockSize, const WideString& GiftFilter,
                   const WideString& ContactFilter, Integer ContactID)
{
    int flags = BlockSize == 1 ? glMonthName : BlockSize % 12 == 0 ? glYear : glMonthName | glYear;
    if (YearOnOldLabels)
        flags |= glYearOnOld;

    // The oldest block begins on a calendar boundary of its size; the newest
    // one ends with the current month and may be incomplete.
    const TOrvDate today = GetOrvDate(Date());
    int months = Blocks * BlockSize;
    const int firstCalendarMonth = GetMonth(DIncMonth(FirstOfMonth(today), 1 - months));
    // In May 2024, 4 blocks of 3 months would begin in June 2023. The offset is (6 - 1) % 3 = 2,
    // so one month is cut and the window opens in July with 11 months. At most BlockSize - 1
    // months are cut, so the newest block keeps at least one.
    const int offset = (firstCalendarMonth - 1) % BlockSize;
    if (offset != 0)
        months -= BlockSize - offset;

    std::vector<Currency> amounts;
    std::vector<WideString> labels;
    CalcMonthGiftData(Connection, ForOneContact, GiftTable, false, amounts, labels, flags, GetYear(today),
                      GetMonth(today), months, GiftFilter, ContactFilter, ContactID);

    BlockAmounts.assign(static_cast<std::size_t>(Blocks), Currency());
    Labels.assign(static_cast<std::size_t>(Blocks), WideString());
    for (int i = 0; i < Blocks; ++i) {
        const int start = i * BlockSize;
        // A block is labelled by its first month, which exists even in a shortened newest block.
        Labels[static_cast<std::size_t>(i)] = labels[static_cast<std::size_t>(start)];
        for (int k = start; k < std::min(start + BlockSize, months); ++k)
            BlockAmounts[static_cast<std::size_t>(i)] += amounts[static_cast<std::size_t>(k)];
    }

    Averages.assign(static_cast<std::size_t>(Blocks), Currency());
    Currency sum;
    for (int i = 0; i < Blocks; ++i) {
        sum += BlockAmounts[static_cast<std::size_t>(i)];
        // Blocks of 30, 40, 80 and 5 have the running means 30, 35, 50 and 38.75, which are stored
        // from the back as 38.75, 50, 35, 30.
        Averages[static_cast<std::size_t>(Blocks - 1 - i)] = sum / static_cast<Int64>(i + 1);
    }
}

void SpreadGiftsForAve(std::vector<Currency>& Amounts, int AveWindow, int Months, Currency MonthlyPledge)
{
    // Searches backwards for the latest month that is not zero; a refund counts as such a month.
    int newest = Months - 1;
    while (newest >= 0 && Amounts[static_cast<std::size_t>(newest)] == Currency())
        --newest;
    if (newest < 0)
        return;

    // The newest gift pays the pledge forward. A refund (a negative amount)
    // stays in its month.
    Currency remaining = Amounts[static_cast<std::size_t>(newest)];
    // With a pledge of 100, a gift of 300 becomes 100 in its own month and in the next two. A gift
    // of 250 with only two months left gives 100 and 100, and the rest is dropped.
    for (int k = newest; k < Months; ++k) {
        Amounts[static_cast<std::size_t>(k)] = std::min(remaining, MonthlyPledge);
        remaining -= MonthlyPledge;
        if (remaining <= Currency())
            break;
    }

    // A gift in the oldest month, outside the averaging window, is shared
    // over the months up to the next gift.
    if (AveWindow >= Months || newest == 0 || Amounts[0] <= Currency())
        return;
    // Ends as the number of months that share, the oldest included: for 300, 0, 0, 100 it stops at
    // 3 and each share is 100.
    int next = 1;
    while (next < Months && Amounts[static_cast<std::size_t>(next)] <= Currency())
        ++next;
    // Without a later positive amount there is no next gift to share up to, as in 300, 0, -30, so
    // the oldest amount stays whole.
    if (next >= Months)
        return;
    const Currency share = Amounts[0] / static_cast<Int64>(next);
    for (int k = 0; k < next; ++k)
        Amounts[static_cast<std::size_t>(k)] = share;
}

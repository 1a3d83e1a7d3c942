/*
 * Recomputes the giving summary of the contact on the current row and writes it to that contact's
 * fields. One pass over the contact's gifts in date order gathers dates, totals and the largest
 * gift; the paid-up date, twelve-month total and monthly average are then derived from those
 * facts. With a monthly pledge, the average takes a second look at the gift table, moving its
 * cursor again, so the pass must be finished first. Stored values needed for comparison are read
 * before the fields are overwritten.
 */
#include "ContactGiftData.h"

#include "Clock.h"
#include "DBFields.h"
#include "IntegerText.h"
#include "OrvCoreContactTable.h"
#include "OrvGiftCalc.h"
#include "OrvGiftTable.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "ZelConnection.h"

#include <algorithm>

namespace {

// A month of a pledge, in days, for the paid-up date.
constexpr Currency DaysPerMonth = Currency::FromRaw(304375); // 30.4375

// What one walk over the contact's gifts finds.
struct TGiftFacts {
    // Zero stands for "no gift" in the dates here, and later code tests for it.
    TOrvDate FirstGiftDate = 0;
    TOrvDate LastGiftDate = 0;
    Currency LastGiftAmount;
    Currency LargestGift;
    Currency LifetimeTotal;
    Currency YearTotal;
    Currency PrevYearTotal;
    // The first and last gift that count toward the pledge.
    TOrvDate FirstCounting = 0;
    TOrvDate LastCounting = 0;
    // The gifts from the first day of the month 11 months before the
    // known-until date on, and those of the month before that.
    Currency Recent11;
    Currency Month12;
};

// Relies on the index ordering rows by contact and then date: the first row met is the first gift,
// and the last row met leaves its date and amount behind.
TGiftFacts WalkGifts(TOrvCoreGiftTable* Gifts, Integer ContactID, TOrvDate KnownUntil)
{
    TGiftFacts facts;
    const Word year = GetYear(KnownUntil);
    // For a known-until date of 15 June 2024, recentStart is 1 July 2023 and month12Start is 1
    // June 2023.
    const TOrvDate recentStart = FirstOfMonth(DIncMonth(KnownUntil, -11));
    const TOrvDate month12Start = FirstOfMonth(DIncMonth(KnownUntil, -12));
    // Date 0 sorts ahead of real gift dates, so the seek lands on the contact's first gift. If it
    // lands on another contact, the loop ends at once and the facts stay empty.
    if (!Gifts->Seek(VarArrayOf({Variant(ContactID), Variant::FromDateTime(0)}), soAfterEQ))
        return facts;
    for (; !Gifts->Eof() && Gifts->GetQContactID() == ContactID; Gifts->Next()) {
        const TOrvDate day = Gifts->GetQGiftDate();
        const Currency amount = Gifts->GetQAmount();
        if (facts.FirstGiftDate == 0) {
            facts.FirstGiftDate = day;
            // Seeding with the first amount rather than zero keeps the maximum right even when no
            // amount is positive.
            facts.LargestGift = amount;
        }
        facts.LastGiftDate = day;
        facts.LastGiftAmount = amount;
        facts.LargestGift = std::max(facts.LargestGift, amount);
        facts.LifetimeTotal += amount;
        if (GetYear(day) == year)
            facts.YearTotal += amount;
        else if (GetYear(day) == year - 1)
            facts.PrevYearTotal += amount;
        if (GiftCountsTowardPledge(Gifts)) {
            if (facts.FirstCounting == 0)
                facts.FirstCounting = day;
            facts.LastCounting = day;
        }
        if (day >= recentStart)
            facts.Recent11 += amount;
        else if (day >= month12Start)
            facts.Month12 += amount;
    }
    return facts;
}

// The latest gift counting toward the pledge before Day, 0 for none.
TOrvDate LastCountingGiftBefore(TOrvCoreGiftTable* Gifts, Integer ContactID, TOrvDate Day)
{
    // Walks backward from the last row before Day. The contact check matters because the preceding
    // row may belong to another contact.
    bool onRow = Gifts->Seek(VarArrayOf({Variant(ContactID), Variant::FromDateTime(Day)}), soBefore);
    while (onRow && Gifts->GetQContactID() == ContactID) {
        if (GiftCountsTowardPledge(Gifts))
            return Gifts->GetQGiftDate();
        Gifts->Prior();
        onRow = !Gifts->Bof();
    }
    return 0;
}

// The average monthly gift of a pledged contact: the counting gifts of the
// averaging window, each pledge gift spread over the months it pays for.
Currency PledgeAverage(TOrvZelConnection* Connection, TOrvCoreGiftTable* Gifts, Integer ContactID,
                       const TGiftFacts& Facts, TOrvDate KnownUntil, Integer PledgeFrequency, Currency MonthlyPledge,
                       TOrvDate PledgeStartDate)
{
    const TOrvDate F = Facts.FirstCounting;
    const TOrvDate L = Facts.LastCounting;
    TOrvDate windowEnd = FirstOfMonth(KnownUntil) - 1;
    // A counting gift in the known-until month or later stretches the window to that month's end,
    // so L never lies past windowEnd.
    if (L != 0 && LastOfMonth(L) > windowEnd)
        windowEnd = LastOfMonth(L);
    int window = PledgeFrequency + 12;
    // Months before the pledge began are left out. Since L is on or after the start and not past
    // windowEnd, the window keeps at least one month.
    if (MonthlyPledge > Currency() && PledgeStartDate != 0 && L >= PledgeStartDate)
        window = std::min(window, RealMonthDiff(windowEnd, PledgeStartDate) + 1);
    const TOrvDate windowStart = GetBottomOfWindow(windowEnd, window);

    // months is how far back amounts are fetched, window how many months are averaged. With no
    // counting gift in the window, months stays 0 and the average is zero.
    int months = 0;
    if (F != 0 && F >= windowStart && F <= windowEnd) {
        // A new partner: the window starts with the first gift.
        months = window = RealMonthDiff(windowEnd, F) + 1;
    } else if (L != 0 && L >= windowStart && L <= windowEnd) {
        // The gift before the window may pay for months inside it.
        const TOrvDate before = LastCountingGiftBefore(Gifts, ContactID, windowStart);
        months = before != 0 ? RealMonthDiff(windowEnd, before) + 1 : window;
    }
    if (months <= 0)
        return Currency();

    std::vector<Currency> amounts;
    std::vector<WideString> labels;
    CalcMonthGiftData(Connection, true, Gifts, true, amounts, labels, 0, GetYear(windowEnd), GetMonth(windowEnd),
                      months, WideString(), WideString(), ContactID);
    // Spreading needs the earlier months too, so that a gift made before the window can carry into
    // it.
    SpreadGiftsForAve(amounts, window, months, MonthlyPledge);
    Currency sum;
    // Sums the newest window entries: with months 15 and window 13, indexes 2 to 14. months must
    // not be less than window, or the index would go negative.
    for (int k = months - window; k < months; ++k)
        sum += amounts[static_cast<std::size_t>(k)];
    return sum > Currency() ? sum / static_cast<Int64>(window) : Currency();
}

} // namespace

// CalcGiftTable must be on the contact and date index, and its cursor is not put back afterwards.
// OldGoodUntil may be null.
void SetContactGiftData(TOrvCoreContactTable* Contact, TOrvCoreGiftTable* CalcGiftTable, TOrvDate* OldGoodUntil)
{
    if (!Contact->Active() || Contact->IsEmpty())
        throw EOrvInternalError(u"No Contact to set gift data for.");
    if (Orv_WideUpperCase(CalcGiftTable->IndexName()) != Orv_WideUpperCase(WideString(ContactDateIndexName)))
        throw EOrvInternalError(u"Internal Error: CalcGiftTable has wrong index (" + CalcGiftTable->IndexName() + u")");

    TOrvZelConnection* connection = Contact->GetConnection();
    const Integer contactID = Contact->GetQID();
    const TOrvDate today = GetOrvDate(Date());
    const TOrvDate latestGoodUntil = DIncYear(today, 5);
    const TOrvDate knownUntil = connection->GetKnownUntilGiftDate();
    const Integer frequency = Contact->GetQPledgeFrequency();
    const Currency pledgeAmount = Contact->GetQPledgeAmount();
    // A pledge of 300 with frequency 3 gives 100 a month. The zero test avoids dividing by zero,
    // and zero then means no monthly pledge.
    const Currency monthlyPledge =
        frequency != 0 && pledgeAmount > Currency() ? pledgeAmount / static_cast<Int64>(frequency) : Currency();

    const TGiftFacts facts = WalkGifts(CalcGiftTable, contactID, knownUntil);
    // If the known-until month has no gift yet, the month before Recent11 is added, so the total
    // still spans twelve full months.
    const Currency twelveMonthTotal =
        facts.LastGiftDate < FirstOfMonth(knownUntil) ? facts.Recent11 + facts.Month12 : facts.Recent11;

    TOrvDate goodUntil = 0;
    if (facts.LastGiftDate != 0 && monthlyPledge > Currency() && facts.LastCounting != 0) {
        // A last gift of 300 against 100 a month pays 3 months: 91.3125 days, cut to 91. A smaller
        // gift still counts as one month, and the result is capped at five years from today.
        const Currency months = std::max(facts.LastGiftAmount / monthlyPledge, Currency(1));
        const Int64 days = (months * DaysPerMonth).Raw() / Currency::Scale;
        goodUntil = static_cast<TOrvDate>(std::min<Int64>(facts.LastCounting + days, latestGoodUntil));
    }

    Currency average;
    if (monthlyPledge != Currency())
        average = PledgeAverage(connection, CalcGiftTable, contactID, facts, knownUntil, frequency, monthlyPledge,
                                Contact->GetQPledgeStartDate());
    else if (twelveMonthTotal > Currency())
        average = twelveMonthTotal / 12;
    const TOrvDate lastDateInAve = average > Currency() ? LastOfMonth(knownUntil) : 0;

    // Must run before GoodUntil is set below, or the old date would be lost. With none stored, the
    // new date is handed back.
    if (OldGoodUntil) {
        const TOrvDate stored = Contact->GetQGoodUntil();
        *OldGoodUntil = stored != 0 ? std::min(stored, latestGoodUntil) : goodUntil;
    }

    // Kept from before the update so the end of the function can tell whether the last gift date
    // changed.
    const TOrvDate storedLastGiftDate = Contact->GetQLastGiftDate();
    Contact->SetDateFieldTo(Contact->FieldByName(u"FirstGiftDate"), facts.FirstGiftDate);
    Contact->SetDateFieldTo(Contact->FieldByName(u"LastGiftDate"), facts.LastGiftDate);
    Contact->SetDateFieldTo(Contact->FieldByName(u"GoodUntil"), goodUntil);
    Contact->SetDateFieldTo(Contact->FieldByName(u"LastDateInAve"), lastDateInAve);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"YearTotal"), facts.YearTotal);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"AveMonthlyGift"), average);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"MonthlyPledge"), monthlyPledge);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"LastGiftAmount"), facts.LastGiftAmount);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"PrevYearTotal"), facts.PrevYearTotal);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"LifetimeTotal"), facts.LifetimeTotal);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"TwelveMonthTotal"), twelveMonthTotal);
    Contact->SetCurrencyFieldTo(Contact->FieldByName(u"LargestGift"), facts.LargestGift);
    // The history query runs when the last gift date has changed; otherwise the stored count is
    // left as it is. Counting starts the day after the gift, so appeals archived on the gift's own
    // day are excluded.
    if (facts.LastGiftDate != storedLastGiftDate) {
        Variant appeals;
        GetSqlResultDef(connection,
                        u"SELECT COUNT(*) FROM History WHERE (ContactID = " + IntToStr(contactID) +
                            u") AND (AppealID IS NOT NULL) AND (WhenArchived >= " +
                            Contact->DateToSQL(facts.LastGiftDate + 1) + u")",
                        Variant(0), appeals);
        Contact->SetIntegerFieldTo(Contact->FieldByName(u"AppealsSinceLastGift"), appeals.AsInteger());
    }
}

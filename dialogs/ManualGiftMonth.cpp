/*
 * Builds one month of gifts as rows of text cells, checks them, and writes the changes back
 * through a gift table. Load finds partners and gifts with two queries and places the partners
 * first, since a gift can only go to a contact that already has a row. The methods share one row
 * vector and the separator's index, so a row inserted above the separator has to move that index
 * along. A row's GiftID ties it to its stored gift: Post uses it to choose between update, delete
 * and append, and keeps it current so the same rows can be posted again.
 */
#include "ManualGiftMonth.h"

#include "AdoRecordset.h"
#include "ReportQuery.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "OrvDateCurrency.h"
#include "OrvGiftTable.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <set>

ORV_RESOURCESTRING(ManualGiftMonth, SDayOutOfRange, "The day must be between 1 and %d.");

bool IsNoAmount(const WideString& Text)
{
    // Empty text is settled first, so only text with something in it reaches the conversion.
    return Text.empty() || OrvStrToCurr(Text) == Currency();
}

TManualGiftMonth::TManualGiftMonth() { Reset(FYear, FMonth); }

void TManualGiftMonth::Reset(Word Year, Word Month)
{
    FYear = Year;
    FMonth = Month;
    // Assigning drops whatever rows were there; with the separator at 1, both regions start out
    // empty.
    FRows.assign(2, TGiftEntryRow());
    FRows[0] = {u"Day", u"Amount", u"Partner", 0, 0};
    FRows[1] = {WideString(GiftEntrySeparatorText), WideString(GiftEntrySeparatorText),
                WideString(GiftEntrySeparatorText), 0, 0};
    FSeparator = 1;
}

void TManualGiftMonth::Load(TOrvZelConnection* Connection, Word Year, Word Month)
{
    Reset(Year, Month);
    // Both ranges include their start and exclude their end. For March 2008 the earlier one runs
    // from 3/1/2007 up to 3/1/2008 and the month itself up to 4/1/2008, so a gift with a time of
    // day on the 31st still counts.
    const TDateTime start = EncodeDate(Year, Month, 1);
    const TDateTime yearBefore = EncodeDate(static_cast<Word>(Year - 1), Month, 1);
    // December ends at January 1 of the next year, as there is no month 13.
    const TDateTime next = Month == 12 ? EncodeDate(static_cast<Word>(Year + 1), 1, 1)
                                       : EncodeDate(Year, static_cast<Word>(Month + 1), 1);

    struct TPartner {
        Integer ID;
        WideString Name;
    };
    std::vector<TPartner> before;
    std::set<Integer> beforeIDs;
    {
        TAdoRecordset rows;
        OpenReportQuery(rows, Connection,
                 u"SELECT DISTINCT Gift.ContactID, Contact.FileAs FROM Gift INNER JOIN Contact ON "
                 u"Gift.ContactID = Contact.ContactID WHERE Gift.GiftDate >= " +
                     DateToSQL(Connection, yearBefore) + u" AND Gift.GiftDate < " + DateToSQL(Connection, start));
        for (; !rows.Eof(); rows.MoveNext()) {
            before.push_back({rows.Value(0).AsInteger(), VarToWideStr(rows.Value(1))});
            beforeIDs.insert(before.back().ID);
        }
    }

    struct TGift {
        Integer GiftID;
        Integer ContactID;
        TDateTime Date;
        Currency Amount;
    };
    std::vector<TGift> gifts;
    std::vector<TPartner> fresh;
    std::set<Integer> freshIDs;
    {
        TAdoRecordset rows;
        OpenReportQuery(rows, Connection,
                 u"SELECT Gift.GiftID, Gift.ContactID, Gift.GiftDate, Gift.Amount, Contact.FileAs FROM Gift "
                 u"INNER JOIN Contact ON Gift.ContactID = Contact.ContactID WHERE Gift.GiftDate >= " +
                     DateToSQL(Connection, start) + u" AND Gift.GiftDate < " + DateToSQL(Connection, next) +
                     u" ORDER BY Gift.GiftDate, Gift.GiftID");
        for (; !rows.Eof(); rows.MoveNext()) {
            const Variant amount = rows.Value(3);
            gifts.push_back({rows.Value(0).AsInteger(), rows.Value(1).AsInteger(), rows.Value(2).AsDouble(),
                             amount.IsNull() ? Currency() : amount.AsCurrency()});
            const Integer id = gifts.back().ContactID;
            // A contact is new only when the earlier range lacks it. The result of the set's
            // insert lets a contact with several gifts this month through once, so it gets a
            // single first row.
            if (!beforeIDs.contains(id) && freshIDs.insert(id).second)
                fresh.push_back({id, VarToWideStr(rows.Value(4))});
        }
    }

    for (const TPartner& partner : fresh)
        AddNewInvestor(partner.ID, partner.Name, true);
    for (const TPartner& partner : before)
        AddNewInvestor(partner.ID, partner.Name, false);
    for (const TGift& gift : gifts) {
        // The reference is taken after GetUnusedRowFor may have inserted a row, and is done with
        // before the next insertion can move the vector's storage.
        TGiftEntryRow& row = Row(GetUnusedRowFor(gift.ContactID));
        Word y, m, d;
        DecodeDate(gift.Date, y, m, d);
        row.Day = IntToStr(d);
        row.Amount = OrvZelCurrToStr(gift.Amount);
        row.GiftID = gift.GiftID;
    }
}

int TManualGiftMonth::AddNewInvestor(Integer ContactID, const WideString& Name, bool Above)
{
    // The bounds leave out the header and the separator. With the separator at 3, a name sorting
    // after both rows above it gets index 3 and pushes the separator to 4.
    const int first = Above ? 1 : FSeparator + 1;
    const int end = Above ? FSeparator : RowCount();
    const auto begin = FRows.begin();
    const auto place = std::lower_bound(begin + first, begin + end, Name,
                                        [](const TGiftEntryRow& Row, const WideString& N) { return Row.Partner < N; });
    // Turned into an index before the insert, which invalidates the iterators.
    const int at = static_cast<int>(place - begin);
    TGiftEntryRow row;
    row.Partner = Name;
    row.ContactID = ContactID;
    FRows.insert(place, row);
    if (Above)
        ++FSeparator;
    return at;
}

int TManualGiftMonth::AddGiftFor(int RowIndex)
{
    const TGiftEntryRow& source = Row(RowIndex);
    // Filled before the insert, which may move the storage that source refers to. Day, amount and
    // GiftID stay blank, so Post treats the row as a new gift.
    TGiftEntryRow row;
    row.Partner = source.Partner;
    row.ContactID = source.ContactID;
    FRows.insert(FRows.begin() + RowIndex + 1, row);
    if (RowIndex <= FSeparator)
        ++FSeparator;
    return RowIndex + 1;
}

int TManualGiftMonth::GetUnusedRowFor(Integer ContactID)
{
    // The search ends at the contact's first row, blank or not; blank rows further down are not
    // looked for.
    for (int r = 1; r < RowCount(); ++r) {
        if (r == FSeparator || FRows[static_cast<std::size_t>(r)].ContactID != ContactID)
            continue;
        const TGiftEntryRow& row = FRows[static_cast<std::size_t>(r)];
        if (row.Day.empty() && row.Amount.empty())
            return r;
        return AddGiftFor(r);
    }
    throw EOrvInternalError(u"No row for contact " + IntToStr(ContactID));
}

int TManualGiftMonth::DaysInMonth() const { return DaysInAMonth(FYear, FMonth); }

int TManualGiftMonth::FirstBadDayRow() const
{
    const int days = DaysInMonth();
    for (int r = 1; r < RowCount(); ++r) {
        const WideString& day = FRows[static_cast<std::size_t>(r)].Day;
        // The separator's dashes would count as a bad day. An empty day passes because DayOf fills
        // it in.
        if (r == FSeparator || day.empty())
            continue;
        Integer n = 0;
        if (!TryStrToInt(day, n) || n < 1 || n > days)
            return r;
    }
    return -1;
}

void TManualGiftMonth::CheckDateEntries() const
{
    const int bad = FirstBadDayRow();
    if (bad < 0)
        return;
    // A day that is no number gets the conversion error.
    StrToInt(FRows[static_cast<std::size_t>(bad)].Day);
    // Reached only when the text did convert, so the number is out of range: 30 in February 2008
    // reports a limit of 29.
    throw EOrvUserError(WideFormat(WideLoadResString(&SDayOutOfRange), {DaysInMonth()}));
}

Currency TManualGiftMonth::Total() const
{
    Currency total;
    for (int r = 1; r < RowCount(); ++r)
        if (r != FSeparator && !FRows[static_cast<std::size_t>(r)].Amount.empty())
            total += OrvStrToCurr(FRows[static_cast<std::size_t>(r)].Amount);
    return total;
}

// The row is changed, not just read: an empty day becomes 1, so the row shows the date that gets
// stored. The day must have passed CheckDateEntries, or the conversion or EncodeDate can raise.
TOrvDate TManualGiftMonth::DayOf(TGiftEntryRow& Row) const
{
    if (Row.Day.empty())
        Row.Day = u"1";
    return static_cast<TOrvDate>(EncodeDate(FYear, FMonth, static_cast<Word>(StrToInt(Row.Day))));
}

void TManualGiftMonth::Post(TOrvGiftTable* Gifts, bool NewGiftsOnWeb)
{
    // Checked before the first write, so a bad day in any row stops the post with no gift changed.
    CheckDateEntries();
    for (int r = 1; r < RowCount(); ++r) {
        if (r == FSeparator)
            continue;
        TGiftEntryRow& row = FRows[static_cast<std::size_t>(r)];
        if (row.GiftID != 0) {
            Gifts->ForceID(row.GiftID);
            if (IsNoAmount(row.Amount)) {
                Gifts->Delete();
                // The stored gift is gone, so a later Post must not look for its key; an amount
                // typed in again appends a new gift.
                row.GiftID = 0;
                continue;
            }
            const Currency amount = OrvStrToCurr(row.Amount);
            const TOrvDate day = DayOf(row);
            // An unchanged gift is left alone, with neither an edit nor a post.
            if (Gifts->GetQAmount() == amount && Gifts->GetQGiftDate() == day)
                continue;
            Gifts->Edit();
            Gifts->SetQAmount(amount);
            Gifts->SetQGiftDate(day);
            Gifts->SafePost();
        } else if (!IsNoAmount(row.Amount)) {
            const Currency amount = OrvStrToCurr(row.Amount);
            const TOrvDate day = DayOf(row);
            Gifts->Append();
            Gifts->SetQContactID(row.ContactID);
            Gifts->SetQAmount(amount);
            Gifts->SetQGiftDate(day);
            Gifts->SetQAvailableOnWeb(NewGiftsOnWeb);
            Gifts->SafePost();
            // Keeping the new key makes the next Post update this gift instead of appending a
            // second one.
            row.GiftID = Gifts->GetQID();
        }
    }
}

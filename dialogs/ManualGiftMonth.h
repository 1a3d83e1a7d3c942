// One month of gifts as the manual gift entry grid shows them, kept apart
// from the window so that loading, placement, checks and writing can be
// tested without one.
//
// Rows follow the grid's numbering: row 0 is the header row, and row
// Separator() the separator between the partners new this month (above) and
// those who gave in the twelve months before it (below). Each region is
// sorted by name in code-unit order; a partner's extra rows follow its first.
#pragma once

#include "Currency.h"
#include "OrvQVUtils.h"

#include <vector>

class TOrvGiftTable;
class TOrvZelConnection;

inline constexpr WideStringView GiftEntrySeparatorText = u"-----------------";

struct TGiftEntryRow {
    WideString Day;
    WideString Amount;
    WideString Partner;
    Integer GiftID = 0; // 0: not stored yet
    Integer ContactID = 0;
};

class TManualGiftMonth {
public:
    TManualGiftMonth();

    const std::vector<TGiftEntryRow>& Rows() const { return FRows; }
    TGiftEntryRow& Row(int Index) { return FRows.at(static_cast<std::size_t>(Index)); }
    int RowCount() const { return static_cast<int>(FRows.size()); }
    int Separator() const { return FSeparator; }
    Word Year() const { return FYear; }
    Word Month() const { return FMonth; }

    // The header and the separator only, for Year and Month.
    void Reset(Word Year, Word Month);
    // Reset, then the partners of the month above the separator and those
    // of the twelve months before below it, with the month's gifts.
    void Load(TOrvZelConnection* Connection, Word Year, Word Month);

    // A first row for the contact in its region, at its place by name.
    int AddNewInvestor(Integer ContactID, const WideString& Name, bool Above);
    // An empty row for Row's partner directly below Row.
    int AddGiftFor(int Row);
    // The contact's first row when its day and amount are empty, else a new
    // row below it. The contact must have a row.
    int GetUnusedRowFor(Integer ContactID);

    // The days of the chosen month, leap years counted.
    int DaysInMonth() const;
    // The first row whose day is neither empty nor a number from 1 to
    // DaysInMonth, or -1.
    int FirstBadDayRow() const;
    // Raises "The day must be between 1 and %d." for a bad day, the
    // conversion error for a day that is not a number.
    void CheckDateEntries() const;
    // The sum of every amount given.
    Currency Total() const;

    // Writes every row to Gifts (open on the whole Gift table with the
    // contact and task tables linked): changed rows update their gift, rows
    // with an empty or zero amount delete it, new rows with an amount append
    // one (AvailableOnWeb as NewGiftsOnWeb) and take its key.
    void Post(TOrvGiftTable* Gifts, bool NewGiftsOnWeb);

private:
    TOrvDate DayOf(TGiftEntryRow& Row) const;

    std::vector<TGiftEntryRow> FRows;
    int FSeparator = 1;
    Word FYear = 2000;
    Word FMonth = 1;
};

// An amount cell counts as no gift when it is empty or zero.
bool IsNoAmount(const WideString& Text);

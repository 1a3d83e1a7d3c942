/*
 * Turns gifts into a table of sums by contact and period, using two passes over the database.
 * Months are handled as running numbers, so finding a period is plain integer arithmetic.
 * CalcContributionReport gets its range from ContributionRange, lets the database sum the gifts by
 * contact and month, folds the months into periods, and then reads the contacts to add names and
 * extra fields to those with sums. The gift condition and the field names go into the SQL as text;
 * ContributionGiftCondition and ContributionExtraFields produce them in the form it expects.
 */
#include "ContributionReport.h"

#include "AdoRecordset.h"
#include "ReportQuery.h"
#include "DBCommon.h"
#include "JetText.h"
#include "OrvClasses.h"
#include "OrvGiftCalc.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

// Months counted from year 0, with January as 0 within its year: November 2026 is 2026 * 12 + 10 =
// 24322. The remainder by 12 gives the month back. The SQL below uses the same formula, and the
// two must stay alike.
int YearMonthOf(TDateTime Day) { return GetYear(Day) * 12 + GetMonth(Day) - 1; }

} // namespace

WideString ContributionGiftCondition(bool WebGifts, bool NonWebGifts, bool PersonalGifts)
{
    if (WebGifts && NonWebGifts && PersonalGifts)
        return u"TRUE";
    WideString condition;
    // Each part carries its own brackets, so joining with OR cannot change its meaning.
    const auto add = [&condition](bool Checked, const WideString& Part) {
        if (Checked)
            condition += (condition.empty() ? u"" : u" OR ") + Part;
    };
    add(WebGifts, u"((PersonallyReceived = FALSE) AND (OrgDonationID IS NOT NULL))");
    add(NonWebGifts, u"((PersonallyReceived = FALSE) AND (OrgDonationID IS NULL))");
    add(PersonalGifts, u"(PersonallyReceived = TRUE)");
    return condition.empty() ? WideString(u"FALSE") : condition;
}

std::vector<WideString> ContributionExtraFields(TOrvZelConnection* Connection, const WideString& CommaText)
{
    TOrvStringList names;
    names.SetCommaText(CommaText);
    std::vector<WideString> fields;
    // FileAs has a fixed column in the report and would otherwise appear twice.
    for (int i = 0; i < names.GetCount(); ++i)
        if (Orv_WideUpperCase(names.Get(i)) != u"FILEAS")
            fields.push_back(names.Get(i));
    if (fields.empty())
        return fields;

    // The names reach the SQL, so each must be a column of Contact; the
    // column's own spelling is used.
    TAdoRecordset columns;
    // The condition matches no row, so this fetches the column names without any contacts.
    OpenReportQuery(columns, Connection, u"SELECT * FROM Contact WHERE FALSE");
    const auto column = [&columns](const WideString& Name) {
        const int index = columns.FieldIndex(Name);
        return index < 0 ? WideString() : WideString(columns.Field(index).Info.Name);
    };
    // Checked before the loop, which raises an error for an unknown name. If this was the sole
    // field, the list is now empty and the loop does nothing.
    if (column(fields.back()).empty())
        fields.pop_back();
    for (WideString& name : fields) {
        const WideString known = column(name);
        if (known.empty())
            DatabaseErrorFmt(u"Field '%s' not found", {name});
        name = known;
    }
    return fields;
}

void ContributionRange(TDateTime Today, int Periods, int MonthsPerPeriod, TDateTime& First, TDateTime& End)
{
    const TDateTime thisMonth = FirstOfMonth(Today);
    // The end is the first of next month, so the current month counts in full. For 15 November
    // 2026 with 4 periods of 3 months, End is 1 December 2026 and First is 1 December 2025.
    End = DIncMonth(thisMonth, 1);
    First = DIncMonth(End, -Periods * MonthsPerPeriod);
}

void CalcContributionReport(TOrvZelConnection* Connection, int Periods, int MonthsPerPeriod,
                            const WideString& GiftCondition, const std::vector<WideString>& ExtraFields,
                            TDateTime Today, TContributionReport& Report)
{
    TDateTime first, end;
    ContributionRange(Today, Periods, MonthsPerPeriod, first, end);
    const int firstMonth = YearMonthOf(first);
    const int currentMonth = YearMonthOf(Today);
    // The newest period begins on its calendar boundary; the others follow
    // back from it, the oldest taking whatever months of the range remain.
    const int newestStart = currentMonth - currentMonth % 12 % MonthsPerPeriod;
    const auto periodOf = [&](int YearMonth) {
        // Rounds up, so a month just before the boundary is already one period back. With 4
        // quarters from October 2026, September gives (1 + 2) / 3 = 1 and period 2, while November
        // gives (-1 + 2) / 3 = 0 and period 3. December 2025 gives 4 back, which would be period
        // -1; the max puts it into period 0.
        const int back = (newestStart - YearMonth + MonthsPerPeriod - 1) / MonthsPerPeriod;
        return std::max(0, Periods - 1 - back);
    };

    Report = TContributionReport();
    Report.ExtraFields = ExtraFields;
    Report.Totals.assign(static_cast<std::size_t>(Periods), Currency());

    // Labels as the gift charts give them, one per month of the range.
    std::vector<Currency> unused;
    std::vector<WideString> monthLabels;
    const int flags = MonthsPerPeriod == 1 ? glMonthName : MonthsPerPeriod % 12 == 0 ? glYear : glMonthName | glYear;
    // Called for its labels alone: the condition "FALSE" lets no gift through, and the amounts are
    // discarded.
    CalcMonthGiftData(Connection, false, nullptr, false, unused, monthLabels, flags, GetYear(Today),
                      GetMonth(Today), Periods * MonthsPerPeriod, u"FALSE", {}, 0);
    Report.PeriodLabels.assign(static_cast<std::size_t>(Periods), WideString());
    for (int i = Periods - 1; i >= 0; --i) {
        // Each period is named after its first month. In the example the starts lie 0, 4, 7 and 10
        // months into the range: December, April, July and October.
        const int start = i == 0 ? firstMonth : newestStart - (Periods - 1 - i) * MonthsPerPeriod;
        Report.PeriodLabels[static_cast<std::size_t>(i)] = monthLabels[static_cast<std::size_t>(start - firstMonth)];
    }

    // The upper bound is exclusive, so a gift with a time of day on the last day still counts. The
    // brackets around GiftCondition keep an OR inside it from escaping the date limits.
    const WideString range = u"(Gift.GiftDate >= " + DateToSQL(Connection, first) + u") AND (Gift.GiftDate < " +
                             DateToSQL(Connection, end) + u") AND (" + GiftCondition + u")";

    // The sums first, by contact; then the contacts in name order, so that
    // the gifts are read once.
    std::unordered_map<Integer, std::vector<Currency>> sumsOf;
    {
        TAdoRecordset sums;
        OpenReportQuery(sums, Connection,
                        u"SELECT Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate)-1 AS YM, "
                        u"Sum(Gift.Amount) AS SumOfAmount\r\nFROM Gift\r\nWHERE " +
                            range + u"\r\nGROUP BY Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate)-1");
        for (; !sums.Eof(); sums.MoveNext()) {
            std::vector<Currency>& row = sumsOf[sums.Value(0).AsInteger()];
            // The row is made before the null check, so a contact whose amounts are all null still
            // appears, with zero sums.
            if (row.empty())
                row.assign(static_cast<std::size_t>(Periods), Currency());
            const Variant sum = sums.Value(2);
            if (sum.IsNull())
                continue;
            const auto period = static_cast<std::size_t>(periodOf(sums.Value(1).AsInteger()));
            row[period] += sum.AsCurrency();
            Report.Totals[period] += sum.AsCurrency();
        }
    }
    // Labels and zero totals are already filled in, so an empty report can still be shown.
    if (sumsOf.empty())
        return;

    // Read in the table's order and sorted here by the engine's own text
    // order: the engine would sort every contact, givers or not.
    WideString select = u"SELECT Contact.ContactID, Contact.FileAs";
    for (const WideString& field : ExtraFields)
        select += u", Contact.[" + field + u"]";
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, select + u"\r\nFROM Contact");
    Report.Rows.reserve(sumsOf.size());
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(sumsOf.size());
    for (; !rows.Eof(); rows.MoveNext()) {
        const auto found = sumsOf.find(rows.Value(0).AsInteger());
        if (found == sumsOf.end())
            continue;
        TContributionRow row;
        row.ContactID = found->first;
        row.FileAs = VarToWideStr(rows.Value(1));
        row.Sums = std::move(found->second);
        // The extra fields follow ContactID and FileAs in the SELECT, hence the offset of 2.
        for (std::size_t k = 0; k < ExtraFields.size(); ++k)
            row.Extras.push_back(VarToWideStr(rows.Value(static_cast<int>(k) + 2)));
        // Must come before the push_back, while the size is still the index the row is about to
        // get.
        order.emplace_back(JetTextSortKey(row.FileAs), Report.Rows.size());
        Report.Rows.push_back(std::move(row));
    }
    // Equal names fall back to ContactID, because std::sort gives no fixed order to equal entries.
    std::sort(order.begin(), order.end(), [&Report](const auto& A, const auto& B) {
        return A.first != B.first ? A.first < B.first
                                  : Report.Rows[A.second].ContactID < Report.Rows[B.second].ContactID;
    });
    std::vector<TContributionRow> sorted;
    sorted.reserve(order.size());
    for (const auto& entry : order)
        sorted.push_back(std::move(Report.Rows[entry.second]));
    Report.Rows = std::move(sorted);
}

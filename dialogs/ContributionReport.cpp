#include "ContributionReport.h"

#include "AdoRecordset.h"
#include "ReportQuery.h"
#include "DBCommon.h"
#include "OrvClasses.h"
#include "OrvGiftCalc.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Variants.h"
#include "ZelConnection.h"

#include <algorithm>
#include <unordered_map>

namespace {

int YearMonthOf(TDateTime Day) { return GetYear(Day) * 12 + GetMonth(Day) - 1; }

} // namespace

WideString ContributionGiftCondition(bool WebGifts, bool NonWebGifts, bool PersonalGifts)
{
    if (WebGifts && NonWebGifts && PersonalGifts)
        return u"TRUE";
    WideString condition;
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
    for (int i = 0; i < names.GetCount(); ++i)
        if (Orv_WideUpperCase(names.Get(i)) != u"FILEAS")
            fields.push_back(names.Get(i));
    if (fields.empty())
        return fields;

    // The names reach the SQL, so each must be a column of Contact; the
    // column's own spelling is used.
    TAdoRecordset columns;
    OpenReportQuery(columns, Connection, u"SELECT * FROM Contact WHERE FALSE");
    const auto column = [&columns](const WideString& Name) {
        const int index = columns.FieldIndex(Name);
        return index < 0 ? WideString() : WideString(columns.Field(index).Info.Name);
    };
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
    CalcMonthGiftData(Connection, false, nullptr, false, unused, monthLabels, flags, GetYear(Today),
                      GetMonth(Today), Periods * MonthsPerPeriod, u"FALSE", {}, 0);
    Report.PeriodLabels.assign(static_cast<std::size_t>(Periods), WideString());
    for (int i = Periods - 1; i >= 0; --i) {
        const int start = i == 0 ? firstMonth : newestStart - (Periods - 1 - i) * MonthsPerPeriod;
        Report.PeriodLabels[static_cast<std::size_t>(i)] = monthLabels[static_cast<std::size_t>(start - firstMonth)];
    }

    const WideString range = u"(Gift.GiftDate >= " + DateToSQL(Connection, first) + u") AND (Gift.GiftDate < " +
                             DateToSQL(Connection, end) + u") AND (" + GiftCondition + u")";

    std::unordered_map<Integer, std::size_t> rowOf;
    {
        WideString select = u"SELECT Contact.ContactID, Contact.FileAs";
        for (const WideString& field : ExtraFields)
            select += u", Contact.[" + field + u"]";
        TAdoRecordset rows;
        OpenReportQuery(rows, Connection,
                     select + u"\r\nFROM Contact\r\nWHERE Contact.ContactID IN (SELECT Gift.ContactID FROM Gift "
                              u"WHERE " + range + u")\r\nORDER BY Contact.FileAs, Contact.ContactID");
        for (; !rows.Eof(); rows.MoveNext()) {
            TContributionRow row;
            row.ContactID = rows.Value(0).AsInteger();
            row.FileAs = VarToWideStr(rows.Value(1));
            row.Sums.assign(static_cast<std::size_t>(Periods), Currency());
            for (std::size_t k = 0; k < ExtraFields.size(); ++k)
                row.Extras.push_back(VarToWideStr(rows.Value(static_cast<int>(k) + 2)));
            rowOf.emplace(row.ContactID, Report.Rows.size());
            Report.Rows.push_back(std::move(row));
        }
    }

    TAdoRecordset sums;
    OpenReportQuery(sums, Connection,
                 u"SELECT Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate)-1 AS YM, Sum(Gift.Amount) "
                 u"AS SumOfAmount\r\nFROM Gift\r\nWHERE " +
                     range + u"\r\nGROUP BY Gift.ContactID, Year(Gift.GiftDate)*12+Month(Gift.GiftDate)-1");
    for (; !sums.Eof(); sums.MoveNext()) {
        const auto found = rowOf.find(sums.Value(0).AsInteger());
        const Variant sum = sums.Value(2);
        if (found == rowOf.end() || sum.IsNull())
            continue;
        const auto period = static_cast<std::size_t>(periodOf(sums.Value(1).AsInteger()));
        Report.Rows[found->second].Sums[period] += sum.AsCurrency();
        Report.Totals[period] += sum.AsCurrency();
    }
}

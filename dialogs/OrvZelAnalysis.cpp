/*
 * Turns contact and history records into captions, SQL, chart points and text trees. An aggregate
 * code and a group code pick entries from two constant tables, and those entries supply the pieces
 * of both the grid and the chart statement. The grid gets list descriptions through a join, while
 * the chart reads them into a map and folds its smaller groups into one point. Support figures are
 * read first and then formatted without a connection; the other two trees query and format in one
 * go. No results are kept between calls.
 */
#include "OrvZelAnalysis.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "DbPropLink.h"
#include "FormatSettings.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"
#include "OrvZelUtils.h"
#include "ReportQuery.h"
#include "IntegerText.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

ORV_RESOURCESTRING(OrvZelAnalysis, SAveMonthlyGifts, "Average Monthly Gifts");
ORV_RESOURCESTRING(OrvZelAnalysis, SMonthlyPledges, "Monthly Pledge Amounts");
ORV_RESOURCESTRING(OrvZelAnalysis, SNumberOfPartners, "Number of Financial Partners");
ORV_RESOURCESTRING(OrvZelAnalysis, SContactsOnHand, "Contacts on Hand");
ORV_RESOURCESTRING(OrvZelAnalysis, SNumberOfContacts, "Number of Contacts");
ORV_RESOURCESTRING(OrvZelAnalysis, SYearGifts, "Current Year's Gifts");
ORV_RESOURCESTRING(OrvZelAnalysis, STwelveMonthGifts, "Last Twelve Month's Gifts");
ORV_RESOURCESTRING(OrvZelAnalysis, SPrevYearGifts, "Previous Year's Gifts");
ORV_RESOURCESTRING(OrvZelAnalysis, SLifetimeGifts, "Lifetime Gifts");
ORV_RESOURCESTRING(OrvZelAnalysis, SLargestGift, "Largest Gift");

ORV_RESOURCESTRING(OrvZelAnalysis, SRegion, "Region");
ORV_RESOURCESTRING(OrvZelAnalysis, SState, "State");
ORV_RESOURCESTRING(OrvZelAnalysis, SCity, "City");
ORV_RESOURCESTRING(OrvZelAnalysis, SChurch, "Church");
ORV_RESOURCESTRING(OrvZelAnalysis, SPledgeFrequency, "Pledge Frequency");
ORV_RESOURCESTRING(OrvZelAnalysis, SZelPhase, "Zel Phase");
ORV_RESOURCESTRING(OrvZelAnalysis, SContact, "Contact");
ORV_RESOURCESTRING(OrvZelAnalysis, SLikelyToGive, "Likely to Give");
ORV_RESOURCESTRING(OrvZelAnalysis, SFamilyLevel, "Family Level");
ORV_RESOURCESTRING(OrvZelAnalysis, SFamilySide, "Family Side");
ORV_RESOURCESTRING(OrvZelAnalysis, SUser1, "User1");
ORV_RESOURCESTRING(OrvZelAnalysis, SUser2, "User2");
ORV_RESOURCESTRING(OrvZelAnalysis, SUser3, "User3");
ORV_RESOURCESTRING(OrvZelAnalysis, SUser4, "User4");

ORV_RESOURCESTRING(OrvZelAnalysis, SBarChart, "Bar Chart with Values");
ORV_RESOURCESTRING(OrvZelAnalysis, SPieChart, "Pie Chart with Percent");
ORV_RESOURCESTRING(OrvZelAnalysis, SSourceDataGrid, "Source Data Grid");

ORV_RESOURCESTRING(OrvZelAnalysis, SBy, " by ");
ORV_RESOURCESTRING(OrvZelAnalysis, SNone, "None");
ORV_RESOURCESTRING(OrvZelAnalysis, SMisc, "Misc");

ORV_RESOURCESTRING(OrvZelAnalysis, SMonthlyGoal, "Monthly Goal: %s");
ORV_RESOURCESTRING(OrvZelAnalysis, STotalPledges, "Total Pledges: %s");
ORV_RESOURCESTRING(OrvZelAnalysis, SOfGoal, "%s of Goal");
ORV_RESOURCESTRING(OrvZelAnalysis, SReceived, "%s - Received");
ORV_RESOURCESTRING(OrvZelAnalysis, SOutstanding, "%s - Outstanding");
ORV_RESOURCESTRING(OrvZelAnalysis, SAvgMonthly, "Avg. Monthly: %s");
ORV_RESOURCESTRING(OrvZelAnalysis, SPledged, "%s - Pledged");
ORV_RESOURCESTRING(OrvZelAnalysis, SSpecial, "%s - Special");
ORV_RESOURCESTRING(OrvZelAnalysis, SAmtToRaise, "Amt. to Raise: %s");
ORV_RESOURCESTRING(OrvZelAnalysis, SOutstandingPledges, "%s - Outstanding Pledges");
ORV_RESOURCESTRING(OrvZelAnalysis, SLeftToRaise, "%s - Left to Raise");

ORV_RESOURCESTRING(OrvZelAnalysis, SOnHandToday, "%d - on hand today");
ORV_RESOURCESTRING(OrvZelAnalysis, SGainedThisWeek, "%d - gained this week");
ORV_RESOURCESTRING(OrvZelAnalysis, SMonthOld, "%d - more than 1 month old");
ORV_RESOURCESTRING(OrvZelAnalysis, SCountOf, "%d - %s");

ORV_RESOURCESTRING(OrvZelAnalysis, SShowLastWeek, "Show Last Week");
ORV_RESOURCESTRING(OrvZelAnalysis, SWeeksStartOn, "(weeks start on %s)");

// One measure as SQL fragments. Expression is used both as the result column and for sorting;
// Condition is placed inside the parentheses of the WHERE clause, so it can never be empty.
struct TAggregate {
    const TResStringRec* Caption;
    const char16_t* Expression;
    const char16_t* Condition;
};

// The position of an entry is its code, so moving one changes what a given code means. The
// condition ContactID = ContactID holds for each contact with an ID and serves where nothing is to
// be filtered out.
const TAggregate Aggregates[AnalysisAggregateCount] = {
    {&SAveMonthlyGifts, u"Sum(AveMonthlyGift)", u"AveMonthlyGift > 0"},
    {&SMonthlyPledges, u"Sum(MonthlyPledge)", u"MonthlyPledge > 0"},
    {&SNumberOfPartners, u"Count(*)", u"MonthlyPledge > 0"},
    // Qualified: the grid by phase joins a second ZelPhaseID.
    {&SContactsOnHand, u"Count(*)", u"(Contact.ZelPhaseID <= 30)"},
    {&SNumberOfContacts, u"Count(*)", u"ContactID = ContactID"},
    {&SYearGifts, u"Sum(YearTotal)", u"YearTotal > 0"},
    {&STwelveMonthGifts, u"Sum(TwelveMonthTotal)", u"TwelveMonthTotal > 0"},
    {&SPrevYearGifts, u"Sum(PrevYearTotal)", u"PrevYearTotal > 0"},
    {&SLifetimeGifts, u"Sum(LifetimeTotal)", u"LifetimeTotal > 0"},
    {&SLargestGift, u"Max(LargestGift)", u"LargestGift > 0"},
};

// A group column that holds a list's ID: the list table, whose description
// the chart shows and the grid groups by.
struct TGroup {
    const TResStringRec* Caption;
    // A column of the contact table. The chart groups by it directly, also when it holds a list's
    // ID.
    const char16_t* Column;
    // Null when the column's own value is the label. Otherwise the table needs a Description
    // column and a key named after itself plus ID, as TimeFrame has TimeFrameID, because the
    // statements build that name.
    const char16_t* ListTable;
};

// Indexed by group code, as the aggregates are by theirs. Column and list names may differ:
// PledgeFrequency holds a key of TimeFrame.
const TGroup Groups[AnalysisGroupCount] = {
    {&SRegion, u"Region", nullptr},
    {&SState, u"MailingState", nullptr},
    {&SCity, u"MailingCity", nullptr},
    {&SChurch, u"ChurchName", nullptr},
    {&SPledgeFrequency, u"PledgeFrequency", u"TimeFrame"},
    {&SZelPhase, u"ZelPhaseID", u"ZelPhase"},
    {&SContact, u"FileAs", nullptr},
    {&SLikelyToGive, u"LikelyToGive", u"LikelyToGive"},
    {&SFamilyLevel, u"FamilyLevel", u"FamilyLevel"},
    {&SFamilySide, u"FamilySide", u"FamilySide"},
    {&SUser1, u"User1", nullptr},
    {&SUser2, u"User2", nullptr},
    {&SUser3, u"User3", nullptr},
    {&SUser4, u"User4", nullptr},
};

// A caption as a column alias. A Jet name cannot hold brackets, and the
// statement reader ends a bracketed name at the first closing one, so a
// translation's brackets become parentheses.
WideString AliasOf(const WideString& Caption)
{
    WideString name = Caption;
    std::replace(name.begin(), name.end(), u'[', u'(');
    std::replace(name.begin(), name.end(), u']', u')');
    // A caption such as "Gifts [net]" comes out as [Gifts (net)]; the outer brackets let it
    // contain spaces.
    return u"[" + name + u"]";
}

// A code outside the table is brought to its nearest end: -1 gives the first entry, and one past
// the last gives the last.
const TAggregate& AggregateOf(int Code) { return Aggregates[std::clamp(Code, 0, AnalysisAggregateCount - 1)]; }
const TGroup& GroupOf(int Code) { return Groups[std::clamp(Code, 0, AnalysisGroupCount - 1)]; }

WideString GridExpression(const TGroup& Group)
{
    // Used for both the selected column and GROUP BY, which have to agree for the statement to be
    // valid.
    return Group.ListTable ? WideString(Group.ListTable) + u".Description" : WideString(Group.Column);
}

// A contact whose list ID is empty or unknown still counts, as an empty group.
WideString GridSource(const TGroup& Group)
{
    if (!Group.ListTable)
        return u"Contact";
    const WideString table = Group.ListTable;
    // For the phase group this reads "contact LEFT JOIN ZelPhase ON ZelPhase.ZelPhaseID =
    // contact.ZelPhaseID". An inner join would lose the contacts without a matching list row.
    return u"contact LEFT JOIN " + table + u" ON " + table + u"." + table + u"ID = contact." + Group.Column;
}

// Reads a whole list at once, so that the chart needs no query per point. Rows without an ID are
// skipped, and if an ID came twice the later row would win.
std::map<Integer, WideString> ListDescriptions(TOrvZelConnection* Connection, const WideString& Table)
{
    std::map<Integer, WideString> out;
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, u"SELECT " + Table + u"ID, Description FROM " + Table);
    for (; !rows.Eof(); rows.MoveNext())
        if (!rows.Value(0).IsNull())
            out[rows.Value(0).AsInteger()] = VarToWideStr(rows.Value(1));
    return out;
}

Currency SumOf(TOrvZelConnection* Connection, const WideString& SQL)
{
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, SQL);
    // A Sum over no matching rows still returns one row, holding Null, so both the missing row and
    // the Null must be turned into zero.
    return rows.Eof() || rows.Value(0).IsNull() ? Currency() : rows.Value(0).AsCurrency();
}

int CountOf(TOrvZelConnection* Connection, const WideString& SQL)
{
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, SQL);
    return rows.Eof() || rows.Value(0).IsNull() ? 0 : rows.Value(0).AsInteger();
}

WideString Amount(Currency Value) { return ZelCurrToStr(Value); }

WideString OfGoal(Currency Part, Currency Goal)
{
    return WideFormat(WideLoadResString(&SOfGoal), {MakePercentStr(Part.ToDouble(), Goal.ToDouble())});
}

// Makes one tree node. Format must take a single %s, which receives the amount as text.
TTreeText Line(const TResStringRec* Format, Currency Value, std::vector<TTreeText> Children = {})
{
    return {WideFormat(WideLoadResString(Format), {Amount(Value)}), std::move(Children)};
}

// Fills Start and Stop using the first weekday from the connection's settings. The queries include
// Start and exclude Stop, so a record dated exactly at Stop is not counted.
void Week(TOrvZelConnection* Connection, bool LastWeek, TDateTime& Start, TDateTime& Stop)
{
    GetWeekRange(Start, Stop, LastWeek, Connection->GetIntProp(skFirstDayOfZelWeek));
}

} // namespace

WideString AnalysisAggregateCaption(int Aggregate) { return WideLoadResString(AggregateOf(Aggregate).Caption); }
WideString AnalysisGroupCaption(int Group) { return WideLoadResString(GroupOf(Group).Caption); }

WideString AnalysisChartTypeCaption(int ChartType)
{
    // In chart type order, with codes outside the range clamped as for the other tables.
    static const TResStringRec* const Captions[AnalysisChartTypeCount] = {&SBarChart, &SPieChart, &SSourceDataGrid};
    return WideLoadResString(Captions[std::clamp(ChartType, 0, AnalysisChartTypeCount - 1)]);
}

WideString AnalysisTitle(const WideString& AggregateCaption, const WideString& GroupCaption)
{
    // Gives, for example, "Largest Gift by State". The spaces around the word belong to the
    // resource text.
    return AggregateCaption + WideLoadResString(&SBy) + GroupCaption;
}

WideString AnalysisGridSQL(int Aggregate, int Group, const WideString& AggregateCaption,
                           const WideString& GroupCaption)
{
    const TAggregate& a = AggregateOf(Aggregate);
    const TGroup& g = GroupOf(Group);
    const WideString column = GridExpression(g);
    // The captions only name the result columns; the codes alone decide what is computed. ORDER BY
    // repeats the expression instead of using the alias, which depends on the translation. The
    // largest result comes first.
    return u"SELECT " + column + u" as " + AliasOf(GroupCaption) + u", " + a.Expression + u" AS " +
           AliasOf(AggregateCaption) + u"\r\nFROM " + GridSource(g) + u"\r\nWHERE (" + a.Condition +
           u")\r\nGROUP BY " + column + u"\r\nORDER BY " + a.Expression + u" DESC";
}

WideString AnalysisChartSQL(int Aggregate, int Group)
{
    const TAggregate& a = AggregateOf(Aggregate);
    const TGroup& g = GroupOf(Group);
    // Groups by the stored value, not by the description. Two list entries with the same
    // description are therefore separate chart points, whereas the grid merges them. The
    // descending order matters to AddAnalysisPoint, which keeps the first rows and lumps together
    // the rest.
    return u"SELECT " + WideString(g.Column) + u" as What, " + a.Expression + u" as Result\r\nFROM contact\r\nWHERE (" +
           a.Condition + u")\r\nGROUP BY " + g.Column + u"\r\nORDER BY " + a.Expression + u" DESC";
}

void AddAnalysisPoint(std::vector<TAnalysisPoint>& Points, const WideString& Label, double Value, int TopNum)
{
    // Up to TopNum + 1 points keep their own labels; the next one turns the last into the
    // collecting point. With TopNum 2 and values 9, 6, 3, 2, 1 the result is 9, 6 and a Misc of 6.
    // Without a fourth value the 3 would keep its label. TopNum must be zero or more, as it
    // indexes the last point.
    if (static_cast<int>(Points.size()) <= TopNum) {
        Points.push_back({Label, Value});
        return;
    }
    TAnalysisPoint& last = Points[static_cast<std::size_t>(TopNum)];
    last.Value += Value;
    last.Label = WideLoadResString(&SMisc);
}

std::vector<TAnalysisPoint> ReadAnalysisChart(TOrvZelConnection* Connection, int Aggregate, int Group, int TopNum)
{
    const TGroup& g = GroupOf(Group);
    std::map<Integer, WideString> descriptions;
    if (g.ListTable)
        descriptions = ListDescriptions(Connection, g.ListTable);
    const WideString none = WideLoadResString(&SNone);

    std::vector<TAnalysisPoint> points;
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, AnalysisChartSQL(Aggregate, Group));
    for (; !rows.Eof(); rows.MoveNext()) {
        const Variant what = rows.Value(0);
        WideString label;
        if (!what.IsNull() && g.ListTable) {
            // An ID missing from the list leaves the label empty, so it ends up under the same
            // caption as Null and blank text.
            const auto found = descriptions.find(what.AsInteger());
            if (found != descriptions.end())
                label = found->second;
        } else if (!what.IsNull()) {
            label = VarToWideStr(what);
        }
        if (label.empty())
            label = none;
        const Variant result = rows.Value(1);
        // Points carry whole units: each group is rounded before it is added, so a collecting
        // point is a sum of rounded values.
        const double value = result.IsNull() ? 0 : static_cast<double>(Round(result.AsCurrency()));
        AddAnalysisPoint(points, label, value, TopNum);
    }
    return points;
}

// The four sums are two splits. Received and Outstanding divide the promised monthly amounts by
// the PledgeReceived flag; Pledged and Special divide the average gifts by whether the contact has
// a pledge above zero or of zero.
TSupportFigures ReadSupportFigures(TOrvZelConnection* Connection)
{
    TSupportFigures f;
    f.Goal = Currency(static_cast<Int64>(Connection->GetIntProp(skMonthlySupportGoal)));
    f.Received = SumOf(Connection, u"Select Sum(MonthlyPledge) From Contact Where PledgeReceived");
    f.Outstanding = SumOf(Connection, u"Select Sum(MonthlyPledge) From Contact Where not PledgeReceived");
    f.Pledged = SumOf(Connection, u"Select Sum(AveMonthlyGift) From Contact Where (MonthlyPledge > 0)");
    f.Special = SumOf(Connection, u"Select Sum(AveMonthlyGift) From Contact Where (MonthlyPledge = 0)");
    return f;
}

// Formats only what it is given. With a goal of 3000, Received 1800 and Outstanding 500, total
// pledges are 2300, the amount to raise is 1200, and 700 of it is left after the outstanding
// pledges. The percentages are all of the goal, not of the parent line.
std::vector<TTreeText> SupportProgressTree(const TSupportFigures& f)
{
    std::vector<TTreeText> tree;
    tree.push_back(Line(&SMonthlyGoal, f.Goal));
    const Currency total = f.Received + f.Outstanding;
    tree.push_back(Line(&STotalPledges, total,
                        {{OfGoal(total, f.Goal), {}},
                         Line(&SReceived, f.Received, {{OfGoal(f.Received, f.Goal), {}}}),
                         Line(&SOutstanding, f.Outstanding, {{OfGoal(f.Outstanding, f.Goal), {}}})}));
    const Currency average = f.Pledged + f.Special;
    tree.push_back(Line(&SAvgMonthly, average,
                        {{OfGoal(average, f.Goal), {}},
                         Line(&SPledged, f.Pledged, {{OfGoal(f.Pledged, f.Goal), {}}}),
                         Line(&SSpecial, f.Special, {{OfGoal(f.Special, f.Goal), {}}})}));
    const Currency toRaise = f.Goal - f.Received;
    // Once received pledges reach the goal, this branch is left out instead of showing zero or a
    // negative amount.
    if (toRaise > Currency())
        tree.push_back(Line(&SAmtToRaise, toRaise,
                            {Line(&SOutstandingPledges, f.Outstanding), Line(&SLeftToRaise, toRaise - f.Outstanding)}));
    return tree;
}

int SupportProgressPosition(const TSupportFigures& f)
{
    // The smaller of the two counts, so neither pledges without gifts nor gifts beyond the
    // received pledges move it on. Pledged 1500 and Received 1800 give 1500.
    return static_cast<int>(Round(std::min(f.Pledged, f.Received)));
}

std::vector<TTreeText> ReadReferralPoolTree(TOrvZelConnection* Connection, bool LastWeek)
{
    TDateTime start = 0, stop = 0;
    Week(Connection, LastWeek, start, stop);
    // The shared start of all three counts; the other two append further conditions to it with
    // "and".
    const WideString onHand = u"Select Count(*) From Contact Where (ZelPhaseID <= 30)";
    const int all = CountOf(Connection, onHand);
    const int gained = CountOf(Connection, onHand + u" and (CreatedDate >= " + DateToSQL(Connection, start) +
                                               u") and (CreatedDate < " + DateToSQL(Connection, stop) + u")");
    // Measured from today, whatever week is chosen: on 15 June it counts contacts created before
    // 15 May. Only the gained count depends on LastWeek.
    const int old =
        CountOf(Connection, onHand + u"and (CreatedDate < " + DateToSQL(Connection, DIncMonth(Date(), -1)) + u")");
    return {{WideFormat(WideLoadResString(&SOnHandToday), {all}), {}},
            {WideFormat(WideLoadResString(&SGainedThisWeek), {gained}), {}},
            {WideFormat(WideLoadResString(&SMonthOld), {old}), {}}};
}

std::vector<TTreeText> ReadWeeklyActivityTree(TOrvZelConnection* Connection, bool LastWeek)
{
    TDateTime start = 0, stop = 0;
    Week(Connection, LastWeek, start, stop);
    // Yields one row per pair of type and result. The inner joins leave out history without a
    // matching type or result. Sorting by type first is essential, because the loop below starts a
    // new branch whenever the type changes.
    const WideString sql =
        u"SELECT TaskType.Description AS Type, HistoryResult.Description AS Result,\r\n"
        u" Count(History.HistoryID) AS [Count]\r\n"
        u"FROM TaskType INNER JOIN (HistoryResult INNER JOIN History\r\n"
        u" ON HistoryResult.HistoryResultID = History.HistoryResultID)\r\n"
        u"  ON TaskType.TaskTypeID = History.TaskTypeID\r\n"
        u"WHERE (((History.WhenArchived)>=" +
        DateToSQL(Connection, start) + u" And (History.WhenArchived)<" + DateToSQL(Connection, stop) +
        u"))\r\n"
        u"GROUP BY TaskType.Description, HistoryResult.Description\r\n"
        u"ORDER BY TaskType.Description, HistoryResult.Description";
    const WideString countOf = WideLoadResString(&SCountOf);
    std::vector<TTreeText> tree;
    WideString type;
    int total = 0;
    // A type's line gets its total once its last result is read.
    const auto flush = [&] {
        // The first call comes before there is any line to complete.
        if (!tree.empty())
            tree.back().Text = WideFormat(countOf, {total, type});
    };
    TAdoRecordset rows;
    OpenReportQuery(rows, Connection, sql);
    for (; !rows.Eof(); rows.MoveNext()) {
        const WideString rowType = VarToWideStr(rows.Value(0));
        // The test for an empty tree is needed as well: type starts out empty, so a first row with
        // a blank type would look like a continuation and there would be no line to add its result
        // to.
        if (tree.empty() || rowType != type) {
            flush();
            type = rowType;
            total = 0;
            // The bare type is a placeholder until flush writes the total. Results of 3 and 2
            // under Call turn it into "5 - Call".
            tree.push_back({type, {}});
        }
        const int count = rows.Value(2).IsNull() ? 0 : rows.Value(2).AsInteger();
        tree.back().Children.push_back({WideFormat(countOf, {count, VarToWideStr(rows.Value(1))}), {}});
        total += count;
    }
    // No further row announces the end of the last type, so its total is written here.
    flush();
    // Comes after the last flush, which would otherwise overwrite this line with a zero total.
    if (tree.empty())
        tree.push_back({WideLoadResString(&SNone), {}});
    return tree;
}

WideString ShowLastWeekCaption(int FirstDayOfWeek)
{
    WideString caption = WideLoadResString(&SShowLastWeek);
    // Days count from 1 but the name array from 0, so 1 takes the first name. Any other setting
    // leaves out the note and avoids reading outside the array.
    if (FirstDayOfWeek >= 1 && FirstDayOfWeek <= 7)
        caption += u" " + WideFormat(WideLoadResString(&SWeeksStartOn),
                                     {FormatSettings.LongDayNames[FirstDayOfWeek - 1]});
    return caption;
}

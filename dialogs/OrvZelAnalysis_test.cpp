/*
 * Checks the window's figures without a window, in two halves. The plain tests compare the SQL
 * texts, the folding of small groups and the captions with fixed results and need no database. The
 * fixture adds five contacts, chosen so that sums and counts can be worked out by hand, and its
 * tests read charts, support figures and trees through the test connection. Trees are flattened to
 * indented lines before comparing, so one list shows both order and depth.
 */
#include "OrvZelAnalysis.h"

#include "AdoRecordset.h"
#include "GiftTestDatabase.h"
#include "ReportQuery.h"

#include <algorithm>
#include <functional>

namespace {

std::vector<WideString> Labels(const std::vector<TAnalysisPoint>& Points)
{
    std::vector<WideString> out;
    for (const TAnalysisPoint& p : Points)
        out.push_back(p.Label);
    return out;
}

std::vector<double> Values(const std::vector<TAnalysisPoint>& Points)
{
    std::vector<double> out;
    for (const TAnalysisPoint& p : Points)
        out.push_back(p.Value);
    return out;
}

TEST(ZelAnalysisTest, TheStatementsOfTheChartAndTheGrid)
{
    // Group 1 is a column of the contact itself, so nothing is joined; aggregate 0 sums the
    // average gift and leaves out contacts whose average is not above 0.
    EXPECT_EQ(AnalysisChartSQL(0, 1), u"SELECT MailingState as What, Sum(AveMonthlyGift) as Result\r\n"
                                      u"FROM contact\r\nWHERE (AveMonthlyGift > 0)\r\nGROUP BY MailingState\r\n"
                                      u"ORDER BY Sum(AveMonthlyGift) DESC");
    EXPECT_EQ(AnalysisChartSQL(3, 5), u"SELECT ZelPhaseID as What, Count(*) as Result\r\nFROM contact\r\n"
                                      u"WHERE ((Contact.ZelPhaseID <= 30))\r\nGROUP BY ZelPhaseID\r\nORDER BY Count(*) DESC");
    EXPECT_EQ(AnalysisGridSQL(9, 13, u"Largest Gift", u"User4"),
              u"SELECT User4 as [User4], Max(LargestGift) AS [Largest Gift]\r\nFROM Contact\r\n"
              u"WHERE (LargestGift > 0)\r\nGROUP BY User4\r\nORDER BY Max(LargestGift) DESC");
    // A list's description stands in for its ID; contacts without one stay in.
    EXPECT_EQ(AnalysisGridSQL(2, 4, u"Number of Financial Partners", u"Pledge Frequency"),
              u"SELECT TimeFrame.Description as [Pledge Frequency], Count(*) AS [Number of Financial Partners]\r\n"
              u"FROM contact LEFT JOIN TimeFrame ON TimeFrame.TimeFrameID = contact.PledgeFrequency\r\n"
              u"WHERE (MonthlyPledge > 0)\r\nGROUP BY TimeFrame.Description\r\nORDER BY Count(*) DESC");
    // This caption would close its bracket early. Its "]" becomes ")", so the rest of the text,
    // DROP TABLE included, stays inside the alias.
    EXPECT_EQ(AnalysisGridSQL(0, 0, u"Gifts]; DROP TABLE Contact; --", u"A]"),
              u"SELECT Region as [A)], Sum(AveMonthlyGift) AS [Gifts); DROP TABLE Contact; --]\r\nFROM Contact\r\n"
              u"WHERE (AveMonthlyGift > 0)\r\nGROUP BY Region\r\nORDER BY Sum(AveMonthlyGift) DESC");
    EXPECT_EQ(AnalysisTitle(AnalysisAggregateCaption(0), AnalysisGroupCaption(1)), u"Average Monthly Gifts by State");
    EXPECT_EQ(AnalysisChartTypeCaption(2), u"Source Data Grid");
}

TEST(ZelAnalysisTest, GroupsBeyondTopNumFoldIntoMisc)
{
    struct Case {
        int Groups;
        std::vector<WideString> Labels;
        std::vector<double> Values;
    } Cases[] = {
        {5, {u"g0", u"g1", u"g2", u"g3", u"g4"}, {60, 50, 40, 30, 20}},
        {6, {u"g0", u"g1", u"g2", u"g3", u"g4", u"g5"}, {60, 50, 40, 30, 20, 10}},
        {7, {u"g0", u"g1", u"g2", u"g3", u"g4", u"Misc"}, {60, 50, 40, 30, 20, 10 + 5}},
        {9, {u"g0", u"g1", u"g2", u"g3", u"g4", u"Misc"}, {60, 50, 40, 30, 20, 10 + 5 + 3 + 1}},
    };
    // The groups come in falling order, as the chart's statement delivers them. With a top number
    // of 5, six groups keep their own points; the seventh turns the sixth point into "Misc" with
    // 10 + 5 = 15, and the eighth and ninth bring it to 19.
    const double All[] = {60, 50, 40, 30, 20, 10, 5, 3, 1};
    for (const Case& c : Cases) {
        std::vector<TAnalysisPoint> points;
        for (int g = 0; g < c.Groups; ++g)
            AddAnalysisPoint(points, u"g" + IntToStr(g), All[g], 5);
        EXPECT_EQ(Labels(points), c.Labels) << c.Groups;
        // Comparing doubles for equality works here because small whole numbers and their sums are
        // represented exactly.
        EXPECT_EQ(Values(points), c.Values) << c.Groups;
    }
}

TEST(ZelAnalysisTest, ShowLastWeekNamesTheFirstDayOfTheWeek)
{
    EXPECT_EQ(ShowLastWeekCaption(0), u"Show Last Week");
    EXPECT_EQ(ShowLastWeekCaption(1), u"Show Last Week (weeks start on Sunday)");
    EXPECT_EQ(ShowLastWeekCaption(7), u"Show Last Week (weeks start on Saturday)");
}

// Today is Wednesday 15 May 2024; weeks start on Sunday (the 12th).
class ZelAnalysisOnDatabaseTest : public GiftDatabaseTest {
protected:
    ZelAnalysisOnDatabaseTest()
    {
        for (const char16_t* phase : {u"(10, 'Contact')", u"(20, 'Referral')", u"(30, 'Appointment')"})
            ExecuteRaw(u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES " + WideString(phase));
        const WideString columns =
            u", FileAs, MailingState, PledgeFrequency, MonthlyPledge, PledgeReceived, AveMonthlyGift, ZelPhaseID, "
            u"CreatedDate, ChurchName";
        // Pledges add up to 1000 (100 + 200 + 300 + 400), of which 300 are received, those of Able
        // and Baker with PledgeReceived -1. Averages add up to 325: 250 from these two and 75 from
        // Dunn, who pledged nothing. By phase and date, Cole is new this week, Dunn is older than
        // a month, and Eads is on hand but in neither of these groups.
        AddContact(1, columns, u", 'Able', 'TX', 1, 100, -1, 100, 60, #1/1/2024#, 'Grace'");
        AddContact(2, columns, u", 'Baker', 'TX', 1, 200, -1, 150, 60, #1/1/2024#, ''");
        AddContact(3, columns, u", 'Cole', '', 0, 300, 0, 0, 20, #5/13/2024#, ''");
        AddContact(4, columns, u", 'Dunn', '', 0, 0, 0, 75, 10, #3/20/2024#, ''");
        AddContact(5, columns, u", 'Eads', 'OK', 3, 400, 0, 0, 30, #5/1/2024#, ''");
    }

    std::vector<TAnalysisPoint> Chart(int Aggregate, int Group, int TopNum = 5)
    {
        return ReadAnalysisChart(&Connection(), Aggregate, Group, TopNum);
    }
};

TEST_F(ZelAnalysisOnDatabaseTest, EmptyGroupValuesAreChartedAsNoneAndTheGridCountsTheSameContacts)
{
    // Number of contacts by pledge frequency, the list's "None" among them;
    // by state and by church, an empty text is "None".
    // Groups of the same size come in no set order.
    const auto sorted = [](auto Items) {
        std::sort(Items.begin(), Items.end());
        return Items;
    };
    const std::vector<TAnalysisPoint> byFrequency = Chart(4, 4);
    EXPECT_EQ(sorted(Labels(byFrequency)), (std::vector<WideString>{u"Monthly", u"None", u"Quarterly"}));
    // Able and Baker have frequency 1, Cole and Dunn 0, and Eads alone 3.
    EXPECT_EQ(sorted(Values(byFrequency)), (std::vector<double>{1, 2, 2}));
    EXPECT_EQ(sorted(Labels(Chart(4, 1))), (std::vector<WideString>{u"None", u"OK", u"TX"}));
    const std::vector<TAnalysisPoint> byChurch = Chart(4, 3);
    EXPECT_EQ(Labels(byChurch).front(), u"None");
    // Only Able has a church; the other four share the empty text.
    EXPECT_EQ(Values(byChurch), (std::vector<double>{4, 1}));
    EXPECT_EQ(Labels(byChurch).back(), u"Grace");

    // A join that dropped contacts without a row in the list would bring the count below 5. The
    // caption carries a "]" as well, and the column has to be found under the name with ")".
    for (int group : {4, 5, 7, 8, 9}) {
        TAdoRecordset rows;
        OpenReportQuery(rows, &Connection(), AnalysisGridSQL(4, group, u"Count] FROM Gift; --", u"[Group]"));
        int counted = 0;
        for (; !rows.Eof(); rows.MoveNext())
            counted += rows.Value(1).AsInteger();
        EXPECT_EQ(counted, 5) << group;
        EXPECT_EQ(rows.FieldIndex(u"Count) FROM Gift; --"), 1) << group;
    }
    // Every figure by every group runs, the grid's joins included.
    for (int aggregate = 0; aggregate < AnalysisAggregateCount; ++aggregate)
        for (int group = 0; group < AnalysisGroupCount; ++group) {
            TAdoRecordset rows;
            EXPECT_NO_THROW(OpenReportQuery(rows, &Connection(), AnalysisGridSQL(aggregate, group, u"A", u"G")))
                << aggregate << " " << group;
            EXPECT_NO_THROW(Chart(aggregate, group)) << aggregate << " " << group;
        }
}

TEST_F(ZelAnalysisOnDatabaseTest, SupportProgressTexts)
{
    const TSupportFigures figures = ReadSupportFigures(&Connection());
    const auto texts = [](const std::vector<TTreeText>& Lines) {
        std::vector<WideString> out;
        // The walk calls itself, which a lambda held in an auto variable could not do by name,
        // hence std::function. Each level adds two spaces, so the indent in the expected lines
        // tells the depth.
        const std::function<void(const std::vector<TTreeText>&, const WideString&)> walk =
            [&](const std::vector<TTreeText>& Level, const WideString& Indent) {
                for (const TTreeText& line : Level) {
                    out.push_back(Indent + line.Text);
                    walk(line.Children, Indent + u"  ");
                }
            };
        walk(Lines, u"");
        return out;
    };
    // Percentages are of the goal of $3,000 and rounded: 325 is 10.8 percent and shows as 11%, 250
    // is 8.3 and shows as 8%, while 75 is exactly 2.5 and shows as 2%. The amount to raise
    // subtracts only what is received, 3000 - 300 = 2700, and its two parts are the 700
    // outstanding and the remaining 2000.
    EXPECT_EQ(texts(SupportProgressTree(figures)),
              (std::vector<WideString>{u"Monthly Goal: $3,000", u"Total Pledges: $1,000", u"  33% of Goal",
                                       u"  $300 - Received", u"    10% of Goal", u"  $700 - Outstanding",
                                       u"    23% of Goal", u"Avg. Monthly: $325", u"  11% of Goal",
                                       u"  $250 - Pledged", u"    8% of Goal", u"  $75 - Special", u"    2% of Goal",
                                       u"Amt. to Raise: $2,700", u"  $700 - Outstanding Pledges",
                                       u"  $2,000 - Left to Raise"}));
    // The bar stands at the pledged part of the monthly average, 250, not at the 300 of received
    // pledges or the full average of 325.
    EXPECT_EQ(SupportProgressPosition(figures), 250);

    // Received pledges that reach the goal leave nothing to raise.
    TSupportFigures reached = figures;
    // With 3000 - 3000 = 0 left, the branch "Amt. to Raise" is dropped and three remain: goal,
    // pledges and average.
    reached.Received = reached.Goal;
    const std::vector<TTreeText> tree = SupportProgressTree(reached);
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree.back().Text, u"Avg. Monthly: $325");
}

TEST_F(ZelAnalysisOnDatabaseTest, ReferralPoolAndWeeklyActivities)
{
    const auto lines = [](const std::vector<TTreeText>& Tree) {
        std::vector<WideString> out;
        for (const TTreeText& line : Tree) {
            out.push_back(line.Text);
            for (const TTreeText& child : line.Children)
                out.push_back(u"  " + child.Text);
        }
        return out;
    };
    // On hand: phases 10, 20 and 30; gained since Sunday: Cole; older than a month: Dunn.
    EXPECT_EQ(lines(ReadReferralPoolTree(&Connection(), false)),
              (std::vector<WideString>{u"3 - on hand today", u"1 - gained this week", u"1 - more than 1 month old"}));
    EXPECT_EQ(lines(ReadWeeklyActivityTree(&Connection(), false)), (std::vector<WideString>{u"None"}));

    AddTaskLookups();
    ExecuteRaw(u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (1, 'Done')");
    const auto history = [&](Integer ID, Integer TaskType, Integer Result, const WideString& Day) {
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived) VALUES (" +
                   IntToStr(ID) + u", 1, " + IntToStr(TaskType) + u", " + IntToStr(Result) + u", #" + Day + u"#)");
    };
    // The week starts on Sunday 12 May, and that day counts: entries 1 to 3 make three letters,
    // two done and one with result 0, shown as "None". Entry 4 is the one "Thank" of this week,
    // and the larger group comes first.
    history(1, 3, 1, u"5/12/2024");
    history(2, 3, 1, u"5/14/2024");
    history(3, 3, 0, u"5/15/2024");
    history(4, 2, 1, u"5/13/2024");
    history(5, 2, 1, u"5/11/2024"); // last week
    EXPECT_EQ(lines(ReadWeeklyActivityTree(&Connection(), false)),
              (std::vector<WideString>{u"3 - Letter", u"  2 - Done", u"  1 - None", u"1 - Thank", u"  1 - Done"}));
    // Last week ends on Saturday 11 May, so only entry 5 is left.
    EXPECT_EQ(lines(ReadWeeklyActivityTree(&Connection(), true)),
              (std::vector<WideString>{u"1 - Thank", u"  1 - Done"}));
}

} // namespace

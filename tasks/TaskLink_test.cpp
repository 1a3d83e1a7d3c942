/*
 * Checks the way of tasks from the database into lists: the text of the query, the order of rows,
 * the loading of task rows and the expansion of appointments into days. The query and the order
 * are tested as plain functions without a database. The other tests write rows through the
 * fixture's helpers, load them and compare the result. They share one appointment list per test,
 * so a second sync works on what the first one left.
 */
#include "TaskLink.h"

#include "Clock.h"
#include "Controls.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Occurrences returns a set, so the tests do not depend on the order of the list; a pair listed
// twice would count once.
class TaskLinkTest : public TaskDatabaseTest {
protected:
    // Occurrences as (task, day) pairs.
    std::set<std::pair<Integer, TOrvDate>> Occurrences() const
    {
        std::set<std::pair<Integer, TOrvDate>> result;
        for (int i = 0; i < FAppts.Count(); ++i)
            result.insert({FAppts.GetItem(i)->Info.TaskID, FAppts.GetItem(i)->Info.WhenDate});
        return result;
    }
    void Sync(TOrvDate First, int Days) { SyncMtgList(Db(), FAppts, First, Days); }

    TApptItemList FAppts;
};

TEST(TaskSqlTest, TheConditionJoinsBothPartsOrStandsAlone)
{
    // Where is null when no condition may appear at all. With both parts given the second argument
    // comes first, and the brackets keep an OR inside one part from reaching into the other.
    const struct {
        const char16_t* A;
        const char16_t* B;
        const char16_t* Where;
    } cases[] = {
        {u"", u"", nullptr},
        {u"x=1", u"", u"\r\nWhere x=1"},
        {u"", u"y=2", u"\r\nWhere y=2"},
        {u"x=1", u"y=2", u"\r\nWhere (y=2) AND (x=1)"},
    };
    for (const auto& c : cases) {
        WideString sql;
        MakeTaskSql(c.A, c.B, sql);
        // An rfind that may only match at position 0 tests how the text begins.
        EXPECT_EQ(sql.rfind(u"SELECT \r\n", 0), 0u);
        const WideString tail = u"    ON Task.AppealID = Appeal.AppealID" + WideString(c.Where ? c.Where : u"");
        EXPECT_EQ(sql.substr(sql.size() - tail.size()), tail);
        // Searches the whole text, because the comparison of the tail would miss a Where further
        // up.
        EXPECT_EQ(sql.find(u"Where") != WideString::npos, c.Where != nullptr);
    }
}

TEST(TaskOrderTest, ARowWithoutATimeSortsAsDueNowAndTiesGoByTypeThenCaption)
{
    const TOrvDate d = SafeEncodeDate(2024, 5, 20);
    const double hour = 1.0 / 24;
    // The first two cases differ only in the clock: at 10 o'clock a row without a time stands
    // after one due at 9, at 8 o'clock before it. The date outweighs time, type and caption, and
    // the type outweighs the caption. Upper and lower case are equal: "adams" goes before "Baker",
    // though a comparison by character code would turn them round.
    const struct {
        double ClockHour;
        TOrvDate DateA;
        double TimeA;
        const char16_t* TypeA;
        const char16_t* CaptionA;
        TOrvDate DateB;
        double TimeB;
        const char16_t* TypeB;
        const char16_t* CaptionB;
        int Sign;
    } cases[] = {
        {10, d, 9 * hour, u"Call", u"Ann", d, -1, u"Call", u"Ann", -1},
        {8, d, 9 * hour, u"Call", u"Ann", d, -1, u"Call", u"Ann", 1},
        // Exactly midnight is no time at all.
        {10, d, 0, u"Call", u"Ann", d, 9 * hour, u"Call", u"Ann", 1},
        {10, d - 1, -1, u"Visit", u"Zed", d, 9 * hour, u"Call", u"Ann", -1},
        {10, d, -1, u"call", u"Zed", d, -1, u"Letter", u"Ann", -1},
        {10, d, -1, u"Call", u"adams", d, -1, u"CALL", u"Baker", -1},
        {10, d, -1, u"Call", u"Ann", d, -1, u"call", u"ann", 0},
    };
    for (const auto& c : cases) {
        // CompareTaskRows gets no time of day here, so the fixed clock decides where a row without
        // a time stands.
        TFixedClock clock(d + c.ClockHour * hour);
        TTaskInfo a, b;
        a.WhenDate = c.DateA;
        a.WhenTime = c.TimeA;
        a.TaskTypeStr = c.TypeA;
        b.WhenDate = c.DateB;
        b.WhenTime = c.TimeB;
        b.TaskTypeStr = c.TypeB;
        const int sign = CompareTaskRows(a, c.CaptionA, b, c.CaptionB);
        EXPECT_EQ((sign > 0) - (sign < 0), c.Sign) << c.ClockHour << " " << c.TimeA << " " << c.TimeB;
        // Swapping the rows must turn the sign round, and a tie must stay a tie; a sort relies on
        // this.
        const int back = CompareTaskRows(b, c.CaptionB, a, c.CaptionA);
        EXPECT_EQ((back > 0) - (back < 0), -c.Sign);
    }
}

TEST_F(TaskLinkTest, ATaskRowCarriesItsValuesAndItsPatternDescription)
{
    ExecuteRaw(u"INSERT INTO Appeal (AppealID, Description) VALUES (8, 'Spring visit')");
    AddTask(1, 11, 20, u"5/20/2024", u", WhenTime, TaskDesc, AppealID, PercentComplete",
            u", #10:30:00#, 'Ring Ann', 8, 40");
    AddRecurringTask(2, 12, 3, u"5/21/2024", 1, 3, 2, false, true, 10);

    TTaskItemList list;
    MakeTaskList(Db(), list, u"Task.TaskID < 10", {});
    ASSERT_EQ(list.Count(), 2);
    const TTaskInfo* call = &list.GetItem(0)->Info;
    const TTaskInfo* weekly = &list.GetItem(1)->Info;
    // The order of the loaded list is not part of this test, so the two rows are told apart by
    // their ID.
    if (call->TaskID != 1)
        std::swap(call, weekly);
    EXPECT_EQ(call->ContactID, 11);
    EXPECT_EQ(call->FileAs, u"Miller, Ann");
    EXPECT_EQ(call->WhenDate, Day(2024, 5, 20));
    EXPECT_NEAR(call->WhenTime, 10.5 / 24, 1e-9);
    EXPECT_EQ(call->ApptLength, 30);
    EXPECT_EQ(call->TaskTypeStr, u"Call");
    EXPECT_EQ(call->AppealStr, u"Spring visit");
    // A task without an appeal must still be listed, with an empty text.
    EXPECT_EQ(weekly->AppealStr, u"");
    EXPECT_EQ(call->TaskDesc, u"Ring Ann");
    EXPECT_EQ(call->PercentComplete, 40);
    EXPECT_FALSE(call->IsRecurring);
    EXPECT_EQ(call->RecurDescription, u"");

    // -1 stands for no time, since 0 is a valid fraction of a day.
    EXPECT_EQ(weekly->WhenTime, -1);
    EXPECT_TRUE(weekly->IsRecurring);
    EXPECT_EQ(weekly->Pattern.RecurrenceType, 1);
    EXPECT_EQ(weekly->Pattern.Interval, 3);
    EXPECT_EQ(weekly->Pattern.DayOfWeekMask, 2);
    EXPECT_FALSE(weekly->RecurDescription.empty());
}

TEST_F(TaskLinkTest, RecurringAppointmentsExpandIntoTheirOccurrencesOfTheRange)
{
    // Range: Monday 20 May 2024 for 7 days.
    AddRecurringTask(1, 11, 1, u"4/29/2024", 1, 1, 2, false, true, 0); // weekly on Monday since 3 weeks
    AddRecurringTask(2, 12, 1, u"5/19/2024", 0, 1, 0, false, false, 3); // daily, 3 occurrences from Sunday
    AddTask(3, 13, 1, u"5/23/2024");                                     // once, inside
    AddTask(4, 13, 3, u"5/23/2024");                                     // a to-do: not an appointment
    AddRecurringTask(5, 11, 1, u"5/1/2024", 0, 0, 0, true, true, 0);     // regenerating, interval 0: before
    AddRecurringTask(6, 12, 1, u"5/20/2024", 0, 1, 0, true, true, 0);    // regenerating: its date only
    AddRecurringTask(7, 13, 1, u"5/20/2024", 42, 1, 0, false, true, 0);  // unknown type
    Sync(Day(2024, 5, 20), 7);
    // The range ends with 26 May. Of task 1's Mondays only 20 May is inside, as 27 May is one day
    // too late. Task 2 runs on 19, 20 and 21 May and loses its first day to the start of the
    // range.
    const std::set<std::pair<Integer, TOrvDate>> expected = {
        {1, Day(2024, 5, 20)}, {2, Day(2024, 5, 20)}, {2, Day(2024, 5, 21)}, {3, Day(2024, 5, 23)},
        {6, Day(2024, 5, 20)}, {7, Day(2024, 5, 20)}};
    EXPECT_EQ(Occurrences(), expected);
    for (int i = 0; i < FAppts.Count(); ++i) {
        if (FAppts.GetItem(i)->Info.TaskID == 1) {
            EXPECT_FALSE(FAppts.GetItem(i)->Info.RecurDescription.empty());
        }
    }
}

TEST_F(TaskLinkTest, AReloadKeepsTheItemsOfOccurrencesThatStay)
{
    AddTask(1, 11, 1, u"5/20/2024");
    AddTask(2, 12, 1, u"5/21/2024");
    Sync(Day(2024, 5, 20), 7);
    ASSERT_EQ(FAppts.Count(), 2);
    TApptItem* kept = FAppts.GetItem(0)->Info.TaskID == 1 ? FAppts.GetItem(0) : FAppts.GetItem(1);
    // Marks the item: a new item for the same task and day would pass the comparison of pairs but
    // would lack this control.
    kept->Memo = new TControl(nullptr);

    ExecuteRaw(u"DELETE FROM Task WHERE TaskID = 2");
    AddTask(3, 13, 1, u"5/22/2024");
    Sync(Day(2024, 5, 20), 7);
    EXPECT_EQ(Occurrences(), (std::set<std::pair<Integer, TOrvDate>>{{1, Day(2024, 5, 20)}, {3, Day(2024, 5, 22)}}));
    // Compares addresses, because the item itself must survive the reload and not just its task
    // and day.
    bool found = false;
    for (int i = 0; i < FAppts.Count(); ++i)
        found = found || FAppts.GetItem(i) == kept;
    EXPECT_TRUE(found);
    EXPECT_NE(kept->Memo, nullptr);

    // A range that leaves the day out drops the item.
    Sync(Day(2024, 5, 21), 7);
    EXPECT_EQ(Occurrences(), (std::set<std::pair<Integer, TOrvDate>>{{3, Day(2024, 5, 22)}}));
}

} // namespace

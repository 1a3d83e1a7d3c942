/*
 * Checks the history query's text, the order of history rows and the loading of entries from a
 * test database. The first two need no database: they compare strings and hand-made items, the
 * order under a fixed clock. The loading test writes rows with plain SQL, reads them back through
 * MakeHistoryList and compares their fields with what the joined tables hold.
 */
#include "HistoryLink.h"

#include "Clock.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class HistoryLinkTest : public TaskDatabaseTest {
protected:
    // When and AppealID go into the statement as they are, so a caller passes a #...# date literal
    // or NULL; Desc is put in quotes here.
    void LogEntry(Integer ID, Integer ContactID, Integer TaskType, Integer Result, const WideString& When,
                  const WideString& AppealID, const WideString& Desc)
    {
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived, AppealID, "
                   u"TaskDesc) VALUES (" +
                   IntToStr(ID) + u", " + IntToStr(ContactID) + u", " + IntToStr(TaskType) + u", " +
                   IntToStr(Result) + u", " + When + u", " + AppealID + u", '" + Desc + u"')");
    }
    std::map<Integer, THistoryItem> Load(const WideString& Condition)
    {
        THistoryItemList list;
        MakeHistoryList(Db(), list, Condition);
        std::map<Integer, THistoryItem> items;
        // Copies each item, since the list owns the originals and is gone on return.
        for (int i = 0; i < list.Count(); ++i)
            items[list.GetItem(i)->HistoryID] = *list.GetItem(i);
        return items;
    }
};

TEST(HistorySqlTest, TheWhereLineComesOnlyWithACondition)
{
    WideString sql;
    MakeHistorySql({}, sql);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(sql.rfind(u"SELECT\r\n  History.HistoryID, History.ContactID,", 0), 0u);
    const WideString last = u"  LEFT JOIN Appeal\r\n    ON History.AppealID = Appeal.AppealID";
    EXPECT_EQ(sql.substr(sql.size() - last.size()), last);
    MakeHistorySql(u"Contact.ContactID = 3", sql);
    const WideString where = last + u"\r\nWhere Contact.ContactID = 3";
    EXPECT_EQ(sql.substr(sql.size() - where.size()), where);
}

TEST(HistoryOrderTest, TheNewestComesFirstAndSameDayEntriesWithoutTimeGoByType)
{
    const TOrvDate d = SafeEncodeDate(2024, 5, 20);
    // At noon an entry without a time sorts as 0.5 of its day: later than 0.25 and earlier than
    // 0.75, hence -1 and 1 below.
    TFixedClock clock(d + 0.5);
    const auto entry = [](TOrvDate Date, double Time, const char16_t* Type) {
        THistoryItem item;
        item.WhenDate = Date;
        item.WhenTime = Time;
        item.TaskTypeStr = Type;
        return item;
    };
    const struct {
        THistoryItem A;
        const char16_t* CaptionA;
        THistoryItem B;
        const char16_t* CaptionB;
        int Sign;
    } cases[] = {
        {entry(d, 0.25, u"Call"), u"Ann", entry(d - 1, 0.75, u"Call"), u"Ann", -1},
        // Without a time an entry counts as logged at the clock's time of day.
        {entry(d, -1, u"Call"), u"Ann", entry(d, 0.25, u"Call"), u"Ann", -1},
        {entry(d, -1, u"Call"), u"Ann", entry(d, 0.75, u"Call"), u"Ann", 1},
        {entry(d - 3, -1, u"letter"), u"Ann", entry(d - 3, -1, u"Call"), u"Zed", 1},
        {entry(d - 3, -1, u"Call"), u"adams", entry(d - 3, -1, u"Call"), u"Baker", -1},
    };
    for (const auto& c : cases) {
        const int sign = CompareHistoryRows(c.A, c.CaptionA, c.B, c.CaptionB);
        // Only the sign is promised, so the result is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((sign > 0) - (sign < 0), c.Sign) << c.A.WhenTime << " " << c.B.WhenTime;
    }
}

TEST_F(HistoryLinkTest, AnEntryCarriesItsJoinedTextsAndAMinuteAfterMidnightHasNoTime)
{
    ExecuteRaw(u"INSERT INTO Appeal (AppealID, Description) VALUES (8, 'Spring visit')");
    LogEntry(5, 11, 50, 2, u"#5/1/2024 00:01:00#", u"8", u"Letter");
    LogEntry(6, 12, 3, 1, u"#5/2/2024 10:30:00#", u"NULL", u"Call");

    std::map<Integer, THistoryItem> items = Load({});
    ASSERT_EQ(items.size(), 2u);
    const THistoryItem& letter = items[5];
    EXPECT_EQ(letter.ContactID, 11);
    EXPECT_EQ(letter.FileAs, u"Miller, Ann");
    EXPECT_EQ(letter.WhenDate, SafeEncodeDate(2024, 5, 1));
    // One minute is 1/1440 of a day, about 0.0007, which is under the 0.001 tolerance.
    EXPECT_EQ(letter.WhenTime, -1);
    EXPECT_EQ(letter.HistoryTypeID, IntOf(u"SELECT HistoryTypeID FROM TaskType WHERE TaskTypeID = 50"));
    EXPECT_EQ(letter.TaskTypeStr, TextOf(u"SELECT Description FROM TaskType WHERE TaskTypeID = 50"));
    EXPECT_EQ(letter.HistoryResultStr, TextOf(u"SELECT Description FROM HistoryResult WHERE HistoryResultID = 2"));
    EXPECT_EQ(letter.AppealStr, u"Spring visit");
    EXPECT_EQ(letter.TaskDesc, u"Letter");

    const THistoryItem& call = items[6];
    EXPECT_EQ(call.WhenDate, SafeEncodeDate(2024, 5, 2));
    EXPECT_NEAR(call.WhenTime, 10.5 / 24, 1e-6);
    // The left join keeps an entry whose AppealID is NULL; its text comes back empty.
    EXPECT_EQ(call.AppealStr, u"");

    items = Load(u"History.ContactID = 12");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.begin()->first, 6);
}

} // namespace

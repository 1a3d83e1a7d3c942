/*
 * Checks the pledge classification on its own with plain day numbers, then the whole calculation
 * against a test database. The second part covers what the first cannot: the pledge filter of the
 * query, null dates and the wording of the lines.
 */
#include "LateDonorReport.h"

#include "GiftTestDatabase.h"

#include <gtest/gtest.h>

TEST(LateDonorReport, DaysLateChooseTheList)
{
    const TOrvDate known = 40000;
    // The pairs 29 and 30, and 60 and 61, sit on either side of the two limits. The last row shows
    // that a pledge not received is outstanding even when its date is 90 days back.
    const struct {
        bool Received;
        TOrvDate GoodUntil;
        TLateDonorList List;
    } Cases[] = {{true, known - 29, ldGood},   {true, known - 30, ld30To60}, {true, known - 60, ld30To60},
                 {true, known - 61, ldOver60}, {true, known + 10, ldGood},   {true, 0, ldOutstanding},
                 {false, known - 90, ldOutstanding}};
    for (const auto& Case : Cases) {
        int days = 0;
        EXPECT_EQ(LateDonorListOf(Case.Received, Case.GoodUntil, known, days), Case.List)
            << known - Case.GoodUntil;
    }
}

class LateDonorReportTest : public GiftDatabaseTest {};

TEST_F(LateDonorReportTest, ContactsWithAPledgeGoToTheirLists)
{
    AddContact(10, u", FileAs, MonthlyPledge, PledgeReceived, GoodUntil", u", 'Young, Cy', 50, TRUE, #1/1/2024#");
    AddContact(11, u", FileAs, MonthlyPledge, PledgeReceived", u", 'Adams, Bob', 25, TRUE");
    // With a pledge of 0 this contact must appear in no list, although its date alone would make
    // it 90 days late.
    AddContact(12, u", FileAs, MonthlyPledge, PledgeReceived, GoodUntil", u", 'Baker, Di', 0, TRUE, #1/1/2024#");
    AddContact(13, u", FileAs, MonthlyPledge, PledgeReceived, GoodUntil", u", 'Miller, Ann', 10, TRUE, #3/1/2024#");
    TLateDonorLists lists;
    // 2024 is a leap year: January 1 to March 31 is 31 + 29 + 30 = 90 days, and March 1 to March
    // 31 is 30.
    CalcLateDonors(&Connection(), static_cast<TOrvDate>(EncodeDate(2024, 3, 31)), lists);
    ASSERT_EQ(lists[ldOutstanding].size(), 1u);
    EXPECT_EQ(lists[ldOutstanding][0].Text, u"Adams, Bob: NO GIFTS RECORDED.");
    EXPECT_EQ(lists[ldOutstanding][0].ContactID, 11);
    ASSERT_EQ(lists[ldOver60].size(), 1u);
    EXPECT_EQ(lists[ldOver60][0].Text, u"Young, Cy: (90 days late)");
    ASSERT_EQ(lists[ld30To60].size(), 1u);
    EXPECT_EQ(lists[ld30To60][0].Text, u"Miller, Ann: (30 days late)");
    EXPECT_TRUE(lists[ldGood].empty());
}

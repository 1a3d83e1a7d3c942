/*
 * Checks the window, the month sums, the labels, the chart blocks and the pledge spreading against
 * worked numbers. The first two tests only calculate; the others run on a fixture whose
 * constructor stores two contacts and eight gifts around March to May 2024. Its helper Months
 * keeps the window and the contact fixed, so that the table walk and the query can be compared on
 * the same gifts. The chart test replaces those gifts and depends on the current date being 15 May
 * 2024.
 */
#include "OrvGiftCalc.h"

#include "GiftTestDatabase.h"

namespace {

// Converts to Currency up front, so the tests compare exact amounts and not doubles.
std::vector<Currency> Amounts(std::initializer_list<double> Values)
{
    std::vector<Currency> out;
    for (double v : Values)
        out.push_back(Currency::FromDouble(v));
    return out;
}

template <class TFunction>
WideString ErrorOf(TFunction Function)
{
    // Only EOrvInternalError is caught, so another exception still fails the test. A call that
    // throws nothing returns a text that matches none of the expected messages.
    try {
        Function();
    } catch (const EOrvInternalError& e) {
        return e.Message();
    }
    return u"no EOrvInternalError";
}

TEST(GiftCalcTest, TheWindowStartsOnTheFirstDayOfItsOldestMonth)
{
    const auto day = [](Word Y, Word M, Word D) { return static_cast<TOrvDate>(EncodeDate(Y, M, D)); };
    EXPECT_EQ(GetBottomOfWindow(day(2024, 5, 31), 1), day(2024, 5, 1));
    EXPECT_EQ(GetBottomOfWindow(day(2024, 5, 31), 12), day(2023, 6, 1));
    // The day after 29 February 2024 is 1 March, and two months back from there is 1 January.
    EXPECT_EQ(GetBottomOfWindow(day(2024, 2, 29), 2), day(2024, 1, 1));
}

TEST(GiftCalcTest, SpreadingForTheAverage)
{
    struct TCase {
        const char* What;
        std::vector<Currency> In;
        int Window;
        double MonthlyPledge;
        std::vector<Currency> Out;
    };
    // Sharing needs a window shorter than the list: 4 against 6 months in the case where 300 is
    // divided by 3 to give 100 a month. In the rounding case 100 / 3 becomes 33.3333, so the three
    // shares add up to 99.9999. In the last case the newest gift is also the oldest, so 300 is
    // paid forward as 100 a month and the sharing step is not reached.
    const TCase cases[] = {
        {"the newest gift pays months forward", Amounts({0, 0, 300, 0, 0}), 5, 100, Amounts({0, 0, 100, 100, 100})},
        {"what reaches past the end is dropped", Amounts({0, 0, 0, 250, 0}), 5, 100, Amounts({0, 0, 0, 100, 100})},
        {"a gift below the pledge stays", Amounts({0, 40, 0}), 3, 100, Amounts({0, 40, 0})},
        {"a refund stays in its month", Amounts({0, 100, -30}), 3, 100, Amounts({0, 100, -30})},
        {"nothing to spread", Amounts({0, 0, 0}), 2, 100, Amounts({0, 0, 0})},
        {"the oldest gift is shared up to the next one", Amounts({300, 0, 0, 100, 0, 0}), 4, 100,
         Amounts({100, 100, 100, 100, 0, 0})},
        {"shares round to ten-thousandths", Amounts({100, 0, 0, 50}), 2, 50, Amounts({33.3333, 33.3333, 33.3333, 50})},
        {"no sharing when the window covers all months", Amounts({300, 0, 0, 100}), 4, 100, Amounts({300, 0, 0, 100})},
        {"no sharing when the newest gift is the oldest", Amounts({300, 0, 0}), 2, 100, Amounts({100, 100, 100})},
    };
    for (const TCase& c : cases) {
        // The function changes its vector in place, so each case works on a copy.
        std::vector<Currency> amounts = c.In;
        SpreadGiftsForAve(amounts, c.Window, static_cast<int>(amounts.size()), Currency::FromDouble(c.MonthlyPledge));
        EXPECT_EQ(amounts, c.Out) << c.What;
    }
}

class GiftCalcOnDatabaseTest : public GiftDatabaseTest {
protected:
    GiftCalcOnDatabaseTest()
    {
        AddContact(42, u", LastName", u", 'Miller'");
        AddContact(7, u", LastName", u", 'Smith'");
        // Gifts 2 and 5 lie on the first and last day of the window and must count. Gifts 1 and 6
        // lie outside it with large amounts, so a wrong bound shows at once.
        AddGift(1, 42, u"1/31/2024", u"1000");          // before the window
        AddGift(2, 42, u"3/1/2024", u"100");
        AddGift(3, 42, u"3/31/2024", u"50.25");
        // The appeal's part equals the whole amount, so the gift does not exceed it and can be
        // left out as not pledged.
        AddGift(4, 42, u"4/5/2024", u"30", u"30");      // an answer to an appeal only
        AddGift(5, 42, u"5/31/2024", u"20");
        AddGift(6, 42, u"6/1/2024", u"2000");           // after the window
        AddGift(7, 7, u"4/10/2024", u"70");
        AddGift(8, 7, u"3/2/2024", u"5");
    }

    std::vector<Currency> Months(bool ForOneContact, TOrvCoreGiftTable* Gifts, bool OnlyPledged,
                                 const WideString& GiftFilter = {}, const WideString& ContactFilter = {})
    {
        std::vector<Currency> amounts;
        std::vector<WideString> labels;
        // Label flags of 0 leave the labels empty. The window is the three months ending with May
        // 2024, and contact 42 matters only when ForOneContact is set.
        CalcMonthGiftData(&Connection(), ForOneContact, Gifts, OnlyPledged, amounts, labels, 0, 2024, 5, 3, GiftFilter,
                          ContactFilter, 42);
        return amounts;
    }
};

TEST_F(GiftCalcOnDatabaseTest, TheGiftTableAndTheQueryAddUpTheSameMonths)
{
    auto gifts = OpenGiftsByContactDate();
    // March holds 100 + 50.25 = 150.25.
    EXPECT_EQ(Months(true, gifts.get(), false), Amounts({150.25, 30, 20}));
    EXPECT_EQ(Months(true, gifts.get(), false, u"TRUE"), Amounts({150.25, 30, 20}));
    EXPECT_EQ(Months(true, nullptr, false), Amounts({150.25, 30, 20}));
    // Only the gift table can leave out what does not count toward the pledge.
    EXPECT_EQ(Months(true, gifts.get(), true), Amounts({150.25, 0, 20}));

    // This filter leads to the query although a gift table is given. Only the 100 in March exceeds
    // 60 within the window.
    EXPECT_EQ(Months(true, gifts.get(), false, u"Gift.Amount > 60"), Amounts({100, 0, 0}));
    EXPECT_EQ(Months(false, nullptr, false, {}, u"Contact.LastName = 'Smith'"), Amounts({5, 70, 0}));
    // Both contacts together: 150.25 + 5 in March and 30 + 70 in April.
    EXPECT_EQ(Months(false, nullptr, false), Amounts({155.25, 100, 20}));
}

TEST_F(GiftCalcOnDatabaseTest, LabelsNameTheMonthsAndTheirYears)
{
    std::vector<Currency> amounts;
    std::vector<WideString> labels;
    CalcMonthGiftData(&Connection(), true, nullptr, false, amounts, labels, glMonthName | glYear, 2024, 2, 2, {}, {}, 42);
    EXPECT_EQ(labels, (std::vector<WideString>{u"Jan-24", u"Feb-24"}));
    CalcMonthGiftData(&Connection(), true, nullptr, false, amounts, labels, glYear, 2024, 1, 2, {}, {}, 42);
    EXPECT_EQ(labels, (std::vector<WideString>{u"23", u"24"}));
    // The 13 months run from December 2023 to December 2024, so only the first is older than the
    // newest twelve.
    CalcMonthGiftData(&Connection(), true, nullptr, false, amounts, labels, glMonthName | glYearOnOld, 2024, 12, 13, {}, {},
                      42);
    EXPECT_EQ(labels.front(), u"Dec-23");
    EXPECT_EQ(labels[1], u"Jan");
    EXPECT_EQ(labels.back(), u"Dec");
}

TEST_F(GiftCalcOnDatabaseTest, RefusesWhatItCannotAddUp)
{
    std::vector<Currency> amounts;
    std::vector<WideString> labels;
    EXPECT_EQ(ErrorOf([&] {
                  CalcMonthGiftData(&Connection(), true, nullptr, false, amounts, labels, 0, 2024, 5, 0, {}, {}, 42);
              }),
              u"MonthsBack < 1");
    // The contact filter has no part in this refusal: the gifts of several contacts go to the
    // query, which cannot apply the pledge flag.
    EXPECT_EQ(ErrorOf([&] {
                  CalcMonthGiftData(&Connection(), false, nullptr, true, amounts, labels, 0, 2024, 5, 3, {},
                                    u"Contact.LastName = 'Smith'", 0);
              }),
              u"CalcMonthGiftData should not use OnlyCountPledgedGifts with a custom GiftFilter.");

    // An open table in GiftID order shows that the order is checked before the walk begins.
    TOrvCoreGiftTable byKey(nullptr);
    byKey.SetConnection(&Connection());
    byKey.SetIndexName(u"GiftID");
    byKey.Open();
    EXPECT_EQ(ErrorOf([&] {
                  CalcMonthGiftData(&Connection(), true, &byKey, false, amounts, labels, 0, 2024, 5, 3, {}, {}, 42);
              }),
              u"Internal Error: The index for GiftTable must be contact_date_asc.");
}

TEST_F(GiftCalcOnDatabaseTest, QuarterlyChartBlocksBeginOnQuarters)
{
    // Today is 15 May 2024: four quarters run from July 2023 to May 2024.
    ExecuteRaw(u"DELETE FROM Gift");
    // The dates sit on the edges of quarters: 1 July and 30 September must share the first block,
    // which gives 10 + 20 = 30.
    AddGift(11, 42, u"6/30/2023", u"1000"); // before the window
    AddGift(12, 42, u"7/1/2023", u"10");
    AddGift(13, 42, u"9/30/2023", u"20");
    AddGift(14, 42, u"11/15/2023", u"40");
    AddGift(15, 42, u"2/1/2024", u"80");
    AddGift(16, 42, u"5/15/2024", u"5");
    auto gifts = OpenGiftsByContactDate();

    std::vector<Currency> averages, blocks;
    std::vector<WideString> labels;
    // The running means are 30, 70 / 2 = 35, 150 / 3 = 50 and 155 / 4 = 38.75, returned with the
    // last one first.
    CalcChartData(&Connection(), true, gifts.get(), false, averages, blocks, labels, 4, 3, {}, {}, 42);
    EXPECT_EQ(blocks, Amounts({30, 40, 80, 5}));
    EXPECT_EQ(labels, (std::vector<WideString>{u"Jul-23", u"Oct-23", u"Jan-24", u"Apr-24"}));
    // Position 3 holds the oldest block alone, position 0 the mean of all.
    EXPECT_EQ(averages, Amounts({38.75, 50, 35, 30}));

    // Whole years are labelled by the year; the current one is incomplete.
    CalcChartData(&Connection(), true, gifts.get(), false, averages, blocks, labels, 2, 12, {}, {}, 42);
    EXPECT_EQ(labels, (std::vector<WideString>{u"23", u"24"}));
    // The 24 months would begin in June 2022, so 7 are cut and the window opens in January 2023.
    // It now includes the gift of 30 June: 1000 + 10 + 20 + 40 = 1070, and 80 + 5 = 85 for 2024.
    EXPECT_EQ(blocks, Amounts({1070, 85}));
}

} // namespace

/*
 * Tests loading, day checks and posting of a gift month against a test database. The base fixture
 * adds four contacts; each test then adds its own gifts or builds rows directly, and compares the
 * rows or counts stored gifts with SQL. Only the posting test opens the linked gift tables,
 * through the derived fixture.
 */
#include "ManualGiftMonth.h"

#include "GiftTestDatabase.h"
#include "OrvContactTable.h"
#include "OrvSysUtils.h"
#include "OrvTaskTable.h"
#include "OrvZelUtils.h"
#include "OrvQVDBUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class ManualGiftMonthTest : public GiftDatabaseTest {
protected:
    explicit ManualGiftMonthTest(bool ShippedCountries = false) : GiftDatabaseTest(ShippedCountries)
    {
        AddTaskLookups();
        // The names are not in key order, so a list sorted by name cannot be mistaken for one
        // sorted by ID.
        const struct {
            Integer ID;
            const char16_t* FileAs;
        } People[] = {{10, u"Young, Cy"}, {11, u"Adams, Bob"}, {12, u"Baker, Di"}, {13, u"Miller, Ann"}};
        for (const auto& Person : People)
            AddContact(Person.ID, u", FileAs", u", '" + WideString(Person.FileAs) + u"'");
    }

    std::vector<WideString> Partners(const TManualGiftMonth& Month)
    {
        std::vector<WideString> names;
        // Starts at 1 to leave out the header, so the first entry is grid row 1. The separator
        // appears with its dashes on both sides of the bar.
        for (std::size_t r = 1; r < Month.Rows().size(); ++r)
            names.push_back(Month.Rows()[r].Partner + u"|" + Month.Rows()[r].Day);
        return names;
    }

    ~ManualGiftMonthTest() override
    {
        // The gift table goes first, then the tables it was opened with. The base class is
        // destroyed after this, so its database is still there.
        FGifts.reset();
        FTasks.reset();
        FContacts.reset();
    }

    int Count(const WideString& SQL)
    {
        Variant value;
        GetSqlResult(&Connection(), SQL, value);
        return value.AsInteger();
    }

    std::unique_ptr<TOrvContactTable> FContacts;
    std::unique_ptr<TOrvTaskTable> FTasks;
    std::unique_ptr<TOrvGiftTable> FGifts;
};

// The contact table's rules run on a post, so they need the shipped countries.
class ManualGiftPostTest : public ManualGiftMonthTest {
protected:
    ManualGiftPostTest() : ManualGiftMonthTest(true) {}
};

} // namespace

TEST_F(ManualGiftMonthTest, MarchListsNewPartnersAboveAndLastYearsBelowTheSeparator)
{
    AddGift(1, 10, u"3/5/2007", u"20");  // gave in March 2007: below
    AddGift(2, 11, u"2/20/2007", u"30"); // only February 2007: not listed
    AddGift(3, 12, u"3/9/2008", u"40");  // first gift in March 2008: above
    AddGift(4, 12, u"3/19/2008", u"45"); // second gift: a second row
    AddGift(5, 13, u"9/1/2007", u"10");  // in the year before: below, empty
    TManualGiftMonth month;
    // The earlier range runs from 3/1/2007 through 2/29/2008, which takes in Young's gift and
    // leaves out the one from February 2007.
    month.Load(&Connection(), 2008, 3);
    EXPECT_EQ(Partners(month), (std::vector<WideString>{u"Baker, Di|9", u"Baker, Di|19",
                                                        WideString(GiftEntrySeparatorText) + u"|" +
                                                            WideString(GiftEntrySeparatorText),
                                                        u"Miller, Ann|", u"Young, Cy|"}));
    // The header and two Baker rows come first, which puts the separator at 3.
    EXPECT_EQ(month.Separator(), 3);
    EXPECT_EQ(month.Rows()[1].GiftID, 3);
    // Only the month's own gifts count, 40 + 45; earlier gifts bring in their partners but no
    // amounts.
    EXPECT_EQ(month.Total(), Money(85));

    // Another gift for a partner adds an empty row below it; a new partner
    // goes above the separator at its place by name.
    EXPECT_EQ(month.AddGiftFor(4), 5);
    // Row 4 lies below the separator, so this insertion leaves the separator at 3.
    EXPECT_EQ(month.Rows()[5].Partner, u"Miller, Ann");
    // Adams sorts before Baker and takes the first place of the upper region, which moves the
    // separator from 3 to 4.
    EXPECT_EQ(month.AddNewInvestor(11, u"Adams, Bob", true), 1);
    EXPECT_EQ(month.Separator(), 4);
}

TEST_F(ManualGiftMonthTest, DaysAreCheckedAgainstTheMonthsLength)
{
    TManualGiftMonth month;
    month.Reset(2008, 2);
    // The only partner above the separator, so its row is 1.
    month.AddNewInvestor(10, u"Young, Cy", true);
    // February 2008 has 29 days, so 29 and 30 sit on either side of the upper limit, as 1 and 0 do
    // of the lower one.
    const struct {
        const char16_t* Day;
        bool Good;
    } Cases[] = {{u"", true}, {u"1", true}, {u"29", true}, {u"30", false}, {u"0", false}};
    for (const auto& Case : Cases) {
        month.Row(1).Day = Case.Day;
        EXPECT_EQ(month.FirstBadDayRow() < 0, Case.Good) << Utf16ToUtf8(Case.Day);
    }
    month.Row(1).Day = u"30";
    try {
        month.CheckDateEntries();
        FAIL();
    } catch (const EOrvUserError& Error) {
        EXPECT_EQ(Error.Message(), u"The day must be between 1 and 29.");
    }
    month.Row(1).Day = u"x";
    // Text that is no number is found as a bad row just like 30 is, but raises another exception
    // type.
    EXPECT_EQ(month.FirstBadDayRow(), 1);
    EXPECT_THROW(month.CheckDateEntries(), EConvertError);
}

TEST_F(ManualGiftPostTest, PostingAppendsChangesAndDeletesGifts)
{
    // Last year's gift gives Young an empty row below the separator, which the test fills in.
    AddGift(1, 10, u"3/5/2007", u"20");
    AddGift(2, 12, u"3/9/2008", u"40");
    AddGift(3, 12, u"3/19/2008", u"45");
    OpenLinkedGiftTables(FContacts, FTasks, FGifts);
    TManualGiftMonth month;
    month.Load(&Connection(), 2008, 3);
    // Rows: 1 Baker 9th, 2 Baker 19th, 3 separator, 4 Young.
    month.Row(1).Amount = u"";  // cleared: deleted
    month.Row(2).Amount = u"0"; // zero: deleted
    month.Row(4).Amount = OrvZelCurrToStr(Money(12.5)); // new, no day: the first
    month.Post(FGifts.get(), true);
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE GiftID IN (2, 3)"), 0);
    // The row outlives its gift and only loses the key.
    EXPECT_EQ(month.Row(1).GiftID, 0);
    // Post wrote the missing day back into the row, matching the 3/1/2008 looked for below.
    EXPECT_EQ(month.Row(4).Day, u"1");
    ASSERT_NE(month.Row(4).GiftID, 0);
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE ContactID = 10 AND GiftDate = #3/1/2008# AND "
                    u"Amount = 12.5 AND AvailableOnWeb = TRUE AND GiftID = " +
                    IntToStr(month.Row(4).GiftID)),
              1);

    // A changed day moves the stored gift.
    month.Row(4).Day = u"15";
    // The key kept from the first post makes this an update. Rows 1 and 2 have no key and an empty
    // or zero amount, so they are skipped, and the False reaches no gift because none is appended.
    month.Post(FGifts.get(), false);
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE ContactID = 10 AND GiftDate = #3/15/2008#"), 1);
}

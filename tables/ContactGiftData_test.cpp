/*
 * Runs SetContactGiftData against a test database and checks the summary columns it leaves on the
 * contact. Each test inserts contacts and gifts with SQL, calls Recompute, which reloads both
 * tables, goes to the contact, recalculates and posts, and then reads the columns back through
 * DateOf and AmountOf. The two tables are opened once per test and reused, so a test can add gifts
 * between two runs. The last test leaves Recompute aside and checks the two refusals.
 */
#include "ContactGiftData.h"

#include "GiftTestDatabase.h"
#include "OrvCoreContactTable.h"
#include "UnicodeText.h"

namespace {

// Today, and the known-until gift date, is 15 May 2024 (no gift download).
class ContactGiftDataTest : public GiftDatabaseTest {
protected:
    void Recompute(Integer ContactID, TOrvDate* OldGoodUntil = nullptr)
    {
        // The tables are opened on the first call and kept for later ones, so a test that
        // recomputes for several contacts or after new gifts works on the same pair.
        if (!FContacts) {
            FContacts = std::make_unique<TOrvCoreContactTable>(nullptr);
            FContacts->SetConnection(&Connection());
            FContacts->Open();
            FGifts = OpenGiftsByContactDate();
        }
        // Tests insert and update rows with SQL behind the open tables, so both are read again
        // before anything is calculated.
        FContacts->Requery();
        FGifts->Requery();
        FContacts->ForceID(ContactID);
        SetContactGiftData(FContacts.get(), FGifts.get(), OldGoodUntil);
        // SetContactGiftData leaves posting to its caller and enters edit mode only for a real
        // change, so there may be nothing to post.
        if (FContacts->InEditMode())
            FContacts->Post();
    }
    TOrvDate DateOf(const char16_t* Column) const
    {
        // An empty date reads as 0, which is what the tests compare with to see that a date was
        // cleared or never set.
        TField* field = FContacts->FieldByName(Column);
        return field->IsNull() ? 0 : GetOrvDate(field->AsDateTime());
    }
    Currency AmountOf(const char16_t* Column) const
    {
        // An empty amount reads as zero, so these checks do not tell an empty column from a stored
        // 0.
        TField* field = FContacts->FieldByName(Column);
        return field->IsNull() ? Currency() : field->AsCurrency();
    }

    std::unique_ptr<TOrvCoreContactTable> FContacts;
    std::unique_ptr<TOrvCoreGiftTable> FGifts;
};

// A gift pays for amount / pledge x frequency months of 30.4375 days, counted from the gift date.
// 300 at 100 a month gives 3 months, 91.3125 days, cut to 91: 1 March becomes 31 May 2024. 50 at
// 100 would be half a month but is raised to one, 30 days. 10000 at 10 would be 1000 months and
// stops at 15 May 2029, five years after today.
TEST_F(ContactGiftDataTest, GoodUntilCoversTheMonthsTheLastPledgeGiftPaysFor)
{
    struct TCase {
        const char* What;
        Integer ContactID;
        const char16_t* Pledge; // amount, frequency
        const char16_t* Gift;
        const char16_t* StoredGoodUntil;
        // GoodUntil is the date expected in the column afterwards, OldGoodUntil the one handed
        // back through the pointer. They differ where another date was stored: contact 42 gets 31
        // March but reports 1 April.
        TOrvDate GoodUntil, OldGoodUntil;
    };
    const TCase cases[] = {
        {"three months, 3 x 30.4375 days truncated", 41, u"100, 1", u"300", u"NULL", Day(2024, 3, 1) + 91,
         Day(2024, 3, 1) + 91},
        {"a gift below the pledge still pays one month", 42, u"100, 1", u"50", u"#4/1/2024#", Day(2024, 3, 1) + 30,
         Day(2024, 4, 1)},
        {"at most five years ahead", 43, u"10, 1", u"10000", u"#1/1/2040#", Day(2029, 5, 15), Day(2029, 5, 15)},
        {"a quarterly gift pays three months", 44, u"300, 3", u"300", u"NULL", Day(2024, 3, 1) + 91,
         Day(2024, 3, 1) + 91},
    };
    for (const TCase& c : cases) {
        // The extra columns and values continue lists that AddContact has begun, hence the leading
        // commas. Dates between # signs have the month first.
        AddContact(c.ContactID, u", PledgeAmount, PledgeFrequency, GoodUntil",
                   u", " + WideString(c.Pledge) + u", " + c.StoredGoodUntil);
        // With one gift per contact, the contact's key serves as the gift's key too.
        AddGift(c.ContactID, c.ContactID, u"3/1/2024", c.Gift);
    }
    // All contacts and gifts exist before the first run, so each calculation has to pick its own
    // contact's gifts out of the others.
    for (const TCase& c : cases) {
        // No case expects -1, so a run that fails to fill in the old date shows up as a mismatch.
        TOrvDate old = -1;
        Recompute(c.ContactID, &old);
        EXPECT_EQ(DateOf(u"GoodUntil"), c.GoodUntil) << c.What;
        EXPECT_EQ(old, c.OldGoodUntil) << c.What;
    }
}

TEST_F(ContactGiftDataTest, WithoutGiftsTheSummaryIsCleared)
{
    // Every column that must be cleared starts with a value; otherwise the checks below would pass
    // even if nothing were written.
    AddContact(42, u", PledgeAmount, PledgeFrequency, FirstGiftDate, LastGiftDate, GoodUntil, LastDateInAve, "
                   u"YearTotal, PrevYearTotal, LifetimeTotal, TwelveMonthTotal, LargestGift, LastGiftAmount, "
                   u"AveMonthlyGift",
               u", 100, 1, #1/1/2023#, #1/1/2024#, #2/1/2024#, #5/31/2024#, 5, 5, 5, 5, 5, 5, 5");
    Recompute(42);
    for (const char16_t* column : {u"FirstGiftDate", u"LastGiftDate", u"GoodUntil", u"LastDateInAve"})
        EXPECT_EQ(DateOf(column), 0) << Utf16ToUtf8(column);
    for (const char16_t* column : {u"YearTotal", u"PrevYearTotal", u"LifetimeTotal", u"TwelveMonthTotal",
                                   u"LargestGift", u"LastGiftAmount", u"AveMonthlyGift"})
        EXPECT_EQ(AmountOf(column), Currency()) << Utf16ToUtf8(column);
    // The monthly pledge comes from the pledge, not from gifts: 100 with frequency 1 is 100 a
    // month, and it stays when the gift columns are cleared.
    EXPECT_EQ(AmountOf(u"MonthlyPledge"), Money(100));
}

TEST_F(ContactGiftDataTest, WithoutPledgeTheAverageIsATwelfthOfTheTwelveMonthTotal)
{
    AddContact(42);
    AddGift(1, 42, u"4/30/2023", u"999"); // older than twelve months
    AddGift(2, 42, u"5/2/2023", u"200");  // the twelfth month back
    AddGift(3, 42, u"6/1/2023", u"400");
    AddGift(4, 42, u"1/10/2024", u"600");
    Recompute(42);
    EXPECT_EQ(DateOf(u"FirstGiftDate"), Day(2023, 4, 30));
    EXPECT_EQ(DateOf(u"LastGiftDate"), Day(2024, 1, 10));
    EXPECT_EQ(AmountOf(u"LastGiftAmount"), Money(600));
    EXPECT_EQ(AmountOf(u"LargestGift"), Money(999));
    // 999 + 200 + 400 + 600 = 2199. By calendar year that is 600 in 2024 and 999 + 200 + 400 =
    // 1599 in 2023.
    EXPECT_EQ(AmountOf(u"LifetimeTotal"), Money(2199));
    EXPECT_EQ(AmountOf(u"YearTotal"), Money(600));
    EXPECT_EQ(AmountOf(u"PrevYearTotal"), Money(1599));
    // No gift yet this month: the twelve months are May 2023 to April 2024.
    EXPECT_EQ(AmountOf(u"TwelveMonthTotal"), Money(1200));
    // 200 + 400 + 600 = 1200, and a twelfth of it is 100. The 999 of 30 April 2023 falls one day
    // before the window.
    EXPECT_EQ(AmountOf(u"AveMonthlyGift"), Money(100));
    // The average is dated to the end of the current month, although the twelve months added up
    // here end with April.
    EXPECT_EQ(DateOf(u"LastDateInAve"), Day(2024, 5, 31));
    EXPECT_EQ(DateOf(u"GoodUntil"), 0);
    EXPECT_EQ(AmountOf(u"MonthlyPledge"), Currency());

    // A gift this month: the twelve months are June 2023 to May 2024.
    AddGift(5, 42, u"5/3/2024", u"100");
    // The window has moved on by a month: the 200 of 2 May 2023 drops out and the new 100 comes
    // in, so 400 + 600 + 100 = 1100, and 1100 / 12 is 91.6667 to four decimals.
    Recompute(42);
    EXPECT_EQ(AmountOf(u"TwelveMonthTotal"), Money(1100));
    EXPECT_EQ(AmountOf(u"AveMonthlyGift"), Money(91.6667));

    // A second recomputation finds nothing to change.
    FContacts->ForceID(42);
    // Called directly, because Recompute would post and so end the edit mode this check looks for.
    SetContactGiftData(FContacts.get(), FGifts.get(), nullptr);
    EXPECT_FALSE(FContacts->InEditMode());
}

TEST_F(ContactGiftDataTest, PledgeAverageOverTheWindowOfCountingGifts)
{
    struct TCase {
        const char* What;
        Integer ContactID;
        const char16_t* Pledge; // amount, frequency
        std::vector<std::pair<const char16_t*, const char16_t*>> Gifts;
        // The expected monthly average; 0 stands for no average at all, in which case
        // LastDateInAve must be empty too.
        double Average;
    };
    const TCase cases[] = {
        {"a new partner's window starts with the first gift", 41, u"100, 1",
         {{u"2/5/2024", u"100"}, {u"3/5/2024", u"100"}, {u"4/5/2024", u"100"}}, 100},
        {"no counting gift inside the window", 42, u"100, 1", {{u"1/1/2020", u"100"}}, 0},
        {"a quarterly gift before the window pays for its first months", 43, u"300, 3",
         {{u"1/10/2023", u"300"},
          {u"4/10/2023", u"300"},
          {u"7/10/2023", u"300"},
          {u"10/10/2023", u"300"},
          {u"1/10/2024", u"300"},
          {u"4/10/2024", u"300"}},
         100},
        {"a missed quarter lowers the average", 44, u"300, 3",
         {{u"1/10/2023", u"300"}, {u"4/10/2023", u"300"}, {u"10/10/2023", u"300"}, {u"1/10/2024", u"300"},
          {u"4/10/2024", u"300"}},
         80},
    };
    // Raised before each use, so gift keys start at 101 and stay distinct across all contacts.
    Integer giftID = 100;
    for (const TCase& c : cases) {
        AddContact(c.ContactID, u", PledgeAmount, PledgeFrequency", u", " + WideString(c.Pledge));
        for (const auto& [day, amount] : c.Gifts)
            AddGift(++giftID, c.ContactID, day, amount);
    }
    // An answer to an appeal only does not count toward a monthly pledge.
    AddGift(++giftID, 42, u"4/1/2024", u"50", u"50");
    // The first case spreads 300 over February to April, giving 100. The quarterly partner who
    // gave every quarter also reaches 100, while the same pledge without the July gift comes to
    // 80.
    for (const TCase& c : cases) {
        Recompute(c.ContactID);
        EXPECT_EQ(AmountOf(u"AveMonthlyGift"), Money(c.Average)) << c.What;
        EXPECT_EQ(DateOf(u"LastDateInAve"), c.Average > 0 ? Day(2024, 5, 31) : 0) << c.What;
    }
}

TEST_F(ContactGiftDataTest, AppealsSinceTheLastGiftAreCountedWhenItChanges)
{
    AddTaskLookups();
    AddContact(42);
    AddGift(1, 42, u"3/1/2024", u"100");
    int historyID = 0;
    for (const char16_t* entry : {u"#2/1/2024#, 3", u"#3/1/2024#, 3", u"#3/2/2024#, 3", u"#4/1/2024#, 3",
                                  u"#4/2/2024#, NULL"})
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, WhenArchived, AppealID) VALUES (" +
                   IntToStr(++historyID) + u", 42, " + entry + u")");
    Recompute(42);
    // Only 2 March and 1 April count. The entry of 1 February is older than the last gift, the one
    // of 1 March falls on the same day, and the one of 2 April has no appeal.
    EXPECT_EQ(FContacts->GetQAppealsSinceLastGift(), 2);

    // Unchanged while the last gift stays.
    ExecuteRaw(u"UPDATE Contact SET AppealsSinceLastGift = 7 WHERE ContactID = 42");
    // A fresh count would give 2 again, so a 7 that survives shows that the count was not
    // repeated.
    Recompute(42);
    EXPECT_EQ(FContacts->GetQAppealsSinceLastGift(), 7);
}

TEST_F(ContactGiftDataTest, RefusesWithoutAContactOrWithAnotherIndex)
{
    auto contacts = std::make_unique<TOrvCoreContactTable>(nullptr);
    contacts->SetConnection(&Connection());
    contacts->Open();
    auto gifts = OpenGiftsByContactDate();
    try {
        // The contact table is still empty here. The line after the call is reached only if
        // nothing was thrown, and then it fails the test.
        SetContactGiftData(contacts.get(), gifts.get(), nullptr);
        ADD_FAILURE() << "an empty contact table was taken";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"No Contact to set gift data for.");
    }

    AddContact(42);
    // Now there is a current contact, so the index of the gift table is the only thing left to
    // refuse.
    contacts->Requery();
    TOrvCoreGiftTable byKey(nullptr);
    byKey.SetConnection(&Connection());
    byKey.SetIndexName(u"GiftID");
    byKey.Open();
    try {
        SetContactGiftData(contacts.get(), &byKey, nullptr);
        ADD_FAILURE() << "a gift table in key order was taken";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: CalcGiftTable has wrong index (GiftID)");
    }
}

} // namespace

/*
 * Tests the gift tables against a test database, in two layers. The core tests check seek order,
 * typed columns and the pledge rule; the GiftRulesTest cases check what a post or delete does
 * beyond storing the row. Those cases share three linked tables: a gift posted through the gift
 * table changes the contact table's giving summary and may add a row to the task table. Each rule
 * is switched on or off by connection settings, so a test sets the switches before it gives the
 * gift it checks.
 */
#include "OrvGiftTable.h"

#include "GiftTestDatabase.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvDateCurrency.h"
#include "OrvTaskTable.h"

namespace {

// Needs no database: the table is never opened, so the change type, command text and merge fields
// must all come from its constructor.
TEST(CoreGiftTableTest, AGiftTableOfChannelGiftMatchedByContactDateAndAmount)
{
    TOrvCoreGiftTable gifts(nullptr);
    EXPECT_EQ(gifts.GetZelDataChangeType(), scGift);
    EXPECT_EQ(gifts.CommandText(), u"Gift");
    EXPECT_EQ(gifts.GetMergeFields()->CommaText(), u"ContactID,GiftDate,Amount,OrgDonationID");
}

class CoreGiftTableOnDatabaseTest : public GiftDatabaseTest {};

TEST_F(CoreGiftTableOnDatabaseTest, SeeksByContactThenDateOnContactDateAsc)
{
    AddContact(7);
    AddContact(42);
    // The IDs follow neither contact nor date. Walking contact 42 from February in ID order would
    // give 1, 4, so the expected 4, 1 can only come from the date order.
    AddGift(1, 42, u"3/1/2024", u"30");
    AddGift(2, 7, u"2/1/2024", u"70");
    AddGift(3, 42, u"1/15/2024", u"10");
    AddGift(4, 42, u"2/10/2024", u"20");
    AddGift(5, 7, u"4/1/2024", u"71");
    auto gifts = OpenGiftsByContactDate();

    // No gift of contact 42 falls on 1 February, so soAfterEQ lands on the next key, gift 4 of 10
    // February. Gift 3 of 15 January lies before the key and is not walked.
    ASSERT_TRUE(gifts->Seek(VarArrayOf({Variant(42), Variant::FromDateTime(Day(2024, 2, 1))}), soAfterEQ));
    std::vector<Integer> walked;
    for (; !gifts->Eof() && gifts->GetQContactID() == 42; gifts->Next())
        walked.push_back(gifts->GetQID());
    EXPECT_EQ(walked, (std::vector<Integer>{4, 1}));

    // The key is that of gift 3, the first of contact 42, and soBefore excludes the key itself.
    // Contact ranks before date, so the row before is contact 7's gift of 1 April, although its
    // date is later.
    ASSERT_TRUE(gifts->Seek(VarArrayOf({Variant(42), Variant::FromDateTime(Day(2024, 1, 15))}), soBefore));
    EXPECT_EQ(gifts->GetQID(), 5); // the last gift of the contact before
    // Contact 42 is the highest with gifts, so nothing lies at or after contact 43 and the seek
    // reports failure.
    EXPECT_FALSE(gifts->Seek(VarArrayOf({Variant(43), Variant::FromDateTime(0)}), soAfterEQ));
}

TEST_F(CoreGiftTableOnDatabaseTest, TypedColumnsReadAndWriteTheirValues)
{
    AddContact(42);
    // DesignationID refers to a row of Designation, so row 9 is there before the gift that names
    // it is posted.
    ExecuteRaw(u"INSERT INTO Designation (DesignationID, OrganizationID, OrgDesignationID) VALUES (9, 0, '1')");
    auto gifts = OpenGiftsByContactDate();
    gifts->Append();
    gifts->SetQContactID(42);
    gifts->SetQGiftDate(Day(2024, 3, 1));
    // Currency keeps four decimals, and all four must survive the way to the database and back.
    gifts->SetQAmount(Money(12.3456));
    gifts->SetQOrgDonationID(u"D-1");
    gifts->SetQOrgMotivationID(u"M7");
    gifts->SetQAppealID(3);
    gifts->SetQAppealAmount(Money(2.5));
    gifts->SetQDesignationID(9);
    gifts->SetQDonorAccountID(0);
    gifts->Post();
    const Integer id = gifts->GetQID();

    // A second table reads the row, so the values checked come from the database and not from the
    // buffer they were written in.
    auto again = OpenGiftsByContactDate();
    ASSERT_TRUE(again->GotoID(id));
    EXPECT_EQ(again->GetQGiftDate(), Day(2024, 3, 1));
    EXPECT_EQ(again->GetQAmount(), Money(12.3456));
    EXPECT_EQ(again->GetQOrgDonationID(), u"D-1");
    EXPECT_EQ(again->GetQOrgMotivationID(), u"M7");
    EXPECT_EQ(again->GetQAppealID(), 3);
    EXPECT_EQ(again->GetQAppealAmount(), Money(2.5));
    EXPECT_EQ(again->GetQOrganizationID(), 0);
    EXPECT_EQ(again->GetQDesignationID(), 9);
    EXPECT_EQ(again->GetQDonorAccountID(), 0);
    // The getter gives 0 for no donor account, so only the raw field shows that the 0 set above
    // was stored as Null.
    EXPECT_TRUE(again->FieldByName(u"DonorAccountID")->IsNull());
    EXPECT_EQ(again->SyncItemDescription(), OrvCurrToStr(Money(12.3456)));

    // No appeal is stored as Null, since AppealID refers to a row of Appeal.
    again->Edit();
    again->SetQAppealID(0);
    again->Post();
    EXPECT_TRUE(again->FieldByName(u"AppealID")->IsNull());
    EXPECT_EQ(again->GetQAppealID(), 0);
}

TEST_F(CoreGiftTableOnDatabaseTest, WhetherAGiftCountsTowardThePledge)
{
    // Contact 42 pledges 100 every month and contact 43 pledges 1200 every 12 months, the
    // frequency from which an appeal gift counts even with the setting off.
    AddContact(42, u", PledgeAmount, PledgeFrequency", u", 100, 1");
    AddContact(43, u", PledgeAmount, PledgeFrequency", u", 1200, 12");
    TTestZelConnection& connection = Connection();
    struct TCase {
        Integer ContactID;
        double Amount, AppealAmount;
        bool AppealsCount, Counts;
    };
    // The sizes are compared without their signs: for the refund, 50 is more than 20 and it
    // counts, while -50 > -20 would be false. For 50/50 the first test fails, so the setting and
    // then the frequency decide. The gift of 0 fails all three for contact 42.
    const TCase cases[] = {
        {42, 50, 0, false, true},     // no appeal
        {42, 50, 20, false, true},    // more than the appeal
        {42, -50, -20, false, true},  // a refund of more than the appeal
        {42, 50, 50, false, false},   // only an answer to an appeal
        {42, 50, 50, true, true},     // ... which counts by the setting
        {43, 50, 50, false, true},    // ... or for a yearly pledge
        {99, 50, 50, false, false},   // no such contact: no pledge
        {42, 0, 0, false, false},     // nothing given
    };
    for (const TCase& c : cases) {
        // Set for every case, since the setting stays on the connection and would otherwise carry
        // over to the next case.
        connection.SetBoolProp(skAppealsCountTowardPledge, c.AppealsCount);
        EXPECT_EQ(GiftCountsTowardPledge(&connection, c.ContactID, Money(c.Amount), Money(c.AppealAmount)), c.Counts)
            << c.ContactID << " " << c.Amount << "/" << c.AppealAmount;
    }
}

// The gift rules on a database whose contact table runs its own rules.
// Today is 15 May 2024.
class GiftRulesTest : public GiftDatabaseTest {
protected:
    GiftRulesTest() : GiftDatabaseTest(true)
    {
        AddTaskLookups();
        OpenLinkedGiftTables(FContacts, FTasks, FGifts);
    }
    // The gift table goes first because it links to the other two. All three are gone before the
    // base class is destroyed. A test may already have reset one of them, and resetting an empty
    // pointer does nothing.
    ~GiftRulesTest() override
    {
        FGifts.reset();
        FTasks.reset();
        FContacts.reset();
    }

    // A contact with a pledge ("amount, frequency, received") and other
    // columns ("name = value, ..."); the contact table re-reads it.
    void AddPartner(Integer ID, const WideString& Pledge = u"NULL, 0, False", const WideString& Columns = {},
                    const WideString& Values = {})
    {
        // Pledge fills the three pledge columns in the order they are named here. Columns and
        // Values are appended as they stand, so each begins with a comma and both list their items
        // in the same order.
        AddContact(ID, u", LastName, PledgeAmount, PledgeFrequency, PledgeReceived" + Columns,
                   u", 'Partner" + IntToStr(ID) + u"', " + Pledge + Values);
        FContacts->Requery();
    }
    // Posts through the gift table, so the before-post and after-post rules both run. The new gift
    // stays the current row, and callers go on to edit or delete it without seeking.
    Integer Give(Integer ContactID, TOrvDate Day, double Amount)
    {
        FGifts->Append();
        FGifts->SetQContactID(ContactID);
        FGifts->SetQGiftDate(Day);
        FGifts->SetQAmount(Money(Amount));
        FGifts->Post();
        return FGifts->GetQID();
    }
    // Lists only tasks of type 2 dated 15 May 2024, the day the fixture takes as today. A task of
    // another type or day does not show here.
    std::vector<WideString> TasksOf(Integer ContactID)
    {
        TOrvStringList list;
        GetSqlStringListBasedOnFirstField(Connection().CheckEngine(),
                                          u"SELECT TaskDesc FROM Task WHERE ContactID = " + IntToStr(ContactID) +
                                              u" AND TaskTypeID = 2 AND WhenDate = #5/15/2024#",
                                          &list);
        std::vector<WideString> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Strings(i));
        return out;
    }
    // Also moves the contact table to this contact. A contact whose summary was never computed
    // gives zero.
    Currency LifetimeTotalOf(Integer ContactID)
    {
        FContacts->ForceID(ContactID);
        return FContacts->FieldByName(u"LifetimeTotal")->AsCurrency();
    }

    std::unique_ptr<TOrvContactTable> FContacts;
    std::unique_ptr<TOrvTaskTable> FTasks;
    std::unique_ptr<TOrvGiftTable> FGifts;
};

TEST_F(GiftRulesTest, WebAndAppealFieldsAreNormalisedBeforePost)
{
    AddPartner(42);
    Connection().SetBulkGiftLoad(true); // the rules of the post alone
    struct TCase {
        const char* What;
        double Amount;
        Integer AppealID;
        double AppealAmount;
        const char16_t* OrgDonationID;
        bool OnWeb, Personally;
        Integer WantAppealID;
        double WantAppealAmount;
        bool WantOnWeb, WantPersonally;
    };
    // A part of 80 on a gift of 50 is cut to 50; a part of 30 on a refund of -50 keeps its size
    // and takes the gift's sign, -30. On a gift of 0 the part of 20 is cut to 0, and a part of 0
    // takes the AppealID with it.
    const TCase cases[] = {
        {"the appeal's part is at most the gift", 50, 3, 80, u"", false, false, 3, 50, false, false},
        {"a refund takes back the appeal's part", -50, 3, 30, u"", false, false, 3, -30, false, false},
        {"a gift takes the appeal's part as positive", 50, 3, -20, u"", false, false, 3, 20, false, false},
        {"no appeal amount clears the appeal", 50, 3, 0, u"", false, false, 0, 0, false, false},
        {"a gift of nothing clears the appeal", 0, 3, 20, u"", false, false, 0, 0, false, false},
        {"no appeal, no appeal amount", 50, 0, 20, u"", false, false, 0, 0, false, false},
        {"a downloaded gift is on the web", 50, 0, 0, u"D-7", false, true, 0, 0, true, false},
        {"a gift on the web was not received personally", 50, 0, 0, u"", true, true, 0, 0, true, false},
        {"a gift received personally", 50, 0, 0, u"", false, true, 0, 0, false, true},
    };
    for (const TCase& c : cases) {
        FGifts->Append();
        FGifts->SetQContactID(42);
        FGifts->SetQGiftDate(Day(2024, 5, 1));
        FGifts->SetQAmount(Money(c.Amount));
        FGifts->SetQAppealID(c.AppealID);
        FGifts->SetQAppealAmount(Money(c.AppealAmount));
        // The two web rules build on each other: D-7 puts the gift on the web, and being on the
        // web clears PersonallyReceived. In the reverse order the downloaded gift would end up as
        // both.
        FGifts->SetQOrgDonationID(c.OrgDonationID);
        FGifts->SetQAvailableOnWeb(c.OnWeb);
        FGifts->SetQPersonallyReceived(c.Personally);
        FGifts->Post();
        EXPECT_EQ(FGifts->GetQAppealID(), c.WantAppealID) << c.What;
        EXPECT_EQ(FGifts->GetQAppealAmount(), Money(c.WantAppealAmount)) << c.What;
        EXPECT_EQ(FGifts->GetQAvailableOnWeb(), c.WantOnWeb) << c.What;
        EXPECT_EQ(FGifts->GetQPersonallyReceived(), c.WantPersonally) << c.What;
    }
    // The bookkeeping was suspended: no summary, no thank-you.
    EXPECT_EQ(LifetimeTotalOf(42), Currency());
    EXPECT_TRUE(TasksOf(42).empty());
}

TEST_F(GiftRulesTest, TheGivingSummaryFollowsTheGiftsThatMoveIt)
{
    AddPartner(41);
    AddPartner(42);
    // Keeps thank-you tasks out of this test; the giving summary must follow the gifts even with
    // the automation off.
    Connection().SetBoolProp(skGiftAutomation, false);
    const Integer gift = Give(42, Day(2024, 3, 1), 100);
    Give(42, Day(2024, 4, 1), 50);
    EXPECT_EQ(LifetimeTotalOf(42), Money(150));
    FContacts->ForceID(42);
    EXPECT_EQ(FContacts->GetQLastGiftDate(), Day(2024, 4, 1));

    // A column that does not move the summary leaves the contact alone.
    ExecuteRaw(u"UPDATE Contact SET LifetimeTotal = 1 WHERE ContactID = 42");
    FContacts->Requery();
    ASSERT_TRUE(FGifts->GotoID(gift));
    FGifts->Edit();
    FGifts->SetQOrgMotivationID(u"M1");
    FGifts->Post();
    EXPECT_EQ(LifetimeTotalOf(42), Money(1));

    // The total is summed afresh from the gifts, 120 + 50 = 170. Adding the change of 20 to the
    // stored marker would give 21.
    FGifts->Edit();
    FGifts->SetQAmount(Money(120));
    FGifts->Post();
    EXPECT_EQ(LifetimeTotalOf(42), Money(170));

    // A gift moved to another contact moves both summaries.
    FGifts->Edit();
    // The old contact has to be remembered from before the edit, since the posted row names only
    // the new one. Contact 41 gains the 120 and contact 42 keeps its other gift of 50.
    FGifts->SetQContactID(41);
    FGifts->Post();
    EXPECT_EQ(LifetimeTotalOf(41), Money(120));
    EXPECT_EQ(LifetimeTotalOf(42), Money(50));

    // The current gift is the one just moved, the only gift of contact 41, so its total returns to
    // zero and its last gift date to 0, meaning none.
    FGifts->Delete();
    EXPECT_EQ(LifetimeTotalOf(41), Currency());
    FContacts->ForceID(41);
    EXPECT_EQ(FContacts->GetQLastGiftDate(), 0);
}

TEST_F(GiftRulesTest, AGiftNeedsItsContactTableUnlessTheBookkeepingIsSuspended)
{
    AddPartner(42);
    FGifts->SetContactTable(nullptr);
    // Caught by hand because both the exact class and the message matter. The more specific class
    // is caught first; after the handler for Exception it would not be reached.
    try {
        Give(42, Day(2024, 5, 1), 10);
        ADD_FAILURE() << "a gift was posted without its contact table";
    } catch (const EOrvInternalError&) {
        ADD_FAILURE() << "the plain exception class was expected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: No Contact Table assigned.");
    }

    // The table a link followed is gone: the link forgets it.
    FGifts->SetContactTable(FContacts.get());
    FContacts.reset();
    EXPECT_EQ(FGifts->GetContactTable(), nullptr);

    // With the switch on, neither the post nor the delete asks for the contact table, which is
    // gone by now. An exception from either would fail the test.
    Connection().SetBulkGiftLoad(true);
    Give(42, Day(2024, 5, 2), 10);
    FGifts->Delete();
}

TEST_F(GiftRulesTest, ARecentNewGiftLeavesTheThankYouItsContactCallsFor)
{
    // The expected texts use the same formatting function, so they do not depend on how it writes
    // an amount.
    const WideString amount50 = OrvCurrToStr(Money(50));
    const WideString amount150 = OrvCurrToStr(Money(150));
    struct TCase {
        const char* What;
        Integer ContactID;
        const char16_t* Pledge;     // amount, frequency, received
        const char16_t* GoodUntil;  // stored before the gift
        double Amount;
        TOrvDate Day;
        WideString Task;            // empty for none
    };
    // Today is 15 May 2024, so the gift of 15 February is 90 days old and still recent, while that
    // of 15 January is 121 days old. A GoodUntil of 1 January has run out before the gift, which
    // makes it a return; one of 1 June has not, so the amount and frequency decide.
    const TCase cases[] = {
        {"no pledge", 41, u"NULL, 0, False", u"NULL", 50, Day(2024, 5, 15),
         u"Send thank-you for SPECIAL gift of " + amount50 + u"."},
        {"a gift four months old", 42, u"NULL, 0, False", u"NULL", 50, Day(2024, 1, 15), u""},
        {"a gift just under three months old", 43, u"NULL, 0, False", u"NULL", 50, Day(2024, 2, 15),
         u"Send thank-you for SPECIAL gift of " + amount50 + u"."},
        {"a lapsed pledge comes back", 44, u"50, 1, True", u"#1/1/2024#", 50, Day(2024, 5, 15),
         u"Send thank-you for RECONTINUING support with a gift of " + amount50 + u"."},
        {"more than the pledge", 45, u"50, 1, True", u"#6/1/2024#", 150, Day(2024, 5, 15),
         u"Send thank-you for EXTRA gift of " + amount150 + u"."},
        {"a long-term pledge", 46, u"600, 12, True", u"#6/1/2024#", 50, Day(2024, 5, 15),
         u"Send thank-you for gift of " + amount50 + u" every 12 month(s)."},
        {"a monthly pledge paid as pledged", 47, u"50, 1, True", u"#6/1/2024#", 50, Day(2024, 5, 15), u""},
    };
    // A pledge text that begins with N is NULL, so that contact gets ZelPhaseID 0 and the others
    // get 60.
    for (const TCase& c : cases)
        AddPartner(c.ContactID, c.Pledge, u", GoodUntil, ZelPhaseID", u", " + WideString(c.GoodUntil) +
                                                                         (c.Pledge[0] == u'N' ? u", 0" : u", 60"));
    // Each case has a contact of its own, so a task left by one case cannot be taken for that of
    // another.
    for (const TCase& c : cases) {
        Give(c.ContactID, c.Day, c.Amount);
        const std::vector<WideString> tasks = TasksOf(c.ContactID);
        if (c.Task.empty())
            EXPECT_TRUE(tasks.empty()) << c.What;
        else
            EXPECT_EQ(tasks, std::vector<WideString>{c.Task}) << c.What;
    }
}

TEST_F(GiftRulesTest, TheSettingsChooseTheThankYous)
{
    AddPartner(41);
    // The pledge exists but is not yet marked received, which is what makes the next gift of this
    // contact a first one.
    AddPartner(42, u"50, 1, False", u", ZelPhaseID", u", 60");
    Connection().SetBoolProp(skThankSpecialGift, false);
    Give(41, Day(2024, 5, 15), 50);
    EXPECT_TRUE(TasksOf(41).empty());

    // A first gift of a pledged partner: the task, and the pledge received
    // from the gift's date.
    Give(42, Day(2024, 5, 10), 50);
    EXPECT_EQ(TasksOf(42), std::vector<WideString>{u"Send thank-you for FIRST gift of " + OrvCurrToStr(Money(50)) + u"."});
    FContacts->ForceID(42);
    EXPECT_TRUE(FContacts->GetQPledgeReceived());
    EXPECT_EQ(FContacts->GetQPledgeStartDate(), Day(2024, 5, 10));

    Connection().SetBoolProp(skGiftAutomation, false);
    Give(41, Day(2024, 5, 15), 50);
    EXPECT_TRUE(TasksOf(41).empty());

    // A thank-you that is due needs the task table.
    Connection().SetBoolProp(skGiftAutomation, true);
    // Both switches must be on again, or no thank-you would be due and the missing task table
    // would go unnoticed.
    Connection().SetBoolProp(skThankSpecialGift, true);
    FGifts->SetTaskTable(nullptr);
    // A missing task table raises EOrvInternalError, whereas a missing contact table raises the
    // plain Exception.
    EXPECT_THROW(Give(41, Day(2024, 5, 15), 50), EOrvInternalError);
}

} // namespace

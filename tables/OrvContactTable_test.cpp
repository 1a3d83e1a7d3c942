/*
 * Drives the contact table through real posts and deletes, then checks the row, the recorded
 * prompts or the database itself. Most tests add the Smith family, change a few columns and post,
 * so that the before-post rules run as they would for a user. Prompts and dialogs are answered by
 * installed handlers, many of which note the text in FPrompts; an empty FPrompts therefore shows
 * that a rule acted without asking. Rows written by raw SQL bypass the rules and need a Requery
 * before FContacts shows them.
 */
#include "OrvContactTable.h"

#include "DBFields.h"
#include "FindContact.h"
#include "OpenForms.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvKivAddress.h"
#include "OrvKivNameInfo.h"
#include "OrvKivPhone.h"
#include "OrvPickForm.h"
#include "OrvRegionTable.h"
#include "QueuedCalls.h"
#include "RegionCollisionForm.h"
#include "ContactTableTestSupport.h"

namespace {

class ContactTableTest : public ContactTableFixture {
protected:
    // Reads one value straight from the database, so a test can check a stored row without moving
    // FContacts off its current one.
    WideString GetSqlText(const WideString& SQL)
    {
        Variant value;
        GetSqlResult(FConnection.get(), SQL, value);
        return VarToWideStr(value);
    }

    // Ann and Bob Smith at home in Springfield, with a home phone and an
    // e-mail address; posted.
    Integer AddSmiths()
    {
        return AppendSmiths(u"1 Main St", {{u"HomePhone", u"217 555 0100"}, {u"Email1", u"ann@example.org"}});
    }
};

TEST(ContactColumnsTest, LabelsFollowTheColumnNamesButForTheirOwnExceptions)
{
    // Words split at capitals, but a run such as "IDs" stays whole and a digit is set apart, as in
    // "User 3". The other rows are exceptions: ZelPhaseID loses its ID, Spouse gains words, and
    // PhoneIsOperationalMask is not split at all.
    const struct {
        const char16_t* Field;
        const char16_t* Label;
    } cases[] = {
        {u"MailingAddressBlock", u"Mailing Address Block"},
        {u"PhoneCountryIDs", u"Phone Country IDs"},
        {u"Spouse", u"Spouse First Name"},
        {u"ZelPhaseID", u"Zel Phase"},
        {u"LastPreCall", u"Last Pre-Call"},
        {u"User3", u"User 3"},
        {u"SpouseNickName", u"Spouse NickName"},
        {u"PhoneIsOperationalMask", u"PhoneIsOperationalMask"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactFieldDisplayLabel(c.Field), c.Label);
    EXPECT_EQ(ContactTextFieldName(ctMailingAddress), u"MailingAddress");
    EXPECT_EQ(ContactTextFieldName(ctRegion), u"Region");
    EXPECT_EQ(ContactTextFieldName(ctSpouseNickName), u"SpouseNickName");
    // The count is one past the last valid index, so it must be refused rather than read beyond
    // the names.
    EXPECT_THROW(ContactTextFieldName(ContactTextFieldCount), EOrvInternalError);

    // These answers need neither a connection nor an open table.
    TOrvCoreContactTable core(nullptr);
    EXPECT_EQ(core.GetZelDataChangeType(), scContact);
    EXPECT_EQ(core.GetMergeFields()->CommaText(),
              u"FirstName,Spouse,LastName,CompanyName,MailingAddress,MailingCity,MailingState");
}

TEST_F(ContactTableTest, APostDerivesTheNamesAndCopiesTheMainAddressPhoneAndEmail)
{
    AddSmiths();
    EXPECT_EQ(Text(u"FileAs"), u"Smith, Ann and Bob");
    EXPECT_EQ(Text(u"ShortName"), u"Ann and Bob Smith");
    EXPECT_EQ(Text(u"MailingAddress"), u"1 Main St");
    EXPECT_EQ(Text(u"MailingCity"), u"Springfield");
    EXPECT_EQ(Text(u"MailingZip"), u"62701");
    EXPECT_EQ(Text(u"MailingCountry"), u""); // the mailing-from country
    EXPECT_NE(Text(u"MailingAddressBlock").find(u"1 Main St"), WideString::npos);
    // Compared with HomePhone as stored, not with the typed digits, so the check holds even if a
    // post reformats the number.
    EXPECT_EQ(Text(u"Phone"), Text(u"HomePhone"));
    EXPECT_EQ(Text(u"Email"), u"ann@example.org");
    EXPECT_TRUE(FContacts->GetQEmailIsOperational());
    EXPECT_EQ(FContacts->SyncItemDescription(), u"Smith, Ann and Bob");
    // The country ID is still given although the MailingCountry text above is blank.
    EXPECT_EQ(FContacts->GetContactCountryID(), 840);
    EXPECT_EQ(FContacts->FullNameForID(FContacts->GetQID()), Text(u"FullName"));
    EXPECT_EQ(FContacts->FullNameForID(12345), u"Not Found");

    // The names in use join the connection's value lists.
    EXPECT_GE(FConnection->LastNameList()->IndexOf(u"Smith"), 0);
    EXPECT_GE(FConnection->MailingCityList()->IndexOf(u"Springfield"), 0);
}

TEST_F(ContactTableTest, APledgeSetsFrequencyAndPhaseAndAsksOnlyForColumnsTheUserChanged)
{
    AddSmiths();
    FContacts->Edit();
    FContacts->FieldByName(u"PledgeAmount")->SetAsCurrency(Currency(50));
    FContacts->Post();
    // The user touched only the amount, so the rules fill in frequency and phase without a
    // question. Frequency 1 is monthly, which makes the monthly pledge 50 / 1 = 50.
    EXPECT_EQ(FContacts->GetQPledgeFrequency(), 1);
    EXPECT_EQ(FContacts->GetQZelPhaseID(), zpPartnerFinancial);
    EXPECT_TRUE(FPrompts.empty());
    EXPECT_EQ(FContacts->GetQMonthlyPledge(), Currency(50)); // the giving summary followed

    // The user sets the frequency to none while keeping the amount: asked,
    // and Cancel leaves the row in edit mode with his value.
    SetPromptHandler([this](const TPromptRequest& Request) {
        FPrompts.push_back(Request.Text);
        return IDCANCEL;
    });
    FContacts->Edit();
    FContacts->SetQPledgeFrequency(0);
    // Cancel surfaces as the silent EAbort, and nothing of the edit is lost: the row stays in
    // dsEdit with frequency 0.
    EXPECT_THROW(FContacts->Post(), EAbort);
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_EQ(FPrompts[0], u"Because a pledge amount is given, the pledge frequency will be set to monthly.");
    EXPECT_EQ(FContacts->State(), dsEdit);
    EXPECT_EQ(FContacts->GetQPledgeFrequency(), 0);

    SetPromptHandler([](const TPromptRequest&) { return IDOK; });
    // No new Edit is needed, because the aborted post left the row in edit mode. The same question
    // now gets OK, and the rule replaces the user's 0 with 1.
    FContacts->Post();
    EXPECT_EQ(FContacts->GetQPledgeFrequency(), 1);
}

TEST_F(ContactTableTest, ClearingAPledgeMovesThePhaseByTheLastGift)
{
    // A gift 200 days back still counts as recent and leads to the special phase; one of 400 days,
    // or none at all, leads to the pray phase. The cases lie on either side of the limit without
    // fixing where it is.
    const struct {
        int DaysAgo; // -1: no gift
        Integer Phase;
    } cases[] = {{200, zpPartnerSpecial}, {400, zpPartnerPray}, {-1, zpPartnerPray}};
    // Declared outside the loop so that each inserted gift gets a key of its own; the round
    // without a gift uses none.
    Integer giftID = 1;
    FContacts->SetCheckForDuplicates(false); // the same family in every round
    for (const auto& c : cases) {
        const Integer id = AddSmiths();
        if (c.DaysAgo >= 0)
            ExecuteRaw(WideFormat(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount) VALUES (%d, %d, %s, 25)",
                                  {giftID++, id, FContacts->DateToSQL(Today() - c.DaysAgo)}));
        // The pledge must be stored first, since the rule under test acts on the change from 50 to
        // 0. A contact that never had a pledge would not show it.
        FContacts->Edit();
        FContacts->FieldByName(u"PledgeAmount")->SetAsCurrency(Currency(50));
        FContacts->Post();
        ASSERT_EQ(FContacts->GetQZelPhaseID(), zpPartnerFinancial);
        FContacts->Edit();
        FContacts->FieldByName(u"PledgeAmount")->SetAsCurrency(Currency(0));
        FContacts->Post();
        EXPECT_EQ(FContacts->GetQZelPhaseID(), c.Phase) << c.DaysAgo;
        EXPECT_EQ(FContacts->GetQPledgeFrequency(), 0);
    }
}

TEST_F(ContactTableTest, ADeceasedContactIsNeverAskedAgainInOnePost)
{
    AddSmiths();
    FContacts->Edit();
    // Stored in a post of its own, so that the later post has a date to clear and the user has not
    // changed that column in the same edit.
    FContacts->SetQNextAsk(Today() + 30);
    FContacts->Post();
    FContacts->Edit();
    FContacts->FieldByName(u"Deceased")->SetAsBoolean(true);
    FContacts->Post();
    // One post has to carry the whole chain: the phase, the never-ask flag and the cleared ask
    // date (0 is the empty date). No question comes up, because the user changed only Deceased.
    EXPECT_EQ(FContacts->GetQZelPhaseID(), zpNeverAsk);
    EXPECT_TRUE(FContacts->GetQNeverAsk());
    EXPECT_EQ(FContacts->GetQNextAsk(), 0);
    EXPECT_TRUE(FPrompts.empty());
}

TEST_F(ContactTableTest, OnlyAPledgeChangeRecomputesTheGivingSummary)
{
    const Integer id = AddSmiths();
    // 999 matches no pledge of this contact. If it survives the post of a note, the summary was
    // not recomputed; any recalculation would have overwritten it.
    ExecuteRaw(u"UPDATE Contact SET MonthlyPledge = 999 WHERE ContactID = " + IntToStr(id));
    FContacts->Requery();
    FContacts->GotoID(id);
    FContacts->Edit();
    SetText(u"Notes", u"Met at church");
    FContacts->Post();
    EXPECT_EQ(FContacts->GetQMonthlyPledge(), Currency(999));

    FContacts->Edit();
    FContacts->FieldByName(u"PledgeAmount")->SetAsCurrency(Currency(90));
    FContacts->SetQPledgeFrequency(3);
    FContacts->Post();
    // A pledge of 90 every 3 months comes to 90 / 3 = 30 a month, which also shows that the
    // planted 999 is gone.
    EXPECT_EQ(FContacts->GetQMonthlyPledge(), Currency(30));
}

TEST_F(ContactTableTest, APledgeReceivedNowStartsToday)
{
    AddSmiths();
    FContacts->Edit();
    FContacts->FieldByName(u"PledgeAmount")->SetAsCurrency(Currency(50));
    FContacts->SetQPledgeReceived(true);
    FContacts->Post();
    // The test never sets the start date; the post fills it in when the pledge is marked as
    // received.
    EXPECT_EQ(FContacts->GetQPledgeStartDate(), Today());
}

TEST_F(ContactTableTest, TheReferrerJoinsTheReferrerList)
{
    AddSmiths();
    FContacts->Edit();
    SetText(u"ReferredByList", u"Carl Jones");
    SetText(u"ReferredBy", u"Dora Lee");
    FContacts->Post();
    // The list holds one name per line, parted by CR LF, and a new referrer goes to the end.
    EXPECT_EQ(Text(u"ReferredByList"), u"Carl Jones\r\nDora Lee");
    FContacts->Edit();
    SetText(u"ReferredBy", u"carl jones");
    FContacts->Post();
    // Names are matched without regard to case, so "carl jones" adds no line and the spelling
    // already listed is kept.
    EXPECT_EQ(Text(u"ReferredByList"), u"Carl Jones\r\nDora Lee");
}

TEST_F(ContactTableTest, KeysZeroAndMinusOneAreRefused)
{
    FContacts->Append();
    SetText(u"LastName", u"Zero");
    FContacts->FieldByName(u"ContactID")->SetAsInteger(0);
    // A bad key is an internal error, not the silent abort used when a user cancels.
    EXPECT_THROW(FContacts->Post(), EOrvInternalError);
    FContacts->Cancel();
}

TEST_F(ContactTableTest, DeletingAsksAndTheOwnRecordStays)
{
    const Integer id = AddSmiths();
    // The handler captures this by reference, so assigning a new answer later changes its reply
    // without installing it again.
    int answer = IDNO;
    SetPromptHandler([&](const TPromptRequest& Request) {
        FPrompts.push_back(Request.Text);
        return answer;
    });
    // Answering No raises EAbort, and the row is still there to be found afterwards.
    EXPECT_THROW(FContacts->Delete(), EAbort);
    EXPECT_EQ(FPrompts.back(), u"Are you sure you want to delete Ann and Bob Smith?");
    EXPECT_TRUE(FContacts->GotoID(id));

    answer = IDYES;
    FContacts->Delete();
    EXPECT_FALSE(FContacts->GotoID(id));

    FContacts->SetCheckForDuplicates(false);
    const Integer second = AddSmiths();
    FPrompts.clear();
    FContacts->SetDeleteWithoutAsking(true);
    FContacts->Delete();
    EXPECT_TRUE(FPrompts.empty());
    EXPECT_FALSE(FContacts->GotoID(second));

    AddContact(1, u", LastName", u", 'Me'");
    FContacts->Requery();
    ASSERT_TRUE(FContacts->GotoID(1));
    // DeleteWithoutAsking is still set from the step above. It skips the question only; the ban on
    // deleting one's own record holds regardless, with a message and EAbort.
    EXPECT_THROW(FContacts->Delete(), EAbort);
    EXPECT_EQ(FPrompts.back(), u"You can't delete your own record.");
    EXPECT_TRUE(FContacts->GotoID(1));
}

TEST_F(ContactTableTest, TheRegionFollowsTheMailingAddressUnlessTheUserChoseOne)
{
    TOrvRegionTable* regions = FContacts->RegionTable();
    TOrvRegionLocationTable* locations = FContacts->RegionLocationTable();
    // The place is tied to its region before the contact exists, so the first post finds
    // Springfield, IL and fills in Region by itself.
    locations->AddLocation(regions->GetForcedRegionIDForDesc(u"Central Illinois"), u"Springfield", u"IL", u"");
    AddSmiths();
    EXPECT_EQ(Text(u"Region"), u"Central Illinois");

    // A place not yet known joins the region the user gave it.
    FContacts->Edit();
    // Only the home city changes. The mailing address follows it and the state stays IL, so the
    // place looked up is Peoria, IL.
    SetText(u"HomeCity", u"Peoria");
    SetText(u"Region", u"North");
    FContacts->Post();
    EXPECT_EQ(Text(u"Region"), u"North");
    EXPECT_TRUE(locations->Find_CityState(u"Peoria", u"IL"));

    // Choosing another region for a known place asks; Cancel restores.
    int choice = 0;
    const TRegionCollisionDialog previous =
        SetRegionCollisionDialog([&](const WideString& Statement, const WideString&, const WideString&,
                                     const WideString&) {
            FPrompts.push_back(Statement);
            return choice;
        });
    FContacts->Edit();
    SetText(u"Region", u"South");
    // Unlike the pledge question, cancelling here does not abort: the post goes through with the
    // region put back to North.
    FContacts->Post();
    EXPECT_EQ(FPrompts.back(), u"Peoria, IL is already associated with the region: \"North\".");
    EXPECT_EQ(Text(u"Region"), u"North");

    // The second choice moves the place to the chosen region.
    choice = 2;
    FContacts->Edit();
    SetText(u"Region", u"South");
    FContacts->Post();
    EXPECT_EQ(Text(u"Region"), u"South");
    ASSERT_TRUE(locations->Find_CityState(u"Peoria", u"IL"));
    // The place itself now points to South, not just this contact, so later contacts from Peoria
    // would follow it there.
    EXPECT_EQ(ListTable_DescFromID(regions, locations->GetQRegionID()), u"South");
    SetRegionCollisionDialog(previous);
}

TEST_F(ContactTableTest, RecalculationBringsStoredContactsInLine)
{
    // Raw SQL runs no rules, so the derived columns have to come from UpdateCalculatedFields.
    AddContact(7, u", FirstName, LastName, HomeAddress, HomeCity, HomeState",
               u", 'Eve', 'Adams', '9 Elm St', 'Dayton', 'OH'");
    FConnection->UpdateCalculatedFields({7});
    FContacts->Requery();
    ASSERT_TRUE(FContacts->GotoID(7));
    EXPECT_EQ(Text(u"FileAs"), u"Adams, Eve");
    EXPECT_EQ(Text(u"MailingCity"), u"Dayton");

    AddContact(8, u", LastName", u", 'Brown'");
    // Contact 8 is named nowhere in the call, yet it gets its FileAs: an empty list does not mean
    // that no contact is updated.
    FConnection->UpdateCalculatedFields({});
    FContacts->Requery();
    ASSERT_TRUE(FContacts->GotoID(8));
    EXPECT_EQ(Text(u"FileAs"), u"Brown");
}

TEST_F(ContactTableTest, OrganizationAccountsGetTheirDonorAccountRowsOnce)
{
    const Integer id = AddSmiths();
    FContacts->Edit();
    // Two accounts parted by a comma. The apostrophe checks that the value is quoted properly on
    // its way into SQL, where it must be doubled.
    SetText(u"OrgAccountIDs", u"A1,O'B");
    FContacts->Post();
    FContacts->AssertOrgAccountIDs();
    Variant count;
    GetSqlResult(FConnection.get(), u"SELECT Count(*) FROM DonorAccount WHERE ContactID = " + IntToStr(id),
                 count);
    // One row for each listed account, even after the explicit call that follows the post.
    EXPECT_EQ(count.AsInteger(), 2);
    Variant name;
    GetSqlResult(FConnection.get(), u"SELECT OrgAccountName FROM DonorAccount WHERE OrgAccountID = 'O''B'",
                 name);
    EXPECT_EQ(VarToWideStr(name), u"Smith, Ann and Bob");
}

TEST_F(ContactTableTest, ANewContactOfAStoredNameIsRefusedWhenTheUserConfirmsTheMatch)
{
    const Integer first = AddSmiths();
    // The stored contact lacks a middle name the new one brings.
    std::vector<WideString> offered;
    TModalResult answer = mrYes;
    // Stands in for the match dialog: it notes who was offered, picks the first candidate and
    // returns the current answer. The previous dialog is kept and put back at the end.
    const TConfirmMatchDialog previous = SetConfirmMatchDialog(
        [&](const WideString&, const std::vector<TFindContactCandidate>& Candidates, Integer& ContactID) {
            for (const auto& candidate : Candidates)
                offered.push_back(candidate.FileAs);
            ContactID = Candidates.front().ContactID;
            return answer;
        });
    SetPromptHandler([this](const TPromptRequest& Request) {
        FPrompts.push_back(Request.Text);
        return IDYES;
    });
    FContacts->Append();
    SetText(u"FirstName", u"Ann");
    SetText(u"MiddleName", u"Marie");
    SetText(u"LastName", u"Smith");
    // Caught by hand instead of with EXPECT_THROW, because the message must name the key of the
    // stored contact.
    try {
        FContacts->Post();
        ADD_FAILURE() << "no duplicate refused";
    } catch (const EDuplicateContact& e) {
        EXPECT_EQ(e.Message(), u"Duplicate of contact (" + IntToStr(first) + u") rejected.");
    }
    EXPECT_EQ(offered, std::vector<WideString>{u"Smith, Ann and Bob"});
    // The refused row is dropped and the table is back in browse mode, so no Cancel is needed
    // before the next Append.
    EXPECT_EQ(FContacts->State(), dsBrowse);
    ASSERT_FALSE(FPrompts.empty());
    // The question names the stored contact as it was; Yes fills its blanks.
    EXPECT_EQ(FPrompts.back(), u"Would you like to update the name and address info for Ann and Bob Smith?");
    EXPECT_EQ(GetSqlText(u"SELECT MiddleName FROM Contact WHERE ContactID = " + IntToStr(first)), u"Marie");

    // "No Match" stores the new contact; without the check nobody is asked.
    answer = mrNo;
    FContacts->Append();
    SetText(u"FirstName", u"Ann");
    SetText(u"LastName", u"Smith");
    FContacts->Post();
    // The dialog still hands back the first candidate's ID here, but with mrNo it must be ignored
    // and a new row stored.
    EXPECT_NE(FContacts->GetQID(), first);
    // Emptied so that anything found in it later can only come from the post made with the check
    // turned off.
    offered.clear();
    FContacts->SetCheckForDuplicates(false);
    FContacts->Append();
    SetText(u"FirstName", u"Ann");
    SetText(u"LastName", u"Smith");
    FContacts->Post();
    EXPECT_TRUE(offered.empty());
    SetConfirmMatchDialog(previous);
}

TEST_F(ContactTableTest, TheReferrerListIsPickedFromTheNamesInUse)
{
    AddContact(5, u", LastName, ReferredByList", u", 'Lee', 'Dora Lee'");
    AddSmiths();
    std::vector<WideString> offered;
    // Queued before PickReferrer is called, because that call returns only once the dialog has
    // closed. The queued code runs while the form is open, picks the name and presses OK.
    QueueCall([&offered] {
        TOrvPickForm* form = FindOpenForm<TOrvPickForm>();
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < form->ListBox1->Items()->Count(); ++i)
            offered.push_back(form->ListBox1->Items()->Strings(i));
        form->ListBox1->SetItemIndex(form->ListBox1->Items()->IndexOf(u"Dora Lee"));
        form->OKButton->Click();
    });
    FContacts->PickReferrer();
    EXPECT_EQ(offered, std::vector<WideString>{u"Dora Lee"});
    // The picked name is only in the edit buffer; the caller decides whether to post or, as here,
    // to cancel.
    EXPECT_EQ(FContacts->State(), dsEdit);
    EXPECT_EQ(Text(u"ReferredByList"), u"Dora Lee");
    FContacts->Cancel();
}

TEST_F(ContactTableTest, SmallOperations)
{
    const Integer id = AddSmiths();
    FContacts->ScanAndAddRejectedDuplicateID(42);
    FContacts->ScanAndAddRejectedDuplicateID(7);
    FContacts->ScanAndAddRejectedDuplicateID(42);
    // IDs keep the order in which they were first added, and the second 42 changes nothing.
    EXPECT_EQ(Text(u"RejectedDuplicateContactIDs"), u"42,7");

    TOrvStringList exportFields;
    FContacts->GetExportFields(&exportFields);
    EXPECT_EQ(exportFields.Strings(0), u"FileAs");
    EXPECT_EQ(exportFields.Strings(9), u"EmailIsOperational");
    // Each field appears in the list, with the preferred ones moved to the front, and each name
    // carries its field as its object.
    EXPECT_EQ(exportFields.Count(), FContacts->FieldCount());
    EXPECT_EQ(exportFields.Objects(0), FContacts->FieldByName(u"FileAs"));

    TOrvStringList names;
    names.Add(u"File As");
    names.Add(u"Notes");
    names.Add(u"Home Address Block");
    names.Add(u"Mailing City");
    FContacts->RemoveNoImportFieldNames(&names, false);
    // Names are given as display labels. Those of columns that a post derives are taken out, so an
    // import cannot offer them; Notes is the user's own and stays.
    EXPECT_EQ(names.CommaText(), u"Notes");

    FContacts->Edit();
    SetText(u"Email1", u"");
    FContacts->Post();
    // Clearing Email1 also empties the Email column on post, which leaves no address to write to.
    EXPECT_THROW(FContacts->SendEmail(), EOrvUserError);
    (void)id;
}

} // namespace

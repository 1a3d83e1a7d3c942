/*
 * Synchronizes a contact table with a folder of card files and checks the proposed actions, the
 * resulting contacts and the files themselves. Analyse returns an engine that has compared both
 * sides, Actions lists its proposals by display name, and DoActions carries them out; several
 * tests look at the files between these two steps, because an analysis alone must not write. Cards
 * reads the folder afresh, so it shows what was saved and not what an engine holds in memory.
 */
#include "OutlookSyncFixture.h"

#include "Clock.h"
#include "EasyOutlookSyncLaunchUtils.h"
#include "FindContact.h"
#include "OrvOutlookSyncUtil.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <chrono>

using EasyContactOutlookSync = OutlookSyncFixture;

TEST_F(EasyContactOutlookSync, AFirstRunCreatesBothWaysAndASecondRunHasNothingToReview)
{
    const Integer Smiths = AppendSmiths(u"1 Main St", {{u"BirthdayMonth", u"2"}, {u"BirthdayDay", u"29"}});
    // BDAY without a year is written as two dashes, month and day: --0704 is 4 July and must
    // arrive as month 7 with an empty year.
    WriteCard("jones.vcf", "N:Jones;Carol;;;\r\nTEL;TYPE=CELL:555-0100\r\nBDAY:--0704\r\n");

    auto First = Analyse();
    // Each side has one person the other lacks, so each is created across: Carol's card becomes a
    // contact and the Smiths get a card.
    EXPECT_EQ(Actions(*First), (std::map<WideString, TSyncAction>{{u"Jones, Carol", saCreateLocal},
                                                                  {u"Smith, Ann and Bob", saCreateRemote}}));
    First->DoActions();

    ASSERT_EQ(Cards().size(), 2u);
    ASSERT_TRUE(GoToLastName(u"Jones"));
    // The contact rules format the number; its digits arrive.
    EXPECT_NE(Text(u"MobilePhone").find(u"0100"), WideString::npos);
    EXPECT_EQ(Text(u"BirthdayMonth"), u"7");
    EXPECT_EQ(Text(u"BirthdayYear"), u"");
    for (const TContactItem& Card : Cards())
        if (Card.Get(u"LastName") == u"Smith") {
            EXPECT_EQ(Card.Get(u"HomeAddressStreet"), u"1 Main St");
            // A birthday without a year keeps 29 February.
            EXPECT_EQ(Card.GetDate(u"Birthday"), (TPartialDate{0, 2, 29}));
            // The contact's ID in this property ties the card to its contact; later runs find the
            // pair by it, not by name.
            EXPECT_EQ(Card.GetUserProperty(First->IDPropName), Utf8ToUtf16(std::to_string(Smiths)));
        }

    auto Second = Analyse();
    EXPECT_TRUE(Actions(*Second).empty());
    // Pairs in step stay in the list with saNone, so an empty result from Actions does not mean an
    // empty list.
    for (int I = 0; I < Second->GetSyncItemList()->Count(); ++I)
        EXPECT_EQ(Second->GetSyncItemList()->GetSyncItem(I)->Action, saNone);
}

TEST_F(EasyContactOutlookSync, AnAddressBookEditReplacesTheContact)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    Analyse()->DoActions();
    TContactItem Card = Cards().at(0);
    Card.Set(u"HomeAddressCity", u"Shelbyville");
    Card.Save();
    // The saved edit has to count as later than the last synchronization, or the analysis would
    // see no change.
    EditedLater(Card);

    auto Engine = Analyse();
    EXPECT_EQ(Actions(*Engine), (std::map<WideString, TSyncAction>{{u"Smith, Ann and Bob", saReplaceLocal}}));
    Engine->DoActions();
    FContacts->ForceID(Smiths);
    EXPECT_EQ(Text(u"HomeCity"), u"Shelbyville");
    EXPECT_TRUE(Actions(*Analyse()).empty());
}

TEST_F(EasyContactOutlookSync, AStoreClockFiveSecondsAheadCostsTwoSavesThenOne)
{
    AppendSmiths(u"1 Main St");
    auto Engine = Analyse();
    FContacts->First();
    // This computer's clock runs 5 seconds behind the store's.
    OrvClockSource Behind;
    // The clock returns a time in days: 25569 is the day number of 1 January 1970, to which come
    // the seconds since then, shifted to local time and less 5, divided by 86400.
    Behind.LocalNow = [] {
        const auto Since = std::chrono::system_clock::now().time_since_epoch();
        const double Seconds = std::chrono::duration<double>(Since).count();
        const time_t Whole = static_cast<time_t>(Seconds);
        std::tm Local{};
        localtime_r(&Whole, &Local);
        return 25569.0 + (Seconds + Local.tm_gmtoff - 5.0) / 86400.0;
    };
    const OrvClockSource Previous = SetClockSource(Behind);
    TContactItem A = TContactItem::Create(FFolder), B = TContactItem::Create(FFolder);
    // Item A needs a second save because the store stamps it 5 seconds away from the time the
    // engine expected. For item B that difference is already known, so one save is enough.
    const int FirstSaves = Engine->RememberSyncAndSaveOutlookItem(A);
    const int SecondSaves = Engine->RememberSyncAndSaveOutlookItem(B);
    // The clock is put back before the checks, so a failing one cannot leave the slow clock to
    // other tests.
    SetClockSource(Previous);
    EXPECT_EQ(FirstSaves, 2);
    EXPECT_EQ(SecondSaves, 1);
    // The stamp kept in the card has to agree with the store's own time of change to 0.08 seconds,
    // written here as a part of a day; otherwise the next run would take the engine's own save for
    // an edit by the user.
    EXPECT_NEAR(OutlookStrToDateTime(B.GetUserProperty(Engine->LastSyncRemotePropName)), B.LastModificationTime(),
                0.08 / 86400);
}

TEST_F(EasyContactOutlookSync, AGroupSentTwiceMakesNoDuplicateAndNeverOverwritesAnEditUnseen)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    // A second contact outside the group shows that only the listed IDs are sent: one card is
    // expected, not two.
    FContacts->Append();
    SetText(u"LastName", u"Outsider");
    FContacts->Post();
    Analyse({Smiths})->DoActions();
    ASSERT_EQ(Cards().size(), 1u);

    // Moves the clock on by an hour, 1/24 of a day, so that the edit of the contact is stamped
    // after the first run.
    FClock.Set(Now() + 1.0 / 24);
    FContacts->ForceID(Smiths);
    FContacts->Edit();
    SetText(u"HomeCity", u"Capital City");
    FContacts->Post();
    TContactItem Card = Cards().at(0);
    Card.Set(u"MobileTelephoneNumber", u"555-0199");
    Card.Save();
    EditedLater(Card);

    auto Engine = Analyse({Smiths});
    // City and phone number were edited on different sides, but the pair is judged as a whole, so
    // this is a conflict and is skipped. The phone number must still be in the card afterwards.
    EXPECT_EQ(Actions(*Engine), (std::map<WideString, TSyncAction>{{u"Smith, Ann and Bob", saSkip}}));
    Engine->DoActions();
    ASSERT_EQ(Cards().size(), 1u);
    EXPECT_EQ(Cards()[0].Get(u"MobileTelephoneNumber"), u"555-0199");
}

TEST_F(EasyContactOutlookSync, AnUnlinkedCardIsMatchedByNameAndTheAnalysisWritesNothing)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    // The card carries no contact ID, so it can be matched only by its content; name, spouse and
    // address are those of the contact.
    const WideString File = WriteCard("smith.vcf", "N:Smith;Ann;;;\r\nRELATED;TYPE=spouse;VALUE=text:Bob\r\n"
                                                   "ADR;TYPE=home:;;1 Main St;Springfield;IL;62701;\r\n");
    const std::string Before = ReadItemFile(FFolder, File);
    const TDateTime BeforeTime = ItemFileModified(FFolder, File);

    auto Engine = Analyse();
    EXPECT_TRUE(Engine->OrvIDIsMatched(Smiths));
    // Already matched in memory, the card still has the same bytes and time. The link is written
    // only by DoActions, and the single card left after it shows that the contact was not sent as
    // a new one.
    EXPECT_EQ(ReadItemFile(FFolder, File), Before);
    EXPECT_EQ(ItemFileModified(FFolder, File), BeforeTime);

    Engine->DoActions();
    EXPECT_EQ(Cards().size(), 1u);
    EXPECT_EQ(Cards()[0].GetUserProperty(Engine->IDPropName), Utf8ToUtf16(std::to_string(Smiths)));
}

TEST_F(EasyContactOutlookSync, DamagedCardsAreNamedSkippedAndLeftUntouched)
{
    // The quote in the parameter is never closed, so the colon belongs to it and the line has no
    // value to read.
    const WideString File = WriteCard("broken.vcf", "N;X=\"open:Smith\r\n");
    const std::string Before = ReadItemFile(FFolder, File);
    auto Engine = Analyse();
    ASSERT_EQ(Engine->UnopenableItems().size(), 1u);
    ASSERT_FALSE(FPrompts.empty());
    EXPECT_NE(FPrompts.back().find(u"The following items could not be opened."), WideString::npos);
    EXPECT_NE(FPrompts.back().find(u"broken.vcf"), WideString::npos);
    Engine->DoActions();
    EXPECT_EQ(ReadItemFile(FFolder, File), Before);
}

TEST_F(EasyContactOutlookSync, AFolderOfAnotherKindOrPathIsRefused)
{
    // One task among the contacts is enough to make the folder the wrong kind; the path that does
    // not exist fails earlier, with a message of its own.
    WriteItemFile(FFolder, u"task.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    auto Engine = std::make_unique<TEasyContactOutlookSync>(nullptr);
    for (const auto& [Path, Message] :
         std::vector<std::pair<WideString, WideString>>{
             {u"Personal Folders/Nowhere", u"Could not find Outlook folder: Personal Folders/Nowhere"},
             {u"Personal Folders/Contacts",
              u"Outlook folder \"Personal Folders/Contacts\" contains wrong type of items."}}) {
        try {
            Engine->PrepareSettings(FContacts.get(), FRoots, Path, {});
            ADD_FAILURE() << Utf16ToUtf8(Path);
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Message);
        }
    }
}

TEST_F(EasyContactOutlookSync, SendingAContactTwiceFindsItsCardAndLeavesThePairInStep)
{
    const Integer Smiths = AppendSmiths(u"1 Main St", {{u"Notes", u"{\\rtf1\\ansi Likes {\\b tea}}"}});
    // The street differs from the contact's, yet the card must be found by its names and then take
    // the contact's street. X-OTHER is a property the synchronizer does not use and has to survive
    // the rewrite.
    WriteCard("smiths.vcf", "N:Smith;Ann;;;\r\nRELATED;TYPE=spouse;VALUE=text:Bob\r\n"
                            "ADR;TYPE=home:;;9 Elm;Springfield;IL;62701;\r\nX-OTHER:kept\r\n");
    // The second round must find the card again instead of adding another.
    for (int Round = 0; Round < 2; ++Round)
        SendContactToAddressBook(FContacts.get(), FRoots, u"Personal Folders/Contacts", true, Smiths);
    const std::vector<TContactItem> Items = Cards();
    ASSERT_EQ(Items.size(), 1u);
    EXPECT_EQ(Items[0].Get(u"HomeAddressStreet"), u"1 Main St");
    EXPECT_EQ(Items[0].Get(u"Body"), u"Likes tea");
    EXPECT_NE(ReadItemFile(FFolder, u"smiths.vcf").find("X-OTHER:kept"), std::string::npos);
    EXPECT_TRUE(Actions(*Analyse()).empty());

    // Another program edits the plain notes: its text wins over the stale rich text.
    TContactItem Card = Items[0];
    Card.Set(u"Body", u"Likes coffee");
    Card.Save();
    EditedLater(Card);
    Analyse()->DoActions();
    FContacts->ForceID(Smiths);
    EXPECT_EQ(Text(u"Notes"), u"Likes coffee");
}

TEST_F(EasyContactOutlookSync, ARefusedCandidateIsRememberedOnlyWhenTheUserGoesOn)
{
    const Integer Smiths = AppendSmiths(u"1 Main St");
    const WideString File = WriteCard("carl.vcf", "N:Smith;Carl;;;\r\n");
    const std::string Before = ReadItemFile(FFolder, File);
    int Offers = 0;
    // Stands in for the user: it counts the candidates offered and refuses them all. It refers to
    // the local Offers, so the previous dialog has to be restored before the test ends.
    const TConfirmMatchDialog Previous =
        SetConfirmMatchDialog([&](const WideString&, const std::vector<TFindContactCandidate>& Candidates, Integer&) {
            Offers += static_cast<int>(Candidates.size());
            return mrNo;
        });
    // DoActions is never called on this engine, as when the user cancels: the refusal was given
    // but the file is unchanged.
    auto Cancelled = Analyse();
    EXPECT_GT(Offers, 0);
    EXPECT_FALSE(Cancelled->OrvIDIsMatched(Smiths));
    EXPECT_EQ(ReadItemFile(FFolder, File), Before);

    // The refusal was not saved, so the candidate is offered again; this time DoActions writes the
    // refused ID into the card.
    auto GoesOn = Analyse();
    GoesOn->DoActions();
    EXPECT_EQ(TContactItem::Load(FFolder, File).GetUserProperty(GoesOn->NotIDsPropName),
              Utf8ToUtf16(std::to_string(Smiths)));
    // With the ID read back from the card, the contact is excluded before the search and nobody is
    // asked.
    Offers = 0;
    Analyse();
    EXPECT_EQ(Offers, 0);
    SetConfirmMatchDialog(Previous);
}

/*
 * Tests that take donation rows from text to gift records, match them to stored gifts and write
 * the outcome, each checked against a real test database. Most matching tests run the same path:
 * store rows with raw SQL, load or build downloaded gifts, groom them, look at the result lists,
 * then sync and count rows. Grooming must leave the database text unchanged, so several tests
 * compare the whole database as text before and after a step. The fixture's organisation 5, login
 * profile 7, contact 2, account 20 and designation 42 have to agree across its helpers. The last
 * test fetches donor addresses from a local test web site and counts the requests.
 */
#include "OrvWebGiftMatch.h"

#include "DateUtils.h"
#include "OrgWebSite.h"
#include "OrvDateCurrency.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvWebAddressMatch.h"
#include "OrvWebDownload.h"
#include "ScriptedPrompts.h"
#include "SysUtils.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WebDownloadTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A positive amount as an SQL number, exact to the ten-thousandth.
WideString SqlAmount(Currency Amount)
{
    // Adding 10000 before cutting off the first digit keeps the leading zeros of the fraction. A
    // raw amount of 500001 gives 10001, then "0001", and so "50.0001"; without it the text would
    // be "50.1".
    const std::string fraction = std::to_string(10000 + Amount.Raw() % 10000).substr(1);
    return Utf8ToUtf16(std::to_string(Amount.Raw() / 10000) + "." + fraction);
}

TEST(UsStrToCurrTest, ReadsPointDecimalsExactlyWhateverTheLocale)
{
    // The raw value counts ten-thousandths, and a tie goes to the even neighbour: 0.00005 is half
    // a unit and becomes 0, 0.00015 is one and a half and becomes 2. Just above a tie, 0.000051
    // rounds up to 1.
    const struct {
        const char16_t* Text;
        Int64 Raw;
    } cases[] = {{u"50", 500000},        {u" 125.5 ", 1255000}, {u"10.0001", 100001}, {u"-3.25", -32500},
                 {u"0.00005", 0},        {u"0.00015", 2},       {u"0.000051", 1},     {u".5", 5000}};
    for (const auto& c : cases)
        EXPECT_EQ(US_StrToCurr(c.Text).Raw(), c.Raw) << Utf16ToUtf8(c.Text);
    // The last text is a plain number but too large: times 10000 it no longer fits the 64-bit raw
    // value, so it has to raise instead of wrapping round.
    for (const char16_t* bad : {u"", u"1,000", u"12a", u"1.2.3", u"-", u"99999999999999999"})
        EXPECT_THROW(US_StrToCurr(bad), EConvertError) << Utf16ToUtf8(bad);
}

TEST(PadPidTest, OnlyDigitsArePadded)
{
    // Zeros already there count towards the length, so five digits get three more. The length is a
    // minimum: a longer ID is not cut, and 0 pads nothing.
    EXPECT_EQ(PadPid(u"00123", 8), u"00000123");
    EXPECT_EQ(PadPid(u"A123", 8), u"A123");
    EXPECT_EQ(PadPid(u"123", 0), u"123");
    EXPECT_EQ(PadPid(u"123456789", 8), u"123456789");
}

// The gifts of 1 January to 31 March 2024 for login profile 7.
class GiftMatchTest : public WebDownloadDatabaseTest {
protected:
    GiftMatchTest()
    {
        FContext.Database = &Database;
        FContext.LoginProfileID = 7;
        // Both days are inside the range that a pass covers, and the stored dates in the tests
        // below are chosen to fall inside or outside it.
        FContext.FirstDate = EncodeDate(2024, 1, 1);
        FContext.LastDate = EncodeDate(2024, 3, 31);
    }

    void Convert(const WideString& File, TOrgGiftArray& Gifts)
    {
        // The path is relative to the working directory of the test run. Organisation 5 and
        // profile 7 must be the ones Match and FContext use, or the designations would be linked
        // to another profile.
        TOrvStringList lines;
        lines.LoadFromFile(u"../testdata/orgsite/" + File);
        ConvertRawGiftTextToGiftArray(&lines, Gifts, 5, &LoginProfileDesignations, &Designations, 7);
    }
    // A gift of contact 2's account; OrgDonationID empty for a manual gift.
    void StoreGift(Integer ID, const WideString& Day, const WideString& Amount, const WideString& OrgDonationID,
                   Integer OrganizationID = 5, const WideString& More = {}, const WideString& MoreValues = {})
    {
        // An empty OrgDonationID decides more than one column: account and designation become
        // NULL, the motivation is empty and AvailableOnWeb is False. More and MoreValues are
        // pasted in directly after the last column and value, so each must start with a comma.
        // Dates are month/day/year, as the # literals need.
        ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrganizationID, OrgDonationID, "
                   u"DonorAccountID, DesignationID, OrgMotivationID, AvailableOnWeb" +
                   More + u") VALUES (" + IntToStr(ID) + u", 2, #" + Day + u"#, " + Amount + u", " +
                   IntToStr(OrganizationID) + u", " + (OrgDonationID.empty() ? WideString(u"NULL") : u"'" + OrgDonationID + u"'") +
                   u", " + (OrgDonationID.empty() ? WideString(u"NULL, NULL, '', False") : u"20, 42, 'M1', True") +
                   MoreValues + u")");
    }
    // The whole download: donors, their accounts, the matching.
    void Match(TOrgGiftArray& Gifts, TGiftMatchResult& Result)
    {
        // The order matters. The scan lists the donors without a contact, the next steps turn them
        // into address records and store them, and only then can GroomGiftArray find a contact for
        // their gifts. Run before that, it puts such donors in PeopleNotFound and offers no
        // addition for them.
        TOrvStringList ids, names;
        ScanGiftsForNeededAccounts(Gifts, 5, &ids, &DonorAccounts, &names);
        TOrgAddressArray addresses;
        AddNeededAccountsToAddressArray(&ids, &names, addresses, 840, 5);
        TAddressMatchContext context;
        context.Database = &Database;
        context.OrganizationID = 5;
        TWebReviewList people;
        GroomAddressArray(context, addresses, people, Quiet);
        SyncAddressData(&Database, addresses, people, Quiet);
        GroomGiftArray(FContext, Gifts, Result, Quiet);
    }
    // The gift table reads again what the test wrote beside it first.
    void Sync(const TOrgGiftArray& Gifts_, TGiftMatchResult& Result)
    {
        // Gifts is the fixture's table, hence the underscore on the parameter. Rows inserted with
        // ExecuteRaw bypass that table.
        Gifts.Requery();
        SyncGiftData(&Database, Gifts_, Result, Quiet);
    }
    // One downloaded gift of contact 2 on Day.
    TOrgGift DownloadedGift(TOrvDate Day, Currency Amount, const WideString& OrgDonationID)
    {
        // OrgMotivationID stays empty here, while StoreGift writes 'M1' for a downloaded gift. A
        // test that wants no difference from such a row has to set it.
        TOrgGift gift;
        gift.PersonID = u"1001";
        gift.AccountName = u"Smith, John";
        gift.OrganizationID = 5;
        gift.OrgDonationID = OrgDonationID;
        gift.DesignationID = 42;
        gift.DonorAccountID = 20;
        gift.ContactID = 2;
        gift.GiftDate = Day;
        gift.Amount = Amount;
        return gift;
    }

    TGiftMatchContext FContext;
    TWebMatchFeedback Quiet;
};

TEST_F(GiftMatchTest, AnswerRowsBecomeGiftsWhateverTheColumnOrder)
{
    TOrgGiftArray gifts, reordered;
    Convert(u"gifts.csv", gifts);
    Convert(u"gifts-reordered.csv", reordered);
    ASSERT_EQ(gifts.size(), 4u);
    ASSERT_EQ(reordered.size(), 4u);
    // Columns are found by their headings, so the same rows in another column order must give
    // equal records.
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        EXPECT_EQ(gifts[i].PersonID, reordered[i].PersonID);
        EXPECT_EQ(gifts[i].Amount, reordered[i].Amount);
        EXPECT_EQ(gifts[i].DesignationID, reordered[i].DesignationID);
    }
    EXPECT_EQ(gifts[0].PersonID, u"1001");
    EXPECT_EQ(gifts[0].GiftDate, static_cast<TOrvDate>(EncodeDate(2024, 1, 15)));
    EXPECT_EQ(gifts[0].DesignationID, 42);
    EXPECT_EQ(gifts[0].GiftID, -1);
    // 10.0001 in ten-thousandths: the smallest step of an amount survives the conversion.
    EXPECT_EQ(gifts[3].Amount.Raw(), 100001);
    // The new designation 43 was added to the organisation and linked once.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Designation WHERE OrgDesignationID = '43' AND OrganizationID = 5")
                  .AsInteger(), 1);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM LoginProfileDesignation WHERE LoginProfileID = 7").AsInteger(), 2);

    TOrgGiftArray broken;
    EXPECT_THROW(Convert(u"gifts-missing-column.csv", broken), Exception);
}

TEST_F(GiftMatchTest, FullMatchWritesOnSyncAndTheSameAnswerAgainChangesNothing)
{
    StoreGift(100, u"1/15/2024", u"50", u"D1");           // as downloaded
    // Organisation 0 does not keep this row from being found by its donation ID. The correction
    // sets it to 5 as well, but the message speaks of the amount alone.
    StoreGift(101, u"2/15/2024", u"45", u"D2", 0);        // stored without organisation, other amount
    StoreGift(103, u"3/10/2024", u"20", u"D9");           // not in the answer
    // Same day and amount as gift 103, so the organisation is all that keeps it off the delete
    // list.
    StoreGift(104, u"3/10/2024", u"20", u"D8", 6);        // another organisation's
    TOrgGiftArray gifts;
    Convert(u"gifts.csv", gifts);
    const WideString untouched = DatabaseText();

    TGiftMatchResult result;
    GroomGiftArray(FContext, gifts, result, Quiet);
    // Grace Church and New Donor have no account yet.
    EXPECT_EQ(result.PeopleNotFound, (std::vector<WideString>{u"Grace Church", u"New Donor"}));
    EXPECT_TRUE(result.AddList.empty());
    ASSERT_EQ(result.Corrections.size(), 1u);
    EXPECT_EQ(result.Corrections[0].After.GiftID, 101);
    EXPECT_EQ(result.Corrections[0].Message,
              u"The gift from " + Contacts.FullNameForID(2) + u" on " +
                  OrvDateToStr(static_cast<TOrvDate>(EncodeDate(2024, 2, 15))) + u" for " +
                  OrvCurrToStr(Currency(45)) + u" has been adjusted.\r\n\r\nAmount changed from " +
                  OrvCurrToStr(Currency(45)) + u" to " + OrvCurrToStr(Currency(50)) + u".");
    ASSERT_EQ(result.DeleteList.size(), 1u);
    EXPECT_EQ(result.DeleteList[0].Data, 103);
    EXPECT_FALSE(result.DeleteList[0].Checked);
    EXPECT_EQ(DatabaseText(), untouched);

    // The result is passed in still filled from the first pass. A pass starts its lists afresh, so
    // PeopleNotFound ends empty and the delete list still has one entry, not two.
    Match(gifts, result);
    EXPECT_TRUE(result.PeopleNotFound.empty());
    ASSERT_EQ(result.AddList.size(), 2u);
    Sync(gifts, result);
    EXPECT_TRUE(result.AddList.empty());
    EXPECT_TRUE(result.Corrections.empty());
    ASSERT_EQ(result.DeleteList.size(), 1u); // unchecked, so kept

    // Four stored gifts plus the two added. The correction changed row 101 in place, and 103
    // stayed because nobody checked it.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift").AsInteger(), 6);
    EXPECT_EQ(Scalar(u"SELECT Amount FROM Gift WHERE GiftID = 101").AsDouble(), 50.0);
    EXPECT_EQ(Scalar(u"SELECT OrganizationID FROM Gift WHERE GiftID = 101").AsInteger(), 5);
    EXPECT_EQ(Scalar(u"SELECT Amount FROM Gift WHERE OrgDonationID = 'D4'").AsDouble(), 10.0001);
    EXPECT_EQ(VarToWideStr(Scalar(u"SELECT c.CompanyName FROM Gift g INNER JOIN Contact c ON g.ContactID = "
                                  u"c.ContactID WHERE g.OrgDonationID = 'D3'")),
              u"Grace Church");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE GiftID = 103").AsInteger(), 1);

    Convert(u"gifts.csv", gifts);
    Match(gifts, result);
    EXPECT_TRUE(result.AddList.empty());
    EXPECT_TRUE(result.Corrections.empty());
    EXPECT_TRUE(result.PeopleNotFound.empty());
    ASSERT_EQ(result.DeleteList.size(), 1u);
    // Checking the entry is what allows the deletion: the count goes from 6 to 5, and 104 of the
    // other organisation remains.
    result.DeleteList[0].Checked = true;
    Sync(gifts, result);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift").AsInteger(), 5);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE GiftID = 104").AsInteger(), 1);
}

TEST_F(GiftMatchTest, AFailedBatchWritesNothingAndKeepsEveryItemForTheNextTry)
{
    StoreGift(101, u"2/15/2024", u"45", u"D2", 0);
    TOrgGiftArray gifts;
    Convert(u"gifts.csv", gifts);
    TGiftMatchResult result;
    Match(gifts, result);
    ASSERT_EQ(result.Corrections.size(), 1u);
    ASSERT_EQ(result.AddList.size(), 3u);
    // The last gift written names a contact that is not there.
    gifts.at(static_cast<std::size_t>(result.AddList.front().Data)).ContactID = 999999;
    Gifts.Requery();
    // Taken after Match, which stores the missing donors itself. An earlier text would differ even
    // when the gifts were rolled back properly.
    const WideString untouched = DatabaseText();

    EXPECT_ANY_THROW(SyncGiftsInOneTransaction(&Database, gifts, result, Quiet));
    EXPECT_EQ(DatabaseText(), untouched);
    // Items leave their lists only once the transaction holds. If they left as they were written,
    // a rollback would lose them and a second try would skip them.
    EXPECT_EQ(result.Corrections.size(), 1u);
    EXPECT_EQ(result.AddList.size(), 3u);
}

TEST_F(GiftMatchTest, ABulkLoadDrawsFreeKeysAndWritesAllOrNothing)
{
    StoreGift(101, u"2/15/2024", u"45", u"D2", 0);
    StoreGift(102, u"3/10/2024", u"20", u"D9");
    TOrgGiftArray gifts;
    Convert(u"gifts.csv", gifts);
    TGiftMatchResult result;
    Match(gifts, result);
    ASSERT_EQ(result.AddList.size(), 3u);
    Database.SetBulkGiftLoad(true);
    // Every batch draws from the start of this list: a stored key, 0, -1
    // and a repeat are passed over.
    const Integer draws[] = {101, 9, 0, 9, -1, 102, 7, 3};
    std::size_t drawn = 0;
    // The source captures draws and drawn by reference. This object is declared after them and so
    // destroyed first, which puts the previous source back before they go, also when an assertion
    // returns early.
    struct TRestoreSource {
        std::function<Integer()> Previous;
        ~TRestoreSource() { SetRandomIntegerSource(Previous); }
    } restore{SetRandomIntegerSource([&] { return draws[drawn++ % std::size(draws)]; })};

    TOrgGift& broken = gifts.at(static_cast<std::size_t>(result.AddList.back().Data));
    const Integer contact = broken.ContactID;
    broken.ContactID = 999999;
    Gifts.Requery();
    const WideString untouched = DatabaseText();
    EXPECT_ANY_THROW(SyncGiftsInOneTransaction(&Database, gifts, result, Quiet));
    EXPECT_EQ(DatabaseText(), untouched);
    EXPECT_EQ(result.AddList.size(), 3u);

    broken.ContactID = contact;
    // The failed batch has moved the counter on. Starting again at 0 gives the second batch the
    // same eight numbers, so the expected keys hold.
    drawn = 0;
    SyncGiftsInOneTransaction(&Database, gifts, result, Quiet);
    EXPECT_TRUE(result.AddList.empty());
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE GiftID IN (3, 7, 9) AND OrganizationID = 5").AsInteger(), 3);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift").AsInteger(), 5);
    // The open table must know the bulk-loaded rows by key without the test requerying it.
    for (Integer key : {3, 7, 9})
        EXPECT_TRUE(Gifts.GotoID(key)) << key;
    // All eight numbers are used exactly once: three give keys and five are passed over, with no
    // draw beyond the last key.
    EXPECT_EQ(drawn, std::size(draws));
}

TEST_F(GiftMatchTest, AManualGiftIsClaimedWithinThirtyDaysAtTheExactAmountOnly)
{
    // From 15 February 2024 the cases reach from 15 January to 17 March, all within the download's
    // dates, so only the distance in days or the amount can decide.
    const TOrvDate day = static_cast<TOrvDate>(EncodeDate(2024, 2, 15));
    const struct {
        int Days;
        Int64 RawDifference;
        bool Claimed;
    } cases[] = {{30, 0, true}, {-30, 0, true}, {31, 0, false}, {-31, 0, false}, {0, 1, false}, {0, -1, false}};
    for (const auto& c : cases) {
        ExecuteRaw(u"DELETE FROM Gift");
        // A difference of one raw unit stores 50.0001 or 49.9999, the nearest amounts that must
        // not be claimed.
        const Currency stored = Currency::FromRaw(Currency(50).Raw() + c.RawDifference);
        ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount) VALUES (300, 2, " +
                   WideString(u"#") + DateToUSDateStr(day + c.Days) + u"#, " + SqlAmount(stored) + u")");
        // Two gifts alike but for their donation ID compete for one stored row. Once the first has
        // claimed it, the row is out of the pool and the second becomes an addition.
        TOrgGiftArray gifts{DownloadedGift(day, Currency(50), u"X1"), DownloadedGift(day, Currency(50), u"X2")};
        TGiftMatchResult result;
        GroomGiftArray(FContext, gifts, result, Quiet);
        const auto label = std::to_string(c.Days) + " days, " + std::to_string(c.RawDifference);
        if (c.Claimed) {
            // Only the first of two fitting gifts claims it.
            ASSERT_EQ(result.Corrections.size(), 1u) << label;
            EXPECT_TRUE(result.Corrections[0].Claim);
            EXPECT_TRUE(result.Corrections[0].Message.empty());
            EXPECT_EQ(gifts[0].GiftID, 300) << label;
            ASSERT_EQ(result.AddList.size(), 1u) << label;
            EXPECT_EQ(result.AddList[0].Data, 1);
        } else {
            EXPECT_TRUE(result.Corrections.empty()) << label;
            EXPECT_EQ(result.AddList.size(), 2u) << label;
        }
    }
    // Written on sync, the claimed gift becomes the downloaded one.
    TOrgGiftArray gifts{DownloadedGift(day, Currency(50), u"X1")};
    // The loop leaves one row, 300, with the amount of its last case, 49.9999. This gives it a
    // fitting amount and a date three days off, so the sync has a date to change.
    ExecuteRaw(u"UPDATE Gift SET GiftDate = #" + DateToUSDateStr(day + 3) + u"#, Amount = 50");
    TGiftMatchResult result;
    GroomGiftArray(FContext, gifts, result, Quiet);
    Sync(gifts, result);
    EXPECT_EQ(VarToWideStr(Scalar(u"SELECT OrgDonationID FROM Gift WHERE GiftID = 300")), u"X1");
    EXPECT_EQ(Scalar(u"SELECT GiftDate FROM Gift WHERE GiftID = 300").AsInteger(), day);
}

TEST_F(GiftMatchTest, ATwoDigitYearIsRepairedSilently)
{
    StoreGift(100, u"1/15/2024", u"50", u"D1");
    // A date literal would read year 5 as 2005: the day number goes in as it is.
    ExecuteRaw(u"UPDATE Gift SET GiftDate = " + IntToStr(static_cast<TOrvDate>(EncodeDate(5, 1, 15))));
    TOrgGiftArray gifts{DownloadedGift(static_cast<TOrvDate>(EncodeDate(2024, 1, 15)), Currency(50), u"D1")};
    // Now the date is the only value that differs from the stored row, so an empty message can be
    // put down to the year repair alone.
    gifts[0].OrgMotivationID = u"M1";
    TGiftMatchResult result;
    GroomGiftArray(FContext, gifts, result, Quiet);
    ASSERT_EQ(result.Corrections.size(), 1u);
    EXPECT_TRUE(result.Corrections[0].Message.empty()) << Utf16ToUtf8(result.Corrections[0].Message);
    EXPECT_EQ(result.Corrections[0].After.GiftDate, gifts[0].GiftDate);
    // Another amount besides is worth a message.
    gifts[0].Amount = Currency(60);
    GroomGiftArray(FContext, gifts, result, Quiet);
    ASSERT_EQ(result.Corrections.size(), 1u);
    EXPECT_NE(result.Corrections[0].Message.find(u"John Smith"), WideString::npos);
    // The date is still being repaired in this correction, but the message names only the change
    // the user needs to read about.
    EXPECT_EQ(result.Corrections[0].Message.find(u"Date changed"), WideString::npos);
    EXPECT_NE(result.Corrections[0].Message.find(u"Amount changed from"), WideString::npos);
}

TEST_F(GiftMatchTest, ManyOldManualGiftsGiveANoteAndAreNeverOfferedForDeletion)
{
    // The note needs more than 50 such gifts, so 50 and 51 test both sides of the limit.
    for (int count : {50, 51}) {
        ExecuteRaw(u"DELETE FROM Gift");
        for (int i = 0; i < count; ++i)
            ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, AvailableOnWeb) VALUES (" +
                       IntToStr(500 + i) + u", 2, #6/1/2023#, 10, True)");
        TOrgGiftArray gifts;
        TGiftMatchResult result;
        GroomGiftArray(FContext, gifts, result, Quiet);
        EXPECT_TRUE(result.DeleteList.empty()) << count;
        if (count == 50) {
            EXPECT_TRUE(result.Note.empty());
        } else {
            EXPECT_EQ(result.Note, u"NOTE: There are 51 manually entered gifts out of 51 gifts older than " +
                                       OrvDateToStr(static_cast<TOrvDate>(EncodeDate(2023, 12, 1))) +
                                       u" which haven't been matched to the Web.");
        }
    }
}

TEST_F(GiftMatchTest, ACancelledPassWritesNothing)
{
    // The two rows would give a correction (45 against 50) and a claim (five days from a
    // downloaded gift of 50), so a pass that wrote as it went would show in the text.
    StoreGift(101, u"2/15/2024", u"45", u"D2", 0);
    StoreGift(300, u"1/20/2024", u"50", u"");
    TOrgGiftArray gifts;
    Convert(u"gifts.csv", gifts);
    const WideString before = DatabaseText();
    TCancellingFeedback cancel;
    cancel.CancelAt = 3;
    TGiftMatchResult result;
    EXPECT_THROW(GroomGiftArray(FContext, gifts, result, cancel), EAbort);
    EXPECT_EQ(DatabaseText(), before);
    // Leaving by exception must also give back the contact locks taken during the pass.
    EXPECT_EQ(Database.LockCount(scContact), 0);
}

// The donors' addresses come 100 persons a request.
class NeededAddressesTest : public WebDownloadDatabaseTest {
protected:
    NeededAddressesTest()
    {
        // FRegistry is a member and so already constructed when this body writes the setting.
        // UseWinInet must be given the same key and value name that were just written.
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    }
    TTempRegistry FRegistry;
    // The password contains & and =, which would split the form body if they were sent unencoded.
    TOrgWebSite Site{"../testdata/orgsite", "jdoe", "p&ss=word"};
};

TEST_F(NeededAddressesTest, TwoHundredFiftyPersonsTakeThreeRequests)
{
    TOrvStringList ids;
    // The seventh ID has a letter, so it must travel unpadded among the padded ones.
    for (int i = 1; i <= 250; ++i)
        ids.Add(i == 7 ? WideString(u"A7") : IntToStr(i));
    TOrvWebRequest request;
    request.Url = Site.WideUrl("/auth/persons");
    // Account and password are filled in here, while $PERSONIDS$ has to stay in the text for the
    // download to replace in each request.
    request.Body = MakeWebPostStr(u"Account=$ACCOUNT$&Password=$PASSWORD$&PersonIDs=$PERSONIDS$", u"jdoe",
                                  u"p&ss=word", 0, 0);
    request.UserName = u"jdoe";
    request.Password = u"p&ss=word";
    TOrgAddressArray addresses;
    DownloadNeededAddresseses(request, 8, 5, nullptr, &Database, addresses, &ids);

    const auto sent = Site.RequestsTo("/auth/persons");
    ASSERT_EQ(sent.size(), 3u);
    const std::size_t expected[] = {100, 100, 50};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string persons = TOrgWebSite::FormFields(sent[k].Body).at("PersonIDs");
        // Commas plus one is the number of persons in a request; 250 persons split into 100, 100
        // and 50.
        EXPECT_EQ(static_cast<std::size_t>(std::count(persons.begin(), persons.end(), ',')) + 1, expected[k]);
        EXPECT_EQ(TOrgWebSite::FormFields(sent[k].Body).at("Password"), "p&ss=word");
    }
    // Four IDs of eight digits with their commas make the 36 characters.
    EXPECT_EQ(TOrgWebSite::FormFields(sent[0].Body).at("PersonIDs").substr(0, 36),
              "00000001,00000002,00000003,00000004,");
    EXPECT_NE(TOrgWebSite::FormFields(sent[0].Body).at("PersonIDs").find(",A7,"), std::string::npos);
    ASSERT_EQ(addresses.size(), 250u);
    // Sent as 00000001 but kept as "1": the record's ID is without the padding.
    EXPECT_EQ(addresses[0].OrgAccountID, u"1");
    EXPECT_EQ(addresses[0].City, u"Springfield");

    // Persons the answers lacked get a record named after their account.
    TOrvStringList needed, names;
    // Compared without its leading zeros this is person 1, who already has an address, so only 999
    // gets a new record: 250 become 251. The list of needed persons shrinks from two entries to
    // one.
    needed.Add(u"0000001");
    names.Add(u"Donor 1");
    needed.Add(u"999");
    names.Add(u"Unknown Trust");
    AddNeededAccountsToAddressArray(&needed, &names, addresses, 840, 5);
    ASSERT_EQ(addresses.size(), 251u);
    EXPECT_TRUE(addresses.back().IsOrganization);
    EXPECT_EQ(addresses.back().OrganizationName, u"Unknown Trust");
    EXPECT_EQ(needed.Count(), 1);
}

} // namespace

/*
 * Runs whole gift and address downloads against a fixture site and a test database, then reads the
 * database back with SQL to see what was written. Session prepares a download with the
 * organisation and login; DownloadGifts takes it through download, answer check, processing,
 * matching and synchronising, with a hook in which a test plays the user reviewing the lists. The
 * steps build on each other's results, so their order matters. Counters and a flag in the fixture
 * record the callbacks and the fate of the saved answer.
 */
#include "OrvWebDownload.h"

#include "AdoRecordset.h"
#include "DateUtils.h"
#include "Forms.h"
#include "OrgWebSite.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVInet.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WebDownloadTestDatabase.h"

#include <gtest/gtest.h>

namespace {

TOrvDate Day(int Year, int Month, int DayOfMonth)
{
    return static_cast<TOrvDate>(EncodeDate(static_cast<Word>(Year), static_cast<Word>(Month),
                                            static_cast<Word>(DayOfMonth)));
}

TEST(WebDownloadDatesTest, GiftDownloadsReachBackOverTheTurnOfTheYear)
{
    // A LastSync or Earliest of 0 means that there is none. In the third row a sync on 1 March
    // starts two weeks earlier, on 15 February; in the fourth an Earliest of 20 February is later
    // than that and wins. Without a sync the start is the first of the month 25 years back, here 1
    // March 2000, unless Earliest is later.
    const struct {
        TOrvDate Today, LastSync, Earliest, Expected;
    } cases[] = {
        {Day(2025, 2, 10), Day(2025, 1, 20), 0, Day(2024, 12, 1)},
        {Day(2025, 3, 20), Day(2025, 2, 10), 0, Day(2023, 12, 1)},
        {Day(2025, 3, 20), Day(2025, 3, 1), 0, Day(2025, 2, 15)},
        {Day(2025, 3, 20), Day(2025, 3, 1), Day(2025, 2, 20), Day(2025, 2, 20)},
        {Day(2025, 3, 20), 0, 0, Day(2000, 3, 1)},
        {Day(2025, 3, 20), 0, Day(2010, 1, 1), Day(2010, 1, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GiftDownloadFromDate(c.Today, c.LastSync, c.Earliest), c.Expected) << c.Today << " " << c.LastSync;
    EXPECT_EQ(AddressDownloadFromDate(Day(2025, 6, 1), Day(2025, 5, 15)), Day(2025, 5, 1));
    // With no earlier sync the addresses reach back ten years, to the first of the month: 17 June
    // 2025 gives 1 June 2015.
    EXPECT_EQ(AddressDownloadFromDate(Day(2025, 6, 17), 0), Day(2015, 6, 1));
}

const char Login[] = "jdoe";
const char Password[] = "p&ss=word";

// The partner database of the matching tests and the organisation's site,
// with internet use on.
class WebDownloadTest : public WebDownloadDatabaseTest {
protected:
    WebDownloadTest() : FHome("HOME", FFolder.Path()), FConfig("XDG_CONFIG_HOME", FFolder.File(".config"))
    {
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
        Application()->SetTitle(u"OrvZel");
    }
    // The prompt is set through a free function and would outlive the fixture, so it is taken away
    // before the members go.
    ~WebDownloadTest() override { SetCredentialsPrompt(nullptr); }

    std::unique_ptr<TWebDownloadSession> Session(const WideString& Action, const WideString& FileName,
                                                 const std::string& Settings, const char* ThePassword = Password)
    {
        auto session = std::make_unique<TWebDownloadSession>(&Database, Action, FileName);
        session->SetOrganization(u"Acme Web", Site.WideUrl(Settings));
        session->SetLogin(Utf8ToUtf16(Login), Utf8ToUtf16(ThePassword));
        return session;
    }
    WideString Scalar(const WideString& Sql)
    {
        TAdoRecordset rows;
        rows.Open(Database.CheckEngine(), Sql, cmdText);
        return rows.Eof() ? WideString(u"<none>") : VarToWideStr(rows.Value(0));
    }
    // A null date comes back as 0. The profile's row must exist, since its value is read without
    // an end test.
    TOrvDate GiftLastSyncDate()
    {
        TAdoRecordset rows;
        rows.Open(Database.CheckEngine(), u"SELECT GiftLastSyncDate FROM LoginProfile WHERE LoginProfileID = 7", cmdText);
        return rows.Value(0).IsNull() ? 0 : static_cast<TOrvDate>(rows.Value(0).AsDateTime());
    }
    // A whole gift download of the first quarter of 2024, the review lists
    // as the matching left them but for Review.
    WideString DownloadGifts(const std::string& Settings,
                             const std::function<void(TGiftWebDownload&)>& Review = nullptr)
    {
        auto session = Session(DonationsAction, GiftDownloadFileName, Settings);
        EXPECT_TRUE(session->Download(Day(2024, 1, 1), Day(2024, 3, 31), nullptr));
        EXPECT_TRUE(WideFileExists(session->LastDownloadFile()));
        session->CheckAnswer();
        TGiftWebDownload gifts(*session);
        gifts.Process(false, {}, Quiet, nullptr);
        gifts.AddContactsAndMatchGifts(Quiet, nullptr);
        // The last point at which a check mark counts: Synchronise acts on the lists as they stand
        // after this call.
        if (Review)
            Review(gifts);
        const WideString message = gifts.Synchronise({[this] { ++AllRecalculations; }, [this] { ++OutOfDate; }}, Quiet);
        // Looked up after Synchronise, which removes the saved answer on full success and leaves
        // it when an item was held back.
        SavedDownloadLeft = WideFileExists(session->LastDownloadFile());
        return message;
    }

    // Contact 3, whose address the organisation changed and the user has
    // not taken yet; the download does not name it.
    void AddOutOfSyncDonor()
    {
        AddContact(3, u", FileAs, LastName", u", 'Green', 'Green'");
        ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
                   u"OrgAccountName, AddressLastUpdate) VALUES (30, 5, 3, '9999', 'Green', #2/1/2024#)");
        // The account went in by raw SQL, behind the open recordsets, which show it only after a
        // requery.
        DonorAccounts.Requery();
        Contacts.Requery();
    }

    TTempRegistry FRegistry;
    // Declared before FHome and FConfig, which take their paths from it; members are destroyed in
    // reverse order, so it also outlives them.
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FConfig;
    TScriptedPrompts Prompts;
    TOrgWebSite Site{"../testdata/orgsite", Login, Password};
    TWebMatchFeedback Quiet;
    int AllRecalculations = 0;
    int OutOfDate = 0;
    // Starts as true, so a test that expects the file gone fails unless DownloadGifts really
    // looked.
    bool SavedDownloadLeft = true;
};

TEST_F(WebDownloadTest, FirstGiftDownloadAddsEveryGiftAndRecordsTheDate)
{
    EXPECT_EQ(DownloadGifts("/acme.ini"),
              u"Congratulations!  You have successfully synchronized gift information with Acme Mission International.");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5"), u"4");
    // The two donors the database lacked were fetched by their numbers.
    EXPECT_EQ(Site.RequestsTo("/auth/persons").size(), 1u);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DonorAccount WHERE OrganizationID = 5"), u"3");
    // The recorded date is the end of the requested range, not the day of the run.
    EXPECT_EQ(GiftLastSyncDate(), Day(2024, 3, 31));
    EXPECT_EQ(AllRecalculations, 1);
    EXPECT_FALSE(SavedDownloadLeft);
    EXPECT_FALSE(Database.BulkGiftLoad());
    // The accepted login became the profile's, with its organisation's new settings.
    EXPECT_EQ(Scalar(u"SELECT QueryIni FROM Organization WHERE OrganizationID = 5"), Site.WideUrl("/acme.ini"));
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM LoginProfile"), u"1");

    // The next download: one gift adjusted by the organisation, one gone
    // (which the user agrees to delete).
    EXPECT_EQ(DownloadGifts("/acme-second.ini",
                            [](TGiftWebDownload& Gifts) {
                                // A failed ASSERT leaves only this lambda: it guards the access to
                                // element 0 but does not stop the download around it.
                                ASSERT_EQ(Gifts.Match.DeleteList.size(), 1u);
                                EXPECT_TRUE(Gifts.Match.AddList.empty());
                                Gifts.Match.DeleteList[0].Checked = true;
                            }),
              u"Congratulations!  You have successfully synchronized gift information with Acme Mission International.");
    // Four gifts less the deleted D2; the adjusted D1 was changed in place and not added again.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5"), u"3");
    EXPECT_EQ(Scalar(u"SELECT Amount FROM Gift WHERE OrgDonationID = 'D1'"), u"55");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrgDonationID = 'D2'"), u"0");
    // Counted over both downloads, as the counter is not reset in between.
    EXPECT_EQ(OutOfDate, 1);
}

TEST_F(WebDownloadTest, AnUncheckedGiftKeepsTheDateAndTheSavedAnswer)
{
    EXPECT_EQ(DownloadGifts("/acme.ini", [](TGiftWebDownload& Gifts) { Gifts.Match.AddList.at(0).Checked = false; }),
              u"Not all items were synchronized.  You may try again later.");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = 5"), u"3");
    // 0 means that the profile's date is still null: a partial run does not count as a sync.
    EXPECT_EQ(GiftLastSyncDate(), 0);
    EXPECT_TRUE(SavedDownloadLeft);
    EXPECT_EQ(AllRecalculations, 0);
    // The written gifts count in their contacts' figures after the bulk load.
    EXPECT_NE(Scalar(u"SELECT LastGiftDate FROM Contact WHERE ContactID = 2"), u"");
}

TEST_F(WebDownloadTest, AWrongPasswordLeavesNoLoginProfile)
{
    const WideString before = Scalar(u"SELECT COUNT(*) FROM LoginProfile");
    auto session = Session(DonationsAction, GiftDownloadFileName, "/acme.ini", "wrong");
    // The site refuses the credentials; the requestor asks for others, and
    // the user cancels.
    EXPECT_THROW(session->Download(Day(2024, 1, 1), Day(2024, 3, 31), nullptr), EAbort);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM LoginProfile"), before);
    EXPECT_EQ(Scalar(u"SELECT Password FROM LoginProfile WHERE LoginProfileID = 7"), u"");
    EXPECT_EQ(Scalar(u"SELECT QueryIni FROM Organization WHERE OrganizationID = 5"), u"http://acme.example/acme.ini");
    // The login was refused before any gift request reached the site.
    EXPECT_TRUE(Site.RequestsTo("/auth/post/gifts").empty());
}

TEST_F(WebDownloadTest, AnAnswerOfBlankLinesIsNoItemsAndNoSavedDownload)
{
    auto session = Session(DonationsAction, GiftDownloadFileName, "/acme-blank.ini");
    // Returns false instead of throwing; with nothing saved there is also nothing to retry or to
    // load.
    EXPECT_FALSE(session->Download(Day(2024, 1, 1), Day(2024, 3, 31), nullptr));
    EXPECT_FALSE(session->CanRetry());
    EXPECT_FALSE(session->LoadLastDownload());
}

TEST_F(WebDownloadTest, AddressDownloadAddsTheNewDonorsAndFindsThoseOutOfSync)
{
    AddOutOfSyncDonor();
    auto session = Session(AddressesAction, AddressDownloadFileName, "/acme.ini");
    ASSERT_TRUE(session->Download(0, 0, nullptr));
    session->CheckAnswer();
    TAddressWebDownload addresses(*session);
    addresses.Process(false, {}, Quiet);
    EXPECT_EQ(addresses.PeopleToAdd.size(), 2u);
    EXPECT_EQ(addresses.Synchronise(Quiet),
              u"Congratulations!  You have successfully synchronized address and phone information with Acme Mission "
              u"International.");
    EXPECT_NE(Scalar(u"SELECT AddressLastSyncDate FROM LoginProfile WHERE LoginProfileID = 7"), u"");
    std::vector<Integer> ids;
    // The condition serves as a filter over the contacts. Contact 3 alone meets it, though the
    // answer does not name it, so the two donors just added count as in step.
    EXPECT_EQ(CountContactsIDs(&Database, addresses.OutOfSyncCondition(), u"FileAs", ids), 1);
    EXPECT_EQ(ids, std::vector<Integer>{3});
}

} // namespace

/*
 * Creates real partner databases and tests the result from outside, through catalog dumps, SQL
 * statements and the files left on disk. The fixture creates one database for the suite, and each
 * of its tests opens a private copy, so rows added or deleted in one test are not seen by another.
 * Constraints are tested by running a statement that must be refused and looking at the text of
 * its error. The failure and kill tests call CreateOrvZelSchema themselves, and they share the
 * process-wide command queue with the suite's creation, so that queue has to be empty before a
 * creation begins.
 */
#include "NewOrvZel.h"

#include "AdoConnection.h"
#include "AdoxUtils.h"
#include "JetEngine.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZelCatalogDump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Relative to the working directory, so the tests must run from a folder that has testdata as its
// sibling.
const char* const GoldenFile = "../testdata/ZelCatalog.golden";

// Runs f and gives the text of the Exception it throws, in UTF-8. A normal return gives "no
// error", so a statement that was wrongly accepted shows up as a text mismatch. Exceptions of
// other types pass through and fail the test.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "no error";
}

// One database is created for the whole suite; every test works on a copy.
class NewOrvZelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Made = new TTempFolder;
        CreateOrvZelSchema(Made->WideFile("new.zel"), u"pw");
    }
    static void TearDownTestSuite()
    {
        delete Made;
        Made = nullptr;
    }

    // The copy is made before the connection opens, and the password must be the one
    // SetUpTestSuite created the file with.
    void SetUp() override
    {
        FileName = Folder.WideFile("partners.zel");
        std::filesystem::copy_file(Made->File("new.zel"), Utf16ToUtf8(FileName));
        Connection.SetLoginPrompt(false);
        Connection.SetConnectionString(MakeMDBConnectString(FileName, u"pw", false));
        Connection.Open();
    }

    // Runs the statements one by one in the order given, so rows that others refer to must come
    // first. An exception from one of them skips the rest.
    void Run(std::initializer_list<const char16_t*> Statements)
    {
        for (const char16_t* sql : Statements)
            Connection.Execute(sql);
    }
    int Count(const WideString& Sql)
    {
        Variant value;
        GetSqlResult(&Connection, Sql, value);
        return value.AsInteger();
    }
    // The rows a contact needs: its country and the key 0 rows its list
    // columns default to.
    void AddContactLookups()
    {
        // Country 840 is the key the tests put in all three country columns of a contact. This
        // must run before the first contact is inserted, or its relations have no rows to point
        // to.
        Run({u"INSERT INTO Country (CountryID, Description, Code, ISO3166Alpha2Code, AOA, PhoneCountryCode, AndWord, "
             u"GreetingFormat, FullNameFormat, AddressFormat) VALUES (840, 'United States', 'USA', 'US', 'USA', 1, "
             u"'and', 'g', 'f', 'a')",
             u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (0, 'None')",
             u"INSERT INTO FamilyLevel (FamilyLevelID, Description) VALUES (0, 'None')",
             u"INSERT INTO FamilySide (FamilySideID, Description) VALUES (0, 'None')",
             u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (0, 'None')",
             u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (0, 'None')"});
    }

    // Shared by all tests of the suite, which only copy or dump its new.zel; changing that file
    // would change what later tests start from.
    static TTempFolder* Made;
    TTempFolder Folder;
    WideString FileName;
    // Declared after Folder and so destroyed before it: the connection is gone by the time the
    // folder holding its file is destroyed.
    TADOConnection Connection{nullptr};
};

TTempFolder* NewOrvZelTest::Made = nullptr;

} // namespace

TEST_F(NewOrvZelTest, SchemaMatchesTheRecordedCatalog)
{
    // SetUpTestSuite has run a creation in this process, so a command left here would mean that
    // creation did not finish its queue.
    EXPECT_EQ(SQLCommands().Count(), 0);
    TAdoxCatalog catalog(Connection.Engine());
    // Kept apart from the golden file on purpose of counting: accepting a new catalog does not
    // change this number, so adding a table means editing it here as well.
    EXPECT_EQ(catalog.TableCount(), 26);
    const std::string dump = Utf16ToUtf8(DumpZelCatalog(catalog));

    // Read as binary so the comparison is byte for byte. A missing file reads as empty text and
    // ends up in the mismatch handling below, which can also write it for the first time.
    std::ifstream in(GoldenFile, std::ios::binary);
    std::stringstream golden;
    golden << in.rdbuf();
    if (dump == golden.str())
        return;
    // Only the presence of the variable counts, so even the value 0 rewrites the file and lets the
    // test pass.
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
        std::ofstream(GoldenFile, std::ios::binary | std::ios::trunc) << dump;
        std::cout << "Rewrote " << GoldenFile << "\n";
        return;
    }
    // The first differing line, then both texts in full for a diff.
    std::istringstream a(dump), b(golden.str());
    std::string la, lb;
    // Counts from 1 and moves on after each equal pair: with two equal lines and a different
    // third, it stops at 3.
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb)
        ++line;
    ADD_FAILURE() << "The catalog of a new database differs from " << GoldenFile << " at line " << line
                  << ":\n  new:    " << la << "\n  golden: " << lb
                  << "\nRun with ORV_UPDATE_GOLDEN=1 to accept the new catalog.\n--- new catalog ---\n"
                  << dump;
}

TEST_F(NewOrvZelTest, ContactNeedsItsCountriesAndTakesItsDefaults)
{
    AddContactLookups();
    // Only HomeCountryID is left out, so the error must name that column. The refused row is not
    // stored, which lets the next insert use ContactID 1 again.
    EXPECT_NE(Message([&] { Run({u"INSERT INTO Contact (ContactID, BusinessCountryID, OtherCountryID) VALUES (1, 840, 840)"}); })
                  .find("'Contact.HomeCountryID' cannot contain a Null value"),
              std::string::npos);
    Run({u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID) VALUES (1, 840, 840, 840)"});
    // All defaults are tested in one condition, so a single wrong one turns the count from 1 to 0.
    // PledgeAmount is the opposite case: it must stay Null.
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Contact WHERE FileAs = '' AND Notes = '' AND MailingAddressIsDeliverable = True "
                    u"AND IsOrganization = False AND PhoneIsOperationalMask = 524287 AND MainEmailType = 1 "
                    u"AND SelectedMailingAddress = 1 AND CreatedDate = Date() AND PledgeAmount IS NULL"),
              1);
    // A relation without cascade keeps a country that contacts use.
    EXPECT_NE(Message([&] { Run({u"DELETE FROM Country WHERE CountryID = 840"}); }).find("related records"), std::string::npos);
}

TEST_F(NewOrvZelTest, RelationsCascadeFromContactsAndProtectGiftsOrganization)
{
    AddContactLookups();
    // Parents go in before the rows that refer to them. Gift 10 ties contact 1 to organization 5,
    // and the deletions below depend on that link.
    Run({u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID) VALUES (1, 840, 840, 840)",
         u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
         u"VALUES (0, 'None', 'None', 'None', 'None', 'None')",
         u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
         u"VALUES (5, 'O', 'o.ini', 'O', 'Org', 'O')",
         u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (50, 5, 'me')",
         u"INSERT INTO Designation (DesignationID, OrganizationID, OrgDesignationID) VALUES (60, 5, 'D')",
         u"INSERT INTO LoginProfileDesignation (LoginProfileDesignationID, LoginProfileID, DesignationID) VALUES (70, 50, 60)",
         u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'Letter')",
         u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'Letter', 3)",
         u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (1, 'Done')",
         u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrganizationID) VALUES (10, 1, #3/7/2005#, 25, 5)",
         u"INSERT INTO History (HistoryID, ContactID, WhenArchived, HistoryResultID) VALUES (20, 1, #3/8/2005#, 1)",
         u"INSERT INTO Task (TaskID, ContactID, WhenDate) VALUES (30, 1, #3/9/2005#)",
         u"INSERT INTO Picture (PictureID, ContactID, Format) VALUES (40, 1, 'jpeg')"});
    // The default result 0 is no row of HistoryResult.
    EXPECT_NE(Message([&] { Run({u"INSERT INTO History (HistoryID, ContactID, WhenArchived) VALUES (21, 1, #3/8/2005#)"}); })
                  .find("related record is required"),
              std::string::npos);

    // Gift 10 still refers to organization 5, so the deletion is refused although other tables
    // would cascade.
    EXPECT_NE(Message([&] { Run({u"DELETE FROM Organization WHERE OrganizationID = 5"}); }).find("related records"),
              std::string::npos);
    // A refused deletion must undo nothing halfway: login profile 50 would be missing if the
    // cascade had run before the refusal.
    EXPECT_EQ(Count(u"SELECT Count(*) FROM LoginProfile"), 1);

    // Deleting the contact takes gift 10 with it, and that is what makes the second deletion of
    // organization 5 possible.
    Run({u"DELETE FROM Contact WHERE ContactID = 1"});
    for (const char16_t* table : {u"Gift", u"History", u"Task", u"Picture"}) {
        SCOPED_TRACE(Utf16ToUtf8(table));
        EXPECT_EQ(Count(WideString(u"SELECT Count(*) FROM ") + table), 0);
    }
    Run({u"DELETE FROM Organization WHERE OrganizationID = 5"});
    // The LoginProfileDesignation row names no organization itself; it can only go by way of
    // profile 50 or designation 60.
    for (const char16_t* table : {u"LoginProfile", u"Designation", u"LoginProfileDesignation"}) {
        SCOPED_TRACE(Utf16ToUtf8(table));
        EXPECT_EQ(Count(WideString(u"SELECT Count(*) FROM ") + table), 0);
    }
}

TEST_F(NewOrvZelTest, DonationIdsAreUniquePerOrganizationButMayBeMissing)
{
    AddContactLookups();
    Run({u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID) VALUES (1, 840, 840, 840)",
         u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
         u"VALUES (0, 'None', 'None', 'None', 'None', 'None')",
         u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount) VALUES (10, 1, #3/7/2005#, 25)",
         u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount) VALUES (11, 1, #3/7/2005#, 25)",
         u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrgDonationID) VALUES (12, 1, #3/7/2005#, 25, 'D1')"});
    // Date and amount differ from gift 12, so the refusal can only come from the repeated D1.
    EXPECT_NE(Message([&] {
                  Run({u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrgDonationID) VALUES (13, 1, #3/8/2005#, 5, 'D1')"});
              }).find("duplicate values"),
              std::string::npos);
    // Gifts 10 and 11 are the two counted, which shows that missing ids do not clash with each
    // other.
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE OrgDonationID IS NULL AND AvailableOnWeb = True"), 2);
}

TEST_F(NewOrvZelTest, StandardTextTakesTheEmptyTextRequiredTextRefusesIt)
{
    struct TCase {
        const char16_t* Sql;
        const char* Error; // empty when the row is stored
    } const cases[] = {
        {u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (1, 'Version', '')", ""},
        {u"INSERT INTO Property (PropertyID, PropName) VALUES (2, 'Other')", ""},
        {u"INSERT INTO Property (PropertyID, PropName) VALUES (3, '')", "Field 'Property.PropName' cannot be a zero-length string."},
        {u"INSERT INTO Appeal (AppealID, Description) VALUES (1, '')", "Field 'Appeal.Description' cannot be a zero-length string."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Sql));
        const std::string error = Message([&] { Run({c.Sql}); });
        // The whole message is compared here, and an empty Error stands for "no error".
        EXPECT_EQ(error, *c.Error ? c.Error : "no error");
    }
    // Row 1 stored the empty text itself and row 2 got it by leaving PropValue out; the refused
    // row 3 adds nothing.
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Property WHERE PropValue = ''"), 2);
}

TEST(NewOrvZel, FailuresLeaveNoQueueAndNoOneElsesFile)
{
    TTempFolder folder;
    // Leftover commands are refused before anything is made.
    const WideString fresh = folder.WideFile("fresh.zel");
    SQLCommands().Add(u"UPDATE Contact SET Notes = ''");
    EXPECT_EQ(Message([&] { CreateOrvZelSchema(fresh, u"pw"); }),
              "Internal Error: SQLCommands have not been executed. Can't ClearCommands.");
    EXPECT_FALSE(WideFileExists(fresh));
    // The leftover command must go before the next creation, which needs an empty queue to reach
    // its own failure.
    SQLCommands().Clear();

    // A name that is taken fails, and the file stays as it was.
    std::ofstream(folder.File("taken.zel")) << "someone's data";
    // The temporary stream above closed at the end of its statement, so the text is already in the
    // file.
    EXPECT_EQ(Message([&] { CreateOrvZelSchema(folder.WideFile("taken.zel"), u"pw"); }), "Database already exists.");
    std::ifstream taken(folder.File("taken.zel"));
    std::string content;
    std::getline(taken, content);
    EXPECT_EQ(content, "someone's data");
    EXPECT_EQ(SQLCommands().Count(), 0);
}

// A creation killed at any moment leaves either nothing or the whole
// database under the target's name, and the finished file is the user's
// alone.
TEST_F(NewOrvZelTest, AKilledCreationNeverLeavesAHalfMadeDatabase)
{
    // Opens the file with an engine of its own, so a database that cannot be opened fails the test
    // as well as one whose catalog differs.
    const auto dump = [](const WideString& File) {
        TAdoxCatalog catalog(TJetEngine::Open(File, u"pw", false));
        return DumpZelCatalog(catalog);
    };
    const WideString whole = dump(Made->WideFile("new.zel"));
    const auto start = std::chrono::steady_clock::now();
    // This run is only timed; its length sets the scale for the kill moments.
    CreateOrvZelSchema(Folder.WideFile("timed.zel"), u"pw");
    const auto creation = std::chrono::steady_clock::now() - start;

    // Kill moments spread over the creation, from at once to after its end.
    constexpr int Trials = 12;
    std::mt19937 random(std::random_device{}());
    for (int trial = 0; trial < Trials; ++trial) {
        const WideString target = Folder.WideFile("killed" + std::to_string(trial) + ".zel");
        // Trial t waits (t + r) tenths of the measured time, with r from 0 up to 1. At 500 ms,
        // trial 3 with r = 0.5 waits 175 ms, while trials 10 and 11 wait at least the full 500 ms.
        const auto delay = creation * (trial + std::uniform_real_distribution<double>(0, 1)(random)) / (Trials - 2);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on both paths, so it runs no destructors and no test
        // teardown on the folders it shares with the parent.
        if (child == 0) {
            try {
                CreateOrvZelSchema(target, u"pw");
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        // A child that has already finished keeps its process id until waitpid collects it, so the
        // signal cannot reach another process.
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Killed or finished with 0 are both fine; exit code 1 means the creation itself threw.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        if (!WideFileExists(target))
            continue;
        // A file under the target's name must be complete, however early the kill came.
        EXPECT_EQ(dump(target), whole);
        EXPECT_EQ(std::filesystem::status(Utf16ToUtf8(target)).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // What the killed creations were building aside goes with the next
    // creation in that folder: only finished databases remain.
    CreateOrvZelSchema(Folder.WideFile("after.zel"), u"pw");
    // The folder also holds the fixture's copy, the timed database and any killed targets that
    // were finished; their names all pass this check.
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.ends_with(".zel") && !name.starts_with("~")) << name;
    }
}

TEST_F(NewOrvZelTest, SavedQueriesRunOnTheNewFile)
{
    AddContactLookups();
    // Amount is 25 but AppealAmount is 20, so the sum tells which column the saved query adds up.
    Run({u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID, FileAs) VALUES (1, 840, 840, 840, 'Smith')",
         u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
         u"VALUES (0, 'None', 'None', 'None', 'None', 'None')",
         u"INSERT INTO Appeal (AppealID, Description) VALUES (1, 'Spring')",
         u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, AppealID, AppealAmount) VALUES (10, 1, #3/7/2005#, 25, 1, 20)"});
    Variant value;
    GetSqlResult(&Connection, u"SELECT SumOfAmount FROM _AppealInfo WHERE AppealDescription = 'Spring'", value);
    EXPECT_EQ(value.AsInteger(), 20);
    // Finding the gift by FileAs shows that this query reaches the contact's row too.
    EXPECT_EQ(Count(u"SELECT Count(*) FROM _GiftByAppeal WHERE FileAs = 'Smith'"), 1);
}

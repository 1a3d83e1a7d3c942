/*
 * Runs database upgrades on copies of old files and checks schema, rows, prompts and backups
 * afterwards. A test copies a file into a temporary folder, then either runs one step alone or
 * opens the file normally, which brings it up to the current version, and queries the result. The
 * catalog tests dump the upgraded schema as text and compare it with a stored dump. The failure
 * tests compare whole files byte by byte to see that nothing was left half done. Prompts go to
 * handlers that the shared fixture installs and removes, so nothing waits for a user.
 */
#include "UpgradeOrvZel.h"

#include "Clock.h"
#include "DateUtils.h"
#include "JetFileImage.h"
#include "OldZelDatabases.h"
#include "OrvQVVerUtils.h"
#include "OrvUtils.h"
#include "UnicodeText.h"
#include "WinUser.h"
#include "ZelCatalogDump.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace oldzel;

namespace {

// The path is relative, so the tests have to run from a directory that is a sibling of testdata.
const char* const GoldenFile = "../testdata/ZelCatalog.golden";

// Holds the state a test needs around an upgrade. The prompt handlers point back into this object,
// so they may not outlive it.
class UpgradeTest : public ::testing::Test {
protected:
    UpgradeTest() : FClock(EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0), 1000)
    {
        GiveProgramVersion16();
        // Each prompt is recorded and answered with OK at once. Tests later read the texts to see
        // whether the upgrade spoke up, and how often.
        FPreviousPrompt = SetPromptHandler([this](const TPromptRequest& Request) {
            FPrompts.push_back(Request.Text);
            return IDOK;
        });
        // The choices are copied as offered and left unchanged, so accepting them means accepting
        // what the upgrade proposed.
        FPreviousCountries = SetCountryIDsPrompt_1_2([this](TDataSet*, TCountryChoices_1_2& Choices) {
            FOfferedCountries = Choices;
            return FAcceptCountries;
        });
    }
    ~UpgradeTest() override
    {
        // Both handlers captured this object. Left installed, they would write into a destroyed
        // fixture at the next prompt.
        SetPromptHandler(FPreviousPrompt);
        SetCountryIDsPrompt_1_2(FPreviousCountries);
    }

    // A copy of the fixture of the version, as Partners.zel.
    WideString CopyOf(Integer Version)
    {
        const WideString name = FFolder.WideFile("Partners.zel");
        // All versions share one file name, and a test may call this in a loop, so the previous
        // copy goes first. Its connection must be closed by then.
        std::filesystem::remove(Utf16ToUtf8(name));
        ForceCopyFile(OldDatabase(Version), name);
        return name;
    }
    // Opens the file the way the program does: an older one is upgraded.
    std::unique_ptr<TOrvZelConnection> OpenUpgraded(const WideString& FileName)
    {
        // The caller owns the connection, and letting go of it closes the file. If Open throws,
        // unwinding destroys the connection before the caller's catch block runs, so the file can
        // be compared there.
        auto connection = std::make_unique<TOrvZelConnection>(nullptr);
        connection->SetMdbFileName(FileName);
        connection->Open();
        return connection;
    }
    static Variant Value(TOrvZelConnection* Connection, const WideString& Sql)
    {
        Variant v;
        GetSqlResultDef(Connection, Sql, Null(), v);
        return v;
    }
    static WideString Text(TOrvZelConnection* Connection, const WideString& Sql)
    {
        return VarToWideStr(Value(Connection, Sql));
    }
    // The first row's columns joined by "|".
    static WideString Joined(TOrvZelConnection* Connection, const WideString& Sql)
    {
        // Further rows are ignored and no rows give an empty text, so a query should select a
        // single row. Account 123 of contact 1 reads "123|1".
        const auto rows = UpgradeRows(Connection, Sql);
        WideString text;
        if (!rows.empty())
            for (std::size_t i = 0; i < rows[0].size(); ++i)
                text += (i ? u"|" : u"") + RowText(rows[0], static_cast<int>(i));
        return text;
    }
    // Also used to read a single whole number that is not a count, such as a country ID.
    static int Count(TOrvZelConnection* Connection, const WideString& Sql) { return Value(Connection, Sql).AsInteger(); }

    TFixedClock FClock;
    TTempFolder FFolder;
    // In the order they were shown; an empty list means the upgrade ran silently.
    std::vector<WideString> FPrompts;
    TPromptHandler FPreviousPrompt;
    TCountryIDsPrompt_1_2 FPreviousCountries;
    TCountryChoices_1_2 FOfferedCountries;
    // The answer given to the country prompt.
    bool FAcceptCountries = true;
};

std::string Golden()
{
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty text, not
    // an error, which is why the catalog test first asserts that there are lines.
    std::ifstream in(GoldenFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::istringstream in(Text);
    // A final line break adds no empty line at the end, so two texts that differ only in that
    // compare equal.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The differences an upgraded database may show against a new one: columns
// that a step appended to an existing table stand after the columns a new
// database has after them (Contact's out-of-sync flags and Task's appeal
// came in 1.6 and 1.3, Gift's donation number was made again in 1.6).
// Everything else, the order of the other columns included, is the same.
std::vector<std::string> WithoutMovedColumns(const std::vector<std::string>& Lines)
{
    static const std::set<std::pair<std::string, std::string>> moved = {
        {"Contact", "OrgAddressOutOfSync"}, {"Contact", "OrgPhoneOutOfSync"},
        {"Gift", "OrgDonationID"}, {"Task", "AppealID"}};
    std::vector<std::string> kept;
    // The table whose lines are being read. It stays set until the next TABLE line, because a
    // column line does not name its table.
    std::string table;
    for (const std::string& line : Lines) {
        if (line.rfind("TABLE ", 0) == 0)
            table = line.substr(6);
        // The prefix is 9 characters long and the name ends at the next space, so "  COLUMN
        // AppealID ..." gives "AppealID". Any other line gives an empty name, which matches no
        // pair, and is kept.
        const std::string column = line.rfind("  COLUMN ", 0) == 0 ? line.substr(9, line.find(' ', 9) - 9) : "";
        if (!moved.count({table, column}))
            kept.push_back(line);
    }
    return kept;
}

} // namespace

TEST(UpgradeNames, VersionsAndBackupNames)
{
    // The major number stands above the low 16 bits and the minor number in them: 1 * 65536 + 5 =
    // 65541. Plain 1 is therefore version 0.1.
    EXPECT_EQ(MakeDbVer(1, 5), 65541);
    EXPECT_EQ(GetDbVerString(MakeDbVer(1, 4)), u"1.4");
    EXPECT_EQ(GetDbVerString(1), u"0.1");
    EXPECT_THROW(MakeDbVer(-1, 0), ERangeError);
    // The first backup carries no number; from the second on it stands in brackets before the
    // extension. Only the last dot starts the extension, so "my.partners" stays whole.
    EXPECT_EQ(GetBackupName(u"/data/Partners.zel", MakeDbVer(1, 4), 1), u"/data/Pre-Upgrade (1.4) Backup of Partners.zel");
    EXPECT_EQ(GetBackupName(u"/data/Partners.zel", MakeDbVer(1, 4), 2),
              u"/data/Pre-Upgrade (1.4) Backup of Partners (2).zel");
    EXPECT_EQ(GetBackupName(u"/data/my.partners.zel", MakeDbVer(1, 0), 3),
              u"/data/Pre-Upgrade (1.0) Backup of my.partners (3).zel");
}

TEST(UpgradeNames, OldColumnNamesAreReplacedOnlyAsWholeNames)
{
    // Case does not matter and square brackets survive. BRVAddressLastUpdate has to be replaced as
    // a name of its own, not as BRVAddress with a rest.
    EXPECT_EQ(UpdateFieldNames(u"([brvcity] = 'x') AND BRVAddressLastUpdate > #1/1/2004# AND BRVAddress <> ''"),
              u"([OrgAccountCity] = 'x') AND OrgAccountAddressLastUpdate > #1/1/2004# AND OrgAccountStreetAddress <> ''");
    // A name with something before or after it is a different name and stays as it is.
    EXPECT_EQ(UpdateFieldNames(u"MyBRVCity, BRVCity2, Lantrove"), u"MyBRVCity, BRVCity2, Magazine");
}

TEST(UpgradeNames, OldNameRules)
{
    TOldNameParts p;
    p.FirstName = u"Ann";
    p.Spouse = u"Bob";
    p.LastName = u"Smith";
    p.MiddleName = u"M";
    // The 1.1 rules put the first person's middle name into the full name only, not into the short
    // name or the filing name.
    TOldNames n = OldNameRules_1_1(p);
    EXPECT_EQ(n.Greeting, u"Ann and Bob");
    EXPECT_EQ(n.FullName, u"Ann M and Bob Smith");
    EXPECT_EQ(n.ShortName, u"Ann and Bob Smith");
    EXPECT_EQ(n.FileAs, u"Smith, Ann and Bob");
    p.Title = u"Dr.";
    p.SpouseMiddleName = u"Q";
    // With a title and no title for the spouse, the 1.2 rules leave the spouse out of the full
    // name. Once the title is cleared below, both people appear, each with a middle name.
    EXPECT_EQ(OldNameRules_1_2(p).FullName, u"Dr. Ann M Smith");
    p.Title.clear();
    EXPECT_EQ(OldNameRules_1_2(p).FullName, u"Ann M and Bob Q Smith");
    TOldNameParts company;
    company.CompanyName = u"Acme";
    const TOldNames c = OldNameRules_1_2(company);
    EXPECT_EQ(c.Greeting, u"Acme");
    EXPECT_EQ(c.FileAs, u"Acme");
    // The same company record gets no filing name under the 1.1 rules, while the 1.2 rules file it
    // under the company name.
    EXPECT_EQ(OldNameRules_1_1(company).FileAs, u"");
    EXPECT_EQ(SplitCoupleText(u"Mr. and Mrs."), std::make_pair(WideString(u"Mr."), WideString(u"Mrs.")));
    // Both "and" and "&" split a couple, but "@" does not, so "A @ B" remains one part.
    EXPECT_EQ(SplitCoupleText(u"A @ B & C"), std::make_pair(WideString(u"A @ B"), WideString(u"C")));
}

// Runs each step by itself, so the checks see the schema as that step leaves it, before later
// steps rename or move things. The step from 1.5 has its own test.
TEST_F(UpgradeTest, EachStepOnItsFixture)
{
    struct Case {
        Integer From;
        std::function<void(TOrvZelConnection*)> Check;
    };
    const Case cases[] = {
        {V(0, 1),
         [](TOrvZelConnection* c) {
             // Type 40 is the support letter now; the user's records of it stay.
             EXPECT_EQ(Text(c, u"SELECT Description FROM TaskType WHERE TaskTypeID = 40"), u"Support Letter");
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Task WHERE TaskID = 201 AND TaskTypeID = 40"), 1);
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM History WHERE HistoryID = 301 AND TaskTypeID = 40"), 1);
             EXPECT_EQ(Text(c, u"SELECT Description FROM TaskType WHERE TaskTypeID = 70"), u"Pre Call Letter");
             EXPECT_EQ(Text(c, u"SELECT Description FROM ZelPhase WHERE ZelPhaseID = 100"), u"Pending-Never Ask");
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE NeverAsk = False AND AddressUnknown = False"), 2);
         }},
        {V(1, 0),
         [](TOrvZelConnection* c) {
             EXPECT_EQ(Joined(c, u"SELECT FirstName, Spouse, Greeting, FileAs, ShortName "
                               u"FROM Contact WHERE ContactID = 1"),
                       u"Ann|Bob|Ann and Bob|Smith, Ann and Bob|Ann and Bob Smith");
             EXPECT_EQ(Text(c, u"SELECT FullName FROM Contact WHERE ContactID = 2"), u"Mr. and Mrs. Carl Jones");
         }},
        {V(1, 1),
         [this](TOrvZelConnection* c) {
             // "canada", the old default country, was offered for all three.
             EXPECT_EQ(FOfferedCountries.Unknown, 124);
             EXPECT_EQ(FOfferedCountries.MailingFrom, 124);
             // The default country changes from a name to an ID, under a new property name, and
             // the old property is removed.
             EXPECT_EQ(Text(c, u"SELECT PropValue FROM Property WHERE PropName = 'DefaultCountryID'"), u"124");
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Property WHERE PropName = 'DefaultCountry'"), 0);
             // The single title "Mr. and Mrs." is now divided between the two people.
             EXPECT_EQ(Joined(c, u"SELECT Title, SpouseTitle FROM Contact WHERE ContactID = 2"), u"Mr.|Mrs.");
             EXPECT_EQ(Count(c, u"SELECT HomeCountryID FROM Contact WHERE ContactID = 1"), 124);
             // The stored names follow the 1.2 rules (compared before the
             // couple's title is split).
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE ContactID = 1 AND FileAsIsCustom = False AND "
                                u"GreetingIsCustom = False AND FullNameIsCustom = False"),
                       1);
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE ContactID = 2 AND FullNameIsCustom = False"), 1);
             EXPECT_EQ(Text(c, u"SELECT Description FROM ZelPhase WHERE ZelPhaseID = 100"), u"Never Ask");
             EXPECT_EQ(Text(c, u"SELECT Email1 FROM Contact WHERE ContactID = 1"), u"ab@example.org");
             EXPECT_GT(Count(c, u"SELECT Count(*) FROM Country"), 200);
         }},
        {V(1, 2),
         [](TOrvZelConnection* c) {
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Gift WHERE AvailableOnWeb = True AND AppealAmount = 0"), 3);
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM _AppealInfo"), 0);
             TDaoDatabase dao(c->CheckEngine());
             // Reads the SQL text of the stored query itself, since a query's rows would not show
             // how it gets its totals.
             EXPECT_NE(dao.QueryDefSql(u"_AppealGiftInfo").find(u"Sum(Gift.Amount)"), WideString::npos);
         }},
        {V(1, 3),
         [](TOrvZelConnection* c) {
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Property WHERE PropName = 'HelpWithPhases'"), 0);
             // The insert does not mention FileAsIsCustom, so the True checked next can only come
             // from the column's default.
             c->Execute(u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID) VALUES (9, "
                        u"840, 840, 840)");
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE ContactID = 9 AND FileAsIsCustom = True"), 1);
         }},
        {V(1, 4),
         [](TOrvZelConnection* c) {
             // The account numbers are still one free text here, leading zeros and all. The step
             // to 1.6 turns the same text into "123,456".
             EXPECT_EQ(Joined(c, u"SELECT OrgAccountCity, OrgAccountIDs FROM Contact WHERE ContactID = 1"),
                       u"Springfield|0456, 00123");
             EXPECT_EQ(Count(c, u"SELECT OrgAccountCountryID FROM Contact WHERE ContactID = 1"), 124);
             EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE SendNewsletter = True AND Magazine = True"), 1);
             EXPECT_EQ(Joined(c, u"SELECT OrgDonationID, OrgAccountID FROM Gift WHERE GiftID = 103"), u"D3|789");
             // Filters and sort orders that users saved contain column names too, so they are
             // rewritten. BRVCityOld is a longer name and must survive.
             EXPECT_EQ(Joined(c, u"SELECT LookupFilter, LookupOrder FROM LookupFavorite"),
                       u"OrgAccountCity = 'Springfield' AND BRVCityOld <> ''|OrgAccountCity, LastName");
             EXPECT_EQ(Text(c, u"SELECT PropValue FROM Property WHERE PropName = 'OrgQueryIniName'"), u"Kalmora - USA");
             TDaoDatabase dao(c->CheckEngine());
             // Positions are checked because the catalog test compares column order with a new
             // database.
             EXPECT_EQ(dao.OrdinalPosition(u"Contact", u"OrgAccountName"),
                       dao.OrdinalPosition(u"Contact", u"OrgAccountIDs") - 1);
             EXPECT_EQ(dao.OrdinalPosition(u"Contact", u"CreatedDate"), 2);
         }},
    };
    for (const Case& c : cases) {
        // Adds the starting version to any failure message, as all cases share the same lines.
        SCOPED_TRACE(Utf16ToUtf8(GetDbVerString(c.From)));
        const WideString file = CopyOf(c.From);
        WithOldDatabase(file, [&](TOrvZelConnection* Connection) {
            // Runs only the step that starts at this version, without a progress window. Opening
            // the file normally would go on to the current version.
            RunUpgradeStep(Connection, c.From, nullptr);
            c.Check(Connection);
        });
    }
}

TEST_F(UpgradeTest, TheStepTo16MovesAccountsToTablesOfTheirOwn)
{
    const WideString file = CopyOf(V(1, 5));
    std::map<Integer, double> lastEdits;
    WithOldDatabase(file, [&](TOrvZelConnection* c) {
        // Read before the upgrade, through a connection that does not start one, to have the time
        // stamps for comparison.
        for (const auto& row : UpgradeRows(c, u"SELECT ContactID, LastEdit FROM Contact"))
            lastEdits[row[0].AsInteger()] = row[1].AsDouble();
    });
    auto c = OpenUpgraded(file);
    EXPECT_EQ(GetDbVer(c.get()), MakeDbVer(1, 6));
    // Organisation 0, and the one of the old web settings with its login.
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Organization WHERE OrganizationID = 0 AND Code = 'None'"), 1);
    EXPECT_EQ(Joined(c.get(), u"SELECT Code, QueryIniName FROM Organization WHERE OrganizationID <> 0"),
              u"KAL-USA|Kalmora - USA");
    // Version 1.5 only shifted the characters of the web password. The login profile holds it
    // encrypted with a key, so the step has to convert it, not copy it.
    EXPECT_EQ(Decrypt(Text(c.get(), u"SELECT [Password] FROM LoginProfile WHERE Login = 'web-7'"),
                      ScramblerSettings().PasswordKey),
              u"secret");
    EXPECT_EQ(Count(c.get(), u"SELECT GiftLastSyncDate FROM LoginProfile"), 38000);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Property WHERE PropName LIKE 'Web*'"), 0);
    // Accounts 123 and 456 belong to contact 1, which lists them; 789 only a
    // gift of contact 2 names.
    EXPECT_EQ(Joined(c.get(), u"SELECT OrgAccountID, ContactID FROM DonorAccount WHERE OrgAccountID = '123'"), u"123|1");
    EXPECT_EQ(Text(c.get(), u"SELECT City FROM DonorAccount WHERE OrgAccountID = '456'"), u"Springfield");
    EXPECT_EQ(Joined(c.get(), u"SELECT OrgAccountID, ContactID FROM DonorAccount WHERE OrgAccountID = '789'"), u"789|2");
    // Gift 102 of contact 2 was for account 00123: it moves to contact 1.
    EXPECT_EQ(Count(c.get(), u"SELECT ContactID FROM Gift WHERE GiftID = 102"), 1);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Gift WHERE DonorAccountID IS NULL"), 0);
    // Of the two gifts numbered D1 the one edited last stays.
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Gift WHERE OrgDonationID = 'D1'"), 1);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Gift WHERE GiftID = 104"), 0);
    // The list is rebuilt from the accounts: without leading zeros, in order and without the space
    // after the comma.
    EXPECT_EQ(Text(c.get(), u"SELECT OrgAccountIDs FROM Contact WHERE ContactID = 1"), u"123,456");
    // The recalculation filled the derived columns but kept the time stamps.
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Contact WHERE ContactID = 1 AND LifetimeTotal = 70"), 1);
    for (const auto& row : UpgradeRows(c.get(), u"SELECT ContactID, LastEdit FROM Contact"))
        EXPECT_EQ(row[1].AsDouble(), lastEdits[row[0].AsInteger()]) << Utf16ToUtf8(VarToWideStr(row[0]));
    // Duplicate D1 was settled by edit time, which needs no message; only a tie is reported.
    EXPECT_TRUE(FPrompts.empty());
}

TEST_F(UpgradeTest, GiftsTiedOnNumberAndEditTimeAreBothKept)
{
    const WideString file = CopyOf(V(1, 5));
    // Same number and same edit time, so the rule that the last edited gift stays cannot choose.
    // Neither gift may be deleted: 105 keeps the number and 106 loses it.
    RawSql(file, {u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrgDonationID, LastEdit) VALUES (105, 2, "
                  u"#8/1/2004#, 5, 'T9', #8/2/2004#)",
                  u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrgDonationID, LastEdit) VALUES (106, 2, "
                  u"#8/1/2004#, 5, 'T9', #8/2/2004#)"});
    auto c = OpenUpgraded(file);
    EXPECT_EQ(Text(c.get(), u"SELECT OrgDonationID FROM Gift WHERE GiftID = 105"), u"T9");
    // Read as a Variant, because the number must be Null and not merely an empty text.
    EXPECT_TRUE(Value(c.get(), u"SELECT OrgDonationID FROM Gift WHERE GiftID = 106").IsNull());
    // Stops the test here if there is no prompt, since the next line indexes the list. The message
    // counts gifts that lost their number, one of the two.
    ASSERT_EQ(FPrompts.size(), 1u);
    EXPECT_NE(FPrompts[0].find(u"1 gift(s) had the same donation number"), WideString::npos);
}

TEST_F(UpgradeTest, AFailingStepLeavesTheFileAsItWasAndTheBackupBeside)
{
    // Starting at 1.2, several real steps have already changed the file when the last one breaks,
    // so all of their work has to be undone as well.
    const WideString file = CopyOf(V(1, 2));
    // Two earlier upgrades left their backups.
    for (int n : {1, 2})
        ForceCopyFile(file, GetBackupName(file, MakeDbVer(1, 2), n));
    const WideString before = FFolder.WideFile("before.zel");
    ForceCopyFile(file, before);
    const TUpgradeStep previous = SetUpgradeStep(MakeDbVer(1, 5), [](TOrvZelConnection* c, TAdoxCatalog&, Integer, TOrvFlashForm*) {
        c->Execute(u"DELETE FROM Contact");
        throw EOrvGeneralError(u"the step broke");
    });
    try {
        OpenUpgraded(file);
        ADD_FAILURE() << "the upgrade did not fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"the step broke");
    }
    // The replacement outlives this test unless it is taken back. A missing exception is only
    // recorded above, so this line is still reached.
    SetUpgradeStep(MakeDbVer(1, 5), previous);
    EXPECT_TRUE(SameFileBytes(file, before));
    // Numbers 1 and 2 are taken, so the new backup has to take 3 and leave the older ones alone.
    const WideString backup = GetBackupName(file, MakeDbVer(1, 2), 3);
    ASSERT_TRUE(WideFileExists(backup));
    EXPECT_TRUE(SameFileBytes(backup, before));
    struct stat info {};
    ASSERT_EQ(::stat(Utf16ToUtf8(backup).c_str(), &info), 0);
    // The mask drops the file type bits. The backup holds the same personal data as the database,
    // so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // One backup serves the whole run, however many steps it takes.
    EXPECT_FALSE(WideFileExists(GetBackupName(file, MakeDbVer(1, 2), 4)));
}

TEST_F(UpgradeTest, AVersionNoStepStartsAtIsRestored)
{
    const WideString file = CopyOf(V(1, 5));
    // Only the stored version number changes. 0.5 lies between 0.1 and 1.0, where no step begins,
    // so the upgrade can never reach 1.6.
    RawSql(file, {u"UPDATE Property SET PropValue = '" + IntToStr(MakeDbVer(0, 5)) + u"' WHERE PropName = 'Version'"});
    // Copied after the edit, so the restored file is expected to contain the odd version number
    // too.
    const WideString before = FFolder.WideFile("before.zel");
    ForceCopyFile(file, before);
    try {
        OpenUpgraded(file);
        ADD_FAILURE() << "the upgrade did not fail";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Upgrade process incomplete.");
    }
    EXPECT_TRUE(SameFileBytes(file, before));
}

// Every older version reaches the schema of a new database, but for the
// differences WithoutMovedColumns lists, and keeps its rows.
class UpgradeCatalogTest : public UpgradeTest, public ::testing::WithParamInterface<Integer> {};

TEST_P(UpgradeCatalogTest, AnOlderVersionReachesTheCurrentCatalog)
{
    const std::vector<std::string> golden = Lines(Golden());
    ASSERT_FALSE(golden.empty());
    auto c = OpenUpgraded(CopyOf(GetParam()));
    TAdoxCatalog catalog(c->CheckEngine());
    const std::vector<std::string> upgraded = Lines(Utf16ToUtf8(DumpZelCatalog(catalog)));
    std::string report;
    // Looks for lines missing on either side, wherever they stand, so that the report names just
    // the differences. It cannot tell which table a line belongs to; the ordered comparison below
    // does that.
    for (const auto& line : golden)
        if (std::find(upgraded.begin(), upgraded.end(), line) == upgraded.end())
            report += "- " + line + "\n";
    for (const auto& line : upgraded)
        if (std::find(golden.begin(), golden.end(), line) == golden.end())
            report += "+ " + line + "\n";
    EXPECT_EQ(report, "");
    EXPECT_TRUE(WithoutMovedColumns(upgraded) == WithoutMovedColumns(golden)) << "column order differs";
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Contact"), 2);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Gift"), 3);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM Task"), 1);
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM History"), 1);
    // Older versions have no such table, so these rows were made from the account numbers in
    // contacts and gifts.
    EXPECT_EQ(Count(c.get(), u"SELECT Count(*) FROM DonorAccount"), 3);
}

INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeCatalogTest, ::testing::ValuesIn(OldVersions()),
                         [](const ::testing::TestParamInfo<Integer>& Info) {
                             std::string name = Utf16ToUtf8(GetDbVerString(Info.param));
                             // Test names may contain only letters, digits and underscores, so 1.4
                             // becomes "Version1_4".
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "Version" + name;
                         });

// A database last refreshed by 1.6.0.0 gets its relations made again once,
// after a backup, also by a program without the data module (which would
// otherwise refresh CountryUpdateVersion); a repair that fails leaves every
// relation in place and the database open, and is tried again.
TEST_F(UpgradeTest, TheRelationRepairKeepsEveryRelation)
{
    const WideString file = FFolder.WideFile("Partners.zel");
    ForceCopyFile(NewDatabaseTemplate(), file);
    {
        auto c = OpenUpgraded(file);
        c->SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(EncodeFullVer(1, 6, 0, 0)));
        // The first release made the gift's relations without their rules.
        c->Execute(u"ALTER TABLE Gift DROP CONSTRAINT GiftDonorAccount");
        // Without rule clauses the relation differs from the stored dump, so the comparison below
        // passes only if the repair really made it again.
        c->Execute(u"ALTER TABLE Gift ADD CONSTRAINT GiftDonorAccount FOREIGN KEY (DonorAccountID) REFERENCES "
                   u"DonorAccount (DonorAccountID)");
    }
    const auto dump = [](TOrvZelConnection* c) {
        TAdoxCatalog catalog(c->CheckEngine());
        return Utf16ToUtf8(DumpZelCatalog(catalog));
    };
    {
        auto c = OpenUpgraded(file);
        EXPECT_EQ(dump(c.get()), Golden());
        EXPECT_TRUE(FPrompts.empty());
    }
    EXPECT_TRUE(WideFileExists(GetBackupName(file, MakeDbVer(1, 6), 1)));
    // Done once: the next opening makes no backup and changes nothing.
    OpenUpgraded(file);
    EXPECT_FALSE(WideFileExists(GetBackupName(file, MakeDbVer(1, 6), 2)));

    std::string before;
    {
        auto c = OpenUpgraded(file);
        // Removing the mark makes the repair due again. The relation dropped next is one it
        // expects to find, so it must fail.
        c->Execute(u"DELETE FROM Property WHERE PropName = '" + WideString(RelationRepairDoneName) + u"'");
        c->Execute(u"ALTER TABLE Gift DROP CONSTRAINT GiftDesignation");
        // Taken after the damage: a failed repair has to leave exactly this state, not a mended
        // one.
        before = dump(c.get());
    }
    for (int opening = 0; opening < 2; ++opening) {
        auto c = OpenUpgraded(file);
        EXPECT_TRUE(c->Connected());
        // One more prompt per opening shows that a failed repair is not marked as done.
        ASSERT_EQ(FPrompts.size(), static_cast<std::size_t>(opening + 1));
        EXPECT_EQ(FPrompts[opening], u"CHECK constraint 'GiftDesignation' does not exist.");
        // Relations the repair had already handled before it failed must still be there with their
        // rules.
        EXPECT_EQ(dump(c.get()), before);
    }
    // The successful repair made backup 1, and the two failed attempts made 2 and 3.
    EXPECT_TRUE(WideFileExists(GetBackupName(file, MakeDbVer(1, 6), 3)));
}

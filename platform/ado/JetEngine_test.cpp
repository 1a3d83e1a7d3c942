#include "AdoConnection.h"
#include "AdoConnectionString.h"
#include "AdoxCatalog.h"
#include "Clock.h"
#include "DateUtils.h"
#include "JetTokens.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rows as text: columns joined by "|", rows by ";", Null as "Null", dates as
// day numbers, Booleans as True/False.
std::string Render(TAdoRecordset& rs)
{
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!out.empty())
            out += ";";
        for (int i = 0; i < rs.FieldCount(); ++i) {
            if (i)
                out += "|";
            const Variant v = rs.Value(i);
            if (v.IsNull())
                out += "Null";
            else if (v.VType() == varBoolean)
                out += v.AsBoolean() ? "True" : "False";
            else if (v.VType() == varDouble || v.VType() == varDate) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", v.AsDouble());
                out += buf;
            } else
                out += Utf16ToUtf8(v.AsWideString());
        }
    }
    return out;
}

class JetEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileName = Folder.WideFile("test.zel");
        TJetEngine::Create(FileName, u"secret");
        Connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                       QuoteConnectionStringValue(FileName) + u";Jet OLEDB:Database Password=secret");
        Connection.Open();
        for (const char16_t* sql : {
                 u"CREATE TABLE Appeal (AppealID LONG NOT NULL CONSTRAINT AppealID PRIMARY KEY, LastEdit DATETIME NOT NULL DEFAULT Now(), Description TEXT(50) NOT NULL)",
                 u"CREATE TABLE HistoryType (HistoryTypeID LONG NOT NULL CONSTRAINT HistoryTypeID PRIMARY KEY, Description TEXT(50) NOT NULL)",
                 u"CREATE TABLE TaskType (TaskTypeID LONG NOT NULL CONSTRAINT TaskTypeID PRIMARY KEY, LastEdit DATETIME NOT NULL DEFAULT Now(), Description TEXT(50) NOT NULL, HistoryTypeID LONG NOT NULL, CONSTRAINT HistoryTypeTaskType FOREIGN KEY (HistoryTypeID) REFERENCES HistoryType (HistoryTypeID))",
                 u"CREATE TABLE ZelPhase (ZelPhaseID LONG NOT NULL CONSTRAINT ZelPhaseID PRIMARY KEY, Description TEXT(50) NOT NULL)",
                 u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, FirstName TEXT(25) NOT NULL DEFAULT \"\", LastName TEXT(50) NOT NULL DEFAULT \"\", PledgeFrequency LONG NOT NULL DEFAULT 0, Flag BIT NOT NULL DEFAULT False, A DATETIME, B DATETIME, CONSTRAINT uLast UNIQUE (FirstName, LastName))",
                 u"CREATE TABLE Gift (GiftID LONG NOT NULL CONSTRAINT GiftID PRIMARY KEY, LastEdit DATETIME NOT NULL, ContactID LONG NOT NULL, GiftDate DATETIME NOT NULL, Amount CURRENCY NOT NULL, AppealID LONG, AppealAmount CURRENCY NOT NULL DEFAULT 0, Temp TEXT(15), CONSTRAINT ContactGift FOREIGN KEY (ContactID) REFERENCES Contact (ContactID) ON UPDATE CASCADE ON DELETE CASCADE, CONSTRAINT Gift_Appeal FOREIGN KEY (AppealID) REFERENCES Appeal (AppealID))",
                 u"CREATE TABLE History (HistoryID LONG NOT NULL CONSTRAINT HistoryID PRIMARY KEY, ContactID LONG NOT NULL, TaskTypeID LONG NOT NULL DEFAULT 3, WhenArchived DATETIME NOT NULL, HistoryResultID LONG NOT NULL DEFAULT 0, AppealID LONG, CONSTRAINT ContactHistory FOREIGN KEY (ContactID) REFERENCES Contact (ContactID) ON DELETE CASCADE)",
                 u"INSERT INTO Appeal (AppealID, Description) VALUES (1, 'Spring')",
                 u"INSERT INTO Appeal (AppealID, Description) VALUES (2, 'Autumn')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Appointment')",
                 u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (3, 'Letter')",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (1, 'Appointment', 1)",
                 u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'Letter', 3)",
                 u"INSERT INTO ZelPhase VALUES (100, 'Pending-Never Ask')",
                 u"INSERT INTO ZelPhase VALUES (101, 'Pending Call')",
                 u"INSERT INTO Contact (ContactID, FirstName, LastName, PledgeFrequency) VALUES (1, 'Ann', 'Smith', 12)",
                 u"INSERT INTO Contact (ContactID, FirstName, LastName, A) VALUES (2, 'Bob', 'smith', #1/2/2005#)",
                 u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (3, 'Cy', 'O''Brien')",
                 u"INSERT INTO Gift VALUES (10, #1/1/2005#, 1, #3/7/2005#, 25.5, 1, 25.5, 'D1')",
                 u"INSERT INTO Gift VALUES (11, #1/2/2005#, 1, #3/20/2005#, 10, Null, 0, 'D1')",
                 u"INSERT INTO Gift VALUES (12, #1/3/2005#, 2, #4/1/2005#, 7.25, 2, 7.25, 'D2')",
                 u"INSERT INTO History VALUES (20, 1, 1, #3/8/2005 10:00:00 AM#, 1, 1)",
                 u"INSERT INTO History VALUES (21, 1, 3, #3/9/2005#, 3, Null)",
                 u"INSERT INTO History VALUES (22, 1, 3, #2/1/2005#, 1, 2)",
             })
            Connection.Execute(sql);
    }

    std::string Query(const WideString& sql)
    {
        TAdoRecordset rs;
        rs.CursorLocation = clUseClient;
        rs.Open(Connection.Engine(), sql, cmdText);
        return Render(rs);
    }

    TTempFolder Folder;
    WideString FileName;
    TADOConnection Connection{nullptr};
};

struct TStatementCase {
    const char16_t* Sql;
    const char* Rows;
};

// Statements the suite's tables, summaries and upgrades run, with the rows
// they give on the fixture.
const TStatementCase Statements[] = {
    {u"SELECT PledgeFrequency FROM Contact WHERE ContactID = 1", "12"},
    {u"SELECT COUNT(*) FROM History WHERE (ContactID = 1) AND (AppealID IS NOT NULL) AND (WhenArchived >= #3/8/2005#)", "1"},
    {u"SELECT TaskType.HistoryTypeID, Max(History.WhenArchived) AS MaxOfWhenArchived  FROM TaskType INNER JOIN History ON "
     u"TaskType.TaskTypeID = History.TaskTypeID  WHERE ((History.ContactID)=1)  AND (History.HistoryResultID<>3) GROUP BY "
     u"TaskType.HistoryTypeID",
     "1|38419.4;3|38384"},
    {u"SELECT\r\n  (Year([GiftDate])*12)+Month([GiftDate]) AS Y12M,\r\n  Sum(Gift.Amount) AS SumOfAmount\r\nFROM Gift\r\n"
     u"WHERE ((Gift.GiftDate) Between #1/1/2005# And #12/31/2005#) AND (Gift.ContactID = 1)\r\nGROUP BY (Year([GiftDate])*12)+Month([GiftDate])",
     "24063|35.5"},
    {u"SELECT TOP 1 LastName, COUNT(*) FROM Contact GROUP BY LastName  ORDER BY COUNT(*) DESC", "Smith|2"},
    {u"SELECT distinct LastName from Contact ORDER BY LastName", "O'Brien;Smith"},
    {u"SELECT ContactID FROM Contact WHERE LastName = 'SMITH' ORDER BY ContactID", "1;2"},
    {u"SELECT FirstName & ' ' & LastName, FirstName + LastName, A & 'x', A + 'x' FROM Contact WHERE ContactID = 3",
     "Cy O'Brien|CyO'Brien|x|Null"},
    {u"SELECT Left(LastName, 2), Right(LastName, 3), Mid(LastName, 3), Len(LastName), UCase(FirstName), LCase(FirstName), "
     u"InStr(LastName, 'BRI'), IIf(ContactID > 2, 'big', 'small'), Nz(A, 'none') FROM Contact WHERE ContactID = 3",
     "O'|ien|Brien|7|CY|cy|3|big|none"},
    {u"SELECT Int(2.7), Val(' 12 3abc'), Str(5), Trim('  a  '), Format(#3/7/2005#, 'yyyy-mm-dd') FROM Appeal WHERE AppealID = 1",
     "2|123| 5|a|2005-03-07"},
    {u"SELECT Appeal.Description AS AppealDescription, Count(Gift.GiftID) AS CountOfGiftID, Sum(Gift.AppealAmount) AS SumOfAmount\r\n"
     u"FROM Appeal LEFT JOIN Gift ON Appeal.AppealID = Gift.AppealID\r\n    GROUP BY Appeal.Description\r\n      ORDER BY Appeal.Description;",
     "Autumn|1|7.25;Spring|1|25.5"},
    {u"SELECT Gift.GiftID, Contact.FirstName,\r\nAppeal.Description AS AppealDescription\r\nFROM Appeal INNER JOIN (Contact INNER "
     u"JOIN Gift ON Contact.ContactID = Gift.ContactID)\r\nON Appeal.AppealID = Gift.AppealID\r\nORDER BY Appeal.Description, Gift.GiftDate;",
     "12|Bob|Autumn;10|Ann|Spring"},
    {u"SELECT ContactID FROM Contact WHERE LastName Like 'o''b*'", "3"},
    {u"SELECT ContactID FROM Contact WHERE Flag = False AND A Is Not Null", "2"},
};

} // namespace

TEST_F(JetEngineTest, RunsTheSuitesStatements)
{
    for (const auto& c : Statements)
        EXPECT_EQ(Query(c.Sql), c.Rows) << Utf16ToUtf8(c.Sql);
}

TEST_F(JetEngineTest, ChangesRowsTheJetWay)
{
    EXPECT_EQ(Connection.Execute(u"UPDATE ZelPhase SET [Description] = Mid([Description],9)\r\n WHERE ([Description] Like 'Pending[-]%')"), 1);
    EXPECT_EQ(Query(u"SELECT Description FROM ZelPhase ORDER BY ZelPhaseID"), "Never Ask;Pending Call");

    // Of gifts sharing a donation number, the last edited stays.
    EXPECT_EQ(Connection.Execute(u"DELETE * FROM Gift A WHERE Temp IN (SELECT Temp FROM Gift B  Where (A.LastEdit < B.LastEdit))"), 1);
    EXPECT_EQ(Query(u"SELECT GiftID FROM Gift ORDER BY GiftID"), "11;12");

    // Logical results and NOT are stored as the Jet Booleans -1 and 0.
    Connection.Execute(u"UPDATE CONTACT SET Flag = (((A Is Not Null) AND (B Is Null)) OR (A <> B))");
    EXPECT_EQ(Query(u"SELECT ContactID FROM Contact WHERE Flag = TRUE"), "2");
    Connection.Execute(u"UPDATE Contact SET Flag = (NOT Flag)");
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Contact WHERE Flag = -1"), "2");

    TFixedClock clock(EncodeDate(2006, 5, 4) + 0.5);
    Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, LastEdit, Description, HistoryTypeID)\r\nVALUES (40, Now(), 'Support Letter', 3)");
    Connection.Execute(u"INSERT INTO Appeal (AppealID, Description) VALUES (3, \"Winter\")");
    EXPECT_EQ(Query(u"SELECT LastEdit FROM TaskType WHERE TaskTypeID = 40"), "38841.5");
    EXPECT_EQ(Query(u"SELECT LastEdit, Description FROM Appeal WHERE AppealID = 3"), "38841.5|Winter");
}

TEST_F(JetEngineTest, EnforcesKeysAndRulesWithJetTexts)
{
    struct {
        const char16_t* Sql;
        const char* Message;
    } refused[] = {
        {u"INSERT INTO Contact (ContactID, FirstName) VALUES (Null, 'x')", "Index or primary key cannot contain a Null value."},
        {u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (1, 'Zed', 'Zed')", "The changes you requested to the table were not successful"},
        {u"INSERT INTO Appeal (AppealID, Description) VALUES (9, '')", "Field 'Appeal.Description' cannot be a zero-length string."},
        {u"INSERT INTO Appeal (AppealID) VALUES (9)", "The field 'Appeal.Description' cannot contain a Null value"},
        {u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount) VALUES (9, 0, 99, 0, 1)",
         "You cannot add or change a record because a related record is required in table 'Contact'."},
        {u"DELETE FROM Appeal WHERE AppealID = 1", "The record cannot be deleted or changed because table 'Gift' includes related records."},
        {u"UPDATE Contact SET FirstName = 'abcdefghijklmnopqrstuvwxyz' WHERE ContactID = 1", "The field is too small to accept"},
        {u"SELECT * FROM Nowhere", "The Microsoft Jet database engine cannot find the input table or query 'Nowhere'."},
    };
    for (const auto& r : refused) {
        try {
            Connection.Execute(r.Sql);
            ADD_FAILURE() << "accepted: " << Utf16ToUtf8(r.Sql);
        } catch (const EOleException& e) {
            EXPECT_NE(Utf16ToUtf8(e.Message()).find(r.Message), std::string::npos) << Utf16ToUtf8(e.Message());
        }
    }
    // A contact's gifts and history go with it.
    Connection.Execute(u"DELETE FROM Contact WHERE ContactID = 1");
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "1");
    EXPECT_EQ(Query(u"SELECT Count(*) FROM History"), "0");
    // A changed key follows into the related rows (update cascade).
    Connection.Execute(u"UPDATE Contact SET ContactID = 5 WHERE ContactID = 2");
    EXPECT_EQ(Query(u"SELECT ContactID FROM Gift"), "5");
}

TEST_F(JetEngineTest, NestsTransactionsAndHoldsExclusiveFiles)
{
    Connection.BeginTrans();
    Connection.Execute(u"DELETE FROM History");
    Connection.BeginTrans();
    Connection.Execute(u"DELETE FROM Gift");
    Connection.RollbackTrans();
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "3");
    Connection.CommitTrans();
    EXPECT_FALSE(Connection.InTransaction());
    EXPECT_EQ(Query(u"SELECT Count(*) FROM History"), "0");
    EXPECT_THROW(Connection.CommitTrans(), EOleException);

    Connection.Close();
    TADOConnection exclusive(nullptr), other(nullptr);
    exclusive.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(FileName) +
                                  u";Jet OLEDB:Database Password=secret;Mode=Share Exclusive");
    exclusive.Open();
    other.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(FileName) +
                              u";Jet OLEDB:Database Password=secret");
    try {
        other.Open();
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), u"Could not use '" + FileName + u"'; file already in use.");
    }
    exclusive.Close();
    other.Open();
    EXPECT_TRUE(other.Connected());
}

// A change of defaults alone rewrites the declaration in place: rows stay,
// new rows get the new default, the change survives reopening, joins a
// transaction, and a default the engine cannot hold leaves the schema alone.
TEST_F(JetEngineTest, ChangesDefaultsWithoutCopyingTheTable)
{
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 6");
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (4, 'Di', 'Dunn')");
    EXPECT_EQ(Query(u"SELECT ContactID, PledgeFrequency FROM Contact ORDER BY 1"), "1|12;2|0;3|0;4|6");

    Connection.BeginTrans();
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 9");
    Connection.RollbackTrans();
    EXPECT_THROW(Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT [LastName]"), EOleException);

    Connection.Close();
    Connection.Open();
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (5, 'Ed', 'Eng')");
    EXPECT_EQ(Query(u"SELECT PledgeFrequency FROM Contact WHERE ContactID = 5"), "6");
    EXPECT_EQ(Connection.Engine()->FindTable(u"Contact")->FindColumn(u"PledgeFrequency")->Default, u"6");
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "3");

    // A default that comes with a new nullability keeps both.
    Connection.Execute(u"ALTER TABLE Gift ALTER COLUMN Temp TEXT(15) NOT NULL DEFAULT 'x'");
    EXPECT_THROW(Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount, Temp) VALUES (13, Now(), 1, Now(), 1, Null)"),
                 EOleException);
    Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount) VALUES (13, Now(), 1, Now(), 1)");
    EXPECT_EQ(Query(u"SELECT Temp FROM Gift WHERE GiftID = 13"), "x");

    // A size no field can have is a syntax error, not a crash.
    for (const char16_t* bad : {u"ALTER TABLE Gift ALTER COLUMN Temp TEXT(99999999999)",
                                u"CREATE TABLE Big (Huge TEXT(4294967296))", u"CREATE TABLE Big (Half TEXT(1.5))"})
        EXPECT_THROW(Connection.Execute(bad), EJetSyntaxError) << std::u16string(bad).size();
}

TEST_F(JetEngineTest, ChecksThePasswordAtOpen)
{
    Connection.Close();
    TADOConnection other(nullptr);
    other.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(FileName) +
                              u";Jet OLEDB:Database Password=wrong");
    try {
        other.Open();
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), u"Not a valid password.");
    }
    other.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Folder.WideFile("none.zel"));
    EXPECT_THROW(other.Open(), EOleException);
    other.SetConnectionString(u"Provider=SQLOLEDB;Data Source=" + FileName);
    EXPECT_THROW(other.Open(), EOleException);
}

// The upgrade steps' own statements, run in their order on tables shaped like
// the older schemas.
TEST(JetUpgradeStatements, RunAsTheUpgradeStepsWriteThem)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("old.zel");
    TJetEngine::Create(file, u"");
    auto engine = TJetEngine::Open(file, u"", false);
    for (const char16_t* sql : {
             u"CREATE TABLE Property (PropertyID LONG NOT NULL CONSTRAINT PropertyID PRIMARY KEY, PropName TEXT(30) NOT NULL, "
             u"PropValue TEXT(250), CONSTRAINT PropName UNIQUE (PropName))",
             u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, Title TEXT(10), LastName TEXT(30), "
             u"PhoneUnknown BIT NOT NULL, PhoneIsOperationalMask LONG, TTYTTDPhone MEMO, TTYTDDPhone MEMO, Region TEXT(80), "
             u"FileAsIsCustom BIT NOT NULL, OrgAccountCountryID LONG, OrgAccountAddressLastUpdate DATETIME, Notes MEMO)",
             u"CREATE TABLE Gift (GiftID LONG NOT NULL CONSTRAINT GiftID PRIMARY KEY, ContactID LONG NOT NULL, "
             u"OrgDonationID TEXT(10), LastEdit DATETIME NOT NULL, OrgMotivationID TEXT(15), "
             u"CONSTRAINT ContactGift FOREIGN KEY (ContactID) REFERENCES Contact (ContactID) ON UPDATE CASCADE ON DELETE CASCADE)",
             u"CREATE INDEX ContactIDBrevaneDonationID ON Gift (ContactID, OrgDonationID)",
             u"CREATE INDEX contact_date_desc ON Gift (ContactID, LastEdit DESC)",
             u"CREATE TABLE TaskType (TaskTypeID LONG NOT NULL CONSTRAINT TaskTypeID PRIMARY KEY, LastEdit DATETIME, "
             u"Description TEXT(80) NOT NULL, HistoryTypeID LONG)",
         })
        engine->Execute(sql);
    // Columns the catalog routines made, allowing the empty text.
    TAdoxCatalog catalog(engine);
    for (const char16_t* column : {u"TTYTTDPhone", u"TTYTDDPhone", u"Notes"})
        catalog.Table(u"Contact").Column(column)->SetProperty(u"Jet OLEDB:Allow Zero Length", true);
    for (const char16_t* column : {u"OrgDonationID", u"OrgMotivationID"})
        catalog.Table(u"Gift").Column(column)->SetProperty(u"Jet OLEDB:Allow Zero Length", true);
    for (const char16_t* sql : {
             u"INSERT INTO Property VALUES (1, 'HelpWithPhases', 'x')",
             u"INSERT INTO Property VALUES (2, 'Version', '65540')",
             u"INSERT INTO Contact VALUES (1, 'Mr.', 'Smith', True, 0, '555', '', 'North Region Of A Long Name That Goes On And On For More Than Fifty Letters', False, Null, #1/1/2004#, Null)",
             u"INSERT INTO Contact VALUES (2, 'Ms.', 'Jones', False, 0, '', '', 'South', False, Null, Null, 'n')",
             u"INSERT INTO Gift VALUES (10, 1, 'D1', #1/1/2005#, Null)",
             u"INSERT INTO Gift VALUES (11, 1, 'D1', #1/2/2005#, Null)",
             u"INSERT INTO Gift VALUES (12, 2, '', #1/3/2005#, Null)",
             u"INSERT INTO TaskType VALUES (40, Null, 'Old Letter', 3)",
             u"INSERT INTO TaskType VALUES (70, Null, 'Pre Call', 5)",
             // Steps to 1.5.
             u"DELETE FROM TaskType WHERE TaskTypeID = 40",
             u"INSERT INTO TaskType (TaskTypeID, LastEdit, Description, HistoryTypeID)\r\nVALUES (40, Now(), 'Support Letter', 3)",
             u"UPDATE TaskType SET Description = 'Pre Call Letter' WHERE TaskTypeID = 70",
             u"ALTER TABLE Contact ALTER COLUMN Title    TEXT(20)",
             u"ALTER TABLE Contact ALTER COLUMN Title             TEXT(25)",
             u"UPDATE TaskType SET Description = LEFT(Description, 50)",
             u"ALTER TABLE TaskType ALTER COLUMN Description TEXT(50)",
             u"UPDATE Contact SET Region = LEFT(Region, 50)",
             u"ALTER TABLE Contact ALTER COLUMN Region TEXT(50)",
             u"UPDATE Contact SET TTYTDDPhone        = TTYTTDPhone",
             u"UPDATE Contact SET PhoneIsOperationalMask = 524287 WHERE PhoneUnknown = FALSE",
             u"UPDATE Contact SET PhoneIsOperationalMask = 0 WHERE PhoneUnknown = TRUE",
             u"ALTER TABLE Contact DROP COLUMN PhoneUnknown",
             u"ALTER TABLE Contact DROP COLUMN TTYTTDPhone",
             u"ALTER TABLE [Contact] ALTER [FileAsIsCustom] SET DEFAULT False",
             u"ALTER TABLE [Contact] ALTER [FileAsIsCustom] LOGICAL NOT NULL",
             u"ALTER TABLE Contact ALTER FileAsIsCustom               SET DEFAULT True",
             u"DELETE FROM Property WHERE PropName = 'HelpWithPhases'",
             u"ALTER TABLE Property ALTER COLUMN PropName TEXT(50)",
             u"DROP INDEX ContactIDBrevaneDonationID ON Gift",
             u"UPDATE Contact SET OrgAccountCountryID  = 840  WHERE OrgAccountAddressLastUpdate IS NOT NULL",
             // Step to 1.6.
             u"ALTER Table Gift DROP CONSTRAINT contact_date_desc",
             u"ALTER TABLE Gift ADD COLUMN Temp TEXT(15) WITH COMPRESSION NULL",
             u"UPDATE Gift SET Temp = OrgDonationID WHERE OrgDonationID <> \"\"",
             u"ALTER TABLE Gift DROP COLUMN OrgDonationID",
             u"DELETE * FROM Gift A WHERE Temp IN (SELECT Temp FROM Gift B  Where (A.LastEdit < B.LastEdit))",
             u"ALTER TABLE Gift ADD COLUMN OrgDonationID TEXT(15) WITH COMPRESSION NULL",
             u"ALTER TABLE Gift ALTER COLUMN OrgMotivationID TEXT(15)",
             u"UPDATE GIFT SET OrgMotivationID = \"\"",
             u"UPDATE Gift SET OrgDonationID = Temp",
             u"ALTER TABLE Gift DROP COLUMN Temp",
             u"UPDATE Contact SET Notes = '' WHERE Notes IS NULL",
             u"ALTER TABLE Contact ALTER COLUMN Notes  MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"",
         })
        engine->Execute(sql);

    auto rows = [&](const WideString& sql) {
        TAdoRecordset rs;
        rs.Open(engine, sql, cmdText);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) {
            out += out.empty() ? "" : ";";
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const Variant v = rs.Value(i);
                out += (i ? "|" : "") + (v.IsNull() ? std::string("Null") : Utf16ToUtf8(v.AsWideString()));
            }
        }
        return out;
    };
    EXPECT_EQ(rows(u"SELECT TaskTypeID, Description FROM TaskType ORDER BY 1"), "40|Support Letter;70|Pre Call Letter");
    EXPECT_EQ(rows(u"SELECT ContactID, PhoneIsOperationalMask, TTYTDDPhone, Len(Region), OrgAccountCountryID, Notes FROM Contact ORDER BY 1"),
              "1|0|555|50|840|;2|524287||5|Null|n");
    EXPECT_EQ(rows(u"SELECT GiftID, OrgDonationID, OrgMotivationID FROM Gift ORDER BY 1"), "11|D1|;12|Null|");
    EXPECT_EQ(rows(u"SELECT PropName FROM Property"), "Version");
    const TJetTable* contact = engine->FindTable(u"Contact");
    EXPECT_EQ(contact->FindColumn(u"Title")->Size, 25);
    EXPECT_EQ(contact->FindColumn(u"FileAsIsCustom")->Default, u"True");
    EXPECT_FALSE(contact->FindColumn(u"Notes")->Nullable);
    EXPECT_EQ(contact->FindColumn(u"PhoneUnknown"), nullptr);
    EXPECT_TRUE(engine->FindTable(u"Gift")->Indexes.empty());
    EXPECT_NE(engine->FindTable(u"Gift")->FindKey(u"ContactGift"), nullptr);
    EXPECT_THROW(engine->Execute(u"ALTER Table Gift DROP CONSTRAINT contact_date_desc"), EOleException);
    engine->Execute(u"INSERT INTO Contact (ContactID) VALUES (3)");
    EXPECT_EQ(rows(u"SELECT FileAsIsCustom, Notes FROM Contact WHERE ContactID = 3"), "True|");
}

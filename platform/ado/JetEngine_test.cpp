/*
 * Runs Jet SQL against real database files in temporary folders and compares rows, error texts,
 * the catalog model and the state of the file with fixed expectations. The engine tests mostly
 * share a fixture that builds a small donor database and opens it through a connection; a query
 * helper opens a recordset on that connection's engine and renders its rows as one line of text,
 * so a case is a statement beside a string. Tables of cases cover queries, expressions, refusals
 * and TOP, while longer tests step through transactions, schema batches, links, reindexing and an
 * upgrade. Some tests go past the engine to the raw SQLite handle or file, closing the connection
 * first where they alter the file from outside. Row numbers, dates and amounts in the expectations
 * come from the fixture's inserts, so a change there moves many results.
 */
#include "AdoConnection.h"
#include "AdoConnectionString.h"
#include "AdoxCatalog.h"
#include "Clock.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "JetFunctions.h"
#include "JetText.h"
#include "Locales.h"
#include "JetTokens.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Rows as text: columns joined by "|", rows by ";", Null as "Null", dates as
// day numbers, Booleans as True/False.
std::string Render(TAdoRecordset& rs)
{
    // Reads from the recordset's current row to its end and leaves it at Eof, so one recordset
    // renders once. Row order is whatever the statement gave; nothing is sorted here.
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The separator depends on text already written, not on a row count, so a first row that
        // renders as an empty text is followed by no ";".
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
                // "%g" keeps six significant digits, which the expected strings rely on: March 8,
                // 2005 10:00 AM is 38419.41666..., and renders as "38419.4". The longest text "%g"
                // can make is well below 32 characters. Currency is not caught by this branch and
                // renders through its own text, such as "25.5".
                char buf[32];
                std::snprintf(buf, sizeof buf, "%g", v.AsDouble());
                out += buf;
            } else
                out += Utf16ToUtf8(v.AsWideString());
        }
    }
    return out;
}

// Gives each test its own folder, file and open connection, so a test may change rows, tables or
// even the file without regard to the others.
class JetEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileName = Folder.WideFile("test.zel");
        TJetEngine::Create(FileName, u"secret");
        Connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                       QuoteConnectionStringValue(FileName) + u";Jet OLEDB:Database Password=secret");
        Connection.Open();
        // The order matters because foreign keys are enforced: Appeal, HistoryType and Contact
        // exist before the tables that refer to them, and parent rows go in before their children.
        // History refers to Contact alone; its TaskTypeID and AppealID are plain numbers without a
        // key. A failing statement throws out of SetUp.
        for (const char16_t* sql : {
                 // The rows are picked for their edges: 'Smith' and 'smith' differ in case alone,
                 // O'Brien holds a quote, A is set for contact 2 but Null for the others, gift 11
                 // has no appeal, and gifts 10 and 11 share the Temp value 'D1' with different
                 // LastEdit dates.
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

    // Opens the recordset on the connection's own engine, so it sees the uncommitted changes of a
    // running transaction. An error of the statement passes through to the caller, which is what
    // the EXPECT_THROW checks around it depend on.
    std::string Query(const WideString& sql)
    {
        TAdoRecordset rs;
        rs.CursorLocation = clUseClient;
        rs.Open(Connection.Engine(), sql, cmdText);
        return Render(rs);
    }

    // Declared before Connection, hence destroyed after it: members go in reverse order, so the
    // connection is gone before the folder that holds its file.
    TTempFolder Folder;
    WideString FileName;
    TADOConnection Connection{nullptr};
};

// A statement and the rows it must give in the form Render writes, "|" between columns and ";"
// between rows. Both the general statements and the TOP statements use it.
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
    {u"SELECT DISTINCT Contact.LastName AS Name FROM Contact ORDER BY LastName", "O'Brien;Smith"},
    {u"SELECT DISTINCT LastName FROM Contact ORDER BY [Contact].[LastName] DESC", "Smith;O'Brien"},
    {u"SELECT DISTINCT Len(LastName) AS Length FROM Contact ORDER BY Len(LastName)", "5;7"},
};

} // namespace

// The statements are plain selects, so none disturbs the next. A wrong result is reported with its
// SQL and the loop goes on, but an error raised by a statement ends the test.
TEST_F(JetEngineTest, RunsTheSuitesStatements)
{
    // Two of the results traced: for the history summary, row 21 falls out because its
    // HistoryResultID is 3, which leaves row 20 (type 1, day 38419.4) and row 22 (type 3, day
    // 38384). For the monthly sum, 2005 * 12 + 3 gives 24063, and 25.5 + 10 gives 35.5.
    for (const auto& c : Statements)
        EXPECT_EQ(Query(c.Sql), c.Rows) << Utf16ToUtf8(c.Sql);
}

// Jet's results for its operators and functions: each expression is selected
// on one row; an expected text starting with "!" is the error it raises.
struct TExpressionCase {
    // Used in the failure message alone; it selects nothing.
    const char* Group;
    // A whole select list, not a single expression, so one case can check several related results.
    // Commas inside function calls belong to the calls.
    const char16_t* Expression;
    // The values of the list joined by "|", or "!" and the complete error message. An error in one
    // expression fails the whole statement, so a case that expects an error holds just that
    // expression.
    const char* Result;
};

const TExpressionCase Expressions[] = {
    {"division", u"7 / 2, 7 \\ 2, 7 Mod 2, -7 Mod 3, 7 Mod -3", "3.5|3|1|-1|1"},
    {"division", u"5.5 Mod 2, 2.5 \\ 1, 3.5 \\ 1, 7.5 \\ 2.5, '7' / 2", "0|2|4|4|3.5"},
    {"division", u"2 + 6 / 4 * 2, 10 \\ 3 * 2, 10 Mod 4 \\ 2, -6 / 4, Null / 0", "5|1|0|-1.5|Null"},
    {"division", u"(SELECT COUNT(*) FROM Contact) / 2, (SELECT SUM(PledgeFrequency) FROM Contact) / 8", "1.5|1.5"},
    {"division", u"1 / 0", "!Division by zero"},
    {"division", u"0 / 0", "!Division by zero"},
    {"division", u"5 Mod 0", "!Division by zero"},
    {"division", u"5 \\ 0.4", "!Division by zero"},
    {"division", u"'x' / 2", "!Data type mismatch in criteria expression."},
    {"division", u"3000000000 \\ 2", "!Overflow"},

    {"conversion", u"CLng(2.5), CLng(3.5), CLng(-2.5), CInt('12'), CDbl('3.25'), CCur(1.23456)",
     "2|4|-2|12|3.25|1.2346"},
    {"conversion", u"CStr(3.5), CStr(12), CStr('x'), CDate('3/7/2005'), Int(-2.5), Fix(-2.5), Int(2.5), Fix(2.5)",
     "3.5|12|x|38418|-3|-2|2|2"},
    {"conversion", u"CInt(40000)", "!Overflow"},
    {"conversion", u"CLng(Null)", "!Invalid use of Null"},
    {"conversion", u"CLng('abc')", "!Data type mismatch in criteria expression."},
    {"conversion", u"CDate('soon')", "!Data type mismatch in criteria expression."},
    {"conversion", u"Val('&H1F'), Val('&hffff'), Val('&H10000'), Val('&O17'), Val(' 1 2.5e1x'), Val('0x1A'), Val('-.5D1')",
     "31|-1|65536|15|125|0|-5"},
    {"conversion", u"Val('1e999')", "!Overflow"},

    {"choice", u"Switch(1 > 2, 'a', 2 > 1, 'b'), Switch(False, 1), Choose(2, 'a', 'b', 'c'), Choose(2.5, 'a', 'b', 'c'), "
               u"Choose(4, 'a', 'b', 'c')",
     "b|Null|b|b|Null"},
    {"choice", u"Switch(1)", "!Invalid procedure call or argument"},

    {"dates", u"Format(DateSerial(2005, 14, 1), 'yyyy-mm-dd'), Format(DateSerial(5, 1, 0), 'yyyy-mm-dd'), "
              u"Format(DateSerial(99, 3, 1), 'yyyy')",
     "2006-02-01|2004-12-31|1999"},
    {"dates", u"Format(DateAdd('m', 1, #1/31/2005#), 'yyyy-mm-dd'), Format(DateAdd('yyyy', -1, #2/29/2004#), 'yyyy-mm-dd'), "
              u"Format(DateAdd('h', 25, #3/7/2005 11:00 PM#), 'yyyy-mm-dd hh:nn'), Format(DateAdd('ww', 2, #3/7/2005#), 'yyyy-mm-dd'), "
              u"Format(DateAdd('Q', 1, #11/30/2005#), 'yyyy-mm-dd')",
     "2005-02-28|2003-02-28|2005-03-09 00:00|2005-03-21|2006-02-28"},
    {"dates", u"DateDiff('yyyy', #12/31/2004#, #1/1/2005#), DateDiff('m', #1/31/2005#, #2/1/2005#), "
              u"DateDiff('d', #3/7/2005 11:00 PM#, #3/8/2005 1:00 AM#), DateDiff('h', #3/7/2005 11:59 PM#, #3/8/2005#), "
              u"DateDiff('d', #3/8/2005#, #3/7/2005#), DateDiff('q', #3/31/2005#, #4/1/2005#)",
     "1|1|1|1|-1|1"},
    {"dates", u"DateDiff('ww', #3/5/2005#, #3/6/2005#), DateDiff('ww', #3/6/2005#, #3/12/2005#), DateDiff('w', #3/5/2005#, #3/11/2005#), "
              u"DateDiff('ww', #3/6/2005#, #3/7/2005#, 2), DateDiff('n', #3/7/2005 1:59:59 PM#, #3/7/2005 2:00 PM#), "
              u"DateDiff('s', #3/7/2005#, #3/7/2005 0:01#)",
     "1|0|0|1|1|60"},
    {"dates", u"DatePart('q', #8/15/2005#), DatePart('y', #3/1/2004#), DatePart('w', #3/7/2005#), DatePart('w', #3/7/2005#, 2), "
              u"DatePart('ww', #1/1/2005#), DatePart('ww', #1/2/2005#), DatePart('ww', #1/1/2005#, 2, 2), DatePart('ww', #1/3/2005#, 2, 2), "
              u"DatePart('ww', #1/2/2005#, 1, 3)",
     "3|61|2|1|1|2|53|1|1"},
    {"dates", u"DatePart('h', #3/7/2005 2:05:09 PM#), DatePart('n', #3/7/2005 2:05:09 PM#), DatePart('s', #3/7/2005 2:05:09 PM#), "
              u"DatePart('d', Null)",
     "14|5|9|Null"},
    {"dates", u"DateAdd('x', 1, #3/7/2005#)", "!Invalid procedure call or argument"},
    {"dates", u"DateAdd('yyyy', 9000, #3/7/2005#)", "!Invalid procedure call or argument"},

    {"format", u"Format(#3/7/2005 2:05:09 PM#, 'General Date'), Format(#3/7/2005#, 'General Date'), "
               u"Format(#2:05:09 PM#, 'general date'), Format(#3/7/2005 2:05:09 PM#, 'Long Date')",
     "3/7/2005 2:05:09 PM|3/7/2005|2:05:09 PM|Monday, March 7, 2005"},
    {"format", u"Format(#3/7/2005 2:05:09 PM#, 'Medium Date'), Format(#3/7/2005 2:05:09 PM#, 'Short Date'), "
               u"Format(#3/7/2005 2:05:09 PM#, 'Long Time'), Format(#3/7/2005 2:05:09 PM#, 'Medium Time'), "
               u"Format(#3/7/2005 2:05:09 PM#, 'Short Time')",
     "07-Mar-05|3/7/2005|2:05:09 PM|02:05 PM|14:05"},
    {"format", u"Format(#3/7/2005 2:05:09 PM#, 'dddd d mmmm yyyy h:nn AM/PM'), Format(#3/7/2005 2:05:09 PM#, 'ddd dd mmm yy hh:nn:ss'), "
               u"Format(#3/7/2005#, 'mm/dd/yyyy'), Format(#3/7/2005#, '\\Y yyyy \"end\"')",
     "Monday 7 March 2005 2:05 PM|Mon 07 Mar 05 14:05:09|03/07/2005|Y 2005 end"},
    {"format", u"Format(1234.5, 'General Number'), Format(1234.5, 'Currency'), Format(-1234.5, 'Currency'), Format(1234.5, 'Fixed'), "
               u"Format(1234.5, 'Standard'), Format(0.1234, 'Percent'), Format(1234.5, 'Scientific')",
     "1234.5|$1,234.50|($1,234.50)|1234.50|1,234.50|12.34%|1.23E+03"},
    {"format", u"Format(0, 'Yes/No'), Format(2, 'True/False'), Format(-1, 'On/Off'), Format(1234.567, '#,##0.00'), "
               u"Format(0.5, '0%'), Format(-3, '0;(0)'), Format(7, '000'), Format('2.5', '0.0'), Format('abc', '0.0')",
     "No|True|On|1,234.57|50%|(3)|007|2.5|abc"},
    {"format", u"Format(#3/7/2005#, 'ww')", "!Format picture 'ww' is not supported"},
    {"format", u"Format(#3/7/2005#, 'q yyyy')", "!Format picture 'q yyyy' is not supported"},
    {"format", u"Format(5, '@@')", "!Format picture '@@' is not supported"},
    {"format", u"Format(1000, '#,')", "!Format picture '#,' is not supported"},

    {"logical", u"1 < 2, 2 < 1, 'a' Like 'A', Null = 1, NOT 0, 3 Between 1 And 5 AS B, (2 > 1) AND (1 > 0), IIf(1 > 0, 5, 6)",
     "-1|0|-1|Null|-1|-1|-1|5"},
    {"like", u"(SELECT COUNT(*) FROM Appeal WHERE 'Apt 5' Like 'Apt #'), (SELECT COUNT(*) FROM Appeal WHERE 'Apt x' Like 'Apt #'), "
             u"(SELECT COUNT(*) FROM Appeal WHERE 'Apt #' Like 'Apt [#]'), (SELECT COUNT(*) FROM Appeal WHERE 'Apt 5' Like 'Apt [#]')",
     "2|0|2|0"},

    {"rounding", u"Round(2.5), Round(3.5), Round(-2.5), Round(2.625, 2), Round(7), Round('4.5'), Round(Null)", "2|4|-2|2.62|7|4|Null"},
    {"rounding", u"Hex(255), Hex(-1), Hex(-40000), Hex(2.5), Hex('16'), Hex(Null)", "FF|FFFF|FFFF63C0|2|10|Null"},
    {"rounding", u"Round(1.5, -1)", "!Invalid procedure call or argument"},
    {"rounding", u"Hex('x')", "!Data type mismatch in criteria expression."},
    {"characters", u"Chr(65), Chr(128), Chr(233), ChrW(8364), Asc('Apple'), Asc('€'), Asc('é'), AscW('€'), Asc('ŋ')",
     "A|€|é|€|65|128|233|8364|63"},
    {"characters", u"Chr(256)", "!Invalid procedure call or argument"},
    {"characters", u"Asc('')", "!Invalid procedure call or argument"},
    {"characters", u"Asc(Null)", "!Invalid use of Null"},
    {"characters", u"UCase('äöü éßœ'), LCase('ÄÖÜ ÉŒ'), UCase(Null)", "ÄÖÜ ÉßŒ|äöü éœ|Null"},
    {"compare", u"StrComp('abc', 'ABC'), StrComp('abc', 'ABC', 0), StrComp('a', 'b'), StrComp('b', 'a', 1), "
                u"StrComp('élan', 'Fig'), StrComp(Null, 'a')",
     "0|1|-1|1|-1|Null"},
    {"compare", u"StrComp('a', 'b', 3)", "!Invalid procedure call or argument"},
    // The engine's own functions never run under a Jet name or their own.
    {"refused", u"Upper('a')", "!Undefined function 'Upper' in expression."},
    {"refused", u"substr('abc', 2)", "!Undefined function 'substr' in expression."},
    {"refused", u"Abs(-1)", "!The function 'Abs' is not supported in queries."},
    {"refused", u"Max(1, 2)", "!Wrong number of arguments used with function in query expression 'SELECT Max(1, 2) FROM Appeal WHERE AppealID = 1'."},
};

// Statements Jet refuses, or that this engine refuses rather than answer differently.
const struct {
    // Run through Execute, which must raise; these never reach a recordset.
    const char16_t* Sql;
    // The complete message, compared for equality. The message about DISTINCT quotes the ORDER BY
    // expression as it was written, without its DESC.
    const char* Message;
} RefusedStatements[] = {
    {u"SELECT DISTINCT FirstName FROM Contact ORDER BY LastName", "ORDER BY clause (LastName) conflicts with DISTINCT."},
    {u"SELECT DISTINCT FirstName AS F FROM Contact ORDER BY Len(FirstName) DESC",
     "ORDER BY clause (Len(FirstName)) conflicts with DISTINCT."},
    {u"TRANSFORM Sum(Amount) SELECT ContactID FROM Gift GROUP BY ContactID PIVOT Year(GiftDate)",
     "Crosstab queries (TRANSFORM ... PIVOT) are not supported."},
    {u"UPDATE Contact INNER JOIN Gift ON Contact.ContactID = Gift.ContactID SET Contact.PledgeFrequency = 1, Gift.Temp = 'x'",
     "An UPDATE of joined tables can change the columns of one table only."},
    {u"UPDATE Contact INNER JOIN Gift ON Contact.ContactID = Gift.ContactID SET ContactID = 1",
     "The specified field 'ContactID' could refer to more than one table listed in the FROM clause of your SQL statement."},
};

// Jet's TOP keeps the rows tied with the last one and counts percentages up.
const TStatementCase TopStatements[] = {
    {u"SELECT ContactID FROM Contact WHERE ContactID IN (SELECT TOP 1 ContactID FROM Contact ORDER BY LastName DESC) ORDER BY ContactID",
     "1;2"},
    {u"SELECT AppealID FROM Appeal WHERE AppealID IN (SELECT TOP 1 AppealID FROM Gift WHERE AppealID Is Not Null GROUP BY AppealID "
     u"ORDER BY COUNT(*) DESC) ORDER BY AppealID",
     "1;2"},
    {u"SELECT TOP 1 ContactID, COUNT(*) FROM Gift GROUP BY ContactID ORDER BY COUNT(*)", "2|1"},
    {u"SELECT TOP 2 GiftID FROM Gift ORDER BY Amount DESC", "10;11"},
    {u"SELECT TOP 1 ContactID FROM Gift ORDER BY ContactID", "1;1"},
    {u"SELECT DISTINCT TOP 1 ContactID FROM Gift ORDER BY ContactID", "1"},
    {u"SELECT TOP 50 PERCENT GiftID FROM Gift ORDER BY GiftID", "10;11"},
    {u"SELECT TOP 33 PERCENT GiftID FROM Gift ORDER BY Amount DESC", "10"},
    {u"SELECT TOP 34 PERCENT GiftID FROM Gift ORDER BY Amount DESC", "10;11"},
    {u"SELECT COUNT(*) FROM (SELECT TOP 50 PERCENT GiftID FROM Gift)", "2"},
    {u"SELECT COUNT(*) FROM (SELECT TOP 2 GiftID FROM Gift)", "2"},
};

// Goes through three tables and then a few single checks. None of the accepted statements changes
// data, and the refused UPDATEs must leave the fixture as it was, since the TOP cases after them
// read the same gifts and contacts.
TEST_F(JetEngineTest, GivesJetsResultsOrItsErrors)
{
    for (const auto& c : Expressions) {
        // The WHERE clause yields exactly one row, so Render gives one line without ";". The
        // wording of this statement is part of an expectation: the message for Max(1, 2) quotes
        // the whole SELECT, so a change here must be made in that case too.
        const WideString sql = u"SELECT " + WideString(c.Expression) + u" FROM Appeal WHERE AppealID = 1";
        std::string result;
        // Caught per case, so that an expected or unexpected error becomes a result to compare and
        // the remaining cases still run.
        try {
            result = Query(sql);
        } catch (const Exception& e) {
            // The "!" keeps an error message apart from a value, so a function that returned the
            // same words as a text would not pass for one that raised them.
            result = "!" + Utf16ToUtf8(e.Message());
        }
        EXPECT_EQ(result, c.Result) << c.Group << ": " << Utf16ToUtf8(c.Expression);
    }
    // Here success is the failure: a statement that runs without raising is reported as accepted,
    // and the loop goes on to the next.
    for (const auto& r : RefusedStatements) {
        try {
            Connection.Execute(r.Sql);
            ADD_FAILURE() << "accepted: " << Utf16ToUtf8(r.Sql);
        } catch (const Exception& e) {
            EXPECT_EQ(Utf16ToUtf8(e.Message()), r.Message);
        }
    }
    // With three gifts, 33 percent is 0.99 rows and gives one, while 34 percent is 1.02 and gives
    // two. TOP 1 ContactID gives "1;1" because gifts 10 and 11 tie on contact 1; with DISTINCT the
    // duplicates go first and one row is left.
    for (const auto& c : TopStatements)
        EXPECT_EQ(Query(c.Sql), c.Rows) << Utf16ToUtf8(c.Sql);
    // A parameter repeated in the count of a TOP stays one parameter.
    TJetStatement top(*Connection.Engine(), u"SELECT TOP 1 GiftID FROM Gift WHERE ContactID = ? ORDER BY Amount");
    // One value is bound, though the translated statement needs the condition twice: for the rows
    // and for the count behind TOP. Contact 1 has gifts of 25.5 and 10, so the smaller one, gift
    // 11, comes first.
    top.Bind(1, Variant(1));
    ASSERT_TRUE(top.Step());
    EXPECT_EQ(top.Value(0).AsInteger(), 11);
    // No other gift of contact 1 has the amount 10, so there is no tie and the result ends after
    // one row.
    EXPECT_FALSE(top.Step());
    // Any engine exception will do here; unlike in the table of refused statements, the text is
    // not checked. The next check takes the first percentage above the possible range.
    EXPECT_THROW(Query(u"SELECT TOP 1 GiftID FROM Gift UNION SELECT AppealID FROM Appeal"), Exception);
    EXPECT_THROW(Query(u"SELECT TOP 101 PERCENT GiftID FROM Gift ORDER BY GiftID"), Exception);
}

// Texts that come from expressions compare and sort as column texts do.
TEST_F(JetEngineTest, ComparesAndSortsExpressionsAsText)
{
    // Together with the fixture's Spring and Autumn this makes five appeals. The new names are
    // chosen so that plain byte order would go wrong: it puts "apple" after "Zed" and "Ärger"
    // last.
    for (const char16_t* values : {u"7, 'Zed'", u"8, 'Ärger'", u"9, 'apple'"})
        Connection.Execute(u"INSERT INTO Appeal (AppealID, Description) VALUES (" + WideString(values) + u")");
    // Appending an empty text turns the column into an expression, which no longer carries the
    // column's own collation. The expected order takes Ä as a kind of A: "Ärger" stands between
    // "apple" and "Autumn" because p < r < u.
    EXPECT_EQ(Query(u"SELECT Description FROM Appeal ORDER BY Description & ''"), "apple;Ärger;Autumn;Spring;Zed");
    EXPECT_EQ(Query(u"SELECT TOP 2 Description FROM Appeal ORDER BY Description & '' DESC"), "Zed;Spring");
    // Left gives "S" for contact 1 and "s" for contact 2; both must equal 's'. The next query
    // groups by the same expression and must find two groups, S and O, not three.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Contact WHERE Left(LastName, 1) = 's'"), "2");
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM (SELECT Left(LastName, 1) AS L FROM Contact GROUP BY Left(LastName, 1))"), "2");
    // Two literals and no column at all: the comparison holds for each row, so the count is the
    // number of appeals, 2 + 3 = 5.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Appeal WHERE 'SPRING' = 'spring'"), "5");
}

// Currency adds up exactly, as Jet keeps it in ten-thousandths: three gifts
// of 10.10 make 30.30, which a sum in floating point misses.
TEST_F(JetEngineTest, AddsCurrencyExactly)
{
    // Contact 3 has no gifts in the fixture, so its sum is exactly these three. AppealAmount is
    // left out and takes its default of 0.
    for (const char16_t* id : {u"30", u"31", u"32"})
        Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount) VALUES (" + WideString(id) +
                           u", Now(), 3, #5/1/2005#, 10.1)");
    EXPECT_EQ(Query(u"SELECT ContactID, Sum(Amount) FROM Gift GROUP BY ContactID HAVING Sum(Amount) = 30.3"), "3|30.3");
    // The same comparison with a table alias, once plain and once in brackets: the engine has to
    // recognise the currency column behind both spellings. The average is 30.3 / 3 = 10.1.
    EXPECT_EQ(Query(u"SELECT g.ContactID FROM Gift AS g GROUP BY g.ContactID HAVING Sum(g.Amount) = 30.3 AND Avg([g].[Amount]) = 10.1"),
              "3");
    // The sum stands in a subquery here, compared from outside. The expected "3" is the number of
    // gifts, not the contact's number.
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift WHERE ContactID = 3 AND (SELECT Sum(Amount) FROM Gift WHERE ContactID = 3) = 30.3"),
              "3");
    // Two thirds of a cent: halves round to even.
    Connection.Execute(u"UPDATE Gift SET Amount = 0.0001 WHERE GiftID = 30");
    // Leaves gift 30 at one ten-thousandth and the other two at nothing, so averages fall between
    // two currency steps.
    Connection.Execute(u"UPDATE Gift SET Amount = 0 WHERE GiftID IN (31, 32)");
    // The average of 0.0001 and 0 is half a ten-thousandth, which rounds to the even neighbour, 0.
    // Multiplying by 10000 turns a currency step into a whole number, so rounding up would show as
    // 1.
    EXPECT_EQ(Query(u"SELECT Avg(Amount) * 10000 FROM Gift WHERE GiftID IN (30, 31)"), "0");
    // No gift belongs to contact 99. An aggregate without GROUP BY still returns one row, and its
    // sum and average are Null, not 0.
    EXPECT_EQ(Query(u"SELECT Avg(Amount) * 10000, Sum(Amount) FROM Gift WHERE ContactID = 99"), "Null|Null");
}

TEST_F(JetEngineTest, TellsTheLocalTimeOfDay)
{
    // The clock stands still as long as this object lives. May 4, 2006 is day 38841 and 0.75 is
    // six in the evening; Time() must give the fraction alone and Date() the whole days alone.
    TFixedClock clock(EncodeDate(2006, 5, 4) + 0.75);
    EXPECT_EQ(Query(u"SELECT Time(), Date() FROM Appeal WHERE AppealID = 1"), "0.75|38841");
}

// UPDATE of joined tables sets the columns of the table its SET names.
TEST_F(JetEngineTest, UpdatesThroughAJoin)
{
    // The one gift of 7.25 is gift 12, of contact 2, so one row changes and that contact's
    // PledgeFrequency becomes 12. Contact 1 shows 12 as well, but has had it since the fixture.
    EXPECT_EQ(Connection.Execute(u"UPDATE Contact INNER JOIN Gift ON Contact.ContactID = Gift.ContactID "
                                 u"SET Contact.PledgeFrequency = Gift.GiftID WHERE Gift.Amount = 7.25"),
              1);
    EXPECT_EQ(Query(u"SELECT ContactID, PledgeFrequency FROM Contact ORDER BY ContactID"), "1|12;2|12;3|0");
    // Temp is written without a table name and found through the join, as Gift alone has such a
    // column. Gift 11 has a Null AppealID, so it joins nothing and keeps 'D1'; two rows change.
    EXPECT_EQ(Connection.Execute(u"UPDATE Gift AS g INNER JOIN Appeal AS a ON g.AppealID = a.AppealID SET Temp = a.Description & '!'"),
              2);
    EXPECT_EQ(Query(u"SELECT GiftID, Temp FROM Gift ORDER BY GiftID"), "10|Spring!;11|D1;12|Autumn!");
    // The table to update stands inside a nested join and takes its value from the other end of
    // it. Gift 10 links appeal 1 to Ann and gift 12 links appeal 2 to Bob.
    EXPECT_EQ(Connection.Execute(u"UPDATE (Appeal INNER JOIN Gift ON Appeal.AppealID = Gift.AppealID) INNER JOIN Contact ON "
                                 u"Gift.ContactID = Contact.ContactID SET Appeal.Description = Contact.FirstName"),
              2);
    EXPECT_EQ(Query(u"SELECT Description FROM Appeal ORDER BY AppealID"), "Ann;Bob");
}

// A saved query that reads a linked table is a table like any other, also
// after the database is opened again.
TEST_F(JetEngineTest, ASavedViewReadsLinkedTables)
{
    const WideString other = Folder.WideFile("other.zel");
    TJetEngine::Create(other, u"");
    // The pointer that Open returns is a temporary, so this test holds no engine on the other file
    // beyond the statement. The insert below opens the file anew.
    TJetEngine::Open(other, u"", false)->Execute(u"CREATE TABLE Names (ID LONG NOT NULL CONSTRAINT NamesID PRIMARY KEY, Name TEXT(50))");
    TJetEngine::Open(other, u"", false)->Execute(u"INSERT INTO Names VALUES (1, 'Zed')");
    // The fields are the local name, the other file, the table's name there and the provider
    // string, which is empty because that file was made without a password.
    Connection.Engine()->SaveLink({u"LinkedNames", other, u"Names", u""});
    // The two tables are not joined by a condition; Names has one row and the WHERE leaves one
    // appeal, so the product is a single row. The query reads across two files, whereas
    // AppealNames, saved next, stays within this one.
    Connection.Engine()->SaveQuery(u"NamesAndAppeals", u"SELECT Name, Description FROM LinkedNames, Appeal WHERE AppealID = 2");
    Connection.Engine()->SaveQuery(u"AppealNames", u"SELECT Description FROM Appeal WHERE AppealID = 1");
    EXPECT_EQ(Query(u"SELECT * FROM NamesAndAppeals"), "Zed|Autumn");
    // After closing and opening, the link and both queries have to come from the file, not from
    // the memory of the engine that saved them.
    Connection.Close();
    Connection.Open();
    // Joins the query that needs the linked file with the one that does not. The condition 1 = 1
    // pairs their single rows.
    EXPECT_EQ(Query(u"SELECT n.Name FROM NamesAndAppeals AS n INNER JOIN AppealNames ON 1 = 1"), "Zed");
    Connection.Engine()->DeleteQuery(u"NamesAndAppeals");
    EXPECT_THROW(Query(u"SELECT * FROM NamesAndAppeals"), EOleException);
}

#ifdef ORV_JET_EXTENSION
// The stock sqlite3 shell checks and queries a database with the extension
// that brings the collation of its text indexes and the Jet functions.
TEST_F(JetEngineTest, TheShellChecksAndQueriesWithTheExtension)
{
    // Another process opens the file next, so this connection lets go of it first.
    Connection.Close();
    // The SQL stands in double quotes for the shell because it contains single-quoted texts. Error
    // output is joined to normal output, so a failed load or query shows up in the compared text
    // and in the failure message.
    const std::string command = "sqlite3 '" + Utf16ToUtf8(FileName) + "' '.load " + std::string(ORV_JET_EXTENSION) +
                                "' 'PRAGMA integrity_check' \"SELECT jet_concat(jet_left(LastName, 2), jet_format(A, 'yyyy')) FROM "
                                "Contact WHERE LastName = 'SMITH' ORDER BY ContactID\" 2>&1";
    FILE* shell = ::popen(command.c_str(), "r");
    // Fatal on purpose: the read loop and pclose below need a valid stream.
    ASSERT_NE(shell, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, shell))
        output += buffer;
    // pclose waits for the shell and returns its exit status, so the output has been read to its
    // end by then.
    EXPECT_EQ(::pclose(shell), 0) << output;
    // The first line answers the integrity check. Contact 1 has a Null date, which the
    // concatenation takes as empty, giving "Sm"; contact 2 has a date in 2005 and keeps its small
    // letters, giving "sm2005".
    EXPECT_EQ(output, "ok\nSm\nsm2005\n");
}
#endif

TEST_F(JetEngineTest, FormatsWithTheLocalesWords)
{
    // Stops the test if the locale cannot be set, since the German expectation would mean nothing
    // then.
    ASSERT_TRUE(SetThreadLocale(0x0407));
    const std::string german = Query(u"SELECT Format(#3/7/2005#, 'dddd d. mmmm yyyy'), Format(#3/7/2005#, 'ddd dd/mm/yy'), "
                                      u"Format(1234.5, 'Standard'), Format(1234.5, '#,##0.00') FROM Appeal WHERE AppealID = 1");
    // Set back before the comparison, because the locale belongs to the thread and later tests
    // expect English words and separators. In the expected text the picture's "/" has become "."
    // and the "," and "." of '#,##0.00' have changed places.
    SetThreadLocale(0x0409);
    EXPECT_EQ(german, "Montag 7. März 2005|Mo 07.03.05|1.234,50|1.234,50");
}

namespace {

// The text order of files made before the Unicode collation: case folded,
// then by code point (enough of it for Latin-1 names).
int FoldedCodePointOrder(void*, int na, const void* a, int nb, const void* b)
{
    // SQLite passes a collation the two texts as pointers with byte lengths and no terminating
    // zero, so the length goes into the string_view. Capitals of ASCII and Latin-1 lie 32 below
    // their small letters: É is 0xC9 and é 0xE9. 0xD7 lies in that range but is the multiplication
    // sign, not a letter.
    auto fold = [](const void* p, int n) {
        WideString w = Utf8ToUtf16(std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n)));
        for (auto& c : w)
            if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
                c = static_cast<WideChar>(c + 32);
        return w;
    };
    // SQLite wants a negative, zero or positive number. Plain comparison of the folded texts puts
    // ä (0xE4) after z, so this order has "Ärger" behind "Zed", where the Unicode order has it
    // among the A names. That difference is what makes the old indexes out of order.
    const WideString x = fold(a, na), y = fold(b, nb);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Returns "ok" or the first problem SQLite reports. The connection must have the JETTEXT collation
// registered, and the verdict depends on which order is registered under that name.
std::string IntegrityCheck(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::string result = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
    sqlite3_finalize(stmt);
    return result;
}

} // namespace

// A file whose text indexes were built in the old order is reindexed once at
// its first open and stamped; its rows, order, lookups and unique keys then
// follow the Unicode collation.
TEST_F(JetEngineTest, ReindexesAFileMadeBeforeTheUnicodeOrder)
{
    Connection.Execute(u"CREATE TABLE Names (ID LONG NOT NULL CONSTRAINT NamesID PRIMARY KEY, Name TEXT(50) NOT NULL, "
                       u"CONSTRAINT uName UNIQUE (Name))");
    // Pairs such as Elise and Élise differ by an accent alone and must both fit under the unique
    // key. The position in the list plus one becomes the ID, so Ärger is 2, Élise 3 and Elise 4;
    // the lookups below use these numbers.
    const char16_t* names[] = {u"Zed", u"Ärger", u"Élise", u"Elise", u"apple", u"Éclair", u"Bob"};
    for (int i = 0; i < 7; ++i)
        Connection.Execute(u"INSERT INTO Names VALUES (" + IntToStr(i + 1) + u", '" + names[i] + u"')");
    // The raw connections that follow rewrite the indexes, so the engine must not have the file
    // open.
    Connection.Close();

    sqlite3* db = nullptr;
    const std::string file = Utf16ToUtf8(FileName);
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Registers the old order under the name the indexes were declared with. It has to be in place
    // before REINDEX, which sorts by whatever function currently bears that name.
    sqlite3_create_collation(db, "JETTEXT", SQLITE_UTF8, nullptr, FoldedCodePointOrder);
    // Removing the TextOrder row makes the file look as if it had never been stamped, and REINDEX
    // with a collation name rebuilds the indexes that use it.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM MSysOrvSettings WHERE Name = 'TextOrder'; REINDEX JETTEXT;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(IntegrityCheck(db), "ok");
    sqlite3_close(db);
    // Read in the new order, those indexes are out of order.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Puts the engine's own JETTEXT on this connection. The check must now fail; if it passed, the
    // file would not need a reindex and the rest of the test would prove nothing.
    RegisterJetFunctions(db);
    EXPECT_NE(IntegrityCheck(db), "ok");
    sqlite3_close(db);
    const WideString linkedFile = Folder.WideFile("linked.zel");
    // Copied before the engine opens the file, so the copy keeps the old order and no stamp. It
    // serves as the linked file at the end of the test.
    std::filesystem::copy_file(file, Utf16ToUtf8(linkedFile));

    Connection.Open();
    // Opening alone must have repaired the indexes: no other statement has run on this connection
    // yet.
    EXPECT_EQ(IntegrityCheck(Connection.Engine()->Handle()), "ok");
    EXPECT_EQ(Query(u"SELECT Value FROM MSysOrvSettings WHERE Name = 'TextOrder'"), JetTextOrderStamp());
    EXPECT_EQ(Query(u"SELECT Name FROM Names ORDER BY Name"), "apple;Ärger;Bob;Éclair;Elise;Élise;Zed");
    // Case is ignored but accents count: 'ÉLISE' finds Élise (3) and not Elise (4).
    EXPECT_EQ(Query(u"SELECT ID FROM Names WHERE Name = 'ÉLISE' OR Name = 'ärger'"), "2;3");
    EXPECT_EQ(Query(u"SELECT FirstName FROM Contact WHERE LastName = 'SMITH' AND FirstName = 'bob'"), "Bob");
    // 'ZED' equals the stored 'Zed' but for case, so the unique key refuses it. 'Zoë' below is a
    // different name and is accepted.
    EXPECT_THROW(Connection.Execute(u"INSERT INTO Names VALUES (8, 'ZED')"), EOleException);
    Connection.Execute(u"INSERT INTO Names VALUES (8, 'Zoë')");
    // 'Zed' equals 'zed' and is therefore not greater; 'Zoë' follows because o comes after e.
    EXPECT_EQ(Query(u"SELECT Name FROM Names WHERE Name > 'zed' ORDER BY Name"), "Zoë");

    // A linked file in the old order is reindexed when it is attached.
    Connection.Engine()->SaveLink({u"LinkedNames", linkedFile, u"Names", u"MS Access;PWD=secret"});
    EXPECT_EQ(Query(u"SELECT ID FROM LinkedNames WHERE Name = 'élise'"), "3");
    // A separate read-only connection shows what is in the linked file itself, apart from anything
    // the engine holds in memory. It needs the collation registered before the check can compare
    // index entries.
    ASSERT_EQ(sqlite3_open_v2(Utf16ToUtf8(linkedFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    RegisterJetFunctions(db);
    EXPECT_EQ(IntegrityCheck(db), "ok");
    sqlite3_close(db);
}

TEST_F(JetEngineTest, ChangesRowsTheJetWay)
{
    // "Pending-" has eight characters, so Mid from position 9 keeps "Never Ask". The bracketed
    // hyphen matches just a hyphen, which leaves 'Pending Call' alone, and % works as a wildcard
    // here just as * does in other cases.
    EXPECT_EQ(Connection.Execute(u"UPDATE ZelPhase SET [Description] = Mid([Description],9)\r\n WHERE ([Description] Like 'Pending[-]%')"), 1);
    EXPECT_EQ(Query(u"SELECT Description FROM ZelPhase ORDER BY ZelPhaseID"), "Never Ask;Pending Call");

    // Of gifts sharing a donation number, the last edited stays.
    EXPECT_EQ(Connection.Execute(u"DELETE * FROM Gift A WHERE Temp IN (SELECT Temp FROM Gift B  Where (A.LastEdit < B.LastEdit))"), 1);
    // Gift 10 shares 'D1' with gift 11 and was edited a day earlier, so it goes. Gift 12 was
    // edited last of the three, so the subquery is empty for it.
    EXPECT_EQ(Query(u"SELECT GiftID FROM Gift ORDER BY GiftID"), "11;12");

    // Logical results and NOT are stored as the Jet Booleans -1 and 0.
    Connection.Execute(u"UPDATE CONTACT SET Flag = (((A Is Not Null) AND (B Is Null)) OR (A <> B))");
    // Contact 2 has A and no B, so its condition is true. For contacts 1 and 3 both dates are Null
    // and the condition comes to False Or Null, which is Null; the required Boolean column is
    // expected to end up as False.
    EXPECT_EQ(Query(u"SELECT ContactID FROM Contact WHERE Flag = TRUE"), "2");
    Connection.Execute(u"UPDATE Contact SET Flag = (NOT Flag)");
    // Contacts 1 and 3 were False and are now stored as -1. A bitwise or textual NOT would give
    // some other number, and the comparison with -1 would miss it.
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Contact WHERE Flag = -1"), "2");

    // Fixes Now() at noon, day 38841.5. The first insert below calls Now() itself; the second
    // leaves LastEdit out, so its value comes from the column default, evaluated at the time of
    // the insert.
    TFixedClock clock(EncodeDate(2006, 5, 4) + 0.5);
    Connection.Execute(u"INSERT INTO TaskType (TaskTypeID, LastEdit, Description, HistoryTypeID)\r\nVALUES (40, Now(), 'Support Letter', 3)");
    Connection.Execute(u"INSERT INTO Appeal (AppealID, Description) VALUES (3, \"Winter\")");
    EXPECT_EQ(Query(u"SELECT LastEdit FROM TaskType WHERE TaskTypeID = 40"), "38841.5");
    EXPECT_EQ(Query(u"SELECT LastEdit, Description FROM Appeal WHERE AppealID = 3"), "38841.5|Winter");
}

TEST_F(JetEngineTest, EnforcesKeysAndRulesWithJetTexts)
{
    // Each case breaks one rule of the fixture: a Null key, a key already used, an empty text, a
    // required column left out, an unknown contact, an appeal still in use, a text of 26 letters
    // for a field of 25, and a table that does not exist.
    struct {
        const char16_t* Sql;
        // A part of the message is enough here, compared by search, unlike the refused statements
        // above, which give the whole text.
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
    // Contact 1 owned gifts 10 and 11 and all the history rows. Gift 12 of contact 2 is left, and
    // it shows the changed key 5 in the last check.
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "1");
    EXPECT_EQ(Query(u"SELECT Count(*) FROM History"), "0");
    // A changed key follows into the related rows (update cascade).
    Connection.Execute(u"UPDATE Contact SET ContactID = 5 WHERE ContactID = 2");
    EXPECT_EQ(Query(u"SELECT ContactID FROM Gift"), "5");
}

TEST_F(JetEngineTest, NestsTransactionsAndHoldsExclusiveFiles)
{
    // Two levels: the inner rollback must bring back the gifts without undoing the outer deletion
    // of the history, which becomes final with the outer commit.
    Connection.BeginTrans();
    Connection.Execute(u"DELETE FROM History");
    Connection.BeginTrans();
    Connection.Execute(u"DELETE FROM Gift");
    Connection.RollbackTrans();
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "3");
    Connection.CommitTrans();
    EXPECT_FALSE(Connection.InTransaction());
    EXPECT_EQ(Query(u"SELECT Count(*) FROM History"), "0");
    // The outermost level is already committed, so one more commit has nothing to end and must
    // raise.
    EXPECT_THROW(Connection.CommitTrans(), EOleException);

    // The fixture's own connection would otherwise stand in the way of exclusive use.
    Connection.Close();
    TADOConnection exclusive(nullptr), other(nullptr);
    exclusive.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(FileName) +
                                  u";Jet OLEDB:Database Password=secret;Mode=Share Exclusive");
    exclusive.Open();
    other.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(FileName) +
                              u";Jet OLEDB:Database Password=secret");
    try {
        other.Open();
        // Fatal, because a second connection beside an exclusive one leaves nothing to compare.
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), u"Could not use '" + FileName + u"'; file already in use.");
    }
    // Once the exclusive connection lets go, the same object that failed before must open, so a
    // failed Open leaves it usable.
    exclusive.Close();
    other.Open();
    EXPECT_TRUE(other.Connected());
}

// With the keys deferred, a transaction may pass through orphans; the check
// names the first that is left, and a clean database passes it.
TEST_F(JetEngineTest, ChecksForeignKeysOfDeferredChanges)
{
    TJetEngine& engine = *Connection.Engine();
    EXPECT_NO_THROW(engine.CheckForeignKeys());
    Connection.BeginTrans();
    // SQLite drops this setting at the end of the transaction, so it has to follow BeginTrans.
    // Without it the insert of a gift for the unknown contact 99 would be refused at once.
    engine.Exec("PRAGMA defer_foreign_keys=ON;");
    Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount) VALUES (9, 0, 99, 0, 1)");
    try {
        engine.CheckForeignKeys();
        ADD_FAILURE() << "an orphan passed";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), u"Data in table 'Gift' violates referential integrity rules with table 'Contact'.");
    }
    // An orphan known before is not raised again; a new one is.
    const std::vector<TJetKeyViolation> Known = engine.ForeignKeyViolations();
    // Gift 9 is the single orphan. This list is what the next calls treat as already known.
    ASSERT_EQ(Known.size(), 1u);
    EXPECT_NO_THROW(engine.CheckForeignKeys(Known));
    // Contact 98 does not exist either, so this row is a second orphan. It is not among the known
    // ones, and the check must raise despite the list.
    Connection.Execute(u"INSERT INTO History VALUES (29, 98, 1, #3/8/2005#, 1, Null)");
    EXPECT_THROW(engine.CheckForeignKeys(Known), EOleException);
    // The two orphans are cured in two ways: gift 9 gets its parent, and the history row is
    // deleted. This must happen before the commit, which SQLite refuses while a deferred key is
    // still violated.
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (99, 'Di', 'Late')");
    Connection.Execute(u"DELETE FROM History WHERE HistoryID = 29");
    EXPECT_NO_THROW(engine.CheckForeignKeys());
    Connection.CommitTrans();
}

// A change of defaults alone rewrites the declaration in place: rows stay,
// new rows get the new default, the change survives reopening, joins a
// transaction, and a default the engine cannot hold leaves the schema alone.
TEST_F(JetEngineTest, ChangesDefaultsWithoutCopyingTheTable)
{
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 6");
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (4, 'Di', 'Dunn')");
    // Stored rows keep the 0 they were given; the new default of 6 applies to contact 4 alone.
    EXPECT_EQ(Query(u"SELECT ContactID, PledgeFrequency FROM Contact ORDER BY 1"), "1|12;2|0;3|0;4|6");

    Connection.BeginTrans();
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 9");
    Connection.RollbackTrans();
    // A default that names a column cannot be evaluated for a new row without it, so it is
    // refused. The checks after reopening expect 6: neither the rolled-back 9 nor this attempt may
    // leave a trace.
    EXPECT_THROW(Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT [LastName]"), EOleException);

    Connection.Close();
    Connection.Open();
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (5, 'Ed', 'Eng')");
    EXPECT_EQ(Query(u"SELECT PledgeFrequency FROM Contact WHERE ContactID = 5"), "6");
    // The model keeps the default as the text of its expression, hence the comparison with u"6"
    // and not with a number.
    EXPECT_EQ(Connection.Engine()->FindTable(u"Contact")->FindColumn(u"PledgeFrequency")->Default, u"6");
    // Gift refers to Contact with a cascading delete, so a change that dropped and refilled
    // Contact could take gifts with it. All three must still be there.
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Gift"), "3");

    // A default that comes with a new nullability keeps both.
    Connection.Execute(u"ALTER TABLE Gift ALTER COLUMN Temp TEXT(15) NOT NULL DEFAULT 'x'");
    // A Null written out does not take the default; it breaks the new rule. The insert below
    // leaves Temp out and gets 'x'.
    EXPECT_THROW(Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount, Temp) VALUES (13, Now(), 1, Now(), 1, Null)"),
                 EOleException);
    Connection.Execute(u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount) VALUES (13, Now(), 1, Now(), 1)");
    EXPECT_EQ(Query(u"SELECT Temp FROM Gift WHERE GiftID = 13"), "x");

    // A size no field can have is a syntax error, not a crash.
    for (const char16_t* bad : {u"ALTER TABLE Gift ALTER COLUMN Temp TEXT(99999999999)",
                                u"CREATE TABLE Big (Huge TEXT(4294967296))", u"CREATE TABLE Big (Half TEXT(1.5))"})
        EXPECT_THROW(Connection.Execute(bad), EJetSyntaxError) << std::u16string(bad).size();
}

namespace {

// SQLite raises schema_version with each change of the schema, which makes it a counter of writes
// to the declarations. It is read through the raw handle, past the engine's own calls, so asking
// does not cause batched changes to be written. A failed read gives -1.
int SchemaVersion(TJetEngine& Engine)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(Engine.Handle(), "PRAGMA schema_version", -1, &stmt, nullptr);
    const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return version;
}

} // namespace

// A batch takes declaration changes into the model at once and writes each
// table once; whatever reads the file first sees them written.
TEST_F(JetEngineTest, ABatchWritesEachTablesDeclarationOnce)
{
    TJetEngine& engine = *Connection.Engine();
    const int before = SchemaVersion(engine);
    // Six accepted changes follow, five to Contact and one to History. Flag is changed twice, its
    // default and then its type, and must come out with both.
    engine.BeginSchemaBatch();
    for (const char16_t* sql : {u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 6",
                                u"ALTER TABLE Contact ALTER A SET DEFAULT #1/2/2003#",
                                u"ALTER TABLE Contact ALTER B SET DEFAULT Date()",
                                u"ALTER TABLE Contact ALTER Flag SET DEFAULT True",
                                u"ALTER TABLE Contact ALTER Flag LOGICAL NOT NULL",
                                u"ALTER TABLE History ALTER HistoryResultID SET DEFAULT 1"})
        Connection.Execute(sql);
    // A default the engine cannot hold fails at its own statement.
    EXPECT_THROW(Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT [LastName]"), EOleException);
    // Nothing has been written so far, although the model already answers with the new default on
    // the next line.
    EXPECT_EQ(SchemaVersion(engine), before);
    EXPECT_EQ(engine.FindTable(u"Contact")->FindColumn(u"PledgeFrequency")->Default, u"6");
    engine.EndSchemaBatch();
    // One rewrite per table: the declaration, then its model in the same step.
    EXPECT_LE(SchemaVersion(engine), before + 4);

    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (4, 'Di', 'Dunn')");
    // Day 37623 is January 2, 2003. The defaults of three statements show up in one row, so
    // collecting them lost none.
    EXPECT_EQ(Query(u"SELECT PledgeFrequency, A, Flag FROM Contact WHERE ContactID = 4"), "6|37623|True");

    // A statement inside the batch finds the changes before it written.
    engine.BeginSchemaBatch();
    // The insert below is a statement that reaches the file, so this change has to be written
    // before it; otherwise contact 5 would get 6.
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 7");
    Connection.Execute(u"INSERT INTO Contact (ContactID, FirstName, LastName) VALUES (5, 'Ed', 'Eng')");
    EXPECT_EQ(Query(u"SELECT PledgeFrequency FROM Contact WHERE ContactID = 5"), "7");
    // A rollback takes the unwritten changes of its transaction with it.
    Connection.BeginTrans();
    // Taken into the model inside the transaction and not yet written when the rollback comes. The
    // rollback must put the model back to 7, and EndSchemaBatch must then find nothing left to
    // write.
    Connection.Execute(u"ALTER TABLE Contact ALTER PledgeFrequency SET DEFAULT 8");
    Connection.RollbackTrans();
    engine.EndSchemaBatch();
    EXPECT_EQ(engine.FindTable(u"Contact")->FindColumn(u"PledgeFrequency")->Default, u"7");

    // Reopening compares the file with what the model said. The pointer to Contact is fetched from
    // the engine of the new opening, since the tables of the former one went with it.
    Connection.Close();
    Connection.Open();
    const TJetTable* contact = Connection.Engine()->FindTable(u"Contact");
    EXPECT_EQ(contact->FindColumn(u"PledgeFrequency")->Default, u"7");
    EXPECT_FALSE(contact->FindColumn(u"Flag")->Nullable);
    // HistoryResultID is left out and takes the 1 set in the first batch, which shows that the
    // second table of that batch was written as well.
    Connection.Execute(u"INSERT INTO History (HistoryID, ContactID, WhenArchived) VALUES (23, 1, Now())");
    EXPECT_EQ(Query(u"SELECT HistoryResultID FROM History WHERE HistoryID = 23"), "1");
}

// What is not a whole database of this engine is refused at open, and a new
// database is the user's alone.
TEST(JetEngineFiles, RefusesWhatIsNotAWholeDatabaseAndMakesPrivateFiles)
{
    TTempFolder folder;
    const WideString made = folder.WideFile("made.zel");
    TJetEngine::Create(made, u"");
    // The mask leaves the read, write and execute bits of owner, group and others. Equality means
    // that nobody but the owner has any of them and that the file is not executable.
    EXPECT_EQ(std::filesystem::status(Utf16ToUtf8(made)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    try {
        TJetEngine::Create(made, u"");
        ADD_FAILURE() << "a taken name was created again";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message(), u"Database already exists.");
    }

    std::string start;
    {
        std::ifstream in(Utf16ToUtf8(made), std::ios::binary);
        // A 1500-byte beginning of a real database: its header is right, but the rest is cut off.
        // A check of the header alone would accept it.
        start.assign(1500, '\0');
        in.read(start.data(), 1500);
    }
    // SQLite itself takes an empty file for a new, empty database, so the first case needs a
    // refusal by the engine. The second is plain text, and the third is the cut file from above.
    const struct {
        const char* Name;
        std::string Content;
    } cases[] = {
        {"empty.zel", ""},
        {"text.zel", "name,city\nAnn,Bern\n"},
        {"cut.zel", start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The stream is a temporary and closes at the end of the statement, so the content is in
        // the file before Open looks at it.
        std::ofstream(folder.File(c.Name), std::ios::binary) << c.Content;
        try {
            TJetEngine::Open(folder.WideFile(c.Name), u"", false);
            ADD_FAILURE() << "opened";
        } catch (const EOleException& e) {
            EXPECT_EQ(e.Message(), u"Unrecognized database format '" + folder.WideFile(c.Name) + u"'.");
        }
    }

    // A read-only file is refused at once, with its name.
    std::filesystem::permissions(Utf16ToUtf8(made), std::filesystem::perms::owner_read);
    try {
        TJetEngine::Open(made, u"", false);
        ADD_FAILURE() << "opened a read-only file";
    } catch (const EOleException& e) {
        // The write bit was taken away just above, and the message must name the cause and the
        // file instead of calling it damaged or in use.
        EXPECT_EQ(e.Message(), u"The database '" + made + u"' cannot be opened: the file or its folder is read-only.");
    }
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
    // The same object is used for the next two failures, which works because none of the attempts
    // opened it. This one names a file that does not exist; the last names a provider other than
    // Jet.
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
    // Works on the engine directly, without a connection object, and on its own file instead of
    // the fixture's, because the tables here must have the older columns and indexes.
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
    // Has to come before the inserts: they put '' into these columns, which a text column refuses
    // unless it allows the empty text. Upgrade steps later store "" in OrgMotivationID and Notes
    // too.
    for (const char16_t* column : {u"TTYTTDPhone", u"TTYTDDPhone", u"Notes"})
        catalog.Table(u"Contact").Column(column)->SetProperty(u"Jet OLEDB:Allow Zero Length", true);
    for (const char16_t* column : {u"OrgDonationID", u"OrgMotivationID"})
        catalog.Table(u"Gift").Column(column)->SetProperty(u"Jet OLEDB:Allow Zero Length", true);
    // One sequence whose order carries meaning. Texts are cut with LEFT before their column is
    // narrowed, values are copied before the column they come from is dropped, and Temp holds the
    // donation numbers while OrgDonationID is removed and added again at a new size. Older gifts
    // with the same number are deleted in between, and Null notes are filled before the column
    // becomes required.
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

    // Renders rows like the fixture's helper but takes the text of the Variant as it is, without
    // special forms for dates or Booleans. It captures the engine by reference, so it sees the
    // state after the last statement.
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
    // Contact 1 had its phone marked unknown, so its mask is 0; the 555 came over from the dropped
    // column, its region was cut to 50 and its Null notes became ''. Contact 2 has 524287, an
    // empty phone, 'South' with 5 letters, no country because it had no update date, and its own
    // note.
    EXPECT_EQ(rows(u"SELECT ContactID, PhoneIsOperationalMask, TTYTDDPhone, Len(Region), OrgAccountCountryID, Notes FROM Contact ORDER BY 1"),
              "1|0|555|50|840|;2|524287||5|Null|n");
    // Gift 10 shared 'D1' with the later gift 11 and was deleted. Gift 12 had an empty donation
    // number, which the copy into Temp skipped, so it ends as Null and not as ''.
    EXPECT_EQ(rows(u"SELECT GiftID, OrgDonationID, OrgMotivationID FROM Gift ORDER BY 1"), "11|D1|;12|Null|");
    EXPECT_EQ(rows(u"SELECT PropName FROM Property"), "Version");
    const TJetTable* contact = engine->FindTable(u"Contact");
    EXPECT_EQ(contact->FindColumn(u"Title")->Size, 25);
    // The default was set to False, the column was then redeclared, and the default was set to
    // True; the last one counts.
    EXPECT_EQ(contact->FindColumn(u"FileAsIsCustom")->Default, u"True");
    EXPECT_FALSE(contact->FindColumn(u"Notes")->Nullable);
    EXPECT_EQ(contact->FindColumn(u"PhoneUnknown"), nullptr);
    // Both indexes are gone, one through DROP INDEX and the other through DROP CONSTRAINT, which
    // accepts an index name here. The foreign key of the table must have survived all the
    // rebuilding.
    EXPECT_TRUE(engine->FindTable(u"Gift")->Indexes.empty());
    EXPECT_NE(engine->FindTable(u"Gift")->FindKey(u"ContactGift"), nullptr);
    // The statement that succeeded during the upgrade raises the second time, since the name no
    // longer exists; dropping something unknown is not passed over in silence.
    EXPECT_THROW(engine->Execute(u"ALTER Table Gift DROP CONSTRAINT contact_date_desc"), EOleException);
    engine->Execute(u"INSERT INTO Contact (ContactID) VALUES (3)");
    // Only the key was given, so both values are defaults: True from the step to 1.5 and the empty
    // text from the step to 1.6.
    EXPECT_EQ(rows(u"SELECT FileAsIsCustom, Notes FROM Contact WHERE ContactID = 3"), "True|");
}

// Cell texts are checked for plain ASCII eight bytes at a time: every length
// around the eight-byte steps, a non-ASCII character in the first step, in a
// later one and in the tail, and a text written over a longer one.
TEST(JetCellTexts, WidenWhateverTheirLengthAndCharacters)
{
    const std::string ascii = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Longer than the texts written over it in the first loop, so characters left behind by a
    // careless reuse of the storage would show at length 0.
    WideString text = u"a longer text that was there before";
    // Up to 25 passes the eight-byte steps at 8, 16 and 24, with the lengths just below and above
    // each. Length 0 checks that an empty text clears the target.
    for (std::size_t length = 0; length <= 25; ++length) {
        AssignJetCellText(text, ascii.substr(0, length));
        EXPECT_EQ(text, Utf8ToUtf16(ascii.substr(0, length))) << length;
    }
    // The é stands in the first eight bytes, the ß in a text shorter than one step, and the ü in
    // the second step after eight plain bytes. The last text has a full ASCII step followed by a
    // four-byte character, which becomes two UTF-16 units. "Stra\xC3\x9F" and "e" are separate
    // literals because the e would otherwise be read as another hex digit.
    for (const std::string utf8 : {"\xC3\xA9t\xC3\xA9 en France", "Stra\xC3\x9F" "e", "0123456789 M\xC3\xBCller",
                                   "\xE2\x82\xAC", "12345678\xF0\x9F\x98\x80"}) {
        AssignJetCellText(text, utf8);
        // The general converter serves as the reference, so the fast path may differ from it in
        // speed but not in result.
        EXPECT_EQ(text, Utf8ToUtf16(utf8)) << utf8;
    }
}

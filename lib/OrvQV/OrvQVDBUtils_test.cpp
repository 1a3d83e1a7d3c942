/*
 * Checks the database helpers from two sides: the text functions by comparing and reading back
 * exact strings, and the query functions against a small Jet file made in a temporary folder. The
 * date tests fix the current day, because the reading of two-digit years depends on it. The query
 * test builds one table and uses it throughout, so its rows are chosen to cover a Null, an exact
 * double and a pair that differs in case. Where the wording of an error matters, the exception is
 * caught by hand, with FAIL guarding the path on which nothing is raised.
 */
#include "OrvQVDBUtils.h"

#include "AdoConnectionString.h"

#include "Clock.h"
#include "DateUtils.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(OrvQVDBUtils, WritesUSDateAndTimeTexts)
{
    struct {
        Word H, M, S;
        const char16_t* Text;
    } times[] = {{0, 5, 9, u"0:05:09 AM"}, {12, 30, 0, u"12:30:00 PM"}, {23, 59, 59, u"11:59:59 PM"}, {11, 0, 1, u"11:00:01 AM"}};
    for (const auto& t : times) {
        const TDateTime time = EncodeTime(t.H, t.M, t.S, 0);
        EXPECT_EQ(TimeToUSTimeStr(time + 0.4 / 86400), t.Text); // milliseconds dropped
        EXPECT_DOUBLE_EQ(USTimeStrToTime(t.Text), time);
    }
    // The writer gives 0:30:00 AM for this time; the reader has to accept the usual 12 as well.
    EXPECT_DOUBLE_EQ(USTimeStrToTime(u"12:30:00 AM"), EncodeTime(0, 30, 0, 0));
    EXPECT_DOUBLE_EQ(USTimeStrToTime(u"14:05:00"), EncodeTime(14, 5, 0, 0));
    // With no colon the text fails while it is being cut up, but 25:00:00 splits well and fails
    // the range check, hence the two error classes.
    EXPECT_THROW(USTimeStrToTime(u"1405"), EOrvInternalError);
    EXPECT_THROW(USTimeStrToTime(u"25:00:00"), EConvertError);
    EXPECT_EQ(DateToUSDateStr(EncodeDate(2005, 3, 7)), u"3/7/2005");
    EXPECT_EQ(DateTimeToUSDateTimeStr(EncodeDate(2005, 3, 7) + EncodeTime(14, 5, 9, 0)), u"3/7/2005 2:05:09 PM");
}

TEST(OrvQVDBUtils, ReadsUSDatesWithTheTwoDigitYearWindow)
{
    // With today held at 1 June 2006 the window runs from 1931 to 2030, so 30 and 31 below lie on
    // either side of its edge.
    TFixedClock clock(EncodeDate(2006, 6, 1));
    EXPECT_DOUBLE_EQ(USDateStrToDate(u"2/30/05"), EncodeDate(2005, 2, 28));
    EXPECT_DOUBLE_EQ(USDateStrToDate(u"12/31/99 "), EncodeDate(1999, 12, 31));
    EXPECT_DOUBLE_EQ(USDateStrToDate(u"1/1/30"), EncodeDate(2030, 1, 1));
    EXPECT_DOUBLE_EQ(USDateStrToDate(u"1/1/31"), EncodeDate(1931, 1, 1));
    EXPECT_EQ(EnsureProperYear(1999), 1999);
    try {
        USDateStrToDate(u"2005-03-07");
        FAIL();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected date: 2005-03-07\r\nExpected format mm/dd/yyyy");
    }
    EXPECT_DOUBLE_EQ(USDateTimeStrToDateTime(u"3/7/2005"), EncodeDate(2005, 3, 7));
    EXPECT_DOUBLE_EQ(USDateTimeStrToDateTime(u"2:05:09 PM"), EncodeTime(14, 5, 9, 0));
    // The outer blanks must go before the text is split at its first blank, or the date part would
    // be empty.
    EXPECT_DOUBLE_EQ(USDateTimeStrToDateTime(u" 3/7/2005 2:05:09 PM "), EncodeDate(2005, 3, 7) + EncodeTime(14, 5, 9, 0));
    EXPECT_THROW(USDateTimeStrToDateTime(u""), EOrvInternalError);
}

TEST(OrvQVDBUtils, BuildsNamesLiteralsAndConnectionStrings)
{
    EXPECT_EQ(GetSQLName(u"  First Name "), u"[First Name]");
    // Letters outside ASCII count as letters, so this name needs no brackets.
    EXPECT_EQ(GetSQLName(u"Größe_2"), u"Größe_2");
    EXPECT_EQ(GetSQLName(u"a]b"), u"[a]]b]");
    EXPECT_EQ(FixSQLText(u"O'Brien"), u"O''Brien");
    EXPECT_EQ(FixSQLLikeText(u"O'Brien-[x]"), u"O''Brien[-][[]x]");
    EXPECT_EQ(FixSQLLikeText(u"100%_*?#"), u"100[%][_][*][?][#]");
    EXPECT_EQ(MakeMDBConnectString(u"", u"pw", true), u"");
    EXPECT_EQ(MakeMDBConnectString(u"/data/p.zel", u"pw", true),
              u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/p.zel;Jet OLEDB:Database Password=pw;Mode=Share Exclusive");
    // A value cannot add a setting of its own.
    const WideString tricky = MakeMDBConnectString(u"/data/a;Mode=Share Exclusive.zel", u"p;w\"", false);
    // Parsing the string back is the real proof of the quoting: the semicolons and the quote
    // return as part of the values, and the Mode text in the file name does not switch on
    // exclusive use.
    EXPECT_EQ(ParseJetConnectionString(tricky).DataSource, u"/data/a;Mode=Share Exclusive.zel");
    EXPECT_EQ(ParseJetConnectionString(tricky).Password, u"p;w\"");
    EXPECT_FALSE(ParseJetConnectionString(tricky).Exclusive);
    EXPECT_TRUE(IsMsJet(u"provider=microsoft.jet.oledb.4.0;Data Source=x"));
    EXPECT_TRUE(IsMSSqlServer(u"Provider=SQLOLEDB.1;x"));
    EXPECT_FALSE(IsMSSqlServer(tricky));
}

TEST(OrvQVDBUtils, QueriesScalarsListsAndTables)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("q.zel");
    TJetEngine::Create(file, u"");
    TADOConnection connection(nullptr);
    connection.SetConnectionString(MakeMDBConnectString(file, u"", false));
    connection.Open();
    connection.Execute(u"CREATE TABLE [My Table] (ID LONG NOT NULL CONSTRAINT ID PRIMARY KEY, City TEXT(20), D DATETIME)");
    // Rome is there twice, Oslo in two spellings and one city is Null; the tests below rest on
    // these rows.
    for (const char16_t* row : {u"1, 'Oslo'", u"2, 'Rome'", u"3, 'oslo'", u"4, Null", u"5, 'Bern'", u"6, 'Rome'"})
        connection.Execute(WideString(u"INSERT INTO [My Table] (ID, City) VALUES (") + row + u")");
    EXPECT_EQ(DateToSQL(&connection, EncodeDate(2005, 3, 7)), u"#3/7/2005#");
    // Adding 0.5 makes it noon, so the literal has to carry a time as well as a date.
    connection.Execute(u"UPDATE [My Table] SET D = " + DateTimeToSQL(&connection, EncodeDate(2005, 3, 7) + 0.5) + u" WHERE ID = 1");

    int count = 0;
    Variant value;
    GetSqlResult(&connection, u"SELECT City FROM [My Table] WHERE City = 'rome'", count, value);
    // The comparison ignores case, so 'rome' finds both rows, and with more than one row the value
    // must be Null.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(value.IsNull());
    GetSqlResult(&connection, u"SELECT D FROM [My Table] WHERE ID = 1", count, value);
    EXPECT_DOUBLE_EQ(value.AsDouble(), EncodeDate(2005, 3, 7) + 0.5);
    // One row is found here, but its City is Null, so the default applies.
    GetSqlResultDef(&connection, u"SELECT City FROM [My Table] WHERE ID = 4", Variant(u"none"), value);
    EXPECT_EQ(value.AsWideString(), u"none");
    // The cast chooses the TADOConnection overload; a bare nullptr would also fit the shared_ptr
    // one and not compile.
    EXPECT_THROW(GetSqlResult(static_cast<TADOConnection*>(nullptr), u"SELECT 1", value), EOrvInternalError);

    TOrvStringList list;
    GetSqlStringListBasedOnFirstField(connection.Engine(), u"SELECT City FROM [My Table] ORDER BY ID", &list);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(list.Strings(3), u"");
    InitValueList(connection.Engine(), u"City", GetSQLName(u"My Table"), INT_MAX, &list);
    // The text starts with a comma because the Null city became an empty entry, which sorts first;
    // oslo has merged into Oslo.
    EXPECT_EQ(list.CommaText(), u",Bern,Oslo,Rome");
    // Oslo and Rome tie for the most rows: the top one keeps both, as Jet's TOP does.
    InitValueList(connection.Engine(), u"City", GetSQLName(u"My Table"), 1, &list);
    EXPECT_EQ(list.Count(), 2);
    // Several columns in one pass give what each gives alone; a column that
    // is not there fails as it fails alone.
    TOrvStringList cities, ids;
    InitValueLists(connection.Engine(), GetSQLName(u"My Table"), {{u"City", &cities}, {u"ID", &ids}});
    EXPECT_EQ(cities.CommaText(), u",Bern,Oslo,Rome");
    EXPECT_EQ(ids.CommaText(), u"1,2,3,4,5,6");
    try {
        // The missing column makes the joint read fail, so each list is made alone: City succeeds,
        // and Nowhere fails with the message checked below.
        InitValueLists(connection.Engine(), GetSQLName(u"My Table"), {{u"City", &cities}, {u"Nowhere", &ids}});
        FAIL();
    } catch (const EOleException& e) {
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the statement.
        EXPECT_EQ(e.Message().rfind(u"SELECT Nowhere from [My Table]\r\n\r\n", 0), 0u);
    }
    try {
        // A TopCount of 0 sets no limit, so the reported statement has no TOP.
        InitValueList(connection.Engine(), u"Nowhere", u"Nothing", 0, &list);
        FAIL();
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message().rfind(u"SELECT Nowhere from Nothing\r\n\r\n", 0), 0u);
    }

    EXPECT_EQ(GetUniqueTableName(u"Contact"), u"Contact");
    EXPECT_EQ(GetUniqueTableName(u"SELECT * FROM Contact WHERE ContactID = 1"), u"Contact");
    EXPECT_EQ(GetUniqueTableName(u"SELECT * FROM [My Table] ORDER BY ID"), u"My Table");
    // A second table, by comma or by JOIN, leaves no single table to name, and a statement other
    // than SELECT is not examined further.
    EXPECT_EQ(GetUniqueTableName(u"SELECT * FROM Contact, Gift"), u"");
    EXPECT_EQ(GetUniqueTableName(u"SELECT * FROM Gift INNER JOIN Contact ON Gift.ContactID = Contact.ContactID"), u"");
    EXPECT_EQ(GetUniqueTableName(u"UPDATE Contact SET X = 1"), u"");
}

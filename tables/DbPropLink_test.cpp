/*
 * Checks the settings store from outside: values go in and come out through a TDbPropLink, while
 * plain SQL reads what the table Property really holds. The cases cover defaults and the marker,
 * typed conversions, the cache period, the database identifier, the date function and the refusal
 * of a closed connection. Tests on the fixture work on a database obtained from Open(); the last
 * two need no database and attach a link to an unopened connection. Because a link answers from
 * its cache for a while, a test that wants the stored text read back first resets the cache or
 * moves the clock.
 */
#include "DbPropLink.h"

#include "OrvADOConnection.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

namespace {

class DbPropLinkTest : public ZelDatabaseTest {
protected:
    // The stored text of a row, or "<none>" when the row is missing.
    WideString StoredValue(const WideString& Name)
    {
        Variant count, value;
        const WideString where = u" FROM Property WHERE PropName = '" + FixSQLText(Name) + u"'";
        GetSqlResult(FConnection.get(), u"SELECT COUNT(*)" + where, count);
        if (count.AsInteger() == 0)
            return u"<none>";
        EXPECT_EQ(count.AsInteger(), 1) << "one row per setting";
        GetSqlResult(FConnection.get(), u"SELECT PropValue" + where, value);
        return VarToWideStr(value);
    }
};

// The settings store works alike through its own table and through SQL.
TEST_F(DbPropLinkTest, ADefaultIsNeverWrittenAndAChosenDefaultBecomesTheMarker)
{
    TTestZelConnection& connection = Open();
    for (const bool useTable : {true, false}) {
        SCOPED_TRACE(useTable ? "own table" : "SQL");
        connection.Execute(u"DELETE FROM Property WHERE PropName = 'MonthlySupportGoal'");
        TDbPropLink link(nullptr);
        // The 2 drops the "sk" of each enumeration name, so skMonthlySupportGoal is the row
        // MonthlySupportGoal deleted above.
        link.StartPropLink(&connection, scProperty, useTable, PropertyKindDefaults(), TypeInfoPropertyKind(), 2);
        int heard = 0;
        TZelDataChangeNotifier listener(nullptr);
        listener.SetZelChannel(scProperty);
        listener.SetZelConnection(&connection);
        listener.OnDataChange = [&heard](TObject*) { ++heard; };

        // 3000 is the setting's default here: with no row present, writing it must neither insert
        // a row nor send a broadcast.
        link.SetIntProp(skMonthlySupportGoal, 3000);
        EXPECT_EQ(StoredValue(u"MonthlySupportGoal"), u"<none>");
        EXPECT_EQ(link.GetIntProp(skMonthlySupportGoal), 3000);
        EXPECT_EQ(heard, 0);

        link.SetIntProp(skMonthlySupportGoal, 2500);
        EXPECT_EQ(StoredValue(u"MonthlySupportGoal"), u"2500");
        EXPECT_EQ(heard, 1) << "one write, one broadcast";

        link.SetIntProp(skMonthlySupportGoal, 3000);
        EXPECT_EQ(StoredValue(u"MonthlySupportGoal"), DefaultPropertyMarker);
        // The write above also filled the cache, so without this reset the next read would return
        // 3000 without ever meeting the marker in the row.
        link.ResetCachedValues(TDbPropLink::KeepCachePeriod);
        EXPECT_EQ(link.GetIntProp(skMonthlySupportGoal), 3000) << "the marker reads as the default";
        EXPECT_EQ(heard, 2);
    }
}

TEST_F(DbPropLinkTest, TypedValuesAndTheirConversions)
{
    TTestZelConnection& connection = Open();
    EXPECT_EQ(connection.GetStrProp(skOrgName), u"Organization");
    EXPECT_TRUE(connection.GetBoolProp(skGiftAutomation));
    connection.SetBoolProp(skGiftAutomation, false);
    EXPECT_EQ(StoredValue(u"GiftAutomation"), u"0");
    // The value needs more than 32 bits, so a conversion through Integer on the way in or out
    // would show.
    connection.SetInt64Prop(skCountryUpdateVersion, 0x0001000600020028LL);
    EXPECT_EQ(StoredValue(u"CountryUpdateVersion"), IntToStr(0x0001000600020028LL));
    // The apostrophe must survive being written and read back, and must not end a quoted SQL text
    // early.
    connection.SetStrProp(skOrgAbbrev, u"O'Brien & Co");
    connection.ClosePropertyTable();
    connection.PropLink()->ResetCachedValues(TDbPropLink::KeepCachePeriod);
    EXPECT_FALSE(connection.GetBoolProp(skGiftAutomation));
    EXPECT_EQ(connection.GetInt64Prop(skCountryUpdateVersion), 0x0001000600020028LL);
    EXPECT_EQ(connection.GetStrProp(skOrgAbbrev), u"O'Brien & Co");

    // Text is stored unchecked; the conversion fails only when the setting is read as a number.
    connection.SetStrProp(skRegionZipPortion, u"five");
    EXPECT_THROW(connection.GetIntProp(skRegionZipPortion), EConvertError);
    connection.SetStrProp(skCountryUpdateVersion, u"1.6");
    EXPECT_THROW(connection.GetInt64Prop(skCountryUpdateVersion), EConvertError);
}

TEST_F(DbPropLinkTest, AReadWithinTheCachePeriodAsksNoQuery)
{
    TTestZelConnection& connection = Open();
    connection.SetIntProp(skRegionZipPortion, 3);
    // Changes the row behind the link's back, so a 3 can come only from the cache and a 4 only
    // from the table.
    ExecuteRaw(u"UPDATE Property SET PropValue = '4' WHERE PropName = 'RegionZipPortion'");
    connection.ClosePropertyTable(); // a read would open it afresh and see the new row
    EXPECT_EQ(connection.GetIntProp(skRegionZipPortion), 3);
    // The connection's own link keeps values for 60000 ticks: at 59999 the cached 3 still answers,
    // one tick later the row is read. The reads in between do not extend the period, which counts
    // from the write.
    FClock.AdvanceTicks(59999);
    EXPECT_EQ(connection.GetIntProp(skRegionZipPortion), 3);
    FClock.AdvanceTicks(1);
    EXPECT_EQ(connection.GetIntProp(skRegionZipPortion), 4);
}

TEST_F(DbPropLinkTest, TheDatabaseIdentifierIsCreatedOnceAndPositive)
{
    TTestZelConnection& connection = Open();
    const Integer id = connection.GetDBID();
    EXPECT_GT(id, 0);
    EXPECT_EQ(connection.GetDBID(), id);
    EXPECT_EQ(StoredValue(u"DbPropLink.DBID"), IntToStr(id));

    connection.Close();
    // The reference taken before stays in use, so this Open() must reopen the same connection
    // object; the identifier then has to come from the row.
    Open();
    EXPECT_EQ(connection.GetDBID(), id);
}

TEST(DbPropLinkSqlTest, TheDateFunctionFollowsTheProvider)
{
    TOrvMdbConnection connection(nullptr);
    TDbPropLink link(nullptr);
    link.StartPropLink(&connection, scProperty, false, PropertyKindDefaults(), TypeInfoPropertyKind(), 2);
    connection.SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.zel");
    EXPECT_EQ(link.SqlDateFunction(), u"NOW()");
    // The provider changes after StartPropLink, so the link must look at the connection string on
    // each call and not remember the first answer.
    connection.SetConnectionString(u"Provider=SQLOLEDB;Data Source=server");
    EXPECT_EQ(link.SqlDateFunction(), u"GETDATE()");
    EXPECT_EQ(link.GetPropName(skOrvZel_Pro), u"OrvZel_Pro");
}

TEST(DbPropLinkSqlTest, AClosedConnectionIsRefused)
{
    TOrvMdbConnection connection(nullptr);
    TDbPropLink link(nullptr);
    link.StartPropLink(&connection, scProperty, false, PropertyKindDefaults(), TypeInfoPropertyKind(), 2);
    try {
        link.GetStrProp(skOrgName);
        ADD_FAILURE() << "read from a closed connection";
    } catch (const Exception& e) {
        // The message names GetStrPropByName although GetStrProp was called: with nothing cached,
        // the typed read goes on to the read by row name, which checks the connection.
        EXPECT_EQ(e.Message(), u"Internal Error: GetStrPropByName.Connection not active.");
    }
}

} // namespace

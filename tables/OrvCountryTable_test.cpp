/*
 * Checks the country table in two steps: first its fixed properties without a database, then its
 * country interfaces on a test connection. The second test is one chain in which lookups move the
 * current row and the interface reads or writes whatever row is current, so its steps can't be
 * reordered freely.
 */
#include "OrvCountryTable.h"

#include "OrvClasses.h"
#include "OrvKivCountryUpdate.h"
#include "ZelTestConnection.h"

namespace {

TEST(CountryTableTest, ATableOfChannelCountryMatchedByItsCodes)
{
    TOrvCountryTable countries(nullptr);
    EXPECT_EQ(countries.GetZelDataChangeType(), scCountry);
    EXPECT_EQ(countries.DataChangeType(), scCountry);
    EXPECT_EQ(countries.GetListTableName(), u"Country");
    EXPECT_EQ(countries.GetMergeFields()->CommaText(), u"CountryID,Code,ISO3166Alpha2Code");
    EXPECT_TRUE(countries.GetStringsAsSorted());
    EXPECT_NE(dynamic_cast<IListTable*>(static_cast<TOrvTable*>(&countries)), nullptr);
}

class CountryTableOnDatabaseTest : public ZelDatabaseTest {};

TEST_F(CountryTableOnDatabaseTest, ServesTheCountryInterfacesOnlyWhileOpen)
{
    TTestZelConnection& connection = Open();
    TOrvCountryTable countries(nullptr);
    countries.SetConnection(&connection);
    EXPECT_EQ(FindCountryInfo(&countries), nullptr);

    countries.Open();
    ICountryInfoEx* info = FindCountryInfoEx(&countries);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(FindCountryInfo(&countries), static_cast<ICountryInfo*>(info));

    // The seeding writes through the table's own interface.
    UpdateNewCountryTableWithDefaults(&countries);
    LocateCountryInfo(&countries, 276);
    EXPECT_EQ(info->GetDescription(), u"Germany");
    EXPECT_EQ(info->GetCode(), u"DEU");
    EXPECT_EQ(info->GetPhoneCountryCode(), 49);
    EXPECT_TRUE(info->GetFormatApplied()); // the column's default
    EXPECT_FALSE(info->GetCustom());
    // This lookup also leaves the table on row 840, which the next check reads and the later Edit
    // changes.
    EXPECT_EQ(countries.IDFromDesc(u"United States of America"), 840);
    EXPECT_EQ(info->GetISO3166Alpha2Code(), u"US");

    countries.Edit();
    info->SetAndWord(u"und auch");
    countries.Post();
    // DescFromID moves to Germany, whose "and" shows that the edit of row 840 did not reach it.
    EXPECT_EQ(countries.DescFromID(276), u"Germany");
    EXPECT_EQ(info->GetAndWord(), u"and");
    LocateCountryInfo(&countries, 840);
    EXPECT_EQ(info->GetAndWord(), u"und auch");

    countries.Close();
    EXPECT_EQ(FindCountryInfo(&countries), nullptr);
    // Reopening has to build a new adapter, since closing destroyed the one behind info.
    countries.Open();
    EXPECT_NE(FindCountryInfo(&countries), nullptr);
}

} // namespace

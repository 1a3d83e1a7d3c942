/*
 * Checks, on a test database, which region contacts end up with as locations and regions are
 * added, moved, renamed and deleted. Where contacts matter, a test adds them first, opens both
 * tables through OpenTables, makes a change through them and reads the outcome with RegionOf,
 * which asks the database itself. Raw SQL is used where a row must change without the tables'
 * hooks running, so that the next recompute can be seen at work.
 */
#include "OrvRegionTable.h"

#include "OrvDataChangeNotifier.h"
#include "ZelTestConnection.h"

namespace {

class RegionTableTest : public ZelDatabaseTest {
protected:
    // The regions 1 "North" and 2 "South"; contacts are added by the tests.
    RegionTableTest()
    {
        AddContactLookups();
        ExecuteRaw(u"INSERT INTO Region (RegionID, Description) VALUES (1, 'North')");
        ExecuteRaw(u"INSERT INTO Region (RegionID, Description) VALUES (2, 'South')");
    }

    // A contact at a mailing address, with a region of its own.
    void AddContactAt(Integer ID, const WideString& City, const WideString& State, const WideString& Zip,
                      const WideString& Region = {})
    {
        // The texts go into the SQL as they are, so none may hold an apostrophe. An omitted region
        // is stored as empty text, not as null.
        AddContact(ID, u", MailingCity, MailingState, MailingZip, Region",
                   u", '" + City + u"', '" + State + u"', '" + Zip + u"', '" + Region + u"'");
    }

    // The location table (index CityStateZip) and the region table (index
    // RegionID) bound to it, open on the test database.
    void OpenTables(bool BindLocations = true)
    {
        // A test that sets RegionZipPortion has opened the connection already, so that one is
        // taken rather than a second one opened.
        TTestZelConnection& connection = FConnection && FConnection->Connected() ? *FConnection : Open();
        Locations = std::make_unique<TOrvRegionLocationTable>(nullptr);
        Locations->SetConnection(&connection);
        Locations->SetIndexName(u"CityStateZip");
        Locations->Open();
        Regions = std::make_unique<TOrvRegionTable>(nullptr);
        Regions->SetConnection(&connection);
        Regions->SetIndexName(u"RegionID");
        if (BindLocations)
            Regions->SetRegionLocation(Locations.get());
        Regions->Open();
    }

    WideString RegionOf(Integer ContactID)
    {
        Variant value;
        GetSqlResult(FConnection.get(), u"SELECT Region FROM Contact WHERE ContactID = " + IntToStr(ContactID), value);
        return value.IsNull() ? WideString() : value.AsWideString();
    }

    // Members are destroyed in reverse order, so the region table, whose link points at the
    // locations, goes first.
    std::unique_ptr<TOrvRegionLocationTable> Locations;
    std::unique_ptr<TOrvRegionTable> Regions;
};

TEST_F(RegionTableTest, AZipPortionOfThreeCoversTheFiveDigitCodesThatBeginWithIt)
{
    AddContactAt(11, u"Springfield", u"IL", u"62704");
    AddContactAt(12, u"springfield", u"il", u"62799");
    AddContactAt(13, u"Springfield", u"IL", u"62801");
    AddContactAt(14, u"Peoria", u"IL", u"62704");
    Open().SetIntProp(skRegionZipPortion, 3);
    OpenTables();

    // The code is cut to "627", which the codes of contacts 11 and 12 begin with. Contact 13's is
    // cut to "628", and contact 14 shares the code but not the city.
    Locations->AddLocation(1, u"Springfield", u"IL", u"62701");
    EXPECT_EQ(Locations->GetQZipCode(), u"627");
    EXPECT_EQ(Locations->GetQRegionID(), 1);
    EXPECT_EQ(RegionOf(11), u"North");
    EXPECT_EQ(RegionOf(12), u"North"); // places compare without regard to case
    EXPECT_EQ(RegionOf(13), u"");
    EXPECT_EQ(RegionOf(14), u"");

    Locations->First();
    EXPECT_TRUE(Locations->Find_CityStateZip(u"SPRINGFIELD", u"IL", u"62750"));
    EXPECT_EQ(Locations->GetQCity(), u"Springfield");
    EXPECT_FALSE(Locations->Find_CityStateZip(u"Springfield", u"IL", u"62801"));
    EXPECT_FALSE(Locations->Find_CityState(u"Springfield", u"IL"));
}

TEST_F(RegionTableTest, AZipPortionOfZeroKeepsTheWholeCode)
{
    EXPECT_EQ(RegionZipPart(u"62704-1234", 0), u"62704-1234");
    EXPECT_EQ(RegionZipPart(u"62704", 3), u"627");
    EXPECT_EQ(RegionZipPart(u"62", 3), u"62");
    AddContactAt(11, u"Springfield", u"IL", u"62704");
    AddContactAt(12, u"Springfield", u"IL", u"62799");
    Open().SetIntProp(skRegionZipPortion, 0);
    OpenTables();

    // A typed code is a location of that code, not one of the whole city.
    Locations->AddLocation(1, u"Springfield", u"IL", u"62704");
    EXPECT_EQ(Locations->GetQZipCode(), u"62704");
    EXPECT_EQ(RegionOf(11), u"North");
    // Whole codes are compared, so "62799" does not match "62704", and there is no whole-city
    // location to fall back on.
    EXPECT_EQ(RegionOf(12), u"");
    EXPECT_TRUE(Locations->Find_CityStateZip(u"Springfield", u"IL", u"62704"));
    EXPECT_FALSE(Locations->Find_CityState(u"Springfield", u"IL"));
}

TEST_F(RegionTableTest, AZipLocationBeatsTheWholeCityAndDeletingItRecomputes)
{
    AddContactAt(11, u"Springfield", u"IL", u"62704");
    AddContactAt(12, u"Springfield", u"IL", u"62801");
    AddContactAt(13, u"Springfield", u"IL", u"");
    // Chosen by hand, matching no location.
    AddContactAt(14, u"Peoria", u"IL", u"61602", u"North");
    // A whole city written by another program, with an empty text for its
    // postal code.
    AddContactAt(15, u"Decatur", u"IL", u"62521");
    // Written past the table, this row changes no contact by itself; contact 15 gets its region
    // when the first AddLocation below recomputes the contacts.
    ExecuteRaw(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, State, ZipCode) "
               u"VALUES (7, 1, 'Decatur', 'IL', '')");
    OpenTables();
    Locations->AddLocation(2, u"Springfield", u"IL", u"");
    Locations->AddLocation(1, u"Springfield", u"IL", u"62704");
    // Contact 11 matches the location with a code. Contact 12 has another code and contact 13 has
    // none, so both fall back to the whole city.
    EXPECT_EQ(RegionOf(11), u"North");
    EXPECT_EQ(RegionOf(12), u"South");
    EXPECT_EQ(RegionOf(13), u"South");
    EXPECT_EQ(RegionOf(14), u"");
    EXPECT_EQ(RegionOf(15), u"North");
    ASSERT_TRUE(Locations->Find_CityState(u"Decatur", u"IL"));
    EXPECT_EQ(Locations->GetQID(), 7);

    // An empty or unmatched postal code finds the whole city.
    ASSERT_TRUE(Locations->Find_CityStateZip(u"Springfield", u"IL", u""));
    EXPECT_EQ(Locations->GetQRegionID(), 2);
    ASSERT_TRUE(Locations->Find_CityState(u"springfield", u"il"));
    EXPECT_EQ(Locations->GetQZipCode(), u"");
    // RegionZipPortion is left at its default here; landing on "62704" requires that default to
    // cut the code to five characters.
    ASSERT_TRUE(Locations->Find_CityStateZip(u"Springfield", u"IL", u"62704-1234"));
    EXPECT_EQ(Locations->GetQRegionID(), 1);

    // Sets a region no location supports, so that its disappearance shows the delete recomputed
    // contacts outside the deleted place too.
    ExecuteRaw(u"UPDATE Contact SET Region = 'North' WHERE ContactID = 14");
    // Deletes the row the last search landed on, the location with the code, so contact 11 falls
    // back to the whole city in region 2.
    Locations->Delete();
    EXPECT_EQ(RegionOf(11), u"South");
    EXPECT_EQ(RegionOf(14), u"");

    // Moving the whole city to another region moves its contacts.
    ASSERT_TRUE(Locations->Find_CityState(u"Springfield", u"IL"));
    Locations->Edit();
    Locations->SetQRegionID(1);
    Locations->Post();
    EXPECT_EQ(RegionOf(11), u"North");
    EXPECT_EQ(RegionOf(13), u"North");
}

TEST_F(RegionTableTest, RenamingARegionRenamesItsContactsInOneBroadcastAndDeletingItEmptiesThem)
{
    for (Integer id = 11; id <= 13; ++id)
        AddContactAt(id, u"Springfield", u"IL", u"6270" + IntToStr(id - 10));
    AddContactAt(14, u"Peoria", u"IL", u"61602", u"Mine");
    OpenTables();
    Locations->AddLocation(1, u"Springfield", u"IL", u"");
    Locations->AddLocation(2, u"Peoria", u"IL", u"");
    // AddLocation has replaced the text given above, so it is put back as a marker: a recompute
    // would turn it into "South".
    ExecuteRaw(u"UPDATE Contact SET Region = 'Mine' WHERE ContactID = 14");

    int contactBroadcasts = 0;
    // Attached after the setup, so the broadcasts of the two AddLocation calls are not counted.
    TOrvDataChangeNotifier listener(nullptr);
    listener.SetChannel(scContact);
    listener.SetOrvConnection(FConnection.get());
    listener.OnDataChange = [&](TObject*) { ++contactBroadcasts; };

    // A new region is no rename: the contacts stay as they are.
    Regions->GetForcedRegionIDForDesc(u"East");
    EXPECT_EQ(RegionOf(14), u"Mine");
    EXPECT_EQ(contactBroadcasts, 0);

    Regions->ForceID(1);
    Regions->Edit();
    Regions->SetQDesc(u"Northern");
    Regions->Post();
    for (Integer id = 11; id <= 13; ++id)
        EXPECT_EQ(RegionOf(id), u"Northern");
    EXPECT_EQ(RegionOf(14), u"South");
    // Four contacts were written, the three renamed ones and contact 14, yet listeners are told
    // once.
    EXPECT_EQ(contactBroadcasts, 1);

    Regions->ForceID(1);
    Regions->Delete();
    EXPECT_EQ(RegionOf(11), u"");
    EXPECT_EQ(RegionOf(14), u"South");
    // The deleted region's location went with it, which the open table shows because DoAfterDelete
    // requeries; Peoria's is the one left.
    EXPECT_FALSE(Locations->Find_CityState(u"Springfield", u"IL"));
    EXPECT_EQ(Locations->RecordCount(), 1);
}

TEST_F(RegionTableTest, ALocationNeedsACityAndAState)
{
    OpenTables();
    // With both parts empty, the city is the one reported, as it is checked first.
    const struct {
        const char16_t* City;
        const char16_t* State;
        const char16_t* Message;
    } cases[] = {
        {u"", u"IL", u"A regional location must include a city."},
        {u"Springfield", u"", u"A regional location must include a state."},
        {u"", u"", u"A regional location must include a city."},
    };
    for (const auto& c : cases) {
        try {
            Locations->AddLocation(1, c.City, c.State, u"62704");
            ADD_FAILURE() << "a location without a place was stored";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Locations->State(), dsBrowse);
        EXPECT_EQ(Locations->RecordCount(), 0);
    }
}

TEST_F(RegionTableTest, TheForcedRegionOfADescriptionIsFoundOrAdded)
{
    OpenTables();
    EXPECT_EQ(Regions->GetForcedRegionIDForDesc(u"South"), 2);
    // Descriptions are unique without regard to case.
    EXPECT_EQ(Regions->GetForcedRegionIDForDesc(u"north"), 1);
    EXPECT_EQ(Regions->RecordCount(), 2);

    const Integer east = Regions->GetForcedRegionIDForDesc(u"East");
    EXPECT_NE(east, 0);
    EXPECT_EQ(Regions->RecordCount(), 3);
    EXPECT_EQ(Regions->DescFromID(east), u"East");
    // Moves off the row just added, so the next call has to search for it.
    Regions->First();
    EXPECT_EQ(Regions->GetForcedRegionIDForDesc(u"East"), east);
    EXPECT_EQ(Regions->RecordCount(), 3);
}

TEST_F(RegionTableTest, ARegionTableWithoutItsLocationsRefusesToRenameOrDelete)
{
    // Leaves the link empty, so the hook after the post finds no location table and raises the
    // error.
    OpenTables(false);
    EXPECT_EQ(Regions->RegionLocation(), nullptr);
    Regions->ForceID(2);
    Regions->Edit();
    Regions->SetQDesc(u"Southern");
    try {
        Regions->Post();
        ADD_FAILURE() << "a rename went by without the locations";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: RegionLocation not assigned.");
    }

    // The link lets go of a location table that goes away.
    Regions->SetRegionLocation(Locations.get());
    EXPECT_EQ(Regions->RegionLocation(), Locations.get());
    // Destroys the table the link points at; the link then reads null, and the delete below fails
    // in the same way.
    Locations.reset();
    EXPECT_EQ(Regions->RegionLocation(), nullptr);
    Regions->ForceID(2);
    EXPECT_THROW(Regions->Delete(), EOrvInternalError);
}

} // namespace

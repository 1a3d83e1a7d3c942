/*
 * Tests the country adapters, the search for an interface and the move to a country, over
 * in-memory tables and the shipped list. Between them the tables cover the three cases an access
 * can meet: a data set that serves nothing, one that is an ICountryInfo itself, and one that
 * provides an adapter while open. The fixture's seeded table serves nothing, so it always needs an
 * adapter made over it.
 */
#include "OrvKivCountryInfo.h"

#include "OrvKivTestSupport.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// A country table that serves the interfaces through its own adapter while
// it is open, as the partner database's table does.
class TProvidingCountryTable : public TMemCountryTable, public ICountryInfoProvider {
public:
    ICountryInfo* GetCountryInfo() override { return FAdapter.get(); }

protected:
    void InternalOpen() override
    {
        // The base class opens first because the adapter looks up its fields by name as it is
        // made.
        TMemCountryTable::InternalOpen();
        FAdapter = std::make_unique<TCountryInfoExAdapter>(nullptr, this);
    }
    void InternalClose() override
    {
        // Closing runs in the reverse order, so the adapter is gone before the base class closes
        // the table whose fields it points to.
        FAdapter.reset();
        TMemCountryTable::InternalClose();
    }

private:
    std::unique_ptr<TCountryInfoExAdapter> FAdapter;
};

class CountryInterfaces : public testing::Test {
protected:
    CountryInterfaces() { Countries.OpenSeeded(); }
    TMemCountryTable Countries;
};

} // namespace

TEST_F(CountryInterfaces, AdaptersReadAndWriteTheCurrentRow)
{
    // One adapter serves the whole test: it is bound before the first move and still reads 484,
    // then 638, as the table moves.
    TCountryInfoExAdapter country(nullptr, &Countries);
    LocateCountryInfo(&Countries, 484);
    EXPECT_EQ(country.GetCountryID(), 484);
    EXPECT_EQ(country.GetCode(), u"MEX");
    EXPECT_EQ(country.GetISO3166Alpha2Code(), u"MX");
    EXPECT_EQ(country.GetAOA(), u"LAC");
    EXPECT_EQ(country.GetDescription(), u"Mexico");
    EXPECT_EQ(country.GetPhoneCountryCode(), 52);
    EXPECT_EQ(country.GetAndWord(), u"y");
    EXPECT_TRUE(country.GetFormatApplied());
    EXPECT_FALSE(country.GetCustom());

    LocateCountryInfo(&Countries, 638);
    EXPECT_EQ(Utf16ToUtf8(country.GetDescription()), "R\xC3\xA9union");

    Countries.Edit();
    country.SetAltName(u"La R\u00e9union");
    country.SetPhoneCountryCode(263);
    country.SetObsolete(true);
    Countries.Post();
    // Going to 840 and back makes the next checks read the stored row again. Without it,
    // LocateCountryInfo(638) would return at once.
    LocateCountryInfo(&Countries, 840);
    LocateCountryInfo(&Countries, 638);
    EXPECT_EQ(country.GetAltName(), u"La R\u00e9union");
    EXPECT_EQ(country.GetPhoneCountryCode(), 263);
    EXPECT_TRUE(country.GetObsolete());
    // Writing needs an edit.
    EXPECT_THROW(country.SetAOA(u"EWO"), EDatabaseError);
}

TEST_F(CountryInterfaces, AnAdapterNeedsEveryColumn)
{
    TRecordingKivDatabase database(&Countries);
    TMemContactTable contacts(&database);
    contacts.Open();
    // The contact table lacks country columns. The shipped list has the eleven but not all the
    // marks, so only the extended adapter fails on it.
    EXPECT_THROW(TCountryInfoAdapter(nullptr, &contacts), EDatabaseError);
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    EXPECT_THROW(TCountryInfoExAdapter(nullptr, &shipped), EDatabaseError);
}

TEST_F(CountryInterfaces, AccessTakesWhatTheDataSetServesElseAdapts)
{
    EXPECT_EQ(FindCountryInfo(&Countries), nullptr);
    TCountryInfoAccess adapted(&Countries);
    EXPECT_NE(dynamic_cast<TCountryInfoAdapter*>(adapted.Get()), nullptr);
    EXPECT_EQ(adapted.Locate(276).GetDescription(), u"Germany");

    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    TCountryInfoAccess served(&shipped);
    // Both sides are compared as ICountryInfo pointers, which shows that the list itself is served
    // and no adapter was made.
    EXPECT_EQ(served.Get(), static_cast<ICountryInfo*>(&shipped));
    EXPECT_EQ(served.Locate(826).GetCode(), u"GBR");

    TProvidingCountryTable providing;
    // Before opening, the provider has no adapter to hand out.
    EXPECT_EQ(FindCountryInfo(&providing), nullptr);
    providing.OpenSeeded();
    ICountryInfoEx* ex = FindCountryInfoEx(&providing);
    ASSERT_NE(ex, nullptr);
    // Both searches reach the same object, since the extended adapter holds a single virtual
    // ICountryInfo base.
    EXPECT_EQ(FindCountryInfo(&providing), static_cast<ICountryInfo*>(ex));
    TCountryInfoExAccess access(&providing);
    EXPECT_EQ(access.Get(), ex);
    LocateCountryInfo(&providing, 124);
    EXPECT_EQ(access->GetCode(), u"CAN");
}

TEST_F(CountryInterfaces, LocateRefusesAClosedTableAndAnUnknownCountry)
{
    LocateCountryInfo(&Countries, 250);
    EXPECT_EQ(Countries.FieldByName(u"Code")->AsString(), u"FRA");
    // The exception is caught by hand so that its text can be compared; ADD_FAILURE covers the
    // case that nothing is thrown.
    try {
        LocateCountryInfo(&Countries, 1);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Can not find CountryID 1.");
    }
    Countries.Close();
    try {
        // Country 250 was found earlier, yet the closed table is still refused, because the active
        // check comes before any look at the row.
        LocateCountryInfo(&Countries, 250);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: CountryTable not active.");
    }
}

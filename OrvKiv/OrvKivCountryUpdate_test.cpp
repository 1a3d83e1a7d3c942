/*
 * Checks the rules for seeding and updating the country table, on the fixture's own table and on a
 * real database file. The fixture pairs a seeded table with an opened shipped list, which tests
 * alter to play a newer list, and with a database that records recomputed contacts. A test changes
 * either side, runs the update and reads values, marks and recomputes back. Both tables work on
 * their current row, so a country is located before it is edited.
 */
#include "OrvKivCountryUpdate.h"

#include "AdoxCatalog.h"
#include "OrvADODataSetQV.h"
#include "OrvKivTestSupport.h"
#include "OrvQVDBUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using TCountryChange = std::function<void(ICountryInfoEx&)>;

const WideString UsGreeting = u"[ Default ] 'Dear ' + GivenName;";
const WideString PlainGreeting = u"[ Default ] GivenName;";

class CountryUpdate : public testing::Test {
protected:
    CountryUpdate()
    {
        Countries.OpenSeeded();
        Access = std::make_unique<TCountryInfoExAccess>(&Countries);
        Shipped.OpenFromResource();
        // Hooked up after the seeding. Edits by the helpers below count too, so a test sets Posts
        // to 0 just before the update it measures.
        Countries.AfterPost = [this](TDataSet*) { ++Posts; };
    }

    // Moves the table's cursor to the country and returns the one adapter over the current row. A
    // reference kept from Stored(840) therefore reads country 900 after a call of Stored(900). A
    // missing country raises EOrvInternalError.
    ICountryInfoEx& Stored(Integer CountryID)
    {
        LocateCountryInfo(&Countries, CountryID);
        return **Access;
    }
    // The new list differs from the shipped one in the country.
    void ChangeShipped(Integer CountryID, const std::function<void(ICountryInfo&)>& Change)
    {
        LocateCountryInfo(&Shipped, CountryID);
        Shipped.Edit();
        Change(Shipped);
        Shipped.Post();
    }
    // The user changes a country in the country editor, whose hooks measure
    // against the shipped list; closing the editor recomputes what is pending.
    void UserEdits(Integer CountryID, const TCountryChange& Change)
    {
        TCountryInfoExHelper editor(nullptr);
        editor.Install(&Countries);
        LocateCountryInfo(&Countries, CountryID);
        Countries.Edit();
        Change(**Access);
        Countries.Post();
        // The hooks come off first, so that the recompute marks its rows applied without passing
        // through them.
        editor.Uninstall();
        ApplyPendingFormatChanges(&Database);
    }
    // A new country written like the United States.
    struct TNewCountry {
        Integer CountryID;
        WideString Code, Description, Greeting, FullName, Address;
    };
    TNewCountry LikeTheUnitedStates(Integer CountryID, const WideString& Code, const WideString& Description)
    {
        ICountryInfo& us = Stored(840);
        return {CountryID, Code, Description, us.GetGreetingFormat(), us.GetFullNameFormat(), us.GetAddressFormat()};
    }
    static void WriteCountry(ICountryInfo& Target, const TNewCountry& Country)
    {
        Target.SetCountryID(Country.CountryID);
        Target.SetCode(Country.Code);
        Target.SetISO3166Alpha2Code(Country.Code.substr(0, 2));
        Target.SetAOA(u"UNK");
        Target.SetDescription(Country.Description);
        Target.SetPhoneCountryCode(999);
        Target.SetAndWord(u"and");
        Target.SetGreetingFormat(Country.Greeting);
        Target.SetFullNameFormat(Country.FullName);
        Target.SetAddressFormat(Country.Address);
    }
    void UserAdds(Integer CountryID, const WideString& Code, const WideString& Description)
    {
        // Read before Append, because Stored moves the cursor of the table that is about to hold
        // the unposted row.
        const TNewCountry country = LikeTheUnitedStates(CountryID, Code, Description);
        // The hooks turn the inserted row Custom and applied, so unlike in UserEdits no recompute
        // follows. The helper's destructor takes them off again.
        TCountryInfoExHelper editor(nullptr);
        editor.Install(&Countries);
        Countries.Append();
        WriteCountry(**Access, country);
        Countries.Post();
    }
    void AppendShipped(Integer CountryID, const WideString& Code, const WideString& Description,
                       const WideString& Greeting)
    {
        // No hooks sit on Shipped, so a broken greeting is stored here untested and comes up only
        // when the update adds the country.
        TNewCountry country = LikeTheUnitedStates(CountryID, Code, Description);
        country.Greeting = Greeting;
        Shipped.Append();
        WriteCountry(Shipped, country);
        Shipped.Post();
    }
    void Update() { UpdateCountryTable(&Countries, &Shipped, &Database); }

    TMemCountryTable Countries;
    TKivCountryUpdateTable Shipped{nullptr};
    TRecordingKivDatabase Database{&Countries};
    std::unique_ptr<TCountryInfoExAccess> Access;
    int Posts = 0;
};

} // namespace

// Seeding and updating have to agree exactly, as a value copied differently would make the first
// update post a row. Zero posts also shows that unchanged countries are not rewritten.
TEST_F(CountryUpdate, SeedingCopiesEveryShippedCountryAndAnUpdateThenChangesNothing)
{
    EXPECT_EQ(Countries.RecordCount(), 239);
    EXPECT_EQ(Utf16ToUtf8(Stored(638).GetDescription()), "R\xC3\xA9union");
    EXPECT_EQ(Stored(840).GetAltName(), u"USA (United States)");
    Posts = 0;
    Update();
    EXPECT_EQ(Posts, 0);
    EXPECT_TRUE(Database.Recalculated.empty());
}

// The list changes three values of a country whose greeting the user has made his own. The marked
// greeting stays, while the unmarked address format and the AltName, which has no mark, are taken
// over.
TEST_F(CountryUpdate, ACustomFormatIsKeptWhileTheRestFollowsTheList)
{
    Database.ContactCountries = {{1, 840}};
    UserEdits(840, [](ICountryInfoEx& us) { us.SetGreetingFormat(UsGreeting); });
    EXPECT_TRUE(Stored(840).GetGreetingFormatIsCustom());
    EXPECT_TRUE(Stored(840).GetFormatApplied());
    // Contact 1 belongs to 840, so closing the editor recomputed once. The update below adds the
    // second entry.
    ASSERT_EQ(Database.Recalculated.size(), 1u);

    const WideString newAddress = u"[ Default ] FullName + CRLF + City;";
    ChangeShipped(840, [&](ICountryInfo& us) {
        us.SetAltName(u"USA");
        us.SetGreetingFormat(PlainGreeting);
        us.SetAddressFormat(newAddress);
    });
    Update();
    ICountryInfoEx& us = Stored(840);
    EXPECT_EQ(us.GetGreetingFormat(), UsGreeting);
    EXPECT_TRUE(us.GetGreetingFormatIsCustom());
    EXPECT_EQ(us.GetAltName(), u"USA");
    EXPECT_EQ(us.GetAddressFormat(), newAddress);
    EXPECT_FALSE(us.GetAddressFormatIsCustom());
    // The new address format recomputed the country's contacts.
    EXPECT_TRUE(us.GetFormatApplied());
    ASSERT_EQ(Database.Recalculated.size(), 2u);
    EXPECT_EQ(Database.Recalculated[1], std::vector<Integer>{1});

    // The user makes his text equal to the new list's: the editor measures
    // against the list the program carries, so the mark stays until the next
    // update with the new list.
    UserEdits(840, [](ICountryInfoEx& country) { country.SetGreetingFormat(PlainGreeting); });
    EXPECT_TRUE(Stored(840).GetGreetingFormatIsCustom());
    Update();
    EXPECT_FALSE(Stored(840).GetGreetingFormatIsCustom());
    EXPECT_EQ(Stored(840).GetGreetingFormat(), PlainGreeting);
}

// Two countries the list lacks are treated differently: 891 was shipped and turns Obsolete, while
// 999 is Custom and stays as it was.
TEST_F(CountryUpdate, ADroppedCountryBecomesObsoleteOnceAndTheUsersOwnCountryStays)
{
    UserAdds(999, u"ZZZ", u"Atlantis");
    EXPECT_TRUE(Stored(999).GetCustom());
    EXPECT_TRUE(Stored(999).GetFormatApplied());

    LocateCountryInfo(&Shipped, 891);
    Shipped.Delete();
    Update();
    EXPECT_TRUE(Stored(891).GetObsolete());
    EXPECT_FALSE(Stored(891).GetCustom());
    EXPECT_TRUE(Stored(999).GetCustom());
    EXPECT_FALSE(Stored(999).GetObsolete());
    EXPECT_EQ(Stored(999).GetDescription(), u"Atlantis");
    EXPECT_EQ(Countries.RecordCount(), 240);

    Posts = 0;
    Update();
    EXPECT_EQ(Posts, 0);
}

// Runs three updates against one list that keeps its earlier changes. Each run meets one new
// difference, so its result can be put down to that change alone.
TEST_F(CountryUpdate, OnlyChangesThatReachContactsMakeACountryPending)
{
    Database.ContactCountries = {{5, 484}, {6, 840}, {7, 484}};
    ChangeShipped(826, [](ICountryInfo& uk) { uk.SetAOA(u"EUR"); });
    Update();
    EXPECT_EQ(Stored(826).GetAOA(), u"EUR");
    EXPECT_TRUE(Database.Recalculated.empty());

    ChangeShipped(484, [](ICountryInfo& mexico) { mexico.SetAndWord(u"e"); });
    Update();
    EXPECT_EQ(Stored(484).GetAndWord(), u"e");
    EXPECT_TRUE(Stored(484).GetFormatApplied());
    // One recompute takes both contacts of 484 together. Contact 6 belongs to 840 and stays out.
    EXPECT_EQ(Database.Recalculated, (std::vector<std::vector<Integer>>{{5, 7}}));

    // A pending country nobody lives in recomputes nobody.
    ChangeShipped(4, [](ICountryInfo& afghanistan) { afghanistan.SetPhoneCountryCode(930); });
    Update();
    EXPECT_EQ(Stored(4).GetPhoneCountryCode(), 930);
    EXPECT_TRUE(Stored(4).GetFormatApplied());
    // The count stays at the one entry made for 484, although country 4 went pending and was
    // marked applied. A country without contacts must not stay pending.
    EXPECT_EQ(Database.Recalculated.size(), 1u);
}

// Country 901 has a conditional section but no default one, so the format test refuses it. Country
// 900 comes first in the list and is already posted by then.
TEST_F(CountryUpdate, NewCountriesAreAddedAndABrokenOneStopsTheUpdate)
{
    AppendShipped(900, u"TST", u"Testland", PlainGreeting);
    AppendShipped(901, u"BRK", u"Brokenland", u"[ Missing ] (GivenName = ''): GivenName;");
    try {
        Update();
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "Unable to add country: 901\r\n\r\nFormat is not in proper form: Greeting\r\n\r\n"
                  "No DEFAULT section at end.");
    }
    // The failed insert must not stay open, or the table would be left holding an unposted row.
    EXPECT_EQ(Countries.State(), dsBrowse);
    ICountryInfoEx& added = Stored(900);
    EXPECT_EQ(added.GetDescription(), u"Testland");
    EXPECT_FALSE(added.GetCustom());
    // The error came before the final recompute, so this flag was settled when the row was
    // inserted.
    EXPECT_TRUE(added.GetFormatApplied());
    EXPECT_FALSE(added.GetGreetingFormatIsCustom());
    EXPECT_THROW(LocateCountryInfo(&Countries, 901), EOrvInternalError);
}

// Works the hooks directly and not through UserEdits, whose closing recompute would clear the
// pending mark checked at the end.
TEST_F(CountryUpdate, TheEditorsHooksTestFormatsAndMarkOnlyContactChangesPending)
{
    TCountryInfoExHelper editor(nullptr);
    editor.Install(&Countries);
    LocateCountryInfo(&Countries, 840);
    Countries.Edit();
    (*Access)->SetAddressFormat(u"[ Default ] FullName +");
    try {
        Countries.Post();
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message().rfind(u"Format is not in proper form: Address\r\n\r\n", 0), 0u);
    }
    // The format test fails before anything is posted, so the row stays in edit with the bad text
    // until Cancel drops it. The next Edit then keeps fresh values to compare with.
    EXPECT_EQ(Countries.State(), dsEdit);
    Countries.Cancel();

    Countries.Edit();
    (*Access)->SetAltName(u"America");
    Countries.Post();
    EXPECT_TRUE(Stored(840).GetFormatApplied());
    Countries.Edit();
    (*Access)->SetDescription(u"United States");
    Countries.Post();
    EXPECT_FALSE(Stored(840).GetFormatApplied());
    EXPECT_TRUE(Stored(840).GetDescriptionIsCustom());
    EXPECT_EQ(GetPendingCountryIDs(&Countries), std::vector<Integer>{840});
}

// The file stands for the whole new list. Country 900 is added, and a shipped country it lacks,
// such as 826, becomes Obsolete. The quoted greeting of 840 holds a line break that must survive
// as part of the value.
TEST_F(CountryUpdate, AFileWithTheListsColumnsUpdatesTheTable)
{
    TTempFolder folder;
    const std::string name = folder.File("countries.csv");
    {
        // Binary mode keeps each CRLF as written on any platform, and the end of the block closes
        // the file before it is read.
        std::ofstream file(name, std::ios::binary);
        file << "CountryID,Description,AltName,Code,ISO3166Alpha2Code,AOA,PhoneCountryCode,AndWord,"
                "GreetingFormat,FullNameFormat,AddressFormat\r\n"
                "840,United States of America,U.S.A.,USA,US,UNK,1,and,\"[ Default ]\r\nGivenName;\","
                "\"[ Default ] Title + ' ' + FamilyName;\",\"[ Default ] FullName + CRLF + City;\"\r\n"
                "900,Testland,,TST,TT,UNK,999,and,\"[ Default ] GivenName;\",\"[ Default ] FamilyName;\","
                "\"[ Default ] FullName;\"\r\n";
    }
    UpdateCountryInfoFromFile(Utf8ToUtf16(name), &Countries, &Database);
    EXPECT_EQ(Stored(840).GetAltName(), u"U.S.A.");
    EXPECT_EQ(Stored(840).GetGreetingFormat(), u"[ Default ]\r\nGivenName;");
    EXPECT_EQ(Stored(900).GetPhoneCountryCode(), 999);
    EXPECT_FALSE(Stored(826).GetCustom());
    EXPECT_TRUE(Stored(826).GetObsolete());

    {
        std::ofstream file(name, std::ios::binary);
        file << "CountryID,Name\r\n1,Nowhere\r\n";
    }
    EXPECT_THROW(UpdateCountryInfoFromFile(Utf8ToUtf16(name), &Countries, &Database), EDatabaseError);
}

TEST(KivCountryUpdateTable, TheShippedListReadsWithIntegerKeysAndLeavesNoFileBehind)
{
    TTempFolder temp;
    TScopedEnv tmpdir("TMPDIR", temp.Path());
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    EXPECT_EQ(shipped.RecordCount(), 239);
    EXPECT_EQ(shipped.FieldByName(u"CountryID")->DataType(), ftInteger);
    EXPECT_EQ(shipped.FieldByName(u"PhoneCountryCode")->DataType(), ftInteger);
    shipped.First();
    EXPECT_EQ(shipped.GetCountryID(), 4);
    EXPECT_EQ(shipped.GetPhoneCountryCode(), 93);
    ASSERT_TRUE(shipped.Locate(u"CountryID", Variant(638), 0));
    EXPECT_EQ(Utf16ToUtf8(shipped.GetDescription()), "R\xC3\xA9union");
    // TMPDIR points at this folder, so a leftover would be found here. The table is still open,
    // which means the file has to go right after reading and not just in the destructor.
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

// The rules over the partner database's own storage: booleans, integers and
// memo texts as the database engine gives them, and the schema's defaults.
TEST(CountryUpdateOnADatabase, SeedsAndUpdatesTheCountryTable)
{
    // Declared first and so destroyed last, after the connection and the data sets that use its
    // file.
    TTempFolder folder;
    const WideString file = folder.WideFile("countries.zel");
    TJetEngine::Create(file, u"pw");
    TADOConnection connection(nullptr);
    connection.SetConnectionString(MakeMDBConnectString(file, u"pw", false));
    connection.Open();
    WideString sql = u"CREATE TABLE Country (CountryID LONG NOT NULL CONSTRAINT CountryID PRIMARY KEY, "
                     u"Description TEXT(50) NOT NULL, Code TEXT(3) NOT NULL, ISO3166Alpha2Code TEXT(3) NOT NULL, "
                     u"AOA TEXT(3) NOT NULL, AltName TEXT(50), PhoneCountryCode LONG NOT NULL, "
                     u"AndWord TEXT(15) NOT NULL, GreetingFormat MEMO NOT NULL, FullNameFormat MEMO NOT NULL, "
                     u"AddressFormat MEMO NOT NULL";
    // Seeding leaves the flags alone, so the defaults give a new row its state: these eight off,
    // and FormatApplied on through its own default below.
    for (const char16_t* flag : {u"DescriptionIsCustom", u"PhoneCountryCodeIsCustom", u"AndWordIsCustom",
                                 u"GreetingFormatIsCustom", u"FullNameFormatIsCustom", u"AddressFormatIsCustom",
                                 u"Obsolete", u"Custom"})
        sql += u", " + WideString(flag) + u" BIT NOT NULL DEFAULT No";
    connection.Execute(sql + u", FormatApplied BIT NOT NULL DEFAULT Yes)");
    // AltName is a standard text: most countries have none.
    TAdoxCatalog(connection.Engine()).Table(u"Country").Column(u"AltName")->SetProperty(
        u"Jet OLEDB:Allow Zero Length", true);

    TOrvADODataSetQV countries(nullptr);
    countries.SetConnection(&connection);
    countries.SetCommandText(u"Country");
    countries.SetCommandType(cmdTableDirect);
    countries.Open();
    UpdateNewCountryTableWithDefaults(&countries);
    EXPECT_EQ(countries.RecordCount(), 239);

    TRecordingKivDatabase database(&countries);
    {
        // No recompute follows this edit, so 840 goes into the update still pending, with its
        // greeting marked.
        TCountryInfoExHelper editor(nullptr);
        editor.Install(&countries);
        TCountryInfoExAccess country(&countries);
        LocateCountryInfo(&countries, 840);
        countries.Edit();
        country->SetGreetingFormat(u"[ Default ] 'Dear ' + GivenName;");
        countries.Post();
    }
    TKivCountryUpdateTable shipped(nullptr);
    shipped.OpenFromResource();
    LocateCountryInfo(&shipped, 840);
    shipped.Edit();
    shipped.SetAltName(u"USA");
    shipped.Post();
    UpdateCountryTable(&countries, &shipped, &database);

    countries.Close();
    countries.Open();
    TCountryInfoExAccess country(&countries);
    LocateCountryInfo(&countries, 840);
    EXPECT_EQ(country->GetGreetingFormat(), u"[ Default ] 'Dear ' + GivenName;");
    EXPECT_TRUE(country->GetGreetingFormatIsCustom());
    EXPECT_EQ(country->GetAltName(), u"USA");
    // The new AltName alone would not make 840 pending. The update also settles what the edit
    // above left pending.
    EXPECT_TRUE(country->GetFormatApplied());
    EXPECT_EQ(GetPendingCountryIDs(&countries), std::vector<Integer>{});
    LocateCountryInfo(&countries, 638);
    EXPECT_EQ(Utf16ToUtf8(country->GetDescription()), "R\xC3\xA9union");
    EXPECT_FALSE(country->GetCustom());
}

#include "ZelConnection.h"

#include "AdoxUtils.h"
#include "JetEngine.h"
#include "NewOrvZel.h"
#include "OrvClasses.h"
#include "OrvCountryTable.h"
#include "OrvKivCountryUpdate.h"
#include "OrvStringContainer.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"
#include "ZelUpgradeHooks.h"

#include <fstream>

namespace {

class ZelConnectionTest : public ZelDatabaseTest {
protected:
    // Tests that stand in for the upgrade give the next ones the real one back.
    ~ZelConnectionTest() override { UpgradeDatabase = FUpgrade; }

    // Stores a setting in the file as an older or newer program would have.
    void StoreSetting(const WideString& Name, const WideString& Value)
    {
        // Removes an earlier row first, so a test can store the same setting again in every round
        // of a loop and still leave one row of that name.
        ExecuteRaw(u"DELETE FROM Property WHERE PropName = '" + Name + u"'");
        // The row's id comes from the length of the name: "Version" gets 1007 and
        // "LastCompactDate" 1015. Settings that are to stand side by side therefore need names of
        // different lengths to get different ids.
        ExecuteRaw(u"INSERT INTO Property (PropertyID, PropName, PropValue, LastEdit) VALUES (" +
                   IntToStr(1000 + static_cast<int>(Name.size())) + u", '" + Name + u"', '" + Value + u"', Now())");
    }
    // Writes the date as its plain day number, so callers can pass sums such as Today() - 10. The
    // profile belongs to organization 7, which the tests store first with AddOrganization.
    void AddLoginProfile(Integer ID, TOrvDate GiftLastSyncDate)
    {
        ExecuteRaw(u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login, GiftLastSyncDate, LastEdit) "
                   u"VALUES (" + IntToStr(ID) + u", 7, 'user" + IntToStr(ID) + u"', " + IntToStr(GiftLastSyncDate) +
                   u", Now())");
    }
    void AddOrganization()
    {
        ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                   u"Abbreviation, LastEdit) VALUES (7, 'ORG', 'q.ini', 'q', 'An Organization', 'AO', Now())");
    }

    const TZelUpgradeProc FUpgrade = UpgradeDatabase;
};

TEST_F(ZelConnectionTest, ANewDatabaseIsStampedWithTheProgramsVersion)
{
    TTestZelConnection& connection = Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.GetIntProp(skVersion), Version16);
    // GetIntProp may answer from the settings cache; the query reads the row itself and so shows
    // that the stamp was written to the table.
    Variant stored;
    GetSqlResult(&connection, u"SELECT PropValue FROM Property WHERE PropName = 'Version'", stored);
    EXPECT_EQ(VarToWideStr(stored), IntToStr(Version16));
    EXPECT_TRUE(FPrompts.empty());
    EXPECT_EQ(connection.Password(), u"kexWQB");
    EXPECT_FALSE(connection.BulkGiftLoad());
}

// Needs no database, hence no fixture. The second reading must give the newly written text, so the
// function may not hold on to the value it returned first.
TEST(ZelDatabasePassword, ComesFromTheMachinesSetting)
{
    TTempRegistry registry;
    EXPECT_EQ(DefaultZelDatabasePassword(), u"kexWQB");
    TOrvRegistryQV settings(KEY_ALL_ACCESS);
    settings.SetRootKey(HKEY_LOCAL_MACHINE);
    settings.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    settings.WriteString(u"DatabasePassword", u"other");
    EXPECT_EQ(DefaultZelDatabasePassword(), u"other");
}

TEST_F(ZelConnectionTest, ADatabaseOfAnotherVersionIsRefused)
{
    bool upgraded = false;
    // Notes the call but leaves the Version setting alone, so an older database is still too old
    // after its "upgrade" and has to be refused like the others.
    UpgradeDatabase = [&upgraded](TOrvZelConnection*) { upgraded = true; };
    struct Case {
        // The major number is in the upper 16 bits and the minor in the lower: (1 << 16) | 5 is
        // 65541 and is shown as 1.5. In -1 every bit is set, so both halves read 65535.
        Integer Version;
        const char16_t* Shown;
        bool Upgraded; // handed to an upgrade that leaves it as it was
    } cases[] = {
        {(1 << 16) | 7, u"1.7", false}, // a newer program's database
        {(2 << 16) | 0, u"2.0", false},
        {(1 << 16) | 5, u"1.5", true},  // older: the upgrade did not bring it to 1.6
        {(0 << 16) | 9, u"0.9", true},  // below 1.0, and no upgrade step starts there
        {-1, u"65535.65535", false},    // no version at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.Shown));
        StoreSetting(u"Version", IntToStr(c.Version));
        // Prompts and flag outlive a round. Without the two resets the second round would count
        // two prompts, and the true left by 0.9 would spoil the last case, which expects no
        // upgrade.
        FPrompts.clear();
        upgraded = false;
        // The user has already been told by the prompt, so the open ends with the silent abort and
        // not with an exception that carries the text.
        EXPECT_THROW(Open(), EAbort);
        EXPECT_EQ(upgraded, c.Upgraded);
        ASSERT_EQ(FPrompts.size(), 1u);
        EXPECT_EQ(FPrompts[0], FFileName + u" \r\nThis database can not be opened because it is based on file format " +
                                   c.Shown + u".");
        EXPECT_FALSE(FConnection->Connected());
        // A refused file must not stay behind as the connection's file.
        EXPECT_EQ(FConnection->MdbFileName(), u"");
    }
}

// The handler set by the owner must not run while the schema is still old. The open takes it away
// for the upgrade, puts it back, and calls it once when the database is ready.
TEST_F(ZelConnectionTest, AnOlderDatabaseIsHandedToTheUpgradeWithoutTheAfterConnectHandler)
{
    // 0.1 (stored as 1) is the oldest version the upgrade starts from.
    for (const Integer version : {(1 << 16) | 5, 1}) {
        SCOPED_TRACE(version);
        StoreSetting(u"Version", IntToStr(version));
        // With today as the last compaction none is due, so the open under test consists of the
        // version check and the upgrade.
        StoreSetting(u"LastCompactDate", IntToStr(Today()));
        // Created here and not by Open, because the handler has to be in place before the
        // connection opens.
        FConnection = std::make_unique<TTestZelConnection>(nullptr);
        int afterConnect = 0;
        FConnection->AfterConnect = [&afterConnect](TObject*) { ++afterConnect; };
        bool sawUpgrading = false, sawHandler = true;
        Integer sawVersion = 0;
        UpgradeDatabase = [&](TOrvZelConnection* Connection) {
            sawUpgrading = Connection->Upgrading();
            sawHandler = static_cast<bool>(Connection->AfterConnect);
            sawVersion = Connection->GetIntProp(skVersion);
            // Does the one thing the open demands of an upgrade: without the new version in the
            // settings the database would be refused, as in the test above.
            Connection->SetIntProp(skVersion, Version16);
        };
        Open();
        EXPECT_EQ(sawVersion, version);
        EXPECT_TRUE(sawUpgrading);
        EXPECT_FALSE(sawHandler);
        EXPECT_FALSE(FConnection->Upgrading());
        EXPECT_TRUE(FConnection->Connected());
        EXPECT_EQ(afterConnect, 1);
        EXPECT_TRUE(FPrompts.empty());
        FConnection->Close();
    }
}

// A file whose creation never finished (every table, but neither the column
// defaults nor the saved queries), or that is no partner database at all, is
// refused before anything is written to it.
TEST_F(ZelConnectionTest, AFileThatIsNotAWholePartnerDatabaseIsRefused)
{
    const WideString partial = FFolder.WideFile("Partial.zel");
    InternalCreateOrvZel(partial, DefaultZelDatabasePassword());
    // Emptied and not run, so the file stays at the unfinished stage described above and nothing
    // left in the shared list reaches a later database.
    SQLCommands().Clear();
    const WideString other = FFolder.WideFile("Other.zel");
    // The file carries the right password and is a valid database for the engine; what it lacks is
    // the content, so the refusal cannot come from a failed login.
    TJetEngine::Create(other, DefaultZelDatabasePassword());
    for (const WideString& file : {partial, other}) {
        SCOPED_TRACE(Utf16ToUtf8(file));
        FPrompts.clear();
        FConnection = std::make_unique<TTestZelConnection>(nullptr);
        FConnection->SetMdbFileName(file);
        EXPECT_THROW(FConnection->Open(), EAbort);
        ASSERT_EQ(FPrompts.size(), 1u);
        EXPECT_EQ(FPrompts[0], file + u" \r\nThis file can not be opened because it is not a complete OrvZel database.");
        EXPECT_FALSE(FConnection->Connected());
    }
    // Read through the engine, since the connection refuses this file. The other file is not
    // counted because it has no Property table to ask.
    auto engine = TJetEngine::Open(partial, DefaultZelDatabasePassword(), false);
    TJetStatement version(*engine, u"SELECT Count(*) FROM Property");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Value(0).AsInteger(), 0) << "the partial file was stamped";
}

// The two rounds sit on either side of the limit: a date 30 days back is left as it is, one 31
// days back is replaced by today. In both the connection ends up open under the same file name.
TEST_F(ZelConnectionTest, TheDatabaseIsCompactedWhenTheLastCompactionIsOver30DaysAgo)
{
    for (const int daysAgo : {30, 31}) {
        SCOPED_TRACE(daysAgo);
        StoreSetting(u"LastCompactDate", IntToStr(Today() - daysAgo));
        TTestZelConnection& connection = Open();
        EXPECT_TRUE(connection.Connected());
        EXPECT_EQ(connection.MdbFileName(), FFileName);
        EXPECT_EQ(connection.GetIntProp(skLastCompactDate), daysAgo > 30 ? Today() : Today() - daysAgo);
        connection.Close();
    }
}

// A compaction whose renames fail.
class TFailingCompactConnection : public TTestZelConnection {
public:
    using TTestZelConnection::TTestZelConnection;

protected:
    // Reports failure without touching the disk, so the compaction stops at its renaming step.
    bool RenameDatabaseFile(const WideString&, const WideString&) override { return false; }
};

// CompactDB notes today before it starts, so a compaction that fails counts as done for the next
// 30 days. The user gets the error once, and the following open goes through.
TEST_F(ZelConnectionTest, AFailedAutomaticCompactionFailsTheOpen)
{
    StoreSetting(u"LastCompactDate", IntToStr(Today() - 31));
    TFailingCompactConnection connection(nullptr);
    connection.SetMdbFileName(FFileName);
    try {
        connection.Open();
        // ADD_FAILURE records the failure and does not throw, so an open that wrongly succeeds is
        // not mistaken for the expected exception. The try block is there because the message text
        // is checked too.
        ADD_FAILURE() << "the open went on";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"An error ocurred trying to auto-compact the database...\r\n\r\n"
                               u"Could not remove uncompacted database.");
    }
    EXPECT_FALSE(connection.Connected());
    Open();
    EXPECT_EQ(FConnection->GetIntProp(skLastCompactDate), Today()) << "not tried again at the next open";
}

// The window runs from two months ago to a week ahead, so -10 and 5 are taken and -70 and 10 are
// not. A date outside gives today: an offset of 10 is neither cut back to 7 nor replaced by the
// other profile's date.
TEST_F(ZelConnectionTest, TheKnownUntilGiftDateTrustsOnlyARecentDownload)
{
    AddOrganization();
    TTestZelConnection& connection = Open();
    EXPECT_EQ(connection.GetKnownUntilGiftDate(), Today()) << "no login profile";
    struct Case {
        int Offset;
        bool Trusted;
    } cases[] = {{-70, false}, {-10, true}, {5, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        // Each round stores profiles 1 and 2 again under the same ids.
        connection.Execute(u"DELETE FROM LoginProfile");
        // Older than the second profile in every case, so a result taken from it would show that
        // the latest date was not chosen.
        AddLoginProfile(1, Today() - 200);
        AddLoginProfile(2, Today() + c.Offset);
        EXPECT_EQ(connection.GetKnownUntilGiftDate(), c.Trusted ? Today() + c.Offset : Today());
    }
}

// The first lock freezes the date at ten days ago. The stored date then moves to five days ago,
// but the second lock only raises the count, and the first unlock lowers it to one with the frozen
// date still in force. The last unlock lets the stored date through again.
TEST_F(ZelConnectionTest, NestedLocksKeepTheDateOfTheFirstLock)
{
    AddOrganization();
    AddLoginProfile(1, Today() - 10);
    TTestZelConnection& connection = Open();
    connection.Lock_KnownUntilGiftDate();
    connection.Execute(u"UPDATE LoginProfile SET GiftLastSyncDate = " + IntToStr(Today() - 5));
    connection.Lock_KnownUntilGiftDate();
    EXPECT_EQ(connection.GetKnownUntilGiftDate(), Today() - 10);
    connection.Unlock_KnownUntilGiftDate();
    EXPECT_EQ(connection.GetKnownUntilGiftDate(), Today() - 10);
    connection.Unlock_KnownUntilGiftDate();
    EXPECT_EQ(connection.GetKnownUntilGiftDate(), Today() - 5);
}

// The contacts are stored before the open, because that is when the lists are filled.
TEST_F(ZelConnectionTest, TheValueListsHoldEachValueOnceSorted)
{
    AddContactLookups();
    int id = 100;
    // Each text begins with a comma because it continues a value list; its values must follow the
    // order of the column names passed beside it.
    for (const char16_t* values : {u", 'Mr', 'Smith', 'Denver', 'CO'", u", 'Dr', 'Brown', 'Boston', 'MA'",
                                   u", 'Mr', 'brown', 'Denver', 'CO'", u", 'Mrs', 'Adams', 'Austin', 'TX'"})
        AddContact(++id, u", Title, LastName, MailingCity, MailingState", values);
    TTestZelConnection& connection = Open();
    const auto texts = [](TOrvStrings* List) {
        std::vector<WideString> result;
        for (int i = 0; i < List->Count(); ++i)
            result.push_back(List->Strings(i));
        return result;
    };
    using V = std::vector<WideString>;
    EXPECT_EQ(texts(connection.TitleList()), (V{u"Dr", u"Mr", u"Mrs"}));
    // Just the count is compared: of "Brown" and "brown" one stays, and the test leaves open which
    // spelling it is.
    EXPECT_EQ(texts(connection.LastNameList()).size(), 3u) << "names differing in case only are one value";
    EXPECT_EQ(texts(connection.MailingCityList()), (V{u"Austin", u"Boston", u"Denver"}));
    TOrvStringList states;
    // A leftover entry shows that the getter replaces the content of the caller's list and does
    // not add to it.
    states.Add(u"stale");
    connection.GetMailingStates(&states);
    EXPECT_EQ(texts(&states), (V{u"CO", u"MA", u"TX"}));
    EXPECT_EQ(connection.GetNameOrder(), (std::vector<Integer>{1, 2, 3, 4, 5}));

    connection.Close();
    EXPECT_EQ(connection.TitleList()->Count(), 0);
}

TEST_F(ZelConnectionTest, TheStatusAndChurchContainersHoldTheValuesInUseWhileConnected)
{
    AddContactLookups();
    int id = 100;
    for (const char16_t* values : {u", 'Member', 'Grace'", u", 'Visitor', 'Grace'", u", 'member', 'Hope'"})
        AddContact(++id, u", UserStatus, ChurchName", values);
    TOrvStringContainer statuses(nullptr);
    // On the heap, unlike the other container, because the test destroys it while the connection
    // still refers to it.
    auto* churches = new TOrvStringContainer(nullptr);
    int heard = 0;
    TOrvStringContainerLink listener(nullptr);
    // A second link on the same container stands for an editor that shares it: filling the list at
    // the open must reach such listeners too.
    listener.SetStringContainer(&statuses);
    listener.OnChange = [&heard](TObject*) { ++heard; };

    FConnection = std::make_unique<TTestZelConnection>(nullptr);
    // One container is set through its published property and the other through the setter, then
    // each is read back the other way. This shows that both ways lead to the same reference.
    const TPropInfo* statusProp = GetPropInfo(FConnection.get(), u"UserStatusList");
    ASSERT_NE(statusProp, nullptr);
    statusProp->SetObject(FConnection.get(), &statuses);
    FConnection->SetChurchList(churches);
    EXPECT_EQ(FConnection->UserStatusList(), &statuses);
    EXPECT_EQ(GetPropInfo(FConnection.get(), u"ChurchList")->GetObject(FConnection.get()), churches);

    TTestZelConnection& connection = Open();
    EXPECT_EQ(statuses.Strings()->Count(), 2) << "statuses differing in case only are one value";
    // Position 0 may hold "Member" or "member", so the second entry is the one compared by text.
    EXPECT_EQ(statuses.Strings()->Strings(1), u"Visitor");
    EXPECT_EQ(churches->Strings()->CommaText(), u"Grace,Hope");
    EXPECT_GT(heard, 0);

    connection.Close();
    EXPECT_EQ(statuses.Strings()->Count(), 0);
    EXPECT_EQ(churches->Strings()->Count(), 0);

    // A container that goes is no longer the connection's; the other one
    // still fills.
    delete churches;
    EXPECT_EQ(connection.ChurchList(), nullptr);
    Open();
    EXPECT_EQ(statuses.Strings()->Count(), 2);
}

// The table component is created once and then kept: closing the connection closes it, and the
// next open opens the same object again. Pointers to it therefore stay good across a reopen.
TEST_F(ZelConnectionTest, EveryOpenStartsTheCountryTable)
{
    TTestZelConnection& connection = Open();
    TOrvCountryTable* countries = connection.CountryTable();
    ASSERT_NE(countries, nullptr);
    EXPECT_TRUE(countries->Active());
    EXPECT_EQ(countries->Owner(), &connection);
    EXPECT_EQ(countries->Connection(), &connection);
    EXPECT_EQ(connection.GetCountryTable(), countries);
    EXPECT_TRUE(countries->IsEmpty()) << "a new database gets its countries when it is first filled";
    EXPECT_NE(FindCountryInfoEx(countries), nullptr);
    connection.StartCountryTable();
    EXPECT_EQ(connection.CountryTable(), countries);

    connection.Close();
    EXPECT_FALSE(countries->Active());
    // The country information is found through the table while it is open and no longer once it is
    // closed, so callers have to look it up again after a reopen.
    EXPECT_EQ(FindCountryInfo(countries), nullptr);
    Open();
    EXPECT_EQ(connection.CountryTable(), countries);
    EXPECT_TRUE(countries->Active());
}

// Supplies contacts that differ in which single address or phone points to a country, so a search
// that skips one kind of field misses a known contact.
class ContactsOfCountriesTest : public ZelConnectionTest {
protected:
    // Countries 840 (from AddContactLookups, its texts not those of the
    // shipped list) and 999 (added by the user), and four contacts:
    // 1 all in 840; 2 all in 999; 3 all in 999 with its business phone in
    // 840; 4 in 999 but for the other address, in 840.
    void AddContactsOfTwoCountries()
    {
        AddContactLookups();
        ExecuteRaw(u"INSERT INTO Country (CountryID, Description, Code, ISO3166Alpha2Code, AOA, PhoneCountryCode, "
                   u"AndWord, GreetingFormat, FullNameFormat, AddressFormat, Custom) VALUES (999, 'Atlantis', 'XAT', "
                   u"'XA', 'XAT', 999, 'and', 'g', 'f', 'a', -1)");
        AddContact(1);
        // The column list is left open so that each statement can add its own columns before the
        // closing bracket.
        const WideString columns = u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID";
        ExecuteRaw(columns + u") VALUES (2, 999, 999, 999)");
        // The text holds position=country pairs; the one pair here moves the business phone to
        // 840, while all three addresses stay in 999.
        ExecuteRaw(columns + u", PhoneCountryIDs) VALUES (3, 999, 999, 999, '3=840')");
        ExecuteRaw(columns + u") VALUES (4, 999, 999, 840)");
    }
};

// Contact 3 is found for 840 by a phone alone and contact 4 by an address alone. The last case
// names the countries out of order and matches 3 and 4 twice, yet each contact appears once and in
// table order.
TEST_F(ContactsOfCountriesTest, AContactCountsByAnyAddressOrPhone)
{
    AddContactsOfTwoCountries();
    TTestZelConnection& connection = Open();
    using V = std::vector<Integer>;
    const struct {
        V Countries;
        V Contacts;
    } cases[] = {
        {{}, {}}, {{840}, {1, 3, 4}}, {{999}, {2, 3, 4}}, {{276}, {}}, {{276, 999, 840}, {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connection.GetContactIDsForCountryIDs(c.Countries), c.Contacts)
            << "countries " << ::testing::PrintToString(c.Countries);
}

// A connection that notes which contacts it was asked to recompute.
class TRecordingZelConnection : public TOrvZelConnection {
public:
    using TOrvZelConnection::TOrvZelConnection;
    // Notes the request in place of doing the work, so no contact changes and no progress window
    // appears. Each call adds one inner list, so the expected value also fixes the number of
    // calls.
    void UpdateCalculatedFields(const std::vector<Integer>& ContactIDs) override { Recomputed.push_back(ContactIDs); }
    bool DuplicateExists(const TNameRec&, const TAddressRec&, Integer&) override
    {
        // The real check asks the user; a country update has no cause to call it, and the
        // exception makes such a call fail the test.
        throw EOrvInternalError(u"No duplicate check in these tests.");
    }
    std::vector<std::vector<Integer>> Recomputed;
};

// Country 840 is stored with texts unlike the shipped ones, so it changes, and its contacts are 1,
// 3 and 4. Country 999 is the user's own and stays untouched; if it counted as changed, contact 2
// would be listed as well. Country 276 is new and no contact uses it.
TEST_F(ContactsOfCountriesTest, ACountryUpdateRecomputesExactlyTheContactsOfTheChangedCountries)
{
    AddContactsOfTwoCountries();
    TRecordingZelConnection connection(nullptr);
    connection.SetMdbFileName(FFileName);
    connection.Open();
    TDataSet* countries = connection.GetCountryTable();

    UpdateCountryInfoFromResource(countries, &connection);
    EXPECT_EQ(connection.Recomputed, (std::vector<std::vector<Integer>>{{1, 3, 4}}));
    EXPECT_TRUE(GetPendingCountryIDs(countries).empty());
    // One interface serves all the checks below: it reads the table's current row, which
    // LocateCountryInfo moves.
    ICountryInfoEx& country = *FindCountryInfoEx(countries);
    LocateCountryInfo(countries, 840);
    EXPECT_EQ(country.GetDescription(), u"United States of America");
    LocateCountryInfo(countries, 999);
    EXPECT_TRUE(country.GetCustom());
    EXPECT_FALSE(country.GetObsolete());
    EXPECT_EQ(country.GetDescription(), u"Atlantis");
    LocateCountryInfo(countries, 276);
    EXPECT_FALSE(country.GetCustom());
}

TEST_F(ZelConnectionTest, TheRegistryKeepsTheFileAndTheTexts)
{
    TTempRegistry registry;
    TOrvRegistryQV reg;
    // Saving and loading work in a subkey below this key and must return to it, which the path
    // checks further down confirm.
    reg.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    {
        TTestZelConnection& connection = Open();
        connection.SetLastCustomFilter(u"Region = 'North'");
        connection.SetLastCallForApptRegion(u"North");
        connection.SetZelFolder(u"/srv/zel");
        connection.SaveToReg(&reg);
        // Ends the first connection while the registry key stays in use; the local reference must
        // not be touched after this.
        FConnection.reset();
    }
    EXPECT_EQ(reg.NormalizedPath(), u"\\Software\\Orv\\OrvZel");

    TTestZelConnection restored(nullptr);
    // An empty name means that no file was given, so the remembered one is opened.
    restored.LoadFromReg(&reg, u"");
    EXPECT_TRUE(restored.Connected());
    EXPECT_EQ(restored.MdbFileName(), FFileName);
    EXPECT_EQ(restored.LastCustomFilter(), u"Region = 'North'");
    EXPECT_EQ(restored.LastCallForApptRegion(), u"North");
    EXPECT_EQ(restored.ZelFolder(), u"/srv/zel");
    EXPECT_EQ(reg.NormalizedPath(), u"\\Software\\Orv\\OrvZel");

    // A remembered file that is gone leaves the connection closed; so does a
    // given file that does not exist.
    reg.Descend(u"OrvZelDB", false);
    // Changes the remembered name alone; the other values written by SaveToReg stay as they were.
    reg.WriteString(u"MdbFileName", FFolder.WideFile("gone.zel"));
    reg.Ascend();
    TTestZelConnection closed(nullptr);
    closed.LoadFromReg(&reg, FFolder.WideFile("missing.zel"));
    EXPECT_FALSE(closed.Connected());
    // The missing file that was given does not take the place of the remembered name.
    EXPECT_EQ(closed.MdbFileName(), FFolder.WideFile("gone.zel"));

    // A folder named like a database is refused with its path.
    const WideString folder = FFolder.WideFile("folder.zel");
    ASSERT_TRUE(WideForceDirectories(folder));
    try {
        closed.LoadFromReg(&reg, folder);
        // Reached when no exception came; the folder has to be refused by an error that names it,
        // not by an attempt to open it.
        ADD_FAILURE() << "a folder was taken for a database";
    } catch (const EOrvUserError& e) {
        EXPECT_EQ(e.Message(), folder + u" \r\nThis is a folder, not an OrvZel database.");
    }
    EXPECT_FALSE(closed.Connected());
}

// The failed file must not cost the user the database of the last session. Although the connection
// is closed when it saves, it writes the remembered file as one to reopen, and the next start
// without a given file opens it.
TEST_F(ZelConnectionTest, AGivenFileThatDoesNotOpenLeavesTheRememberedDatabaseForTheNextStart)
{
    TTempRegistry registry;
    TOrvRegistryQV reg;
    reg.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    Open().SaveToReg(&reg);
    FConnection.reset();

    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the connection tries it.
    std::ofstream(FFolder.File("Notes.zel")) << "These are notes, not a database.\n";
    {
        TTestZelConnection given(nullptr);
        // The kind of exception is left open; what matters is that the failure reaches the caller
        // and the connection stays closed.
        EXPECT_ANY_THROW(given.LoadFromReg(&reg, FFolder.WideFile("Notes.zel")));
        EXPECT_FALSE(given.Connected());
        given.SaveToReg(&reg);
    }
    TTestZelConnection next(nullptr);
    next.LoadFromReg(&reg, u"");
    EXPECT_TRUE(next.Connected());
    EXPECT_EQ(next.MdbFileName(), FFileName);
}

} // namespace

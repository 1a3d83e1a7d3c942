/*
 * Checks the query database routines on real files in a temporary folder, with the current partner
 * named in a temporary registry. The fixture makes a partner file with a password and remembers it
 * as current; the tests link a query file to it and read links, rows and saved queries back. To
 * switch partners a test must call RememberCurrent first, because UpdateLinkedMDB takes the
 * partner from the registry and not from its caller.
 */
#include "OrvSqlQueryMDBUtils.h"

#include "AdoRecordset.h"
#include "AdoxCatalog.h"
#include "OrvClasses.h"
#include "OrvQVRegistry.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

// Joins the first column of the rows with semicolons, so that two rows North and South compare as
// "North;South"; no rows give an empty text.
std::string Rows(const std::shared_ptr<TJetEngine>& Engine, const WideString& Sql)
{
    TAdoRecordset Records;
    Records.Open(Engine, Sql, cmdText);
    std::string Out;
    for (; !Records.Eof(); Records.MoveNext())
        Out += (Out.empty() ? "" : ";") + Utf16ToUtf8(Records.Value(0).AsWideString());
    return Out;
}

// Shows the kind that ListQueries hides in the object pointer, as in "Query1/0" for a view or
// "Clear/2" for a procedure.
std::vector<std::string> Listed(TOrvStrings& List)
{
    std::vector<std::string> Items;
    for (int I = 0; I < List.Count(); ++I)
        Items.push_back(Utf16ToUtf8(List.Strings(I)) + "/" +
                        std::to_string(reinterpret_cast<std::intptr_t>(List.Objects(I))));
    return Items;
}

class QueryDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        MakePartner(Partner, u"North");
        RememberCurrent(Partner);
    }
    // The region's name is the only row of its table, so a query through a link tells which
    // partner file it reached.
    void MakePartner(const WideString& File, const WideString& Region)
    {
        TJetEngine::Create(File, u"pw");
        auto Engine = TJetEngine::Open(File, u"pw", false);
        Engine->Execute(u"CREATE TABLE Region (RegionID LONG NOT NULL CONSTRAINT RegionID PRIMARY KEY, Description TEXT(50))");
        Engine->Execute(u"INSERT INTO Region VALUES (1, '" + Region + u"')");
        Engine->Execute(u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, FileAs TEXT(50))");
    }
    // Writes the value that CurrentZelDatabase reads. The file need not exist, which the last test
    // relies on.
    void RememberCurrent(const WideString& File)
    {
        TOrvRegistryQV Registry(KEY_ALL_ACCESS);
        ASSERT_TRUE(Registry.OpenKey(u"\\Software\\Orv\\OrvZel\\OrvZelDB", true));
        Registry.WriteString(u"MdbFileName", File);
    }

    // Folder has to come before the two paths built from it.
    TTempFolder Folder;
    TTempRegistry Registry;
    WideString Partner = Folder.WideFile("partner.zel");
    WideString Query = Folder.WideFile("query.mdb");
};

TEST_F(QueryDatabase, CreatedFileLinksEveryTableAndRunsSavedQueriesOnItsOwn)
{
    CreateLinkedMDB(Query, u"pw");
    CreateDAOQueryDef(Query, u"", u"Regions", u"SELECT Description FROM Region");
    EXPECT_EQ(GetQuerySQL(Query, u"Regions"), u"SELECT Description FROM Region");

    auto Engine = TJetEngine::Open(Query, u"", false);
    // The query file is opened without a password although its data lies in a protected file: the
    // link supplies it.
    EXPECT_EQ(Rows(Engine, GetQuerySQL(Query, u"Regions")), "North");
    TAdoxCatalog Catalog(Engine);
    EXPECT_EQ(Catalog.Table(u"Contact").Property(u"Jet OLEDB:Link Datasource").AsWideString(), Partner);
    EXPECT_EQ(Catalog.Table(u"Contact").Property(u"Jet OLEDB:Link Provider String").AsWideString(), u"MS Access;PWD=pw");

    try {
        CreateLinkedMDB(Query, u"pw");
        // FAIL returns from the test without throwing, so the handler below cannot swallow it.
        FAIL() << "an existing file was overwritten";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), u"File already exists: " + Query);
    }
}

TEST_F(QueryDatabase, AnotherPartnerDatabaseTakesOverEveryLinkAndLocalTablesStay)
{
    CreateLinkedMDB(Query, u"pw");
    // The engine is a temporary, so the file is closed again before UpdateLinkedMDB opens and
    // compacts it.
    TJetEngine::Open(Query, u"", false)->Execute(u"CREATE TABLE Mine (X TEXT(5))");
    const WideString Other = Folder.WideFile("other.zel");
    MakePartner(Other, u"South");
    // The first partner has no such table, so the update must both redirect old links and add a
    // new one.
    TJetEngine::Open(Other, u"pw", false)->Execute(u"CREATE TABLE Added (AddedID LONG)");
    RememberCurrent(Other);
    UpdateLinkedMDB(Query, u"pw");

    auto Engine = TJetEngine::Open(Query, u"", false);
    // A row from the new file proves that the link really reads there, beyond what its property
    // says.
    EXPECT_EQ(Rows(Engine, u"SELECT Description FROM Region"), "South");
    TAdoxCatalog Catalog(Engine);
    for (const char16_t* Table : {u"Region", u"Contact", u"Added"})
        EXPECT_EQ(Catalog.Table(Table).Property(u"Jet OLEDB:Link Datasource").AsWideString(), Other) << Utf16ToUtf8(Table);
    EXPECT_FALSE(Catalog.Table(u"Mine").IsLink());
}

TEST_F(QueryDatabase, QueriesAreListedRenamedAndDeleted)
{
    CreateLinkedMDB(Query, u"pw");
    CreateDAOQueryDef(Query, u"", u"Query1", u"SELECT FileAs FROM Contact");
    TOrvStringList List;
    ListQueries(Query, &List, true);
    EXPECT_EQ(Listed(List), std::vector<std::string>{"Query1/0"}) << "views alone come without a header";

    // An UPDATE is saved as a procedure, and its presence brings in both headers.
    CreateDAOQueryDef(Query, u"", u"Clear", u"UPDATE Region SET Description = 'x'");
    ListQueries(Query, &List, true);
    EXPECT_EQ(Listed(List), (std::vector<std::string>{"---VIEWS---/1", "Query1/0", "---PROCEDURES---/1", "Clear/2"}));
    ListQueries(Query, &List, false);
    EXPECT_EQ(Listed(List), std::vector<std::string>{"Query1/0"});

    RenameQuery(Query, u"Query1", u"Names");
    EXPECT_EQ(GetQuerySQL(Query, u"Names"), u"SELECT FileAs FROM Contact");
    DeleteProcedure(Query, u"Clear");
    // With the last procedure gone the headers disappear again.
    ListQueries(Query, &List, true);
    EXPECT_EQ(Listed(List), std::vector<std::string>{"Names/0"});
    // The list still holds Names here, so a count of 0 shows that an empty file name clears it.
    ListQueries(u"", &List, true);
    EXPECT_EQ(List.Count(), 0);
}

TEST_F(QueryDatabase, CreatingRefusesAnExistingFileAndLinkingNeedsACurrentDatabase)
{
    CreateLinkedMDB(Query, u"pw");
    EXPECT_TRUE(WideFileExists(Query));
    EXPECT_THROW(CreateLinkedMDB(Query, u"pw"), EOrvGeneralError);
    // The links already point at the current partner; an update with nothing to do must still
    // succeed.
    EXPECT_NO_THROW(UpdateLinkedMDB(Query, u"pw"));
    RememberCurrent(Folder.WideFile("gone.zel"));
    EXPECT_THROW(UpdateLinkedMDB(Query, u"pw"), ENoOrvZelDatabase);
    const WideString Other = Folder.WideFile("other.mdb");
    EXPECT_THROW(CreateLinkedMDB(Other, u"pw"), ENoOrvZelDatabase);
    // The partner is looked up before the file is created, so the refusal leaves nothing on the
    // disk.
    EXPECT_FALSE(WideFileExists(Other));
}

} // namespace

/*
 * Runs the access link against real database files and registry keys. Each partner database has
 * one Region row, and its Description tells which database a query reached. The results windows
 * are taken from the application's component list and owned by the fixture. Counting BeforeQuery
 * shows which calls raise it.
 */
#include "OrvAccessLink.h"

#include "DBFields.h"
#include "OrvADOConnection.h"
#include "OrvDB.h"
#include "OrvQVRegistry.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSqlQueryResultsForm.h"
#include "OrvTable.h"
#include "Forms.h"
#include "TempFolder.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

namespace {

class AccessLink : public testing::Test {
protected:
    void SetUp() override
    {
        MakePartner(Partner, u"North");
        Source.SetPassword(u"pw");
        Source.SetLoginPrompt(false);
        Source.SetMdbFileName(Partner);
        Source.Open();
        Link.SetSrcConnection(&Source);
        Link.BeforeQuery = [this](TObject*) { ++BeforeQueryCount; };
    }
    // The files differ only in the Region text, and share the password set on Source, so Source
    // can switch between them by name alone.
    void MakePartner(const WideString& File, const WideString& Region)
    {
        TJetEngine::Create(File, u"pw");
        auto Engine = TJetEngine::Open(File, u"pw", false);
        Engine->Execute(u"CREATE TABLE Region (RegionID LONG, Description TEXT(50))");
        Engine->Execute(u"INSERT INTO Region VALUES (1, '" + Region + u"')");
    }
    // The first Description the link shows for SQL.
    WideString FirstValue(const WideString& SQL)
    {
        Link.RunThisSQL(u"Check", SQL, nullptr);
        return GetWideDisplayText(LastResults()->Query1()->FieldByName(u"Description"));
    }
    // Takes the last component of the application, which is the window just opened. It also takes
    // ownership, so call it once per window; a second call would delete the same form twice.
    TOrvSqlQueryResultsForm* LastResults()
    {
        auto* Form = dynamic_cast<TOrvSqlQueryResultsForm*>(Application()->Components(Application()->ComponentCount() - 1));
        Results.emplace_back(Form);
        return Form;
    }

    TTempFolder Folder;
    TTempRegistry Registry;
    WideString Partner = Folder.WideFile("partner.zel");
    WideString Query = Folder.WideFile("query.mdb");
    // Declared before Link, so Link is destroyed first and can leave the list of a connection that
    // still exists.
    TOrvMdbConnection Source{nullptr};
    TOrvAccessLink Link{nullptr};
    int BeforeQueryCount = 0;
    // Declared last and so destroyed first, while the connections behind the windows still exist.
    std::vector<std::unique_ptr<TOrvSqlQueryResultsForm>> Results;
};

TEST_F(AccessLink, TheQueryDatabaseFollowsThePartnerDatabaseAndRunsSavedQueries)
{
    CreateMDB(Query);
    Link.SetQueryMDB(Query);
    ASSERT_TRUE(Link.QueryConnection()->Connected());
    EXPECT_EQ(FirstValue(u"SELECT Description FROM Region"), u"North");

    CreateDAOQueryDef(Query, u"", u"Regions", u"SELECT Description FROM Region");
    TOrvStringList List;
    Link.GetQueryList(&List);
    ASSERT_EQ(List.Count(), 1);
    Link.RunQuery(u"Regions");
    TOrvSqlQueryResultsForm* Form = LastResults();
    EXPECT_EQ(Form->Caption(), u"Regions");
    EXPECT_EQ(Form->CountLabel->Caption(), u"1");

    // Another partner database opened: the links follow it at once.
    const WideString Other = Folder.WideFile("other.zel");
    MakePartner(Other, u"South");
    // This change is broadcast too, but the link ignores a closed source; the links move only when
    // the other file opens.
    Source.Close();
    Source.SetMdbFileName(Other);
    Source.Open();
    EXPECT_TRUE(Link.QueryConnection()->Connected());
    EXPECT_EQ(FirstValue(u"SELECT Description FROM Region"), u"South");
    // Two calls of FirstValue and one RunQuery; listing the queries does not raise the event.
    EXPECT_EQ(BeforeQueryCount, 3);
}

TEST_F(AccessLink, WithoutQueryDatabaseQueriesRunOnThePartnerDatabase)
{
    try {
        Link.SetQueryMDB(Folder.WideFile("missing.mdb"));
        FAIL() << "a missing file was taken";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"Link database doesn't exist.");
    }
    EXPECT_EQ(Link.QueryMDB(), u"");

    CreateMDB(Query);
    Link.SetQueryMDB(Query);
    // Clearing the name closes the query connection, so the next query falls back to Source and
    // its own Region table.
    Link.SetQueryMDB(u"");
    EXPECT_FALSE(Link.QueryConnection()->Connected());
    EXPECT_EQ(FirstValue(u"SELECT Description FROM Region"), u"North");

    Source.Close();
    try {
        Link.RunThisSQL(u"Check", u"SELECT 1", nullptr);
        FAIL() << "ran without a database";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"No database open to run query.");
    }
    // One for FirstValue and one for the refused query, as the event comes before the check.
    EXPECT_EQ(BeforeQueryCount, 2);
}

TEST_F(AccessLink, TheQueryDatabaseIsRememberedWhileItsFileExists)
{
    CreateMDB(Query);
    Link.SetQueryMDB(Query);
    TOrvRegistryQV Store;
    Store.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    Link.SaveToReg(&Store);
    EXPECT_EQ(Store.NormalizedPath(), u"\\Software\\Orv\\OrvZel");

    TOrvAccessLink Loaded(nullptr);
    Loaded.LoadFromReg(&Store);
    EXPECT_EQ(Loaded.QueryMDB(), Query);

    // Both links close the file so that it can be deleted. The registry still names it, because
    // SetQueryMDB does not save.
    Loaded.SetQueryMDB(u"");
    Link.SetQueryMDB(u"");
    ASSERT_TRUE(WideDeleteFile(Query));
    Loaded.LoadFromReg(&Store);
    EXPECT_EQ(Loaded.QueryMDB(), u"");
}

} // namespace

/*
 * Exercises the ADOX-style catalog, the DAO database object and the compaction and backup
 * functions on real Jet files in a temporary folder. The fixture writes a password-protected file
 * with two related tables and a few rows; the tests then work on it and read results back as flat
 * text. Errors are compared by message, so the engine's wording is part of what is tested. The
 * fixture's engine keeps the file open and has to be released before a step that opens the file
 * exclusively.
 */
#include "AdoConnection.h"
#include "AdoConnectionString.h"
#include "AdoxCatalog.h"
#include "DaoDatabase.h"
#include "JetCompact.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Both values go through the quoting helper, because a path or password may hold characters that
// mean something in a connection string.
WideString ConnectString(const WideString& file, const WideString& password)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + QuoteConnectionStringValue(file) +
           u";Jet OLEDB:Database Password=" + QuoteConnectionStringValue(password);
}

// Flattens a result for comparison: columns are joined by |, rows by ; and a null reads Null,
// which keeps it apart from an empty text. The rows (1, 'a') and (2, Null) give 1|a;2|Null.
std::string Rows(const std::shared_ptr<TJetEngine>& engine, const WideString& sql)
{
    TAdoRecordset rs;
    rs.Open(engine, sql, cmdText);
    std::string out;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!out.empty())
            out += ";";
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const Variant v = rs.Value(i);
            out += (i ? "|" : "") + (v.IsNull() ? std::string("Null") : Utf16ToUtf8(v.AsWideString()));
        }
    }
    return out;
}

// Turns the outcome of a call into text, so that one comparison covers both the failure and its
// wording. A call that goes through gives "no error"; an exception not derived from Exception
// passes on to the test framework.
std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return Utf16ToUtf8(e.Message());
    }
    return "no error";
}

// Uses the same column names on both sides of a relation, and one rule for both deleting and
// updating. Without a related table the related columns stay empty, as for a primary or unique
// key.
TAdoxKey Key(const WideString& name, int type, std::vector<WideString> columns, const WideString& related = {},
             int rules = adRINone)
{
    return TAdoxKey{name, type, columns, related, related.empty() ? std::vector<WideString>{} : columns, rules, rules};
}

// A table the way the suite's catalog routines start one: the key, the time
// stamp and a required description.
TAdoxTable& AddListTable(TAdoxCatalog& catalog, TAdoxTable& table)
{
    TAdoxColumn id(table.Name() + u"ID", TJetType::Long);
    id.SetProperty(u"Nullable", false);
    table.AppendColumn(id);
    table.AppendKey(Key(table.Name() + u"ID", adKeyPrimary, {table.Name() + u"ID"}));
    TAdoxColumn description(u"Description", TJetType::Text, 50);
    description.SetProperty(u"Nullable", false);
    // AppendColumn takes a const reference and the table owns its own column, so a later property
    // has to be set on the returned column; setting it on the local object would not reach the
    // table.
    table.AppendColumn(description).SetProperty(u"Jet OLEDB:Allow Zero Length", false);
    table.AppendKey(Key(u"Description", adKeyUnique, {u"Description"}));
    catalog.AppendTable(table);
    return table;
}

class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileName = Folder.WideFile("partners.zel");
        TAdoxCatalog::Create(ConnectString(FileName, u"pw"));
        Engine = TJetEngine::Open(FileName, u"pw", false);
        TAdoxCatalog catalog(Engine);
        TAdoxTable region(u"Region");
        AddListTable(catalog, region);
        TAdoxTable location(u"RegionLocation");
        TAdoxColumn id(u"RegionLocationID", TJetType::Long);
        id.SetProperty(u"Nullable", false);
        location.AppendColumn(id);
        location.AppendKey(Key(u"RegionLocationID", adKeyPrimary, {u"RegionLocationID"}));
        TAdoxColumn regionId(u"RegionID", TJetType::Long);
        regionId.SetProperty(u"Nullable", false);
        location.AppendColumn(regionId);
        TAdoxColumn city(u"City", TJetType::Text, 10);
        city.SetProperty(u"Nullable", false);
        location.AppendColumn(city).SetProperty(u"Jet OLEDB:Allow Zero Length", true);
        TAdoxColumn zip(u"ZipCode", TJetType::Text, 25);
        location.AppendColumn(zip).SetProperty(u"Jet OLEDB:Allow Zero Length", true);
        // The relation needs a unique key on Region.RegionID, which is why Region was appended to
        // the catalog first.
        location.AppendKey(Key(u"RegionRegionLocation", adKeyForeign, {u"RegionID"}, u"Region", adRICascade));
        location.AppendIndex({u"RegionID", {u"RegionID"}, {}, false, false, adIndexNullsDisallow});
        // Only City is given a sort order, so ZipCode falls back to ascending. The schema test
        // below relies on this mix.
        location.AppendIndex({u"CityZip", {u"City", u"ZipCode"}, {adSortDescending}, true, false, adIndexNullsAllow});
        catalog.AppendTable(location);
        Engine->Execute(u"ALTER TABLE [RegionLocation] ALTER [City] SET DEFAULT \"\"");
        Engine->Execute(u"INSERT INTO Region VALUES (1, 'North')");
        Engine->Execute(u"INSERT INTO Region VALUES (2, 'South')");
        Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, ZipCode) VALUES (10, 1, 'Oslo', '0150')");
        // This row and the next agree in City and both have a null zip code; they can both be
        // stored because the unique index CityZip allows nulls.
        Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, ZipCode) VALUES (11, 2, 'Rome', Null)");
        Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, ZipCode) VALUES (12, 2, 'Rome', Null)");
    }

    TTempFolder Folder;
    WideString FileName;
    std::shared_ptr<TJetEngine> Engine;
};

} // namespace

TEST_F(CatalogTest, BuildsTablesKeysAndIndexes)
{
    // Index names are per table: both tables have their own "RegionID".
    TAdoxCatalog catalog(Engine);
    EXPECT_EQ(catalog.TableNames(), (std::vector<WideString>{u"Region", u"RegionLocation"}));
    TADOConnection connection(nullptr);
    connection.SetConnectionString(ConnectString(FileName, u"pw"));
    connection.Open();
    // Schema restrictions go by position: the table name is the fifth for indexes, but the third
    // for columns.
    auto indexes = connection.OpenSchema(siIndexes, {u"", u"", u"", u"", u"RegionLocation"});
    std::string seen;
    for (; !indexes->Eof(); indexes->MoveNext())
        seen += Utf16ToUtf8(indexes->Value(u"INDEX_NAME").AsWideString()) + ":" +
                Utf16ToUtf8(indexes->Value(u"COLUMN_NAME").AsWideString()) +
                (indexes->Value(u"PRIMARY_KEY").AsBoolean() ? "+pk" : "") + (indexes->Value(u"UNIQUE").AsBoolean() ? "+u" : "") +
                (indexes->Value(u"COLLATION").AsInteger() == 2 ? "+desc" : "") + " ";
    // An index on two columns gives two schema rows, one per column. City carries +desc from the
    // one sort order given, ZipCode does not, and the foreign key adds no index of its own to the
    // list.
    EXPECT_EQ(seen, "RegionLocationID:RegionLocationID+pk+u RegionID:RegionID CityZip:City+u+desc CityZip:ZipCode+u ");
    auto columns = connection.OpenSchema(siColumns, {u"", u"", u"RegionLocation", u"City"});
    ASSERT_EQ(columns->RecordCount(), 1);
    EXPECT_TRUE(columns->Value(u"COLUMN_HASDEFAULT").AsBoolean());
    EXPECT_EQ(columns->Value(u"COLUMN_DEFAULT").AsWideString(), u"\"\"");
    EXPECT_FALSE(columns->Value(u"IS_NULLABLE").AsBoolean());
    EXPECT_EQ(columns->Value(u"CHARACTER_MAXIMUM_LENGTH").AsInteger(), 10);

    // Unique with nulls allowed: two null zip codes may share a city.
    EXPECT_NE(Message([&] { Engine->Execute(u"INSERT INTO RegionLocation VALUES (13, 1, 'Oslo', '0150')"); }).find("duplicate values"),
              std::string::npos);
    // Key 3 is free, so the only rule this row breaks is the description's ban on zero-length
    // text.
    EXPECT_EQ(Message([&] { Engine->Execute(u"INSERT INTO Region VALUES (3, '')"); }),
              "Field 'Region.Description' cannot be a zero-length string.");
    // City is required but left out here, so the row can only be stored because the default set in
    // SetUp fills it with an empty text. A null would read Null in the check that follows.
    Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID) VALUES (14, 1)");
    EXPECT_EQ(Rows(Engine, u"SELECT City FROM RegionLocation WHERE RegionLocationID = 14"), "");
    // Cascade: deleting a region deletes its locations.
    Engine->Execute(u"DELETE FROM Region WHERE RegionID = 2");
    // Rows 11 and 12 belonged to region 2 and go with it; row 13 was refused earlier, which leaves
    // 10 and 14.
    EXPECT_EQ(Rows(Engine, u"SELECT RegionLocationID FROM RegionLocation ORDER BY 1"), "10;14");
}

TEST_F(CatalogTest, RebuildsTablesForChangesDoneOutOfPlace)
{
    Engine->Execute(u"ALTER TABLE RegionLocation ALTER COLUMN City TEXT(20)");
    // The new text has 15 characters: too long for the old size of 10, within the new 20, and the
    // reason why the later change to TEXT(5) is refused.
    Engine->Execute(u"UPDATE RegionLocation SET City = 'Reggio Calabria' WHERE RegionLocationID = 11");
    Engine->Execute(u"ALTER TABLE RegionLocation ADD COLUMN Temp TEXT(15) WITH COMPRESSION NULL");
    // Rows 11 and 12 hold a null zip code at this point, and the change neither fails on them nor
    // fills in the default. The default does not replace a Null written out in an insert either,
    // as the refused row 20 shows.
    Engine->Execute(u"ALTER TABLE RegionLocation ALTER COLUMN ZipCode  MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"");
    EXPECT_EQ(Rows(Engine, u"SELECT City, Temp, ZipCode FROM RegionLocation ORDER BY RegionLocationID"),
              "Oslo|Null|0150;Reggio Calabria|Null|Null;Rome|Null|Null");
    // Rows stored before a rule came are not checked again; new ones are.
    EXPECT_NE(Message([&] { Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, ZipCode) VALUES (20, 1, 'x', Null)"); })
                  .find("cannot contain a Null value"),
              std::string::npos);

    // A change the data does not allow is refused and leaves the table as it was.
    EXPECT_NE(Message([&] { Engine->Execute(u"ALTER TABLE RegionLocation ALTER COLUMN City TEXT(5)"); }).find("too small"),
              std::string::npos);
    EXPECT_EQ(Engine->FindTable(u"RegionLocation")->FindColumn(u"City")->Size, 20);
    Engine->Execute(u"ALTER TABLE RegionLocation DROP CONSTRAINT RegionRegionLocation");
    // Region 99 does not exist, so this row can be stored only while the relation is dropped. It
    // is there to make adding the relation again fail: unlike the NOT NULL rule above, a new
    // foreign key is checked against stored rows.
    Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City, ZipCode) VALUES (21, 99, 'x', '')");
    EXPECT_EQ(Message([&] {
                  TAdoxCatalog catalog(Engine);
                  catalog.Table(u"RegionLocation").AppendKey(Key(u"RegionRegionLocation", adKeyForeign, {u"RegionID"}, u"Region"));
              }),
              "Data in table 'RegionLocation' violates referential integrity rules with table 'Region'.");
    // The catalog carries out a change to a bound table at once, so the refused key must not be
    // left behind in the engine's model.
    EXPECT_EQ(Engine->FindTable(u"RegionLocation")->FindKey(u"RegionRegionLocation"), nullptr);
    Engine->Execute(u"DROP INDEX CityZip ON RegionLocation");
    Engine->Execute(u"ALTER TABLE RegionLocation DROP COLUMN Temp");
    // Rows 10, 11, 12 and 21 remain; row 20 was refused.
    EXPECT_EQ(Rows(Engine, u"SELECT Count(*) FROM RegionLocation"), "4");

    // The column order is a property of the table, changed in one step.
    TDaoDatabase dao(Engine);
    // RegionID keeps its position 1 and so ties with RegionLocationID, which stays ahead because
    // it came first before. The order becomes City, RegionLocationID, RegionID, ZipCode, as the
    // SELECT * below shows.
    dao.SetOrdinalPositions(u"RegionLocation", {{u"City", 0}, {u"RegionLocationID", 1}});
    EXPECT_EQ(dao.OrdinalPosition(u"RegionLocation", u"City"), 0);
    EXPECT_EQ(Rows(Engine, u"SELECT * FROM RegionLocation WHERE RegionLocationID = 10"), "Oslo|10|1|0150");
}

TEST_F(CatalogTest, AddsRequiredColumnsAndRelationsToTablesWithRows)
{
    // As the step to 1.2 does: stored rows get the new key column empty, the
    // relation comes at once, and the rows are filled afterwards.
    TAdoxCatalog catalog(Engine);
    // This table is bound to the catalog, so each append and property change below alters the file
    // straight away, with the three stored rows in place.
    TAdoxTable& location = catalog.Table(u"RegionLocation");
    TAdoxColumn home(u"HomeRegionID", TJetType::Long);
    home.SetProperty(u"Nullable", false);
    location.AppendColumn(home);
    // Region has no column Description2, so no unique index can back the relation. The next call
    // uses the same key name, which works only if this refusal left nothing behind.
    EXPECT_EQ(Message([&] { location.AppendKey(TAdoxKey{u"HomeRegion", adKeyForeign, {u"HomeRegionID"}, u"Region", {u"Description2"}, 0, 0}); }),
              "No unique index found for the referenced field of the primary table.");
    location.AppendKey(TAdoxKey{u"HomeRegion", adKeyForeign, {u"HomeRegionID"}, u"Region", {u"RegionID"}, 0, 0});
    // Repeats the setting on a bound column while its rows still hold nulls; the count that
    // follows shows that they stay null and raise no error.
    location.Column(u"HomeRegionID")->SetProperty(u"Nullable", false);
    EXPECT_EQ(Rows(Engine, u"SELECT Count(*) FROM RegionLocation WHERE HomeRegionID IS NULL"), "3");
    EXPECT_NE(Message([&] { Engine->Execute(u"INSERT INTO RegionLocation (RegionLocationID, RegionID, City) VALUES (30, 1, 'x')"); })
                  .find("cannot contain a Null value"),
              std::string::npos);
    EXPECT_NE(Message([&] { Engine->Execute(u"UPDATE RegionLocation SET HomeRegionID = 7"); }).find("related record is required"),
              std::string::npos);
    // The regions in use, 1 and 2, both exist, so this update meets the relation that refused
    // region 7 above.
    Engine->Execute(u"UPDATE RegionLocation SET HomeRegionID = RegionID");
    EXPECT_EQ(Rows(Engine, u"SELECT Count(*) FROM RegionLocation WHERE HomeRegionID = RegionID"), "3");
}

TEST_F(CatalogTest, KeepsSavedQueriesWithTheirJetText)
{
    auto dao = TDaoDatabase::OpenDatabase(FileName, false, false, u";pwd=pw");
    // The line breaks and the closing semicolon are deliberate: the catalog has to hand the text
    // back character for character.
    const WideString text = u"SELECT Region.Description, Count(RegionLocation.RegionLocationID) AS Places\r\nFROM Region LEFT JOIN "
                            u"RegionLocation ON Region.RegionID = RegionLocation.RegionID\r\nGROUP BY Region.Description;";
    dao->CreateQueryDef(u"_Places", text);
    dao->CreateQueryDef(u"_Clear", u"DELETE * FROM RegionLocation WHERE City = \"Rome\"");
    EXPECT_THROW(dao->CreateQueryDef(u"_Places", u"SELECT 1"), EOleException);
    dao->Close();
    // Opening the file again makes the checks read what was stored, not what the DAO object's
    // engine held in memory.
    Engine = TJetEngine::Open(FileName, u"pw", false);
    TAdoxCatalog catalog(Engine);
    // The kind of statement decides the list: the SELECT is a view, the DELETE a procedure.
    EXPECT_EQ(catalog.ViewNames(), std::vector<WideString>{u"_Places"});
    EXPECT_EQ(catalog.ProcedureNames(), std::vector<WideString>{u"_Clear"});
    EXPECT_EQ(catalog.CommandText(u"_Places"), text);
    // Region 1 has location 10 and region 2 has 11 and 12, hence the counts 1 and 2.
    EXPECT_EQ(Rows(Engine, u"SELECT * FROM _Places ORDER BY Description"), "North|1;South|2");
    catalog.SetCommandText(u"_Places", u"SELECT Description FROM Region WHERE RegionID = 2");
    EXPECT_EQ(Rows(Engine, u"SELECT * FROM [_Places]"), "South");
    catalog.DeleteQuery(u"_Places");
    EXPECT_TRUE(catalog.ViewNames().empty());
}

TEST_F(CatalogTest, CompactsInPlaceAndKeepsTheOriginalOnFailure)
{
    Engine->Execute(u"DELETE FROM RegionLocation");
    // CompactJetFile opens the file exclusively, so the fixture must give up its engine first.
    Engine.reset();
    const auto before = std::filesystem::file_size(Utf16ToUtf8(FileName));
    CompactJetFile(FileName, u"pw");
    Engine = TJetEngine::Open(FileName, u"pw", false);
    EXPECT_EQ(Rows(Engine, u"SELECT Description FROM Region ORDER BY 1"), "North;South");
    // The two are RegionID and CityZip; the primary key is not counted among the indexes.
    EXPECT_EQ(Engine->FindTable(u"RegionLocation")->Indexes.size(), 2u);
    Engine.reset();
    // Not larger is all that can be asked, since a file this small may have no pages to give back.
    EXPECT_LE(std::filesystem::file_size(Utf16ToUtf8(FileName)), before);

    // A wrong password leaves the file and its folder as they were.
    EXPECT_EQ(Message([&] { CompactJetFile(FileName, u"wrong"); }), "Not a valid password.");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
        ++files;
    // The temporary copy is made in this same folder, so one left behind would raise the count to
    // 2.
    EXPECT_EQ(files, 1u);

    // The replication object's form: to a new file with a new password.
    const WideString copy = Folder.WideFile("copy.zel");
    JetCompactDatabase(ConnectString(FileName, u"pw"), ConnectString(copy, u"new"));
    // The first call created the copy, so the same call now fails on the existing destination.
    EXPECT_EQ(Message([&] { JetCompactDatabase(ConnectString(FileName, u"pw"), ConnectString(copy, u"new")); }),
              "Database already exists.");
    EXPECT_EQ(Rows(TJetEngine::Open(copy, u"new", false), u"SELECT Count(*) FROM Region"), "2");

    const WideString backup = Folder.WideFile("backup.zel");
    Engine = TJetEngine::Open(FileName, u"pw", false);
    // The engine is left open on purpose, as a backup has to work on a database in use. The copy
    // opens with the source's password because the backup does not change it.
    BackupJetFile(FileName, backup);
    EXPECT_EQ(Rows(TJetEngine::Open(backup, u"pw", false), u"SELECT Count(*) FROM Region"), "2");
}

TEST_F(CatalogTest, LinksTablesOfAnotherFile)
{
    const WideString query = Folder.WideFile("query.mdb");
    TAdoxCatalog::Create(ConnectString(query, u""));
    auto engine = TJetEngine::Open(query, u"", false);
    TAdoxCatalog catalog(engine);
    TAdoxTable link(u"Region");
    // These properties are set while the table is new; together they name the other file, the
    // table in it and the password to open it with.
    link.SetProperty(u"Jet OLEDB:Create Link", true);
    link.SetProperty(u"Jet OLEDB:Link Datasource", FileName);
    link.SetProperty(u"Jet OLEDB:Remote Table Name", u"Region");
    link.SetProperty(u"Jet OLEDB:Link Provider String", u"MS Access;PWD=pw");
    catalog.AppendTable(link);
    EXPECT_EQ(Rows(engine, u"SELECT Description FROM Region ORDER BY RegionID"), "North;South");
    // A second engine reads the link from the file, which shows that the source, the remote name
    // and the password were stored and not just kept in memory.
    engine = TJetEngine::Open(query, u"", false);
    TAdoxCatalog reopened(engine);
    EXPECT_EQ(reopened.TableNames(), std::vector<WideString>{u"Region"});
    EXPECT_EQ(reopened.Table(u"Region").Property(u"Jet OLEDB:Link Datasource").AsWideString(), FileName);
    EXPECT_EQ(Rows(engine, u"SELECT Count(*) FROM Region"), "2");
}

/*
 * Runs the data set against a real Jet database file made anew for each test. The fixture creates
 * a Contact table with three rows and opens it as a direct table, so defaults, index definitions
 * and the schema cache are already filled when a test begins. The tests then cover new records,
 * unchanged writes, searching through the clone, calculated fields in a lookup, the life of the
 * cache and searching under a filter.
 */
#include "OrvADODataSetQV.h"

#include "Clock.h"
#include "DateUtils.h"
#include "OrvQVDBUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

class OrvADODataSetQVTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WideString file = Folder.WideFile("qv.zel");
        TJetEngine::Create(file, u"pw");
        Connection.SetConnectionString(MakeMDBConnectString(file, u"pw", false));
        Connection.Open();
        for (const char16_t* sql : {
                 // The columns cover the different kinds of default: doubled quotes, single
                 // quotes, Yes, a number, Date() and, in Odd, an expression that is not evaluated.
                 // Home City has a space to test the brackets. Two rows share Level 2, and Smith
                 // is the beginning of Smithers.
                 u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, "
                 u"LastName TEXT(50) NOT NULL DEFAULT \"Doe \"\"Jr\"\"\", FirstName TEXT(25) NOT NULL DEFAULT 'x', "
                 u"Notes MEMO, Active BIT NOT NULL DEFAULT Yes, Level LONG NOT NULL DEFAULT 3, "
                 u"Created DATETIME NOT NULL DEFAULT Date(), Odd TEXT(10) DEFAULT Left(\"abc\", 1), [Home City] TEXT(20))",
                 u"INSERT INTO Contact VALUES (1, 'O''Brien', 'Pat', 'note', True, 1, 0, Null, 'Cork')",
                 u"INSERT INTO Contact VALUES (2, 'Smith', 'Ann', Null, False, 2, 0, Null, 'New York')",
                 u"INSERT INTO Contact VALUES (3, 'Smithers', 'Al', Null, False, 2, 0, Null, Null)",
             })
            Connection.Execute(sql);
        Data.SetConnection(&Connection);
        Data.SetCommandText(u"Contact");
        Data.SetCommandType(cmdTableDirect);
        // With the primary index current, an exact Locate on ContactID can take the Seek path.
        Data.SetIndexName(u"ContactID");
        Data.Open();
    }

    // Members are destroyed in reverse order: the data set goes before its connection, and the
    // folder with the file goes last.
    TTempFolder Folder;
    TADOConnection Connection{nullptr};
    TOrvADODataSetQV Data{nullptr};
};

} // namespace

TEST_F(OrvADODataSetQVTest, FillsNewRecordsWithTheSchemaDefaults)
{
    // The clock stands at 18:00 (0.75 of a day). Created is expected to be the bare date, which
    // tells Date() from Now().
    TFixedClock clock(EncodeDate(2008, 8, 8) + 0.75);
    Data.Append();
    EXPECT_FALSE(Data.Modified()); // can be cancelled without a prompt
    EXPECT_EQ(Data.FieldByName(u"LastName")->AsString(), u"Doe \"Jr\"");
    EXPECT_EQ(Data.FieldByName(u"FirstName")->AsString(), u"x");
    EXPECT_TRUE(Data.FieldByName(u"Active")->AsBoolean());
    EXPECT_EQ(Data.FieldByName(u"Level")->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(Data.FieldByName(u"Created")->AsDateTime(), EncodeDate(2008, 8, 8));
    EXPECT_EQ(Data.DefaultExpression(Data.FieldByName(u"Odd")), u"Left(\"abc\", 1)");
    EXPECT_TRUE(Data.FieldByName(u"Odd")->IsNull()); // never run as SQL
    EXPECT_TRUE(Data.FieldByName(u"ContactID")->Required());
    // Active is NOT NULL too, but a Jet boolean is not made required.
    EXPECT_FALSE(Data.FieldByName(u"Active")->Required());
    // ContactID is required and has no default, so it needs a value before Post; three rows then
    // become four.
    Data.FieldByName(u"ContactID")->SetAsInteger(9);
    Data.Post();
    EXPECT_EQ(Data.RecordCount(), 4);
}

TEST_F(OrvADODataSetQVTest, LeavesEqualValuesAlone)
{
    TField* notes = Data.FieldByName(u"Notes");
    EXPECT_EQ(notes->DataType(), ftWideString);
    EXPECT_EQ(notes->AsString(), u"note");
    Data.Edit();
    // Both values equal those stored in row 1, so neither write reaches the record.
    Data.FieldByName(u"LastName")->SetAsString(u"O'Brien");
    Data.FieldByName(u"Level")->SetAsInteger(1);
    EXPECT_FALSE(Data.Modified());
    notes->SetAsString(u"ノート");
    EXPECT_TRUE(Data.Modified());
    Data.Post();
    // Moving to row 2 and back makes the note be read again from the posted record. Row 2 also
    // shows that a null memo still reads as null.
    Data.Next();
    EXPECT_TRUE(Data.FieldByName(u"Notes")->IsNull());
    Data.First();
    EXPECT_EQ(Data.FieldByName(u"Notes")->AsString(), u"ノート");
}

TEST_F(OrvADODataSetQVTest, LocatesAndLooksUpThroughAClone)
{
    EXPECT_EQ(Data.Lookup(u"LastName", Variant(u"O'Brien"), u"FirstName").AsWideString(), u"Pat");
    EXPECT_TRUE(Data.Lookup(u"LastName", Variant(u"Nobody"), u"FirstName").IsNull());
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 1); // Lookup does not move

    // The key differs from the stored text in case. Smithers fits the pattern as well, but Smith
    // comes first in the order.
    EXPECT_TRUE(Data.Locate(u"LastName", Variant(u"smith"), loPartialKey));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 2);
    EXPECT_TRUE(Data.Locate(u"LastName;FirstName", VarArrayOf({Variant(u"Smith"), Variant(u"A")}), loPartialKey));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 2);
    // Only the last field is partial: "Smi" must equal LastName in full and finds nothing,
    // although Smithers with Al is there.
    EXPECT_FALSE(Data.Locate(u"LastName;FirstName", VarArrayOf({Variant(u"Smi"), Variant(u"Al")}), loPartialKey));
    EXPECT_TRUE(Data.Locate(u"Home City", Variant(u"new york"), 0));
    EXPECT_TRUE(Data.Locate(u"ContactID", Variant(3), 0)); // through the index
    EXPECT_EQ(Data.FieldByName(u"LastName")->AsString(), u"Smithers");
    // The text holds both delimiters, so the apostrophe is doubled.
    EXPECT_EQ(TOrvADODataSetQV::FieldCriterion(Data.FieldByName(u"Home City"), Variant(u"O'Neil#1"), false),
              u"([Home City]='O''Neil#1')");

    ASSERT_EQ(Data.IndexDefs().size(), 1u);
    EXPECT_TRUE(Data.IndexDefs()[0].Primary);
    WideString table, column;
    Data.GetFieldBaseInfo(Data.FieldByName(u"Home City"), table, column);
    EXPECT_EQ(table + u"." + column, u"Contact.Home City");
}

TEST_F(OrvADODataSetQVTest, LookupComputesTheCalculatedFieldsOfTheFoundRow)
{
    TOrvADODataSetQV data{nullptr};
    data.SetConnection(&Connection);
    data.SetCommandText(u"SELECT ContactID, Level FROM Contact ORDER BY ContactID");
    // The fields are made by hand before Open because Score has no column in the query. They are
    // owned by the data set.
    auto* id = new TIntegerField(&data);
    id->SetFieldName(u"ContactID");
    id->SetDataSet(&data);
    auto* level = new TIntegerField(&data);
    level->SetFieldName(u"Level");
    level->SetDataSet(&data);
    auto* score = new TIntegerField(&data);
    score->SetFieldName(u"Score");
    score->SetFieldKind(fkCalculated);
    score->SetDataSet(&data);
    data.OnCalcFields = [&](TDataSet*) {
        EXPECT_EQ(data.State(), dsCalcFields);
        score->SetAsInteger(id->AsInteger() * 10 + level->AsInteger());
    };
    data.Open();

    // Row 3 has Level 2, so Score is 3 * 10 + 2 = 32; row 2 gives 22 in the same way. Two result
    // fields come back as an array in the order asked for.
    EXPECT_EQ(data.Lookup(u"ContactID", Variant(3), u"Score").AsInteger(), 32);
    const Variant both = data.Lookup(u"ContactID", Variant(2), u"Level;Score");
    ASSERT_TRUE(both.IsArray());
    EXPECT_EQ(both[both.LowBound()].AsInteger(), 2);
    EXPECT_EQ(both[both.LowBound() + 1].AsInteger(), 22);
    EXPECT_TRUE(data.Lookup(u"ContactID", Variant(7), u"Score").IsNull());
    // The current record and its calculated value are untouched.
    EXPECT_EQ(id->AsInteger(), 1);
    // Still row 1 with Level 1: 1 * 10 + 1 = 11. The lookup put the calculated value back as it
    // was.
    EXPECT_EQ(score->AsInteger(), 11);
    EXPECT_EQ(data.State(), dsBrowse);
}

TEST_F(OrvADODataSetQVTest, TheSchemaCacheLivesAsLongAsTheConnection)
{
    TOrvADOSchemaCache* cache = GetSchemaCache(&Connection);
    EXPECT_EQ(GetSchemaCache(&Connection), cache);
    // One table is already cached, because opening the data set in SetUp read the columns of
    // Contact.
    EXPECT_EQ(cache->Count(), 1);
    Connection.Close();
    // Closing empties the cache but does not destroy it, so the pointer stays usable below.
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_FALSE(Data.Active());
    Data.Open(); // opens the connection again and reads the schema again
    EXPECT_EQ(cache->Count(), 1);
}

TEST_F(OrvADODataSetQVTest, LocateFindsNoRowThatTheFilterHides)
{
    Data.SetFilterText(u"Level = 2");
    Data.SetFiltered(true);
    ASSERT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 2);
    // O'Brien has Level 1: the clone finds the row, but the filtered data set cannot go to it, so
    // Locate must fail and leave the current record alone.
    EXPECT_FALSE(Data.Locate(u"LastName", Variant(u"O'Brien"), 0));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 2); // stays where it was
    EXPECT_FALSE(Data.Eof());
    EXPECT_TRUE(Data.Locate(u"LastName", Variant(u"Smithers"), 0));
    EXPECT_EQ(Data.FieldByName(u"ContactID")->AsInteger(), 3);
}

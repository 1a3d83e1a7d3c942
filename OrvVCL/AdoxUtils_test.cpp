/*
 * Checks the table routines at three points: the in-memory model they leave, the SQL text waiting
 * in the shared queue, and the database after PerformCommands has run that queue. The fixture
 * gives each test a new Jet file in a temporary folder and a catalog opened on it. Because the
 * queue is static and outlives a test, it is emptied before and after each one. Tests that run the
 * queue append their table to the catalog first.
 */
#include "AdoxUtils.h"

#include "AdoConnection.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Copies the waiting commands in order without removing them, so a whole queue can be compared in
// one expectation and shows as readable text when it differs.
std::vector<std::string> Queue()
{
    std::vector<std::string> out;
    for (int i = 0; i < SQLCommands().Count(); ++i)
        out.push_back(Utf16ToUtf8(SQLCommands().Strings(i)));
    return out;
}

class AdoxUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SQLCommands().Clear();
        FileName = Folder.WideFile("test.zel");
        // Not exclusive, because some tests open the same file a second time while Catalog still
        // holds it.
        ConnectionString = MakeMDBConnectString(FileName, u"pw", false);
        // The file has to exist before the engine below can open it.
        TAdoxCatalog::Create(ConnectionString);
        Catalog = std::make_unique<TAdoxCatalog>(TJetEngine::Open(FileName, u"pw", false));
    }
    void TearDown() override { SQLCommands().Clear(); }

    // Declared first and so destroyed last: Catalog is gone before the destructor of the folder
    // runs.
    TTempFolder Folder;
    WideString FileName;
    WideString ConnectionString;
    std::unique_ptr<TAdoxCatalog> Catalog;
};

} // namespace

TEST_F(AdoxUtilsTest, ColumnKindsSetTheirAttributesAndQueueTheirCommands)
{
    struct TCase {
        const char* Name;
        std::function<void(TAdoxTable&)> Add;
        TJetType Type;
        // Compared only for text columns. The Boolean cases therefore say 0 although
        // AddBooleanColumn passes 2.
        int Size;
        bool Nullable;
        bool AllowZeroLength;
        std::vector<std::string> Queued;
    };
    // Each case must add a column C to the table T it is given, since the loop looks the column up
    // by that name and the expected commands spell out both names.
    const TCase cases[] = {
        {"standard text", [](TAdoxTable& t) { AddStandard_String(t, u"C", 25); }, TJetType::Text, 25, false, true,
         {"ALTER TABLE [T] ALTER [C] SET DEFAULT \"\""}},
        {"required text", [](TAdoxTable& t) { AddRequired_String(t, u"C", 15); }, TJetType::Text, 15, false, false, {}},
        {"standard memo", [](TAdoxTable& t) { AddStandard_Memo(t, u"C"); }, TJetType::Memo, 0, false, true,
         {"ALTER TABLE [T] ALTER [C] SET DEFAULT \"\""}},
        {"required memo", [](TAdoxTable& t) { AddRequired_Memo(t, u"C"); }, TJetType::Memo, 0, false, false, {}},
        {"old memo", [](TAdoxTable& t) { AddStandard_Memo_Old(t, u"C"); }, TJetType::Memo, 0, true, true, {}},
        {"blob", [](TAdoxTable& t) { Add_Blob_Column(t, u"C"); }, TJetType::Binary, 0, true, false, {}},
        {"required Boolean with default", [](TAdoxTable& t) { AddBooleanColumn(t, u"C", false, u"True"); },
         TJetType::Boolean, 0, false, false,
         {"ALTER TABLE [T] ALTER [C] SET DEFAULT True", "ALTER TABLE [T] ALTER [C] LOGICAL NOT NULL"}},
        {"nullable Boolean", [](TAdoxTable& t) { AddBooleanColumn(t, u"C", true, u""); }, TJetType::Boolean, 0, true,
         false, {}},
        {"date", [](TAdoxTable& t) { AddDateColumn(t, u"C", false, u"Date()"); }, TJetType::DateTime, 0, false, false,
         {"ALTER TABLE [T] ALTER [C] SET DEFAULT Date()"}},
        {"integer", [](TAdoxTable& t) { AddIntegerColumn(t, u"C", true, u""); }, TJetType::Long, 0, true, false, {}},
        {"small integer", [](TAdoxTable& t) { AddSmallIntColumn(t, u"C", false, u"0"); }, TJetType::Integer, 0, false,
         false, {"ALTER TABLE [T] ALTER [C] SET DEFAULT 0"}},
        {"currency", [](TAdoxTable& t) { AddCurrencyColumn(t, u"C", false, u"0"); }, TJetType::Currency, 0, false, false,
         {"ALTER TABLE [T] ALTER [C] SET DEFAULT 0"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without this, the commands of the previous case would show up in the comparison for this
        // one.
        SQLCommands().Clear();
        // The table never reaches the catalog, so the model shows just what the routine itself has
        // set.
        TAdoxTable table(u"T");
        c.Add(table);
        const TJetColumn* column = table.Model().FindColumn(u"C");
        // Fatal, because the lines below read through the pointer. A failure here ends the whole
        // test, including the cases not yet run.
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->Type, c.Type);
        if (c.Type == TJetType::Text) {
            EXPECT_EQ(column->Size, c.Size);
        }
        EXPECT_EQ(column->Nullable, c.Nullable);
        EXPECT_EQ(column->AllowZeroLength, c.AllowZeroLength);
        // Defaults come only through the queue.
        EXPECT_TRUE(column->Default.empty());
        EXPECT_EQ(Queue(), c.Queued);
    }
}

TEST_F(AdoxUtilsTest, ListTableStartsWithKeyTimeStampAndUniqueDescription)
{
    auto table = Start_List_Table(u"Appeal", 50);
    const TJetTable& model = table->Model();
    // Fatal as well, since the columns are read by index from here on.
    ASSERT_EQ(model.Columns.size(), 3u);
    EXPECT_EQ(model.Columns[0].Name, u"AppealID");
    EXPECT_FALSE(model.Columns[0].Nullable);
    EXPECT_FALSE(model.Columns[0].AutoIncrement);
    EXPECT_EQ(model.Columns[1].Name, u"LastEdit");
    EXPECT_EQ(model.Columns[2].Name, u"Description");
    ASSERT_NE(model.PrimaryKey(), nullptr);
    EXPECT_EQ(model.PrimaryKey()->Name, u"AppealID");
    ASSERT_NE(model.FindKey(u"Description"), nullptr);
    EXPECT_EQ(model.FindKey(u"Description")->Type, jkUnique);
    // Only LastEdit brings a default. The key column and Description are added with an empty one,
    // so a single command waits for three columns.
    EXPECT_EQ(Queue(), std::vector<std::string>{"ALTER TABLE [Appeal] ALTER [LastEdit] SET DEFAULT Now()"});
    // The temporary table lives until the end of this statement, long enough for its model to be
    // read.
    EXPECT_TRUE(StartIDTable(u"Counter", true)->Model().Columns[0].AutoIncrement);
}

TEST_F(AdoxUtilsTest, IndexSortOrdersReachOnlyTheFirstColumns)
{
    auto table = StartIDTable(u"History", false);
    AddIntegerColumn(*table, u"ContactID", false, u"");
    AddDateColumn(*table, u"WhenArchived", false, u"");
    AddIndex(*table, u"contact_when", {u"WhenArchived", u"ContactID"}, {adSortDescending}, true, adIndexNullsAllow);
    const TJetIndex* index = table->Model().FindIndex(u"contact_when");
    ASSERT_NE(index, nullptr);
    // One order was given for two columns: WhenArchived is descending as asked, and ContactID
    // falls back to ascending.
    EXPECT_EQ(index->Descending, (std::vector<bool>{true, false}));
    EXPECT_TRUE(index->Unique);
    EXPECT_FALSE(index->NullsDisallowed);
    EXPECT_THROW(AddIndex(*table, u"none", {}, {}, false, adIndexNullsAllow), EOrvInternalError);
    EXPECT_THROW(AddUniqueKey(*table, u"none", {}), EOrvInternalError);
}

TEST_F(AdoxUtilsTest, VerifyNoCommandsRefusesLeftovers)
{
    EXPECT_NO_THROW(VerifyNoCommands());
    // The text does not matter here, as only the count is checked and the command is never run.
    SQLCommands().Add(u"UPDATE T SET C = 1");
    try {
        VerifyNoCommands();
        FAIL() << "no error";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: SQLCommands have not been executed. Can't ClearCommands.");
    }
}

TEST_F(AdoxUtilsTest, PerformCommandsAppliesTheQueueInOrder)
{
    auto table = StartOrvTable(u"T");
    AddStandard_String(*table, u"Name", 25);
    AddBooleanColumn(*table, u"Flag", false, u"True");
    // The table has to be in the file before the queue runs, because the commands find it there by
    // name.
    Catalog->AppendTable(*table);
    // The defaults of LastEdit, Name and Flag make three; the LOGICAL NOT NULL of Flag is the
    // fourth.
    ASSERT_EQ(SQLCommands().Count(), 4);
    PerformCommands(ConnectionString);
    EXPECT_EQ(SQLCommands().Count(), 0);

    // Read back through a connection of its own: the commands ran on another.
    const auto engine = TJetEngine::Open(FileName, u"pw", false);
    const TJetTable* model = engine->FindTable(u"T");
    EXPECT_EQ(model->FindColumn(u"LastEdit")->Default, u"Now()");
    EXPECT_EQ(model->FindColumn(u"Name")->Default, u"\"\"");
    EXPECT_EQ(model->FindColumn(u"Flag")->Default, u"True");
    // AddColumn had already asked for a required column, but this result depends on the queued
    // LOGICAL NOT NULL as well.
    EXPECT_FALSE(model->FindColumn(u"Flag")->Nullable);
}

TEST_F(AdoxUtilsTest, FailingCommandNamesItsPositionAndEmptiesTheQueue)
{
    auto table = StartIDTable(u"T", false);
    // Columns with an empty default queue nothing, so the four AddDefaultSQL calls below take
    // positions 0 to 3.
    AddIntegerColumn(*table, u"A", false, u"");
    AddIntegerColumn(*table, u"B", false, u"");
    AddIntegerColumn(*table, u"C", false, u"");
    Catalog->AppendTable(*table);
    AddDefaultSQL(*table, u"A", u"1");
    AddDefaultSQL(*table, u"B", u"2");
    // Position 2 names a column that T does not have. The commands around it show what a failure
    // does: A and B keep their new defaults, and C is never reached.
    AddDefaultSQL(*table, u"Missing", u"3");
    AddDefaultSQL(*table, u"C", u"4");

    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(ConnectionString);
    connection.Open();
    try {
        PerformCommands(&connection);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(Utf16ToUtf8(e.Message()),
                  "Command[2] = ALTER TABLE [T] ALTER [Missing] SET DEFAULT 3;\r\n"
                  "Field 'Missing' doesn't exist in destination table 'T'.");
    }
    EXPECT_EQ(SQLCommands().Count(), 0);
    const TJetTable* model = connection.Engine()->FindTable(u"T");
    EXPECT_EQ(model->FindColumn(u"A")->Default, u"1");
    EXPECT_EQ(model->FindColumn(u"B")->Default, u"2");
    EXPECT_TRUE(model->FindColumn(u"C")->Default.empty());

    // A database that cannot be opened drops the queue too, so the next
    // creation is not refused for commands that can never run.
    AddDefaultSQL(*table, u"A", u"5");
    // No file of this name was created, so the error comes from opening the connection, before a
    // single command is run.
    EXPECT_THROW(PerformCommands(MakeMDBConnectString(Folder.WideFile("missing.zel"), u"pw", false)), Exception);
    EXPECT_EQ(SQLCommands().Count(), 0);
}

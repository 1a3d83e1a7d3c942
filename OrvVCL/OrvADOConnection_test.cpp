/*
 * Checks the Jet file connection against a real database in a temporary folder: connecting,
 * listing tables, compacting, prompting for a file and opening data sets automatically. The
 * fixture builds the file, closes it and names it again, so a test starts from a closed connection
 * that knows its file. Where rows matter after a compaction, they are counted through a second
 * connection, which also shows that the file and its password still work. Prompts are answered by
 * handlers the tests install, and TearDown restores the global state they change.
 */
#include "OrvADOConnection.h"

#include "AdoxCatalog.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "Forms.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFlashMsg.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// A connection whose n-th rename during a compaction fails.
class TFailingRenameConnection : public TOrvMdbConnection {
public:
    using TOrvMdbConnection::TOrvMdbConnection;
    // Compared with a call count that starts at 1, so 0 never matches and every rename goes
    // through, as for the fixture's own connection.
    int FailingRename = 0;

protected:
    bool RenameDatabaseFile(const WideString& OldName, const WideString& NewName) override
    {
        // The count advances on every call, and a failing call returns false without touching the
        // files. With FailingRename 2, call 1 compares 1 and renames, call 2 compares 2 and fails,
        // and a call 3 would rename again, so a restoring rename is not blocked.
        return ++FRenames != FailingRename && TOrvMdbConnection::RenameDatabaseFile(OldName, NewName);
    }

private:
    // Runs on for the life of the object and is not reset by a compaction, so each failure case
    // needs a new connection.
    int FRenames = 0;
};

// A database file with one small table, and a closed connection set on it.
class MdbConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSuppressFlashMessages(true);
        File = Folder.WideFile("data.zel");
        TAdoxCatalog::Create(MakeMDBConnectString(File, u"pw", false));
        Connection.SetPassword(u"pw");
        Connection.SetMdbFileName(File);
        Connection.Open();
        Connection.Execute(u"CREATE TABLE Item (ItemID LONG NOT NULL CONSTRAINT ItemID PRIMARY KEY, Notes MEMO)");
        // Rows deleted again leave free pages for a compaction to drop.
        const WideString notes(2000, u'x');
        // One transaction commits the 200 inserts together instead of row by row.
        Connection.BeginTrans();
        for (int i = 1; i <= 200; ++i)
            Connection.Execute(u"INSERT INTO Item (ItemID, Notes) VALUES (" + IntToStr(i) + u", '" + notes + u"')");
        Connection.CommitTrans();
        // Keeps the rows 1 to 3, which is the 3 that ItemCount is expected to return.
        Connection.Execute(u"DELETE FROM Item WHERE ItemID > 3");
        Connection.Close();
        // Closing has emptied MdbFileName, so the name must be set again before a test can open
        // the connection.
        Connection.SetMdbFileName(File);
        // The handler found here is kept for TearDown; tests that expect a prompt install their
        // own.
        PreviousHandler = SetPromptHandler(nullptr);
    }

    void TearDown() override
    {
        SetPromptHandler(PreviousHandler);
        // A test's handler captures its local variables by reference, so it must not stay
        // installed after the test.
        Application()->OnException = nullptr;
        SetSuppressFlashMessages(false);
    }

    // The file names in the folder, sorted.
    std::vector<std::string> FolderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives no fixed order; sorting makes the comparison with a literal
        // list reliable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The rows of Item as read through a fresh connection.
    int ItemCount() const
    {
        // Local to the call, so it is gone on return and does not keep the file open for the next
        // step.
        TOrvMdbConnection reader(nullptr);
        reader.SetPassword(u"pw");
        reader.SetMdbFileName(File);
        reader.Open();
        Variant count;
        GetSqlResult(&reader, u"SELECT COUNT(*) FROM Item", count);
        return count.AsInteger();
    }

    // Declared before Connection and therefore destroyed after it: the folder object outlives the
    // connection that may have a file open in it.
    TTempFolder Folder;
    WideString File;
    TFailingRenameConnection Connection{nullptr};
    TPromptHandler PreviousHandler;
};

} // namespace

TEST_F(MdbConnectionTest, ConnectingWithoutAnExistingFileFailsBeforeTheProviderIsAsked)
{
    const struct {
        WideString FileName;
        WideString Message;
    } cases[] = {
        {u"", u"No file was specified to open."},
        {Folder.WideFile("none.zel"), u"File \"" + Folder.WideFile("none.zel") + u"\" doesn't exist."},
    };
    // Only EOrvGeneralError is caught, so an error from the provider itself would escape and fail
    // the test.
    for (const auto& c : cases) {
        Connection.SetMdbFileName(c.FileName);
        try {
            Connection.Open();
            ADD_FAILURE() << "opened " << Utf16ToUtf8(c.FileName);
        } catch (const EOrvGeneralError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_FALSE(Connection.Connected());
    }
}

TEST_F(MdbConnectionTest, ConnectAndDisconnectAreBroadcastAndAClosedConnectionHasNoFile)
{
    std::vector<std::string> heard;
    TOrvDataChangeNotifier notifier(nullptr);
    notifier.SetOrvConnection(&Connection);
    notifier.OnConnectionChange = [&](TObject*) {
        // Reads the state at the moment of the broadcast, which fixes the order of name, connected
        // state and notification.
        heard.push_back(std::string(Connection.Connected() ? "open " : "closed ") + Utf16ToUtf8(Connection.ConnectionName()));
    };
    Connection.Open();
    EXPECT_NE(Connection.ConnectionString().find(u"Database Password=pw"), WideString::npos);
    Connection.Close();
    // Nothing follows the space in the second entry because the file name is emptied before the
    // disconnect is broadcast.
    EXPECT_EQ(heard, (std::vector<std::string>{"open " + Utf16ToUtf8(File), "closed "}));
    EXPECT_EQ(Connection.MdbFileName(), u"");
    EXPECT_EQ(Connection.ConnectionString(), u"");
}

TEST_F(MdbConnectionTest, ListsTableNamesByKind)
{
    auto names = std::make_unique<TOrvStringList>();
    EXPECT_THROW(Connection.GetTableNames(names.get(), tkTable), EOleException);
    Connection.Open();
    Connection.GetTableNames(names.get(), tkTable);
    EXPECT_EQ(names->Text(), u"Item\r\n");
    // Reuses the filled list: a count of 0 also shows that the earlier Item was cleared.
    Connection.GetTableNames(names.get(), tkView | tkLink);
    EXPECT_EQ(names->Count(), 0);
    Connection.GetTableNames(names.get(), tkTable | tkSystemTable);
    EXPECT_GT(names->Count(), 1);
    EXPECT_EQ(names->IndexOf(u"Item"), 0);
    // The literal puts the month first and has no leading zeros: 7 March 2005 becomes 3/7/2005.
    EXPECT_EQ(Connection.DateToSQL(EncodeDate(2005, 3, 7)), u"#3/7/2005#");
}

TEST_F(MdbConnectionTest, CompactionReplacesTheFileAndReopens)
{
    Connection.Open();
    const auto sizeBefore = std::filesystem::file_size(Folder.File("data.zel"));
    Connection.CompactDB();
    EXPECT_TRUE(Connection.Connected());
    EXPECT_EQ(Connection.MdbFileName(), File);
    // The pages freed by the 197 deleted rows are what makes the file smaller.
    EXPECT_LT(std::filesystem::file_size(Folder.File("data.zel")), sizeBefore);
    // A single file means that no temporary or set-aside copy is left behind.
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"data.zel"});
    Connection.Close();
    EXPECT_EQ(ItemCount(), 3); // and the password still opens it
}

// Failing rename 1 stops the original from being moved aside; failing rename 2 stops the compacted
// file from taking its place, when the original has to be moved back. Both must end with the same
// single file and its 3 rows.
TEST_F(MdbConnectionTest, AFailedRenameLeavesTheDatabaseIntactUnderItsOwnName)
{
    const struct {
        int FailingRename;
        const char16_t* Message;
    } cases[] = {
        {1, u"Could not remove uncompacted database."},
        {2, u"Could not restore compacted database."},
    };
    for (const auto& c : cases) {
        TFailingRenameConnection connection(nullptr);
        connection.FailingRename = c.FailingRename;
        connection.SetPassword(u"pw");
        connection.SetMdbFileName(File);
        connection.Open();
        try {
            connection.CompactDB();
            ADD_FAILURE() << "compacted";
        } catch (const EOrvGeneralError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The connection was open before CompactDB, but a failed compaction leaves it closed.
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(FolderFiles(), std::vector<std::string>{"data.zel"});
        EXPECT_EQ(ItemCount(), 3);
    }
}

TEST_F(MdbConnectionTest, CompactionAsksForAFileWhenNoneIsSet)
{
    Connection.SetMdbFileName(u"");
    std::vector<TPromptRequest> asked;
    SetPromptHandler([&](const TPromptRequest& r) {
        asked.push_back(r);
        // The request is recorded before the size is tested, so the first prompt sees 1 and is
        // cancelled, and the second sees 2 and gets the file.
        return asked.size() == 1 ? TPromptAnswer(IDCANCEL) : TPromptAnswer(IDOK, {File});
    });
    Connection.CompactDB(); // cancelled: nothing happens
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TPromptKind::OpenFile);
    EXPECT_EQ(asked[0].Filter, u"Access Database (*.mdb)|*.mdb");
    // Taken between the two calls, so a later difference can only come from the second one.
    const auto modified = std::filesystem::last_write_time(Folder.File("data.zel"));

    Connection.CompactDB(); // the chosen file is compacted; the connection stays closed
    EXPECT_FALSE(Connection.Connected());
    EXPECT_NE(std::filesystem::last_write_time(Folder.File("data.zel")), modified);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"data.zel"});
    EXPECT_EQ(ItemCount(), 3);
}

TEST_F(MdbConnectionTest, PromptToOpenOpensTheChosenFileFromTheCurrentFolder)
{
    TPromptRequest asked;
    SetPromptHandler([&](const TPromptRequest& r) {
        asked = r;
        return TPromptAnswer(IDOK, {File});
    });
    Connection.PromptToOpen();
    // The dialog starts in the folder of the file that SetUp named.
    EXPECT_EQ(asked.InitialDir, Folder.WidePath());
    EXPECT_TRUE(Connection.Connected());
    EXPECT_EQ(Connection.MdbFileName(), File);
}

TEST_F(MdbConnectionTest, AutoOpenRecordsetsOpensEveryDataSetOnceWhileFlashing)
{
    Connection.SetAutoOpenRecordsets(true);
    TADODataSet first(nullptr), second(nullptr);
    int opens = 0;
    for (TADODataSet* d : {&first, &second}) {
        d->SetConnection(&Connection);
        d->SetCommandText(u"SELECT * FROM Item");
        d->AfterOpen = [&](TDataSet*) { ++opens; };
    }
    WideString flash;
    TOrvDataChangeNotifier notifier(nullptr);
    notifier.SetOrvConnection(&Connection);
    notifier.OnConnectionChange = [&](TObject*) {
        // The broadcast arrives during the connect or disconnect, while the flash form is still
        // among the application's components; after the call it would be too late to look.
        for (int i = 0; i < Application()->ComponentCount(); ++i)
            if (auto* f = dynamic_cast<TOrvFlashForm*>(Application()->Components(i)))
                flash = f->Text();
    };
    second.Open(); // brings the connection up, which opens the first
    EXPECT_TRUE(first.Active());
    EXPECT_TRUE(second.Active());
    // Opening second starts the connect, which opens both data sets, second included. A count of 2
    // rather than 3 shows that second is not opened again when its own Open carries on.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(flash, u"Opening Database...");
    Connection.Close();
    EXPECT_EQ(flash, u"Closing Database...");
    EXPECT_FALSE(first.Active());
}

TEST_F(MdbConnectionTest, ADataSetThatFailsToOpenIsShownAndTheConnectEndsSilently)
{
    Connection.SetAutoOpenRecordsets(true);
    TADODataSet good(nullptr), bad(nullptr);
    good.SetConnection(&Connection);
    good.SetCommandText(u"SELECT * FROM Item");
    bad.SetConnection(&Connection);
    bad.SetCommandText(u"SELECT * FROM Missing");
    std::vector<std::string> shown;
    Application()->OnException = [&](TObject* Sender, const std::exception& E) {
        EXPECT_EQ(Sender, &Connection);
        shown.push_back(dynamic_cast<const EAbort*>(&E) ? "abort" : "error");
    };
    EXPECT_THROW(Connection.Open(), EAbort);
    // The handler gets the data set's error once; the EAbort that follows only unwinds the caller
    // and is not shown.
    EXPECT_EQ(shown, std::vector<std::string>{"error"});
    EXPECT_FALSE(Connection.Connected());
    EXPECT_FALSE(good.Active());
    // The failed connect closes the connection again, and that empties the name as any disconnect
    // does.
    EXPECT_EQ(Connection.MdbFileName(), u"");
}

/*
 * Runs the creation of partner databases against real files in a temporary folder, with the
 * contact editor and the prompts replaced by scripted answers. The fixture pins the clock, sets
 * the program version and installs both handlers, and its destructor puts the previous ones back.
 * The tests then follow one promise from several sides: the target's name holds either the bytes
 * that were there before or a complete database. They check this after a success, after an error,
 * through the prompt with the target open, and after a kill at a random moment.
 */
#include "ZelNewDatabase.h"

#include "AdoxUtils.h"
#include "JetFileImage.h"
#include "OrvKivDatabase.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "UpgradeSql.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The user's part: types a name into the first-contact editor and stores it
// under the key the editor was given.
void ScriptedFirstContact(IContactTable* Table, Integer ContactID, const WideString& RegistryKey, bool IsOrganization)
{
    EXPECT_EQ(RegistryKey, u"Software\\Orv\\OrvZel");
    EXPECT_FALSE(IsOrganization);
    // The editor gets only the interface, while writing a row needs the concrete table. A failed
    // ASSERT returns from this function alone, so the creation under test would go on without a
    // contact.
    auto* contacts = dynamic_cast<TOrvContactTable*>(Table);
    ASSERT_NE(contacts, nullptr);
    contacts->Append();
    contacts->SetQID(ContactID);
    SetAsWideString(contacts->FieldByName(u"FirstName"), u"Pat");
    SetAsWideString(contacts->FieldByName(u"LastName"), u"Doe");
    for (const char16_t* column : {u"HomeCountryID", u"BusinessCountryID", u"OtherCountryID"})
        contacts->FieldByName(column)->SetAsInteger(840);
    contacts->Post();
}

class NewDatabaseTest : public ::testing::Test {
protected:
    NewDatabaseTest() : FClock(EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0), 1000)
    {
        GiveProgramVersion16();
        FPreviousForm = SetAddFirstContactForm(ScriptedFirstContact);
        // A message box is answered OK. Any other request is the file dialog, which is cancelled
        // while FChosen is empty and otherwise answered with FChosen. Requests of both kinds are
        // recorded, so a test that counts one request also proves that no message box appeared.
        FPreviousPrompt = SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
            FRequests.push_back(Request);
            if (Request.Kind == TPromptKind::MessageBox)
                return IDOK;
            return FChosen.empty() ? TPromptAnswer(IDCANCEL) : TPromptAnswer(IDOK, {FChosen});
        });
    }
    ~NewDatabaseTest() override
    {
        // The prompt handler captures this fixture, so it must not stay installed after the
        // fixture is gone.
        SetAddFirstContactForm(FPreviousForm);
        SetPromptHandler(FPreviousPrompt);
    }
    // The SQL must yield a single number, as a Count(*) query does.
    static int Count(TOrvZelConnection& Connection, const WideString& Sql)
    {
        Variant v;
        GetSqlResult(&Connection, Sql, v);
        return v.AsInteger();
    }
    // Whether the file is a whole new database: every table, the starting
    // rows and the user's contact.
    static void ExpectWhole(const WideString& FileName)
    {
        TOrvZelConnection c(nullptr);
        c.SetMdbFileName(FileName);
        c.Open();
        EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Organization WHERE OrganizationID = 0 AND Code = 'None'"), 1);
        for (const char16_t* list : {u"TimeFrame", u"FamilyLevel", u"FamilySide", u"ZelPhase", u"LikelyToGive",
                                     u"HistoryResult", u"HistoryType", u"TaskType"})
            EXPECT_GT(Count(c, WideString(u"SELECT Count(*) FROM ") + list), 0) << Utf16ToUtf8(list);
        EXPECT_GT(Count(c, u"SELECT Count(*) FROM Country"), 200);
        EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact WHERE ContactID = 1 AND LastName = 'Doe'"), 1);
        // Together with the count before it, this proves that contact 1 is Doe and that no second
        // contact exists.
        EXPECT_EQ(Count(c, u"SELECT Count(*) FROM Contact"), 1);
    }

    TFixedClock FClock;
    TTempFolder FFolder;
    TAddFirstContactForm FPreviousForm;
    TPromptHandler FPreviousPrompt;
    std::vector<TPromptRequest> FRequests;
    // The file name the dialog answers with; empty means the user cancels.
    WideString FChosen;
};

} // namespace

TEST_F(NewDatabaseTest, ANewDatabaseHasItsStartingRowsAndTheUsersContact)
{
    const WideString file = FFolder.WideFile("New.zel");
    NewOrvZel_Database(file, DefaultZelDatabasePassword());
    ExpectWhole(file);
    EXPECT_EQ(SQLCommands().Count(), 0);
    // Owner read and write only, mode 0600. The mask drops bits outside the nine permission bits
    // before the comparison.
    EXPECT_EQ(std::filesystem::status(Utf16ToUtf8(file)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Nothing but the database is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(NewDatabaseTest, AFailedCreationLeavesTheFileThereAsItWas)
{
    const WideString file = FFolder.WideFile("Partners.zel");
    // The text is no database, so any write to the target during a failed creation shows up in the
    // byte comparison. The temporary stream closes at the end of the statement, which puts the
    // bytes on disk before they are copied.
    std::ofstream(Utf16ToUtf8(file)) << "the user's data";
    const WideString before = FFolder.WideFile("before");
    ForceCopyFile(file, before);
    // A null Error accepts whatever exception arrives and leaves its message unchecked.
    struct Case {
        const char* What;
        TAddFirstContactForm Form;
        const char16_t* Error;
    } cases[] = {
        {"the user cancels the contact", [](IContactTable*, Integer, const WideString&, bool) { Abort(); }, nullptr},
        {"no contact editor", nullptr, u"Internal Error: No contact editor for the first contact."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetAddFirstContactForm(c.Form);
        try {
            NewOrvZel_Database(file, DefaultZelDatabasePassword());
            // This failure is not fatal, so the file and the command list are still checked for
            // the case.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            if (c.Error) {
                EXPECT_EQ(e.Message(), c.Error);
            }
        }
        EXPECT_TRUE(SameFileBytes(file, before));
        EXPECT_EQ(SQLCommands().Count(), 0);
        for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
            EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
    }
}

TEST_F(NewDatabaseTest, ThePromptReplacesTheOpenDatabaseOnlyWithAWholeOne)
{
    const WideString file = FFolder.WideFile("Partners.zel");
    ForceCopyFile(NewDatabaseTemplate(), file);
    TOrvZelDatabase database(nullptr);
    database.SetMdbFileName(file);
    database.Open();
    // A marker row: the new database has no regions, so a count of 0 later proves that the file
    // was really replaced.
    database.Execute(u"INSERT INTO Region (RegionID, Description) VALUES (5, 'Old')");

    // Cancelled: nothing happens.
    PromptForNew_OrvZel_Database(&database);
    EXPECT_TRUE(database.Connected());
    // The assertion stops the test here if nothing was asked, since the lines below read the first
    // request.
    ASSERT_EQ(FRequests.size(), 1u);
    EXPECT_EQ(FRequests[0].Caption, u"New OrvZel Database");
    EXPECT_EQ(FRequests[0].DefaultExt, u"zel");
    EXPECT_TRUE(FRequests[0].OverwritePrompt);
    EXPECT_EQ(FRequests[0].Filter, u"OrvZel Database (*.zel)|*.zel");
    // Only the beginning is compared, so a trailing separator would pass too.
    EXPECT_EQ(FRequests[0].InitialDir.substr(0, FFolder.WidePath().size()), FFolder.WidePath());

    // The open database chosen: it is closed, replaced by a new one and opened.
    FChosen = file;
    PromptForNew_OrvZel_Database(&database);
    EXPECT_TRUE(database.Connected());
    EXPECT_EQ(database.MdbFileName(), file);
    EXPECT_EQ(Count(database, u"SELECT Count(*) FROM Region"), 0);
    EXPECT_EQ(Count(database, u"SELECT Count(*) FROM Contact WHERE ContactID = 1"), 1);
}

// A creation killed at any moment leaves under the target's name either the
// file that was there or a whole new database.
TEST_F(NewDatabaseTest, AKilledCreationNeverLeavesAHalfMadeDatabase)
{
    const WideString timed = FFolder.WideFile("timed.zel");
    const auto start = std::chrono::steady_clock::now();
    // One undisturbed run gives the time scale for the kills below.
    NewOrvZel_Database(timed, DefaultZelDatabasePassword());
    const auto creation = std::chrono::steady_clock::now() - start;

    const WideString old = FFolder.WideFile("old");
    std::ofstream(Utf16ToUtf8(old)) << "the database that was there";
    constexpr int Trials = 10;
    std::mt19937 random(std::random_device{}());
    for (int trial = 0; trial < Trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const WideString target = FFolder.WideFile("killed" + std::to_string(trial) + ".zel");
        ForceCopyFile(old, target);
        // The trials spread the kills over the whole creation and a little beyond. With a creation
        // of 400 ms, trial 0 waits 0 to 50 ms, trial 3 waits 150 to 200 ms, and trials 8 and 9
        // wait 400 to 500 ms, when the child may already have finished.
        const auto delay = creation * (trial + std::uniform_real_distribution<double>(0, 1)(random)) / (Trials - 2);
        const pid_t child = ::fork();
        // A failed fork returns -1, and kill with -1 would signal every process this user may
        // signal.
        ASSERT_GE(child, 0);
        // The child inherits the scripted contact editor through fork. It leaves by _exit, so the
        // exit handlers and buffered output copied from the parent do not run a second time.
        if (child == 0) {
            try {
                NewOrvZel_Database(target, DefaultZelDatabasePassword());
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        // Until it is waited for, a finished child keeps its process number, so the kill above
        // cannot hit another process.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that finished before the kill is fine, but exit code 1 means the creation threw,
        // which fails the trial.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        if (!SameFileBytes(target, old))
            ExpectWhole(target);
    }
}

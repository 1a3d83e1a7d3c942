// OrvZel as the user's desktop and scripts start it: child processes,
// offscreen, each test with its own home, registry and runtime folder, so that
// instances of parallel tests never meet.
#include "OrvQVRegistry.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/stat.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The program's own words for a request while internet use is off.
const std::string InternetOff =
    "Internet off: OrvZel's connection to Internet is currently disabled.\r\nYou may change this under Tools | Options...\n";

class OrvZelProgram : public ::testing::Test {
protected:
    OrvZelProgram()
        : FHome("HOME", FFolder.File("home")), FRuntime("XDG_RUNTIME_DIR", FFolder.File("runtime")),
          FConfig("XDG_CONFIG_HOME", FFolder.File("home/.config")),
          FDatabase(FFolder.File("Partners.zel"))
    {
        fs::create_directories(FFolder.File("home"));
        fs::create_directories(FFolder.File("runtime"));
        chmod(FFolder.File("runtime").c_str(), 0700);
        fs::copy_file(Utf16ToUtf8(NewDatabaseTemplate()), FDatabase);
        // The version check at the first activation must not leave the machine.
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        Registry.WriteBool(u"AllowInternet", false);
    }

    // Starts OrvZel with Args, standard output into the file Output; with
    // Hook, ORV_ZEL_AT_FIRST_IDLE is set to it; with Folder, it starts in that
    // folder. Without Display it starts as on a machine that has none: no
    // display, no platform chosen.
    pid_t Start(const std::vector<std::string>& Args, const std::string& Output, const char* Hook = nullptr,
                bool Display = true, const std::string& Folder = "")
    {
        std::vector<std::string_view> Dropped{"ORV_ZEL_AT_FIRST_IDLE="};
        if (!Display)
            Dropped.insert(Dropped.end(), {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
        std::vector<std::string> Env;
        for (char** E = environ; *E != nullptr; ++E)
            if (std::none_of(Dropped.begin(), Dropped.end(),
                             [E](std::string_view Name) { return std::string_view(*E).rfind(Name, 0) == 0; }))
                Env.emplace_back(*E);
        if (Hook != nullptr)
            Env.push_back(std::string("ORV_ZEL_AT_FIRST_IDLE=") + Hook);
        std::vector<char*> Argv{const_cast<char*>(ORV_ZEL_PROGRAM)};
        for (const std::string& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        std::vector<char*> Envp;
        for (std::string& E : Env)
            Envp.push_back(E.data());
        Envp.push_back(nullptr);
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_addopen(&Actions, 1, FFolder.File(Output).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!Folder.empty())
            posix_spawn_file_actions_addchdir_np(&Actions, Folder.c_str());
        pid_t Pid = 0;
        EXPECT_EQ(posix_spawn(&Pid, ORV_ZEL_PROGRAM, &Actions, nullptr, Argv.data(), Envp.data()), 0);
        posix_spawn_file_actions_destroy(&Actions);
        return Pid;
    }

    static int ExitCode(pid_t Pid)
    {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }

    // Runs OrvZel to its end: its exit code.
    int Run(const std::vector<std::string>& Args, const char* Hook = nullptr, bool Display = true)
    {
        return ExitCode(Start(Args, "stdout", Hook, Display));
    }

    std::string Output(const std::string& Name = "stdout") const
    {
        std::ifstream In(FFolder.File(Name));
        return std::string(std::istreambuf_iterator<char>(In), {});
    }

    bool WaitForOutput(const std::string& Name, const std::string& Text) const
    {
        for (int I = 0; I < 300; ++I) {
            if (Output(Name).find(Text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    TTempRegistry FRegistry;
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FRuntime;
    TScopedEnv FConfig;
    std::string FDatabase;
};

TEST_F(OrvZelProgram, SwitchesThatEndTheProgramAnswerWithTheirExitCodesAndCreateNothing)
{
    const std::string Usage = "OrvZel usage: \r\n\r\n  OrvZel.exe [  filename  |  /?  |  /linkdb:create=filename  |  "
                              "/linkdb:update = filename  ]\r\n\r\n     filename\t\t\t: Open (*.zel) database.\r\n"
                              "     /?\t\t\t\t: Show help.\r\n";
    const std::string NoDatabase =
        "There is no current OrvZel database to open.  Open a database in OrvZel and try again.";
    const std::string Query = FFolder.File("Queries.mdb");
    struct TCase {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Shown;
    };
    const TCase Cases[] = {
        {{"/?"}, 0, Usage},
        {{"/?", "/linkdb:create=" + Query}, 0, Usage},
        {{"/linkdb:create=" + Query}, 99, NoDatabase},
        // An empty value is still the switch.
        {{"/linkdb:update="}, 99, NoDatabase},
    };
    // They need no display: on a machine without one they answer the same.
    for (const bool Display : {true, false})
        for (const TCase& C : Cases) {
            SCOPED_TRACE(C.Args.back() + (Display ? "" : " without a display"));
            EXPECT_EQ(Run(C.Args, nullptr, Display), C.ExitCode);
            EXPECT_EQ(Output().rfind(C.Shown, 0), 0u) << Output();
            EXPECT_FALSE(fs::exists(Query));
            if (C.ExitCode == 0) {
                EXPECT_NE(Output().find("/linkdb:update=filename\t: Update a linked database"), std::string::npos);
            }
        }
}

TEST_F(OrvZelProgram, WithoutADisplayAStartSaysWhatIsMissingAndForgetsNothing)
{
    ASSERT_EQ(Run({FDatabase}, "close"), 0);
    EXPECT_EQ(Run({}, "close", false), 0);
    EXPECT_EQ(Output(), "Progress: ABCDEF\r\nOrvZel's windows need a display, and none is set (DISPLAY or "
                        "WAYLAND_DISPLAY).\n");
    EXPECT_EQ(Run({}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel - Partners\nContacts: open\n" + InternetOff);
}

TEST_F(OrvZelProgram, MakesAndUpdatesTheQueryDatabaseOfTheCurrentDatabase)
{
    ASSERT_EQ(Run({FDatabase}, "close"), 0);
    const std::string Query = FFolder.File("Queries.mdb");
    EXPECT_EQ(Run({"/linkdb:create=" + Query}), 0) << Output();
    EXPECT_TRUE(fs::exists(Query));
    EXPECT_EQ(Run({"/linkdb:update=" + Query}), 0) << Output();
    // An existing file is not made again.
    EXPECT_EQ(Run({"/linkdb:create=" + Query}), 1);
}

TEST_F(OrvZelProgram, OpensTheNamedDatabaseAndTheSameOneAtTheNextStart)
{
    EXPECT_EQ(Run({FDatabase}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel - Partners\nContacts: open\n" + InternetOff);
    {
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel", false);
        EXPECT_TRUE(Registry.ReadBoolDef(u"FirstOpenDatabase", false));
        EXPECT_TRUE(Registry.KeyExists(u"OrvZelMainForm")) << "the placement is kept";
        EXPECT_TRUE(Registry.KeyExists(u"OrvContactsForm")) << "the contacts window saves its own as it goes";
    }
    EXPECT_EQ(Run({}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel - Partners\nContacts: open\n" + InternetOff);
    // With the database gone the program starts without one.
    fs::remove(FDatabase);
    EXPECT_EQ(Run({}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel\nContacts: closed\n" + InternetOff);
}

TEST_F(OrvZelProgram, AProgramKilledWithItsDatabaseOpenReopensItAtTheNextStart)
{
    // Killed, as when its display goes: nothing of the program's end runs.
    const pid_t Killed = Start({FDatabase}, "killed", "report");
    ASSERT_TRUE(WaitForOutput("killed", "Contacts: open")) << Output("killed");
    kill(Killed, SIGKILL);
    EXPECT_EQ(ExitCode(Killed), -1);
    EXPECT_EQ(Run({}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel - Partners\nContacts: open\n" + InternetOff);
}

TEST_F(OrvZelProgram, ADatabaseNameWithQuotesAndSpacesOpensAsGiven)
{
    const std::string Named = FFolder.File("say \"hi\" \\.zel");
    fs::rename(FDatabase, Named);
    EXPECT_EQ(Run({Named}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel - say \"hi\" \\\nContacts: open\n" + InternetOff);
}

TEST_F(OrvZelProgram, AFirstStartAsksToCreateADatabaseUntilOneHasBeenOpen)
{
    // Without a display the question is printed and answered Cancel.
    const std::string Question =
        "To get started you need to create a database.\r\n\r\nWould you like to create a new database now?\n";
    for (int Start = 0; Start < 2; ++Start) {
        EXPECT_EQ(Run({}, "close"), 0);
        EXPECT_EQ(Output(), Question + "Caption: OrvZel\nContacts: closed\n" + InternetOff);
    }
    EXPECT_EQ(Run({FDatabase}, "close"), 0);
    fs::remove(FDatabase);
    EXPECT_EQ(Run({}, "close"), 0);
    EXPECT_EQ(Output(), "Caption: OrvZel\nContacts: closed\n" + InternetOff);
}

// A folder named like a database is reported by name, and no new database
// is offered in its place.
TEST_F(OrvZelProgram, AFolderNamedLikeADatabaseIsReportedOnce)
{
    const std::string Folder = FFolder.File("Folder.zel");
    fs::create_directory(Folder);
    EXPECT_EQ(Run({Folder}, "close"), 0);
    EXPECT_EQ(Output(), Folder + " \r\nThis is a folder, not an OrvZel database.\nCaption: OrvZel\nContacts: closed\n" + InternetOff);
}

TEST_F(OrvZelProgram, AnErrorThatEndsTheStartSaysHowFarItCame)
{
    // Settings the registry cannot read: the data module cannot open its key.
    std::ofstream(FRegistry.Folder().File("CurrentUser.reg")) << "Orv registry 1\n[Software\\Orv\\OrvZel]\nX=1:no\n";
    EXPECT_EQ(Run({FDatabase}, "close"), 0);
    EXPECT_EQ(Output().rfind("Progress: ABCDEFG\r\nInternal Error: Unable to open key: ", 0), 0u) << Output();
}

TEST_F(OrvZelProgram, ASecondInstanceHandsItsDataFileToTheRunningOne)
{
    const std::string DataFile = FFolder.File("Gifts.orvzel");
    std::ofstream(DataFile) << "PEOPLE_ID,ACCT_NAME,DISPLAY_DATE,AMOUNT,DONATION_ID,DESIGNATION,MOTIVATION\n"
                               "1001,\"Smith, John\",1/15/2024,50.00,D1,77,M1\n";
    // The import asks before it makes the file's login; without a display the
    // question is printed and answered Cancel, so nothing is written.
    const std::string Refusal = "add the login \"Orv.Email.Import.77\"";
    const pid_t First = Start({FDatabase}, "first", "report");
    ASSERT_TRUE(WaitForOutput("first", "Contacts: open")) << Output("first");

    // Had the file not been taken, the second instance would have started
    // and reported its caption. The name as typed in another folder arrives
    // whole.
    EXPECT_EQ(ExitCode(Start({"/sync:edata=Gifts.orvzel"}, "stdout", "close", true, FFolder.Path())), 0);
    EXPECT_EQ(Output(), "");
    EXPECT_TRUE(WaitForOutput("first", Refusal)) << Output("first");

    // Asked to end, the first closes as through its window and remembers its
    // database; forgetting that, the next start opens none.
    kill(First, SIGTERM);
    EXPECT_EQ(ExitCode(First), 0);
    fs::remove(FRegistry.Folder().File("CurrentUser.reg"));
    // With no OrvZel running the program starts and takes the file itself;
    // with no database open it says so and imports nothing.
    EXPECT_EQ(Run({"/sync:edata=" + DataFile}, "close"), 0);
    EXPECT_NE(Output().find("Please open an OrvZel database first; \"" + DataFile + "\" was not imported."),
              std::string::npos)
        << Output();
    EXPECT_NE(Output().find("Caption: OrvZel"), std::string::npos) << Output();
}

} // namespace

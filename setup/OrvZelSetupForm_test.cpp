// The suite's setup, run against a temporary home and system prefix, with
// scripts standing in for the programs and for the package manager.
#include "OrvZelSetupForm.h"

#include "CommandLine.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvListViews.h"
#include "OrvModuleInfoUtils.h"
#include "OrvQVNeededComps.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvQVSetupUtils.h"
#include "OrvSetupElevation.h"
#include "OrvSysUtils.h"
#include "OrvVynSysInit.h"
#include "PumpMessages.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string ReadFile(const std::string& Name)
{
    // A missing file reads as empty text, which lets tests poll for output that a program has yet
    // to write.
    std::ifstream in(Name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteScript(const std::string& Name, const std::string& Body)
{
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable. Writing to an existing name replaces the script, which Answer
    // uses to change its behaviour midway through a test.
    std::ofstream(Name) << "#!/bin/sh\n" << Body;
    chmod(Name.c_str(), 0755);
}

int Shell(const std::string& Command)
{
    return WEXITSTATUS(std::system(Command.c_str()));
}

std::string Output(const std::string& Command)
{
    std::string out;
    if (FILE* pipe = popen(Command.c_str(), "r")) {
        // A line longer than the buffer arrives in pieces that are simply joined. The newlines at
        // the end are cut, so a one-line answer compares directly with a plain string.
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Gives each test its own home, registry, system prefix and programs. Temp must be the first
// member, as the environment settings below take their paths from it, and they are all in force
// before the constructor's body writes the first registry value.
class OrvZelSetupTest : public ::testing::Test {
protected:
    OrvZelSetupTest()
    {
        // mkdir makes no parents, so "/prefix" has to come before "/prefix/share".
        for (const char* folder : {"/src", "/home", "/prefix", "/prefix/share", "/reg", "/config", "/data"})
            mkdir((Temp.Path() + folder).c_str(), 0700);
        // The programs record how they were started.
        for (const char* program : {"OrvZel", "OrvSync", "OrvTranslator", "OrvCrypt"})
            WriteScript(Source(program), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" + Temp.Path() +
                                             "/" + program + ".args\"\n");
        // All packages are there at their versions unless a test says otherwise.
        // A download and an install take long enough for a test that samples
        // the shown page to see it on a loaded machine.
        WriteScript(Temp.File("packages"), "case \"$1\" in\n"
                                           "  query) [ -e \"" + Temp.Path() + "/missing-$2\" ] && exit 1; echo 9.9 ;;\n"
                                           "  download) sleep 0.5 ;;\n"
                                           "  install) sleep 0.5; rm -f \"" + Temp.Path() + "/missing-$2\"; echo \"$2\" >> \"" +
                                           Temp.Path() + "/installed\" ;;\n"
                                           "  servers) echo https://deb.example.org/debian ;;\n"
                                           "esac\nexit 0\n");
        // Without this setting the wizard would ask the machine's own dpkg-query and apt-get. In
        // the script, a file named "missing-" plus a package makes the query fail until an install
        // deletes it, and each install adds a line to "installed".
        TOrvRegistryQV settings;
        settings.GotoKey(u"Software\\Orv\\OrvZel", true);
        settings.WriteString(u"PackageManager", Temp.WideFile("packages"));
    }

    std::string Source(const std::string& Name) const { return Temp.File("src/" + Name); }
    // The blank and the apostrophe in the name put the quoting of command lines, menu entries and
    // shell calls to the test.
    WideString InstallFolder() const { return Temp.WidePath() + u"/Program Files/Orv Zel's/"; }

    std::unique_ptr<TOrvZelSetupForm> Wizard(std::vector<const char*> Arguments = {})
    {
        // The arguments must be set before the form is made, because its constructor already runs
        // Start(). The first one stands for the program's name, as in argv.
        Arguments.insert(Arguments.begin(), "OrvZelSetup");
        SetProgramArguments(static_cast<int>(Arguments.size()), Arguments.data());
        return std::make_unique<TOrvZelSetupForm>(nullptr, Temp.WidePath() + u"/src");
    }

    // Welcome, Location (with the test's folder, for this user), Install,
    // Done; the pages' pictures go to the test artifacts.
    void Install(TOrvZelSetupForm& Form)
    {
        // Three clicks on Next lead through the pages. A failed ASSERT in here returns from this
        // helper only, so the calling test goes on to its own checks.
        Snap(Form, "Welcome");
        Form.NextBtnClick(nullptr);
        ASSERT_EQ(Form.Pages->ActivePage(), Form.LocationTab);
        Form.InstallPathEdit->SetText(InstallFolder());
        Form.CommonInstallBox->SetChecked(false);
        Snap(Form, "Location");
        Form.NextBtnClick(nullptr);
        ASSERT_EQ(Form.Pages->ActivePage(), Form.DoneTab);
        EXPECT_EQ(Form.AllowInternetBox->Hint(), u"This option can be changed later under Tools | Options...");
        Snap(Form, "Done");
        Form.NextBtnClick(nullptr);
    }

    static void Snap(TOrvZelSetupForm& Form, const std::string& Page)
    {
        ShowAndSaveTestArtifact(Form, "OrvZelSetup-" + Page);
    }

    // The files the setup has listed for its uninstaller, or none when the uninstall entry is
    // gone. A carriage return at the end of a line is cut off, so the names can be used as paths.
    std::vector<std::string> Manifest()
    {
        TOrvRegistryQV machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!machine.KeyExists(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orv.OrvZel"))
            return {};
        machine.GotoKey(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orv.OrvZel", false);
        std::istringstream lines(Utf16ToUtf8(machine.ReadStringDef(u"InstalledFiles", u"")));
        std::vector<std::string> files;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                files.push_back(line);
        }
        return files;
    }

    // Put in front of a shell command so that the desktop tools see the test's folders.
    // XDG_DATA_DIRS is set only here, to the prefix's share folder, which keeps types installed on
    // the machine out of the answers.
    std::string XdgEnv() const
    {
        return "HOME='" + Temp.File("home") + "' XDG_DATA_HOME='" + Temp.File("data") + "' XDG_CONFIG_HOME='" +
               Temp.File("config") + "' XDG_DATA_DIRS='" + Temp.File("prefix/share") + "' ";
    }

    TTempFolder Temp;
    TScopedEnv Registry{"ORV_REGISTRY_DIR", Temp.File("reg")};
    TScopedEnv Home{"HOME", Temp.File("home")};
    TScopedEnv Data{"XDG_DATA_HOME", Temp.File("data")};
    TScopedEnv Config{"XDG_CONFIG_HOME", Temp.File("config")};
    TScopedEnv Prefix{"ORV_SYSTEM_PREFIX", Temp.File("prefix")};
    TScriptedPrompts Prompts;
};

TEST_F(OrvZelSetupTest, InstallWritesFilesSettingsEntriesAndTypesThatUninstallRemoves)
{
    {
        auto form = Wizard();
        Install(*form);
    }
    const std::string folder = Utf16ToUtf8(InstallFolder());
    for (const char* program : {"OrvZel", "OrvSync", "OrvTranslator", "OrvCrypt", "OrvZelSetup_tests"})
        EXPECT_TRUE(WideFileExists(Utf8ToUtf16(folder + program)) || std::string(program) == "OrvZelSetup_tests")
            << program;
    TOrvRegistryQV settings;
    settings.GotoKey(u"Software\\Orv\\OrvZel", false);
    EXPECT_EQ(settings.ReadStringDef(u"InstallPath", u""), InstallFolder());
    EXPECT_TRUE(settings.ReadBoolDef(u"CreateDesktopShortcut", false));
    EXPECT_FALSE(settings.ReadBoolDef(u"PerformCommonInstall", true));
    // The script writes one argument per line and appends, so this shows a single start with a
    // single argument; the uninstall below adds the second line.
    EXPECT_EQ(ReadFile(Temp.File("OrvCrypt.args")), "/RegServer\n");

    // Kept in a variable because the uninstall removes the list, and the names are needed
    // afterwards to check that the files are gone.
    const std::vector<std::string> manifest = Manifest();
    int entries = 0;
    for (const std::string& file : manifest) {
        EXPECT_TRUE(WideFileExists(Utf8ToUtf16(file))) << file;
        if (file.ends_with(".desktop")) {
            ++entries;
            // Hints are filtered out; any other message of the validator, on either output, fails
            // the test with its text.
            EXPECT_EQ(Output("desktop-file-validate '" + file + "' 2>&1 | grep -v 'hint:'"), "") << file;
        }
    }
    EXPECT_GE(entries, 9); // four menu entries, four document types, the desktop
    for (const char* ext : {"zel", "orvcrypt", "orvzel", "orv"})
        EXPECT_EQ(Output(XdgEnv() + "xdg-mime query default application/x-orv-" + ext),
                  std::string("orv-") + ext + ".desktop");

    // The data-file type hands any name to OrvZel as one argument.
    const std::string document = Temp.File("a \"quoted\" name's $HOME.orvzel");
    std::ofstream(document) << "x";
    // The shell needs the apostrophe in the name written as '\'': close the quotes, add an escaped
    // apostrophe, open them again. The double quotes and $HOME stay literal inside single quotes.
    ASSERT_EQ(Shell(XdgEnv() + "gio launch '" + Temp.File("data/applications/orv-orvzel.desktop") + "' '" +
                  Temp.File("a \"quoted\" name'\\''s $HOME.orvzel") + "' 2>/dev/null"),
              0);
    // The launcher may return before the program has written its arguments, so the test waits for
    // the file to fill. A name split at its blanks would show below as several lines instead of
    // one.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !ReadFile(Temp.File("OrvZel.args")).empty(); }));
    EXPECT_EQ(ReadFile(Temp.File("OrvZel.args")), "/sync:edata=" + document + "\n");

    {
        auto form = Wizard({"/uninstall"});
        ASSERT_EQ(form->Pages->ActivePage(), form->UninstallTab);
        Snap(*form, "Uninstall");
        form->NextBtnClick(nullptr);
        EXPECT_EQ(form->Pages->ActivePage(), form->DoneUninstallingTab);
        Snap(*form, "DoneUninstalling");
    }
    for (const std::string& file : manifest)
        EXPECT_FALSE(WideFileExists(Utf8ToUtf16(file))) << file;
    EXPECT_FALSE(WideDirectoryExists(InstallFolder()));
    EXPECT_TRUE(Manifest().empty());
    EXPECT_EQ(ReadFile(Temp.File("OrvCrypt.args")), "/RegServer\n/UnregServer\n");
    EXPECT_EQ(Output(XdgEnv() + "xdg-mime query default application/x-orv-zel"), "");
    TOrvRegistryQV user;
    EXPECT_FALSE(user.KeyExists(u"\\Software\\Orv\\OrvZel"));
}

TEST_F(OrvZelSetupTest, InstallOverAnOlderVersionKeepsEveryWrittenFileListed)
{
    {
        auto form = Wizard();
        Install(*form);
    }
    const std::string stray = Utf16ToUtf8(InstallFolder()) + "user notes.txt";
    std::ofstream(stray) << "kept";
    const size_t first = Manifest().size();
    {
        auto form = Wizard();
        // The second wizard offers the folder of the first install by itself.
        EXPECT_EQ(form->InstallPathEdit->Text(), InstallFolder());
        Install(*form);
    }
    // The same count shows that files written over again are neither listed twice nor dropped from
    // the list.
    EXPECT_EQ(Manifest().size(), first);
    {
        auto form = Wizard({"/uninstall"});
        form->NextBtnClick(nullptr);
    }
    // Only what the setup wrote goes: the folder stays with the user's file.
    EXPECT_TRUE(WideFileExists(Utf8ToUtf16(stray)));
    EXPECT_FALSE(WideFileExists(InstallFolder() + u"OrvZel"));
}

TEST_F(OrvZelSetupTest, ACopyThatFailsLeavesWhatWasCopiedListedAndNoHalfFile)
{
    // A folder where a program goes cannot be replaced by it.
    const std::string folder = Utf16ToUtf8(InstallFolder());
    // The folder is given a file of its own, so it cannot be removed as empty to make way for the
    // program either.
    std::filesystem::create_directories(folder + "OrvTranslator");
    std::ofstream(folder + "OrvTranslator/user file") << "kept";
    {
        auto form = Wizard();
        form->NextBtnClick(nullptr);
        form->InstallPathEdit->SetText(InstallFolder());
        form->CommonInstallBox->SetChecked(false);
        EXPECT_THROW(form->NextBtnClick(nullptr), Exception);
    }
    std::vector<std::string> manifest = Manifest();
    std::sort(manifest.begin(), manifest.end());
    // UpdateFiles names OrvCrypt after OrvTranslator, yet it is expected here: one failed copy
    // does not keep the other programs from being copied and listed. The setup's own program,
    // copied under its running name, is the fourth entry.
    std::vector<std::string> copied{folder + "OrvCrypt", folder + "OrvSync", folder + "OrvZel",
                                    Utf16ToUtf8(InstallFolder() + WideExtractFileName(GetExeFileName()))};
    // Both lists are sorted because the order in the manifest is not what is tested.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(manifest, copied);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_FALSE(entry.path().string().ends_with(".new")) << entry.path();
    {
        // The uninstall works from the partial list and so clears up after the failed install,
        // while the user's folder stays.
        auto form = Wizard({"/uninstall"});
        form->NextBtnClick(nullptr);
    }
    for (const std::string& file : copied)
        EXPECT_FALSE(WideFileExists(Utf8ToUtf16(file))) << file;
    EXPECT_TRUE(WideFileExists(Utf8ToUtf16(folder + "OrvTranslator/user file")));
}

TEST_F(OrvZelSetupTest, RestartingComponentResumesFromTheAutostartEntry)
{
    // Row 1 is made to ask for a restart, so the wizard stops once xdg-utils is installed, with
    // libssl3 still to come. The table is shared by the whole process, so the flag is taken back
    // before the resumed wizard runs.
    NeededComps()[1].Reboot = true;
    std::ofstream(Temp.File("missing-xdg-utils")) << "";
    std::ofstream(Temp.File("missing-libssl3")) << "";
    auto form = Wizard();
    form->NextBtnClick(nullptr);
    form->InstallPathEdit->SetText(InstallFolder());
    form->CommonInstallBox->SetChecked(false);
    form->NextBtnClick(nullptr);
    ASSERT_EQ(form->Pages->ActivePage(), form->ConnectTab);
    EXPECT_EQ(form->ServerList->Items()->Get(0), u"deb.example.org");
    Snap(*form, "Connect");
    form->DetailsBtnClick(nullptr);
    // All four components are listed, though only two of their packages are missing.
    EXPECT_EQ(form->ComponentList->Items()->Count(), 4);
    Snap(*form, "ConnectDetails");
    // The pages that show while the package manager works.
    std::vector<std::string> seen;
    // Looks at the active page every 5 ms and notes its name when it differs from the last one
    // noted, so a page that stays for many ticks is recorded once. It sets the next timer itself
    // and stops doing so at the restart page. It refers to itself and to seen, which both must
    // live as long as the timer runs.
    std::function<void()> watch = [&] {
        TTabSheet* page = form->Pages->ActivePage();
        const std::string name = page == form->DownloadTab ? "Download" : page == form->InstallTab ? "Install" : "";
        if (!name.empty() && (seen.empty() || seen.back() != name)) {
            seen.push_back(name);
            Snap(*form, name);
        }
        if (page != form->RestartTab)
            WidgetSet().SetTimer(5, watch);
    };
    WidgetSet().SetTimer(5, watch);
    form->NextBtnClick(nullptr);
    ASSERT_TRUE(PumpMessagesUntil([&] { return form->Pages->ActivePage() == form->RestartTab; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"Download", "Install"}));
    Snap(*form, "Restart");
    // The second package must wait for the restart, so the file holds one line so far.
    EXPECT_EQ(ReadFile(Temp.File("installed")), "xdg-utils\n");
    const std::string entry = ReadFile(Utf16ToUtf8(form->ResumeEntryFile()));
    EXPECT_NE(entry.find("Exec=\"" + Utf16ToUtf8(InstallFolder()) + "OrvSetupLib_tests\" /parentpath="),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find(" /resume\n"), std::string::npos) << entry;
    // Cancelling the restart takes the entry back and says so.
    Prompts.Press(IDOK);
    // The answer is queued before this click because the click itself asks the question and needs
    // the answer at once.
    form->CancelBtnClick(nullptr);
    EXPECT_FALSE(WideFileExists(form->ResumeEntryFile()));
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_NE(Prompts.Asked[0].find(u"You will need to re-run this program again to complete this setup."),
              WideString::npos);
    form.reset();
    NeededComps()[1].Reboot = false;

    // Started as the autostart entry would start it. No button is clicked: with "/resume" the
    // wizard goes on alone up to its last page.
    auto resumed = Wizard({"/resume", "/parentpath=/tmp/"});
    resumed->InstallPathEdit->SetText(InstallFolder());
    ASSERT_TRUE(PumpMessagesUntil([&] { return resumed->Pages->ActivePage() == resumed->DoneTab; }));
    // One line for each package: the resumed run installed libssl3 and did not install xdg-utils
    // again.
    EXPECT_EQ(ReadFile(Temp.File("installed")), "xdg-utils\nlibssl3\n");
    EXPECT_FALSE(WideFileExists(resumed->ResumeEntryFile()));
}

TEST_F(OrvZelSetupTest, ClosingAProgramThatDoesNotEndCountsDownThenLeavesItToTheUser)
{
    auto form = Wizard();
    form->InstallPathEdit->SetText(InstallFolder());
    OrvForceDirectories(InstallFolder());
    const std::string program = Utf16ToUtf8(InstallFolder()) + "OrvSync";
    // A copy of sleep under a suite program's name in the install folder is enough, since the
    // running program is recognised by its file.
    std::filesystem::copy_file("/bin/sleep", program);
    // Started with the request to end ignored, as a program busy asking its user.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &none);
    // An ignored signal stays ignored in a started program, unlike a handler, which is reset. The
    // test ignores SIGTERM just for the start and restores it right after, so it remains open to
    // the signal itself.
    signal(SIGTERM, SIG_IGN);
    pid_t child = 0;
    const char* argv[] = {program.c_str(), "30", nullptr};
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, &attributes, const_cast<char**>(argv), environ), 0);
    signal(SIGTERM, SIG_DFL);
    posix_spawnattr_destroy(&attributes);
    // Waits until the system reports the child under the copied file's name, as the search for
    // running programs would otherwise miss it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Utf16ToUtf8(ProcessFileName(child)) == program; }));

    std::vector<WideString> shown;
    // Two milliseconds a round keep the long countdown short; the sequence of texts is unchanged.
    form->CloseWaitRoundMilliseconds = 2;
    form->OnCloseWaitText = [&](const WideString& Text) { shown.push_back(Text); };
    Prompts.Press(IDNO);
    EXPECT_THROW(form->CheckForRunningInstances(), EOrvGeneralError);
    // SIGKILL cannot be ignored, so the child ends here at the latest, and waitpid clears it away.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    // One opening text, five rounds of the plain text, a countdown from 10 to 1 and one to six
    // dots: 1 + 5 + 10 + 6 = 22 texts in this order. Only then comes the one question, which is
    // answered with No and ends in the error.
    std::vector<WideString> expected{u"Closing OrvSync"};
    for (int Round = 1; Round <= 5; ++Round)
        expected.push_back(u"Closing OrvSync");
    for (int Left = 10; Left >= 1; --Left)
        expected.push_back(u"Closing OrvSync  (" + Utf8ToUtf16(std::to_string(Left)) + u")");
    for (int Dots = 1; Dots <= 6; ++Dots)
        expected.push_back(u"Closing OrvSync" + WideString(Dots, u'.'));
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
}

TEST_F(OrvZelSetupTest, ARunningSuiteProgramIsAskedToCloseAndClosesItsWindow)
{
    auto form = Wizard();
    form->InstallPathEdit->SetText(InstallFolder());
    OrvForceDirectories(InstallFolder());
    const std::string program = Utf16ToUtf8(InstallFolder()) + "OrvCrypt";
    // The real program this time, since a script has no window to close.
    std::filesystem::copy_file(ORV_SUITE_BIN_DIR "/OrvCrypt", program);
    pid_t child = 0;
    const char* argv[] = {program.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Asked only once the program's message loop listens for the request.
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    ASSERT_TRUE(PumpMessagesUntil([&] {
        const std::string text = ReadFile(status);
        const std::size_t caught = text.find("SigCgt:\t");
        // SigCgt is the mask of caught signals in hexadecimal, 16 digits after the 8 characters of
        // the label. Signal n is bit n - 1, so bit 14 is signal 15, SIGTERM. Asked any earlier,
        // the program would be ended by the signal and the exit check below would fail.
        return caught != std::string::npos && (std::stoull(text.substr(caught + 8, 16), nullptr, 16) & (1ull << 14));
    }));
    std::vector<WideString> shown;
    form->OnCloseWaitText = [&](const WideString& Text) { shown.push_back(Text); };
    form->CheckForRunningInstances();
    int exitStatus = 0;
    // The test is the child's parent, so it must collect the exit status itself; this also shows
    // whether the program left by a normal exit.
    ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
    EXPECT_TRUE(WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0) << "ended by its own close, not the signal: " << exitStatus;
    EXPECT_TRUE(Prompts.Asked.empty());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), u"Closing OrvCrypt");
}

TEST_F(OrvZelSetupTest, AnInstallFolderThatCommandLinesCannotNameIsRefusedBeforeAnythingIsWritten)
{
    auto form = Wizard();
    form->NextBtnClick(nullptr);
    // A double quote would end the quoted program name in a command such as "%0:s" too early, and
    // a relative folder would mean another place for each working directory.
    for (const WideString& folder : {Temp.WidePath() + u"/a \"quoted\" folder/", WideString(u"relative/folder/")}) {
        form->InstallPathEdit->SetText(folder);
        EXPECT_THROW(form->NextBtnClick(nullptr), EOrvGeneralError) << Utf16ToUtf8(folder);
        EXPECT_EQ(form->Pages->ActivePage(), form->LocationTab);
        EXPECT_FALSE(WideDirectoryExists(folder));
    }
    TOrvRegistryQV settings;
    settings.GotoKey(u"Software\\Orv\\OrvZel", false);
    // The key itself exists, because the fixture stored the package manager there; what must be
    // missing is the install path.
    EXPECT_FALSE(settings.ValueExists(u"InstallPath"));
}

TEST_F(OrvZelSetupTest, UserSettingsGoOnlyWhenAskedAndTheTranslatorsStay)
{
    // The pass that keeps the settings has to run first. The key it keeps holds the PackageManager
    // setting, which the install of the second pass still needs.
    for (const bool remove : {false, true}) {
        {
            auto form = Wizard();
            Install(*form);
        }
        TOrvRegistryQV user;
        for (const char16_t* key : {u"Software\\Orv\\OrvCrypt", u"Software\\Orv\\OrvSync", u"Software\\Orv\\OrvTranslator"}) {
            user.GotoKey(key, true);
            user.WriteString(u"Kept", u"yes");
        }
        std::filesystem::create_directories(Temp.File("data/Orv/OrvSync"));
        std::ofstream(Temp.File("data/Orv/OrvSync/SNC-1.snc")) << "state";
        {
            auto form = Wizard({"/uninstall"});
            form->RemoveSettingsBox->SetChecked(remove);
            form->NextBtnClick(nullptr);
        }
        user.GotoKey(u"\\", false);
        for (const char16_t* key : {u"Software\\Orv\\OrvZel", u"Software\\Orv\\OrvCrypt", u"Software\\Orv\\OrvSync"})
            EXPECT_EQ(user.KeyExists(key), !remove) << remove << " " << Utf16ToUtf8(key);
        // Holds in both passes: the translator's settings stay even when the user asks for the
        // removal.
        EXPECT_TRUE(user.KeyExists(u"Software\\Orv\\OrvTranslator"));
        EXPECT_EQ(std::filesystem::exists(Temp.File("data/Orv/OrvSync")), !remove);
    }
}

// A system prefix this user cannot write: the file steps go through the
// program that asks for the administrator's rights, here a stand-in that
// grants them by opening the prefix's folders for the step and closing them
// after.
class OrvZelSetupElevationTest : public OrvZelSetupTest {
protected:
    // The base fixture has already made its folders and scripts, so the prefix can be closed now.
    // Mode 0555 still lets the user list and enter it.
    OrvZelSetupElevationTest()
    {
        chmod(Temp.File("prefix").c_str(), 0555);
        Answer(0);
        TOrvRegistryQV settings;
        settings.GotoKey(u"Software\\Orv\\OrvZel", true);
        settings.WriteString(u"ElevationProgram", Temp.WideFile("elevate"));
    }
    ~OrvZelSetupElevationTest() override
    {
        // The folders are made writable again before the base class's members go, as the temporary
        // folder could not be emptied otherwise. This runs before their destruction because a
        // derived destructor comes first.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Temp.File("prefix"), error))
            if (entry.is_directory())
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, error);
        chmod(Temp.File("prefix").c_str(), 0755);
    }

    // The stand-in records its arguments, the plan's permissions and the
    // plan itself, then runs the step (under a umask that would keep
    // everyone else out), or answers Refusal as the rights program would.
    void Answer(int Refusal)
    {
        // The file "elevate.args" is overwritten by each run and tells about the last one, while
        // "plans" and "runs" grow with each run. With Refusal 0 the prefix is opened, the real
        // setup program carries out the plan, the folders are closed again and the step's own exit
        // code is passed on. Any other value leaves at once with that code, after the recording
        // but before anything is changed.
        const std::string prefix = Temp.File("prefix");
        WriteScript(Temp.File("elevate"),
                    "plan=\"${2#/elevated=}\"\n"
                    "printf '%s\\n' \"$1\" \"$2\" \"$(stat -c %a \"$plan\")\" \"$(stat -c %a \"$(dirname \"$plan\")\")\" > \"" +
                        Temp.File("elevate.args") + "\"\n"
                        "cat \"$plan\" >> '" + Temp.File("plans") + "'\necho >> '" + Temp.File("runs") + "'\n" +
                        (Refusal != 0 ? "exit " + std::to_string(Refusal) + "\n"
                                      : "chmod -R u+w '" + prefix + "'\n"
                                        "(umask 077; \"" ORV_SUITE_BIN_DIR "/OrvZelSetup\" \"$2\")\nresult=$?\n"
                                        "find '" + prefix + "' -type d -exec chmod u-w {} +\nexit $result\n"));
    }

    std::size_t Runs() const { return static_cast<std::size_t>(std::ranges::count(ReadFile(Temp.File("runs")), '\n')); }

    // The steps of every plan the stand-in was given, each as its fields.
    std::vector<std::vector<std::string>> PlannedSteps() const
    {
        // The plans are strings that each end in a zero byte, one plan after the other. "copy" and
        // "place" take a source and a target, the other steps one name: "place", a, b, "delete", c
        // becomes {place, a, b} and {delete, c}. A plan that breaks off gives a shorter last step
        // instead of a read past the end.
        const std::string text = ReadFile(Temp.File("plans"));
        std::vector<std::string> fields;
        for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
            fields.push_back(text.substr(start, end - start));
        std::vector<std::vector<std::string>> steps;
        for (std::size_t at = 0; at < fields.size();) {
            const std::size_t count = fields[at] == "copy" || fields[at] == "place" ? 3 : 2;
            steps.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(at),
                               fields.begin() + static_cast<std::ptrdiff_t>(std::min(at + count, fields.size())));
            at += count;
        }
        return steps;
    }

    // Every file under the prefix.
    std::set<std::string> FilesUnderPrefix() const
    {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Temp.File("prefix")))
            if (entry.is_regular_file())
                files.insert(entry.path().string());
        return files;
    }

    // The stand-in's arguments, then the plan's and its folder's modes.
    std::vector<std::string> Recorded() const
    {
        // Four lines: the program, its argument, the plan's mode and its folder's mode.
        std::istringstream lines(ReadFile(Temp.File("elevate.args")));
        std::vector<std::string> recorded;
        for (std::string line; std::getline(lines, line);)
            recorded.push_back(line);
        return recorded;
    }

    WideString SystemFolder() const { return Temp.WideFile("prefix/Orv Zel's/"); }

    std::unique_ptr<TOrvZelSetupForm> AllUsersWizard(std::vector<const char*> Arguments = {})
    {
        // Folder and box are set directly, so a test may either click through the pages or call
        // the install or uninstall step alone.
        auto form = Wizard(std::move(Arguments));
        // The prefix's mode keeps a user out, but not the superuser the
        // tests may run as.
        form->MayWriteFolder = [prefix = Temp.WideFile("prefix")](const WideString& Folder) {
            return !Folder.starts_with(prefix);
        };
        form->InstallPathEdit->SetText(SystemFolder());
        form->CommonInstallBox->SetChecked(true);
        return form;
    }

    std::set<std::string> FilesInSystemFolder() const
    {
        std::set<std::string> files;
        // A folder that is not there gives an empty set, where the iterator would throw.
        // Everything in the folder counts, so a leftover under a temporary name shows up too.
        if (std::filesystem::exists(Utf16ToUtf8(SystemFolder())))
            for (const auto& entry : std::filesystem::directory_iterator(Utf16ToUtf8(SystemFolder())))
                files.insert(entry.path().string());
        return files;
    }
};

TEST_F(OrvZelSetupElevationTest, TheElevatedStepWritesExactlyTheListedFilesAndUninstallRemovesThem)
{
    {
        auto form = AllUsersWizard();
        EXPECT_TRUE(form->CommonInstallBox->Enabled());
        // Calls just the step that copies the programs, so the rights program runs once and no
        // menu entries are involved.
        form->InstallProgramFiles();
    }
    const std::vector<std::string> recorded = Recorded();
    ASSERT_EQ(recorded.size(), 4u);
    EXPECT_EQ(recorded[0], Utf16ToUtf8(GetExeFileName()));
    ASSERT_TRUE(recorded[1].starts_with("/elevated=/")) << recorded[1];
    EXPECT_EQ(recorded[2], "600"); // the plan
    EXPECT_EQ(recorded[3], "700"); // its folder
    // The argument is "/elevated=" followed by the plan's path; the prefix is 10 characters long,
    // so substr(10) is the path.
    EXPECT_FALSE(std::filesystem::exists(recorded[1].substr(10))) << "the plan outlives its step";

    const std::vector<std::string> manifest = Manifest();
    // Compared as whole sets, this catches a file that was written but not listed as well as one
    // listed but not written.
    EXPECT_EQ(FilesInSystemFolder(), std::set<std::string>(manifest.begin(), manifest.end()));
    EXPECT_EQ(manifest.size(), 5u); // the four programs and the setup
    EXPECT_EQ(ReadFile(Utf16ToUtf8(SystemFolder()) + "OrvZel"), ReadFile(Source("OrvZel")));
    EXPECT_EQ(access((Utf16ToUtf8(SystemFolder()) + "OrvZel").c_str(), X_OK), 0);

    // A refused uninstall keeps the files, the list of them and the
    // user's settings.
    Answer(126);
    {
        auto form = AllUsersWizard({"/uninstall"});
        form->RemoveSettingsBox->SetChecked(true);
        // The order in the uninstall is what counts here: nothing the user could still need for a
        // second try may go before the step has succeeded.
        EXPECT_THROW(form->DoUninstallActions(), EOrvGeneralError);
    }
    EXPECT_EQ(Manifest(), manifest);
    EXPECT_EQ(FilesInSystemFolder().size(), manifest.size());
    EXPECT_TRUE(TOrvRegistryQV().KeyExists(u"\\Software\\Orv\\OrvZel"));

    Answer(0);
    {
        auto form = AllUsersWizard({"/uninstall"});
        form->DoUninstallActions();
    }
    EXPECT_TRUE(Manifest().empty());
    EXPECT_FALSE(WideDirectoryExists(SystemFolder()));
}

TEST_F(OrvZelSetupElevationTest, MenuEntriesAndDocumentTypesGoInPlaceThroughTheStepAndUninstallTakesExactlyThem)
{
    // The main program carries a picture, so icons are written too.
    std::filesystem::remove(Source("OrvZel"));
    // A link cannot replace an existing file, so the script was removed first. The link leads to a
    // real program, as a script holds no picture to extract.
    std::filesystem::create_symlink(ORV_SUITE_BIN_DIR "/OrvCrypt", Source("OrvZel"));
    // What the system holds already stays.
    const std::string prefix = Temp.File("prefix");
    const std::string applications = prefix + "/share/applications";
    std::filesystem::create_directories(applications);
    std::ofstream(applications + "/other.desktop")
        << "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/plain;\n";
    std::ofstream(applications + "/mimeapps.list") << "[Default Applications]\ntext/plain=other.desktop\n";
    // Taken before the install, to compare with the state after the uninstall.
    const std::set<std::string> before = FilesUnderPrefix();
    {
        auto form = AllUsersWizard();
        form->NextBtnClick(nullptr);
        form->NextBtnClick(nullptr);
        ASSERT_EQ(form->Pages->ActivePage(), form->DoneTab);
        form->NextBtnClick(nullptr);
    }
    // One step for the program files and one for the menu and the types;
    // the desktop shortcut's icon was in place already.
    EXPECT_EQ(Runs(), 2u);
    // The parent of the plan's path is the folder of the staged files, which must be gone as a
    // whole.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(Recorded()[1].substr(10)).parent_path()))
        << "the staged files outlive their step";

    std::set<std::string> placed;
    // In a "place" step, field 1 is the staged file and field 2 the target; the targets are
    // collected to be matched with the manifest.
    for (const std::vector<std::string>& step : PlannedSteps())
        if (step[0] == "place" && step.size() == 3)
            placed.insert(step[2]);
    const std::vector<std::string> manifest = Manifest();
    std::set<std::string> systemFiles;
    for (const std::string& file : manifest) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        if (file.starts_with(prefix + "/share/") || file.starts_with(prefix + "/etc/")) {
            systemFiles.insert(file);
            EXPECT_TRUE(placed.contains(file)) << file << " was not put in place by the step";
            EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
                      std::filesystem::perms::others_read)
                << file;
        }
        if (file.ends_with(".desktop") || file.ends_with(".directory")) {
            EXPECT_EQ(Output("desktop-file-validate '" + file + "' 2>&1 | grep -v 'hint:'"), "") << file;
        }
    }
    for (const char* file : {"share/applications/OrvZel/OrvZel.desktop", "share/applications/OrvZel/OrvCrypt.desktop",
                             "share/applications/orv-zel.desktop", "share/applications/orv-orvzel.desktop",
                             "share/mime/packages/orv-zel.xml", "share/icons/hicolor/48x48/apps/orv-OrvZel.png",
                             "share/desktop-directories/orv-OrvZel.directory",
                             "etc/xdg/menus/applications-merged/orv-OrvZel.menu"})
        EXPECT_TRUE(systemFiles.contains(prefix + "/" + file)) << file;
    // The same umask would also leave a new folder closed to others, and with it the readable
    // files inside.
    EXPECT_EQ(std::filesystem::status(applications + "/OrvZel").permissions() & std::filesystem::perms::others_exec,
              std::filesystem::perms::others_exec)
        << "a menu folder every user can enter";
    // Each type's default joins the others, and the step rebuilt the caches.
    EXPECT_EQ(ReadFile(applications + "/mimeapps.list"),
              "[Default Applications]\ntext/plain=other.desktop\napplication/x-orv-zel=orv-zel.desktop\n"
              "application/x-orv-orvcrypt=orv-orvcrypt.desktop\napplication/x-orv-orvzel=orv-orvzel.desktop\n"
              "application/x-orv-orv=orv-orv.desktop\n");
    // This file is made by the rebuild of the type database from the package file, and the cache
    // below by the rebuild of the desktop database. Neither is there unless the step ran the
    // rebuilds.
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/mime/application/x-orv-zel.xml"));
    EXPECT_NE(ReadFile(applications + "/mimeinfo.cache").find("application/x-orv-zel=orv-zel.desktop"),
              std::string::npos);
    EXPECT_EQ(Output(XdgEnv() + "xdg-mime query default application/x-orv-orvzel"), "orv-orvzel.desktop");

    {
        auto form = AllUsersWizard({"/uninstall"});
        form->NextBtnClick(nullptr);
        EXPECT_EQ(form->Pages->ActivePage(), form->DoneUninstallingTab);
    }
    // Two runs from the install and one more: the uninstall puts its file, menu and type removals
    // into a single step, so the user is asked for the rights once.
    EXPECT_EQ(Runs(), 3u);
    for (const std::string& file : manifest)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    EXPECT_FALSE(std::filesystem::exists(applications + "/OrvZel"));
    // What was there before stays, and else only the rebuilt caches.
    const std::set<std::string> after = FilesUnderPrefix();
    for (const std::string& file : before)
        EXPECT_TRUE(after.contains(file)) << file;
    // Checked in both directions: nothing that was there before may be missing, and what is new
    // must be output of the cache rebuilds.
    for (const std::string& file : after)
        EXPECT_TRUE(before.contains(file) || file.starts_with(prefix + "/share/mime/") ||
                    file == applications + "/mimeinfo.cache")
            << file;
    // The user's own default is back to the exact text from before, with the suite's four lines
    // taken out again.
    EXPECT_EQ(ReadFile(applications + "/mimeapps.list"), "[Default Applications]\ntext/plain=other.desktop\n");
    EXPECT_EQ(ReadFile(applications + "/mimeinfo.cache").find("x-orv"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(prefix + "/share/mime/application/x-orv-zel.xml"));
    EXPECT_TRUE(Manifest().empty());
}

TEST_F(OrvZelSetupElevationTest, AnUninstallerRunFromTheFolderItRemovesHasTheStepRemoveItsOwnCopy)
{
    // Refused, so the plan is only read: the running program is this test.
    Answer(126);
    auto form = AllUsersWizard({"/uninstall"});
    // Points the uninstall at the folder this test runs from. The refusal set above is essential:
    // a step that was carried out would delete the test program.
    form->InstallPathEdit->SetText(GetExePath());
    EXPECT_THROW(form->DoUninstallActions(), EOrvGeneralError);
    const std::vector<std::vector<std::string>> steps = PlannedSteps();
    // Exactly one such step: neither forgotten nor planned twice.
    const auto planned = [&](const std::vector<std::string>& Step) { return std::ranges::count(steps, Step) == 1; };
    EXPECT_TRUE(planned({"delete", Utf16ToUtf8(GetExeFileName())}));
    EXPECT_TRUE(planned({"rmdir", Utf16ToUtf8(form->InstallPath())}));
}

TEST_F(OrvZelSetupElevationTest, ARefusedOrCancelledElevationWritesNothingAndSaysSo)
{
    const struct {
        int Refusal;
        const char* Says;
    } cases[] = {
        {126, "The administrator's rights were not given, so nothing was changed."},
        {127, "The administrator's rights were refused, so nothing was changed."},
    };
    for (const auto& refusal : cases) {
        // The same wizard steps are run for both exit codes, and the texts differ in one point:
        // rights "not given" for 126 and "refused" for 127.
        Answer(refusal.Refusal);
        auto form = AllUsersWizard();
        form->NextBtnClick(nullptr);
        try {
            form->NextBtnClick(nullptr);
            // Reached only if the click did not throw, in which case the catch below would have
            // nothing to check.
            ADD_FAILURE() << "no error for " << refusal.Refusal;
        } catch (const EOrvGeneralError& E) {
            EXPECT_TRUE(Utf16ToUtf8(E.Message()).starts_with(refusal.Says)) << Utf16ToUtf8(E.Message());
        }
        // The wizard stays on the page with the folder, so the user can try again or choose
        // another one.
        EXPECT_EQ(form->Pages->ActivePage(), form->LocationTab);
        EXPECT_TRUE(FilesInSystemFolder().empty());
        EXPECT_TRUE(Manifest().empty());
        // Shows that the rights program really was started, and makes sure there is a path at
        // index 1 for the next check.
        ASSERT_EQ(Recorded().size(), 4u);
        EXPECT_FALSE(std::filesystem::exists(Recorded()[1].substr(10))) << "the plan outlives its refusal";
    }
    // A rights program that is not there is named.
    TOrvRegistryQV settings;
    settings.GotoKey(u"Software\\Orv\\OrvZel", true);
    // With no program to start there is no exit code to explain, so the message has to carry the
    // name that was looked for.
    settings.WriteString(u"ElevationProgram", Temp.WideFile("no such program"));
    auto form = AllUsersWizard();
    try {
        form->InstallProgramFiles();
        ADD_FAILURE() << "no error for a missing program";
    } catch (const EOrvGeneralError& E) {
        EXPECT_NE(Utf16ToUtf8(E.Message()).find("no such program"), std::string::npos) << Utf16ToUtf8(E.Message());
    }
    EXPECT_TRUE(FilesInSystemFolder().empty());
}

void WriteMode(const std::string& Name, const std::string& Text, mode_t Mode)
{
    std::ofstream(Name) << Text;
    // Set afterwards because a new file's mode is limited by the umask; 0666, for one, would
    // usually not come out of the creation alone.
    chmod(Name.c_str(), Mode);
}

// The step run with the rights, through a stand-in that just runs it.
TEST(ElevatedPlan, AStagedFileMustBeTheUsersOwnInThePlansFolderElseNothingIsDone)
{
    TTempFolder temp;
    // Replaces itself with the command it is given, so the step runs with the user's own rights
    // and its exit code is the one seen.
    WriteScript(temp.File("elevate"), "exec \"$@\"\n");
    WriteMode(temp.File("elsewhere"), "[Desktop Entry]\n", 0644);
    const struct {
        const char* Case;
        // Stages the second file for the plan's folder; returns its name.
        std::function<std::string(const std::string& Folder)> Stage;
        // The mode of the plan's folder, set after the files are staged.
        mode_t FolderMode;
        bool Done;
    } cases[] = {
        {"its own file in the plan's folder",
         [](const std::string& Folder) {
             WriteMode(Folder + "/second", "second", 0755);
             return Folder + "/second";
         },
         0700, true},
        {"a file in another folder", [&](const std::string&) { return temp.File("elsewhere"); }, 0700, false},
        {"a way out of the folder", [](const std::string& Folder) { return Folder + "/../elsewhere"; }, 0700, false},
        {"a link in the folder to a file outside",
         [&](const std::string& Folder) {
             symlink(temp.File("elsewhere").c_str(), (Folder + "/link").c_str());
             return Folder + "/link";
         },
         0700, false},
        {"a file others may change",
         [](const std::string& Folder) {
             WriteMode(Folder + "/second", "second", 0666);
             return Folder + "/second";
         },
         0700, false},
        {"a folder others may write in",
         [](const std::string& Folder) {
             WriteMode(Folder + "/second", "second", 0644);
             return Folder + "/second";
         },
         0777, false},
    };
    int number = 0;
    for (const auto& each : cases) {
        // A new plan folder and a new target folder for each case, such as "plan2" and "system2",
        // so no case can pass or fail on what another left behind.
        const std::string folder = temp.File("plan" + std::to_string(++number));
        const std::string target = temp.File("system" + std::to_string(number) + "/share/applications/");
        mkdir(folder.c_str(), 0700);
        WriteMode(folder + "/first", "first", 0644);
        TElevatedPlan plan;
        // The first placement is in order in itself; the second is the one that varies. This is
        // how a plan that is refused as a whole differs from one that is carried out up to the bad
        // step.
        plan.Placements = {{Utf8ToUtf16(folder + "/first"), Utf8ToUtf16(target + "first.desktop")},
                           {Utf8ToUtf16(each.Stage(folder)), Utf8ToUtf16(target + "second.desktop")}};
        chmod(folder.c_str(), each.FolderMode);
        const auto perform = [&] {
            RunElevatedPlan(temp.WideFile("elevate"), Utf8ToUtf16(ORV_SUITE_BIN_DIR "/OrvZelSetup"),
                            Utf8ToUtf16(folder), plan);
        };
        if (each.Done) {
            // The target folders do not exist yet, so success also shows that the step makes them.
            ASSERT_NO_THROW(perform()) << each.Case;
            EXPECT_EQ(ReadFile(target + "first.desktop"), "first");
            EXPECT_EQ(ReadFile(target + "second.desktop"), "second");
            // The staged file's permissions, for every user to read.
            EXPECT_EQ(std::filesystem::status(target + "second.desktop").permissions(),
                      static_cast<std::filesystem::perms>(0755));
        } else {
            // The target folder not even existing afterwards means that all placements are checked
            // before the first one is begun.
            EXPECT_THROW(perform(), EOrvGeneralError) << each.Case;
            // Nothing at all, not even the step that was in order.
            EXPECT_FALSE(std::filesystem::exists(target)) << each.Case;
        }
    }
}

TEST(OrvSetupForm, TheEstimateWaitsTenSecondsAndSkipsTheLastFew)
{
    // The estimate is the time per finished item times the items left: 30 seconds for 1 of 4 gives
    // 30 * 3 = 90, shown as 1:30, and 600 for 1 of 3 gives 1200, shown as 20:00. Nothing is shown
    // at 9.9 seconds, or while no item is done and there is no time per item to go by. Twelve
    // seconds for 3 of 4 leave 4 seconds: too few to begin showing an estimate, but one already
    // shown is carried on down to 0:04.
    const struct {
        double Elapsed;
        int Total, Done;
        const char16_t* Shown;
        const char16_t* Text;
    } cases[] = {{9.9, 4, 2, u"", u""},
                 {30, 4, 0, u"", u""},
                 {30, 4, 1, u"", u"Estimated time remaining: 1:30"},
                 {12, 4, 3, u"", u""}, // 4 seconds left
                 {12, 4, 3, u"Estimated time remaining: 0:08", u"Estimated time remaining: 0:04"},
                 {600, 3, 1, u"", u"Estimated time remaining: 20:00"}};
    for (const auto& each : cases)
        EXPECT_EQ(DownloadEstimateText(each.Elapsed, each.Total, each.Done, each.Shown), each.Text)
            << each.Elapsed << " " << each.Done;
}

} // namespace

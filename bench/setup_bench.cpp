// setup_bench [rounds]: what installing the suite costs against copying its
// files.
//
// Puts the suite's programs from the build (OrvZel, OrvSync, OrvCrypt, and
// OrvTranslator, or a stand-in copy of OrvSync while the build has none) into
// a fresh source folder, then times, in one run and under a temporary home,
// system prefix and settings folder (the package manager replaced by a script
// that reports every package present):
//   cp -a      a copy of the source folder and of the setup program (this
//              program stands in for it) into an empty folder (reference);
//   install    the setup wizard from Welcome to Finish into an empty folder:
//              the files, the settings, the uninstall entry, the menu and
//              desktop entries, the four document types with their MIME
//              package and OrvCrypt's registration; the helper programs
//              it waits for (OrvCrypt's registration, update-mime-database
//              and the four package queries) are timed alone as well. The
//              install runs them alongside its own work, so what is left
//              once their time alone is taken off is less than the install's
//              own share, and may be below zero.
// Each figure is the fastest of the rounds (3 by default), as other work on
// the machine may slow either; install is printed as a multiple of cp -a.
#include "CommandLine.h"
#include "Forms.h"
#include "OrvZelSetupForm.h"
#include "OrvQVRegistry.h"
#include "OrvQVProcessWait.h"
#include "OrvQVSetupUtils.h"
#include "OrvSetupPackages.h"
#include "UnicodeText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

double Timed(const std::function<void()>& Action)
{
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Run(const std::string& Command)
{
    if (std::system(Command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", Command.c_str());
        std::exit(1);
    }
}

void Install(const std::string& Source, const std::string& Target)
{
    TOrvZelSetupForm Wizard(nullptr, Utf8ToUtf16(Source));
    Wizard.NextBtnClick(nullptr);
    Wizard.InstallPathEdit->SetText(Utf8ToUtf16(Target + "/"));
    Wizard.CommonInstallBox->SetChecked(false);
    Wizard.NextBtnClick(nullptr);
    if (Wizard.Pages->ActivePage() != Wizard.DoneTab) {
        std::fprintf(stderr, "the install did not finish\n");
        std::exit(1);
    }
    Wizard.NextBtnClick(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char pattern[] = "/tmp/setup-bench-XXXXXX";
    const std::string work = mkdtemp(pattern);
    for (const char* folder : {"/src", "/home", "/prefix", "/prefix/share", "/reg"})
        fs::create_directories(work + folder);
    chmod((work + "/reg").c_str(), 0700);
    for (const char* name : {"HOME", "ORV_REGISTRY_DIR", "ORV_SYSTEM_PREFIX"})
        unsetenv(name);
    setenv("HOME", (work + "/home").c_str(), 1);
    setenv("ORV_REGISTRY_DIR", (work + "/reg").c_str(), 1);
    setenv("ORV_SYSTEM_PREFIX", (work + "/prefix").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    const fs::path bin = ORV_PROGRAM_DIR;
    std::uintmax_t bytes = 0;
    for (const char* program : {"OrvZel", "OrvSync", "OrvCrypt", "OrvTranslator"}) {
        const fs::path from = fs::exists(bin / program) ? bin / program : bin / "OrvSync";
        fs::copy_file(from, work + "/src/" + program);
        bytes += fs::file_size(from);
    }
    bytes += fs::file_size("/proc/self/exe");
    std::ofstream(work + "/packages") << "#!/bin/sh\n[ \"$1\" = query ] && echo 99.0\nexit 0\n";
    chmod((work + "/packages").c_str(), 0755);

    SetProgramArguments(argc > 0 ? 1 : 0, argv);
    double copy = 1e9, install = 1e9, registration = 1e9, helpers = 1e9;
    for (int round = 0; round < rounds; ++round) {
        // The uninstaller of the round before removed the settings.
        TOrvRegistryQV settings;
        settings.GotoKey(u"Software\\Orv\\OrvZel", true);
        settings.WriteString(u"PackageManager", Utf8ToUtf16(work + "/packages"));
        const std::string copied = work + "/copy" + std::to_string(round);
        copy = std::min(copy, Timed([&] {
            Run("cp -a '" + work + "/src' '" + copied + "' && cp -a /proc/self/exe '" + copied + "/setup'");
        }));
        fs::remove_all(copied);
        const std::string installed = work + "/installed" + std::to_string(round);
        install = std::min(install, Timed([&] { Install(work + "/src", installed); }));
        registration = std::min(registration, Timed([&] { RegisterExe(Utf8ToUtf16(installed + "/OrvCrypt")); }));
        helpers = std::min(helpers, Timed([&] {
            RunProcessAndWait(u"update-mime-database " + QuotedArgument(Utf8ToUtf16(work + "/home/.local/share/mime")),
                              false, SetupStartFlags, SetupShowWindow);
            const TSetupPackageManager packages(Utf8ToUtf16(work + "/packages"));
            for (int row = 0; row < 4; ++row)
                packages.InstalledVersion(PackageForComponent(row));
        }));
        // Each round starts from an empty system: the uninstaller takes it all back.
        {
            const char* uninstall[] = {"setup_bench", "/uninstall"};
            SetProgramArguments(2, uninstall);
            TOrvZelSetupForm Wizard(nullptr, Utf8ToUtf16(work + "/src"));
            Wizard.NextBtnClick(nullptr);
            SetProgramArguments(1, uninstall);
        }
    }
    std::printf("suite files: 5, %.1f MB\n", static_cast<double>(bytes) / 1048576.0);
    std::printf("cp -a:   %7.1f ms\n", copy * 1000);
    std::printf("install: %7.1f ms  (%.2fx cp -a)\n", install * 1000, install / copy);
    std::printf("  helpers timed alone: OrvCrypt's registration %.1f ms, the MIME database and the package queries "
                "%.1f ms;\n"
                "  install less the helpers %.1f ms (%.2fx cp -a)\n",
                registration * 1000, helpers * 1000, (install - registration - helpers) * 1000,
                (install - registration - helpers) / copy);
    fs::remove_all(work);
    return 0;
}

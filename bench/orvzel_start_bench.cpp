// orvzel_start_bench [contacts]: the start of the program OrvZel on a partner
// database of 50,000 contacts and 500,000 gifts (ten per contact), from
// starting the process to its first idle moment with the main window up and
// the database open, against opening the same file and reading its contact
// table with a plain SELECT on the database engine in the same run.
//
// The program runs offscreen with its own registry and runtime folders; the
// first idle is the moment it reports its caption (ORV_ZEL_AT_FIRST_IDLE),
// after which it closes, untimed. Prints the seconds of each (best of three)
// and the ratio.
#include "BenchPartnerDatabase.h"
#include "OrvQVDBUtils.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "UnicodeText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace bench;

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    GiveProgramVersion();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvzel_start_bench." + std::to_string(getpid()));
    for (const char* sub : {"registry", "home", "runtime"})
        std::filesystem::create_directories(folder / sub);
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    setenv("ORV_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ORV_ZEL_AT_FIRST_IDLE", "close", 1);
    const std::string fileName = (folder / "Bench.zel").string();
    const WideString file = Utf8ToUtf16(fileName);
    {
        TOrvZelConnection connection(nullptr);
        BuildDatabase(connection, file, contacts);
        // The start is measured, not the one-time repairs a database of an
        // older program gets.
        connection.SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(EncodeFullVer(ORV_ZEL_VERSION)));
        connection.Close();
    }
    {
        // The version check at the first activation stays on the machine.
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        registry.WriteBool(u"AllowInternet", false);
    }

    std::string report;
    const std::string command = std::string("'") + ORV_ZEL_PROGRAM + "' '" + fileName + "' 2>/dev/null";
    double program = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        FILE* child = popen(command.c_str(), "r");
        char line[256] = {};
        report = std::fgets(line, sizeof line, child) != nullptr ? line : "";
        // Up to here: the first idle. The rest is the program closing.
        program = std::min(program, Since(start));
        pclose(child);
    }
    if (report.find("Caption: OrvZel - Bench") != 0) {
        std::fprintf(stderr, "OrvZel did not start on the database: %s\n", report.c_str());
        return 1;
    }

    int rows = 0;
    const double engine = Best([&] {
        TADOConnection raw(nullptr);
        raw.SetConnectionString(MakeMDBConnectString(file, DefaultZelDatabasePassword(), false));
        raw.Open();
        rows = EngineCount(raw, u"SELECT * FROM Contact");
    });

    std::printf("%-34s %10s %10s %7s\n", "", "OrvZel s", "engine s", "ratio");
    std::printf("start to first idle (%d contacts) %10.3f %10.3f %7.2f\n", rows, program, engine, program / engine);
    std::filesystem::remove_all(folder);
    return 0;
}

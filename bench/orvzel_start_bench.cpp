// orvzel_start_bench [contacts]: the start of the program OrvZel on a partner
// database of 50,000 contacts and 500,000 gifts (ten per contact), from
// starting the process to its first idle moment with the main window up and
// the database open, against opening the same file and reading its contact
// table with a plain SELECT on the database engine in the same run.
//
// The program runs offscreen with its own registry and runtime folders; the
// first idle is the moment it reports its caption (ORV_ZEL_AT_FIRST_IDLE),
// after which it closes, untimed. Prints the seconds of each (best of three)
// and the ratio; and, to tell the program's own cost from the data module's
// reading, the start without a database and the engine reading every table
// the data module opens (the contacts twice, all gifts); and the program's
// peak resident memory on the database against the file's size.
#include "BenchPartnerDatabase.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "UnicodeText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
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
        // Nor the welcome screen a database gets the first time it opens,
        // which waits for the user.
        connection.SetBoolProp(skWelcomeScreen, true);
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
    auto startToFirstIdle = [&](const std::string& Command) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            FILE* child = popen(Command.c_str(), "r");
            char line[256] = {};
            report = std::fgets(line, sizeof line, child) != nullptr ? line : "";
            // Up to here: the first idle. The rest is the program closing.
            best = std::min(best, Since(start));
            pclose(child);
        }
        return best;
    };
    const double program = startToFirstIdle(command);
    // The largest resident set of the runs so far: the program's on the database.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double resident = static_cast<double>(children.ru_maxrss) / 1024;
    if (report.find("Caption: OrvZel - Bench") != 0) {
        std::fprintf(stderr, "OrvZel did not start on the database: %s\n", report.c_str());
        return 1;
    }

    int rows = 0;
    const double engine = Best([&] {
        TADOConnection raw(nullptr);
        OpenOnEngine(raw, file);
        rows = EngineCount(raw, u"SELECT * FROM Contact");
    });
    const double everyTable = Best([&] {
        TADOConnection raw(nullptr);
        OpenOnEngine(raw, file);
        EngineReadModuleTables(raw);
    });
    const double fileSize = FileMegabytes(file);
    // The database is forgotten: the program starts without one.
    std::filesystem::rename(fileName, fileName + ".away");
    const double empty = startToFirstIdle(std::string("'") + ORV_ZEL_PROGRAM + "' 2>/dev/null");

    std::printf("%-40s %10s %10s %7s\n", "", "OrvZel s", "engine s", "ratio");
    std::printf("start to first idle / read contacts %4s %10.3f %10.3f %7.2f\n", "", program, engine, program / engine);
    std::printf("start to first idle / read every table %1s %10.3f %10.3f %7.2f\n", "", program, everyTable,
                program / everyTable);
    std::printf("start without a database %15s %10.3f\n", "", empty);
    std::printf("peak resident MB / file MB %13s %10.1f %10.1f %7.2f\n", "", resident, fileSize, resident / fileSize);
    std::printf("(%d contacts)\n", rows);
    std::filesystem::remove_all(folder);
    return 0;
}

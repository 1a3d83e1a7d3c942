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
#include <sys/wait.h>
#include <unistd.h>

using namespace bench;

namespace {

// Starts the program and times it to its first idle. A child's peak resident
// set counts the pages it was forked with, so the program is started by a
// small launcher forked before this process builds the database: its
// children's peak is then the program's own.
class TLauncher {
public:
    TLauncher()
    {
        int toLauncher[2], fromLauncher[2];
        if (pipe(toLauncher) != 0 || pipe(fromLauncher) != 0)
            std::exit(1);
        FPid = fork();
        if (FPid == 0) {
            close(toLauncher[1]);
            close(fromLauncher[0]);
            Serve(toLauncher[0], fromLauncher[1]);
            _exit(0);
        }
        close(toLauncher[0]);
        close(fromLauncher[1]);
        FTo = fdopen(toLauncher[1], "w");
        FFrom = fdopen(fromLauncher[0], "r");
    }
    ~TLauncher()
    {
        std::fclose(FTo);
        std::fclose(FFrom);
        waitpid(FPid, nullptr, 0);
    }

    struct TStart {
        double Seconds;
        double PeakMegabytes; // of every start so far
        std::string FirstLine;
    };

    // Command runs through the shell; the time is taken to its first line of output.
    TStart Run(const std::string& Command)
    {
        std::fprintf(FTo, "%s\n", Command.c_str());
        std::fflush(FTo);
        TStart start{};
        char line[512] = {};
        int used = 0;
        if (std::fgets(line, sizeof line, FFrom) == nullptr ||
            std::sscanf(line, "%lf %lf %n", &start.Seconds, &start.PeakMegabytes, &used) != 2)
            std::exit(1);
        start.FirstLine = line + used;
        return start;
    }

private:
    static void Serve(int In, int Out)
    {
        FILE* commands = fdopen(In, "r");
        FILE* answers = fdopen(Out, "w");
        char command[4096];
        while (std::fgets(command, sizeof command, commands) != nullptr) {
            const auto start = std::chrono::steady_clock::now();
            FILE* child = popen(command, "r");
            char line[256] = {};
            std::string first = std::fgets(line, sizeof line, child) != nullptr ? line : "";
            if (first.empty() || first.back() != '\n')
                first += '\n';
            // Up to here: the first idle. The rest is the program closing.
            const double seconds = Since(start);
            pclose(child);
            rusage children{};
            getrusage(RUSAGE_CHILDREN, &children);
            std::fprintf(answers, "%.6f %.3f %s", seconds, static_cast<double>(children.ru_maxrss) / 1024,
                         first.c_str());
            std::fflush(answers);
        }
    }

    pid_t FPid;
    FILE* FTo;
    FILE* FFrom;
};

} // namespace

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
    TLauncher launcher;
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
    double resident = 0;
    auto startToFirstIdle = [&](const std::string& Command) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const TLauncher::TStart start = launcher.Run(Command);
            best = std::min(best, start.Seconds);
            report = start.FirstLine;
            resident = start.PeakMegabytes;
        }
        return best;
    };
    const double program = startToFirstIdle(command);
    // The largest resident set of the runs so far: the program's on the database.
    const double onDatabase = resident;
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
    std::printf("peak resident MB / file MB %13s %10.1f %10.1f %7.2f\n", "", onDatabase, fileSize, onDatabase / fileSize);
    std::printf("(%d contacts)\n", rows);
    std::filesystem::remove_all(folder);
    return 0;
}

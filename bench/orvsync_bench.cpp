// orvsync_bench [files] [megabytes] [folder]: what a folder synchronisation
// costs against the system's own tools.
//
// Generates a tree of files (20,000 files and 1,024 MB by default, spread
// over 200 folders; sizes vary around the mean) in a fresh folder under the
// given one (the system's temporary folder by default), then times, in one
// run:
//   cp -a          a copy of the tree into an empty folder (reference 1);
//   first sync     the Files and Folders synchronizer from the tree into
//                  another empty folder (each of the two the faster of two
//                  runs, as other work on the machine may slow either);
//   walk           find over both trees with a stat of every entry
//                  (reference 2; the fastest of three);
//   unchanged      a synchronisation with nothing changed (the fastest of
//                  three);
//   100 changed    a synchronisation after 100 files were rewritten.
// First sync is printed as a multiple of cp -a, the other two as multiples of
// the walk. Where strace is installed, the system calls per file of cp -a, of
// a first sync and of a sync with nothing changed are counted too (strace -c
// -f; the syncs run in a child process of this program): the calls that look
// at or set a file's metadata (the stat family, fcntl, chmod, utimensat) and
// all calls that name or open files.
#include "FileSynchronizer.h"
#include "UnicodeText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cctype>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

double Timed(const std::function<void()>& Action)
{
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return Seconds(Start);
}

void Run(const std::string& Command)
{
    if (std::system(Command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", Command.c_str());
        std::exit(1);
    }
}

std::string Quoted(const fs::path& Path) { return "'" + Path.string() + "'"; }

std::unique_ptr<TFileSynchronizer> NewSync(const fs::path& Source, const fs::path& Target, const fs::path& State)
{
    auto Made = std::make_unique<TFileSynchronizer>(nullptr);
    Made->SetLocalPath(Utf8ToUtf16(Source.string()));
    Made->SetRemotePath(Utf8ToUtf16(Target.string()));
    Made->SyncItemListFileName = Utf8ToUtf16(State.string() + ".snc");
    Made->DirSynchronizer()->SyncItemListFileName = Utf8ToUtf16(State.string() + "-dirs.snc");
    return Made;
}

// Calls per kind from the summary of strace -c.
struct TCallCounts {
    long Stat = 0, Fcntl = 0, Metadata = 0, Files = 0;
};

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

TCallCounts Traced(const std::string& Command, const fs::path& Summary)
{
    Run("strace -c -f -o " + Quoted(Summary) + " " + Command + " >/dev/null");
    TCallCounts Counts;
    std::ifstream Lines(Summary);
    std::string Line;
    while (std::getline(Lines, Line)) {
        std::istringstream Words(Line);
        std::vector<std::string> Word{std::istream_iterator<std::string>(Words), {}};
        if (Word.size() < 5 || !std::isdigit(static_cast<unsigned char>(Word[0][0])))
            continue;
        const long Calls = std::atol(Word[3].c_str());
        const std::string& Name = Word.back();
        const bool IsStat = Name == "stat" || Name == "fstat" || Name == "lstat" || Name == "newfstatat" ||
                            Name == "statx" || Name == "fstatat64";
        const bool IsMetadata = IsStat || Name == "fcntl" || Name == "fchmod" || Name == "chmod" ||
                                Name == "fchmodat" || Name == "utimensat" || Name == "futimesat";
        const bool NamesFiles = Name == "openat" || Name == "open" || Name == "close" || Name == "rename" ||
                                Name == "renameat" || Name == "renameat2" || Name == "unlink" ||
                                Name == "unlinkat" || Name == "mkdir" || Name == "mkdirat" || Name == "getdents64";
        Counts.Stat += IsStat ? Calls : 0;
        Counts.Fcntl += Name == "fcntl" ? Calls : 0;
        Counts.Metadata += IsMetadata ? Calls : 0;
        Counts.Files += IsMetadata || NamesFiles ? Calls : 0;
    }
    return Counts;
}

void PrintCalls(const char* What, const TCallCounts& Counts, long Files)
{
    const double N = static_cast<double>(Files);
    std::printf("%-14s %6.2f stat  %5.2f fcntl  %5.2f metadata  %5.2f file calls per file\n", What, Counts.Stat / N,
                Counts.Fcntl / N, Counts.Metadata / N, Counts.Files / N);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // orvsync_bench --sync SOURCE TARGET STATE: one run, for strace to count.
    if (argc == 5 && std::string(argv[1]) == "--sync") {
        NewSync(argv[2], argv[3], argv[4])->Synchronize(true);
        return 0;
    }
    const long Files = argc > 1 ? std::atol(argv[1]) : 20000;
    const long Megabytes = argc > 2 ? std::atol(argv[2]) : 1024;
    const fs::path Base = fs::path(argc > 3 ? argv[3] : fs::temp_directory_path().string()) /
                          ("orvsync_bench-" + std::to_string(::getpid()));
    const fs::path Source = Base / "source", CpTarget = Base / "cp", SyncTarget = Base / "sync";
    fs::create_directories(Source);
    fs::create_directories(CpTarget);
    fs::create_directories(SyncTarget);

    const long long Mean = Megabytes * 1024LL * 1024 / Files;
    std::string Block(static_cast<size_t>(Mean * 2 + 1), 'x');
    for (size_t I = 0; I < Block.size(); ++I)
        Block[I] = static_cast<char>('a' + (I * 7919) % 26);
    long long Total = 0;
    std::vector<fs::path> Names;
    for (long I = 0; I < Files; ++I) {
        const fs::path Folder = Source / ("folder" + std::to_string(I % 200)) / ("sub" + std::to_string(I % 7));
        fs::create_directories(Folder);
        const long long Size = Mean / 2 + (I * 104729) % (Mean + 1);
        Names.push_back(Folder / ("file" + std::to_string(I) + ".dat"));
        std::ofstream(Names.back(), std::ios::binary).write(Block.data(), static_cast<std::streamsize>(Size));
        Total += Size;
    }
    std::printf("tree: %ld files, %.1f MB in %s\n", Files, Total / 1048576.0, Source.c_str());

    // The machine may be busy with other work: each first copy runs twice,
    // alternating, and the faster of each pair counts; the short runs (the
    // walk and the unchanged sync) count the fastest of three. Each copy
    // starts with the last one's data written out, so neither pays for the
    // other's.
    auto NewPair = [&](const fs::path& Target, const std::string& State) { return NewSync(Source, Target, Base / State); };
    const auto Copied = [&](const std::function<void()>& Action) {
        Run("sync");
        return Timed(Action);
    };
    double Copy = Copied([&] { Run("cp -a " + Quoted(Source) + "/. " + Quoted(CpTarget)); });
    auto Spare = NewPair(Base / "sync-spare", "spare");
    fs::create_directories(Base / "sync-spare");
    double First = Copied([&] { Spare->Synchronize(true); });
    fs::remove_all(CpTarget);
    fs::create_directories(CpTarget);
    Copy = std::min(Copy, Copied([&] { Run("cp -a " + Quoted(Source) + "/. " + Quoted(CpTarget)); }));
    auto Kept = NewPair(SyncTarget, "state");
    TFileSynchronizer& Sync = *Kept;
    First = std::min(First, Copied([&] { Sync.Synchronize(true); }));
    Run("sync");

    double Walk = 0, Unchanged = 0;
    for (int Round = 0; Round < 3; ++Round) {
        const double W = Timed([&] {
            Run("find " + Quoted(Source) + " " + Quoted(SyncTarget) + " -printf '%s %T@\\n' > /dev/null");
        });
        const double U = Timed([&] { Sync.Synchronize(true); });
        Walk = Round == 0 ? W : std::min(Walk, W);
        Unchanged = Round == 0 ? U : std::min(Unchanged, U);
    }
    const int Actions = Sync.GetReconIDs()->Count();

    for (size_t I = 0; I < 100 && I < Names.size(); ++I) {
        std::ofstream(Names[I * Names.size() / 100], std::ios::binary | std::ios::app) << "changed";
        fs::last_write_time(Names[I * Names.size() / 100],
                            fs::file_time_type::clock::now() + std::chrono::seconds(5));
    }
    const double Changed = Timed([&] { Sync.Synchronize(true); });
    const int ChangedActions = Sync.GetReconIDs()->Count();

    std::printf("cp -a          %8.3f s\n", Copy);
    std::printf("first sync     %8.3f s  %.2fx cp -a\n", First, First / Copy);
    std::printf("walk (find)    %8.3f s\n", Walk);
    std::printf("unchanged      %8.3f s  %.2fx walk  (%d actions)\n", Unchanged, Unchanged / Walk, Actions);
    std::printf("100 changed    %8.3f s  %.2fx walk  (%d actions)\n", Changed, Changed / Walk, ChangedActions);

    if (!HaveStrace()) {
        std::printf("system calls   not counted: strace is not installed\n");
    } else {
        fs::remove_all(Base / "sync-spare");
        fs::remove_all(CpTarget);
        fs::create_directories(CpTarget);
        fs::create_directories(Base / "traced");
        const std::string Self = Quoted(fs::read_symlink("/proc/self/exe"));
        const std::string SyncCommand =
            Self + " --sync " + Quoted(Source) + " " + Quoted(Base / "traced") + " " + Quoted(Base / "traced-state");
        PrintCalls("cp -a", Traced("cp -a " + Quoted(Source) + "/. " + Quoted(CpTarget), Base / "strace"), Files);
        PrintCalls("first sync", Traced(SyncCommand, Base / "strace"), Files);
        PrintCalls("unchanged", Traced(SyncCommand, Base / "strace"), Files);
        Run("find " + Quoted(Source) + " " + Quoted(Base / "traced") + " -printf '%s %T@\\n' > /dev/null");
        PrintCalls("walk (find)",
                   Traced("find " + Quoted(Source) + " " + Quoted(Base / "traced") + " -printf '%s %T@\\n'",
                          Base / "strace"),
                   Files);
    }
    fs::remove_all(Base);
    return 0;
}

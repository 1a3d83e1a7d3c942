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
//                  (reference 2);
//   unchanged      a second synchronisation with nothing changed;
//   100 changed    a synchronisation after 100 files were rewritten.
// First sync is printed as a multiple of cp -a, the other two as multiples of
// the walk.
#include "FileSynchronizer.h"
#include "UnicodeText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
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

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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
    // alternating, and the faster of each pair counts.
    auto NewSync = [&](const fs::path& Target, const std::string& State) {
        auto Made = std::make_unique<TFileSynchronizer>(nullptr);
        Made->SetLocalPath(Utf8ToUtf16(Source.string()));
        Made->SetRemotePath(Utf8ToUtf16(Target.string()));
        Made->SyncItemListFileName = Utf8ToUtf16((Base / (State + ".snc")).string());
        Made->DirSynchronizer()->SyncItemListFileName = Utf8ToUtf16((Base / (State + "-dirs.snc")).string());
        return Made;
    };
    double Copy = Timed([&] { Run("cp -a " + Quoted(Source) + "/. " + Quoted(CpTarget)); });
    auto Spare = NewSync(Base / "sync-spare", "spare");
    fs::create_directories(Base / "sync-spare");
    double First = Timed([&] { Spare->Synchronize(true); });
    fs::remove_all(CpTarget);
    fs::create_directories(CpTarget);
    Copy = std::min(Copy, Timed([&] { Run("cp -a " + Quoted(Source) + "/. " + Quoted(CpTarget)); }));
    auto Kept = NewSync(SyncTarget, "state");
    TFileSynchronizer& Sync = *Kept;
    First = std::min(First, Timed([&] { Sync.Synchronize(true); }));

    const double Walk = Timed([&] {
        Run("find " + Quoted(Source) + " " + Quoted(SyncTarget) + " -printf '%s %T@\\n' > /dev/null");
    });
    const double Unchanged = Timed([&] { Sync.Synchronize(true); });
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
    fs::remove_all(Base);
    return 0;
}

// The two-thread folder scan.
#include "FolderScan.h"

#include "Files.h"
#include "LastError.h"
#include "OrvQVUtils.h"
#include "OrvSyncUtils.h"
#include "OrvSysUtils.h"
#include "SyncFiles.h"
#include "SyncItemList.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <latch>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <unordered_map>

WideString BuildPath(const WideString& Folder, const WideString& Name) { return MakePath(Folder) + Name; }

bool IsCopyTempName(std::string_view Name)
{
    // "tmp-", hexadecimal digits, ".tmp": what the copy's temporary names look like.
    if (Name.size() < 9 || !Name.starts_with("tmp-") || !Name.ends_with(".tmp") || Name.size() > 4 + 16 + 4)
        return false;
    for (char C : Name.substr(4, Name.size() - 8))
        if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')))
            return false;
    return true;
}

Integer EntryAttributes(bool IsFolder, bool OwnerMayWrite, bool DotName)
{
    return (IsFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE) | (OwnerMayWrite ? 0 : FILE_ATTRIBUTE_READONLY) |
           (DotName ? FILE_ATTRIBUTE_HIDDEN : 0);
}

namespace {

struct TScanContext {
    TFileScan& Scan;
    WideString Root; // with its trailing "/"
    std::size_t RootBytes; // of the root with its trailing "/"
    bool FoldersOnly;
    WideString SingleKey; // upper case; empty for the whole tree
    std::stop_token Stop;
};

// Reads a folder's entries straight from the system, so that opening a
// folder costs one call and no look at the folder itself (the folder stream
// of the C library looks at it and at its flags again). Owns FolderFd.
class TFolderEntries {
public:
    explicit TFolderEntries(int FolderFd) : FFd(FolderFd) {}
    ~TFolderEntries() { ::close(FFd); }
    TFolderEntries(const TFolderEntries&) = delete;
    TFolderEntries& operator=(const TFolderEntries&) = delete;
    int Fd() const { return FFd; }
    // The next entry; null at the end, or with errno set when the folder
    // could not be read.
    const dirent64* Next()
    {
        if (FNext == FEnd) {
            const ssize_t Got = ::getdents64(FFd, FBuffer, sizeof FBuffer);
            if (Got <= 0) {
                errno = Got < 0 ? errno : 0;
                return nullptr;
            }
            FNext = 0;
            FEnd = static_cast<std::size_t>(Got);
        }
        const auto* Entry = reinterpret_cast<const dirent64*>(FBuffer + FNext);
        FNext += Entry->d_reclen;
        return Entry;
    }

private:
    int FFd;
    alignas(dirent64) char FBuffer[32768];
    std::size_t FNext = 0, FEnd = 0;
};

void ScanFolder(TScanContext& Context, int FolderFd, const std::string& Relative)
{
    // On the heap: a deep tree would otherwise hold a buffer per level on the thread's stack.
    const auto Folder = std::make_unique<TFolderEntries>(FolderFd);
    TFileScan& Scan = Context.Scan;
    auto Unreadable = [&](const std::string& Which, int Error) {
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"The folder %s could not be read: %s",
                                           {Context.Root + FileNameToWide(Which),
                                            SysErrorMessage(static_cast<int>(WinErrorFromErrno(Error)))}));
    };
    auto Descend = [&](const char* Name, const std::string& Path) {
        const int Sub = ::openat(Folder->Fd(), Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Sub >= 0)
            ScanFolder(Context, Sub, Path + "/");
        else if (errno != ENOENT)
            Unreadable(Path, errno);
    };
    for (;;) {
        if (Context.Stop.stop_requested())
            break;
        const dirent64* Entry = Folder->Next();
        if (!Entry) {
            if (errno != 0)
                Unreadable(Relative, errno);
            break;
        }
        const std::string_view Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        // The folder pass needs no look at what is plainly a file, and the
        // file pass none at a folder, which it only enters.
        if (Context.FoldersOnly && Entry->d_type == DT_REG)
            continue;
        if (!Context.FoldersOnly && Entry->d_type == DT_DIR) {
            if (Name.front() == '.')
                continue;
            const std::string Path = Relative + std::string(Name);
            if (Context.RootBytes + Path.size() >= PATH_MAX)
                Scan.TooLong.push_back(FileNameToWide(Path));
            else if (Context.SingleKey.empty())
                Descend(Entry->d_name, Path);
            continue;
        }
        struct stat Info;
        if (::fstatat(Folder->Fd(), Entry->d_name, &Info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                Unreadable(Relative + std::string(Name), errno);
            continue;
        }
        const bool IsFolder = S_ISDIR(Info.st_mode);
        const bool DotName = Name.front() == '.';
        if (IsFolder && DotName)
            continue;
        const std::string Path = Relative + std::string(Name);
        if (Context.RootBytes + Path.size() >= PATH_MAX) {
            Scan.TooLong.push_back(FileNameToWide(Path));
            continue;
        }
        if (S_ISLNK(Info.st_mode)) {
            Scan.Links.push_back(FileNameToWide(Path));
            continue;
        }
        if (!IsFolder && !S_ISREG(Info.st_mode)) {
            if (!Context.FoldersOnly)
                Scan.Others.push_back(FileNameToWide(Path));
            continue;
        }
        if (!IsFolder && IsCopyTempName(Name)) {
            if (!Context.FoldersOnly)
                Scan.StaleTemps.push_back(FileNameToWide(Path));
            continue;
        }
        const WideString WidePath = FileNameToWide(Path);
        if (IsFolder == Context.FoldersOnly &&
            (Context.SingleKey.empty() || Orv_WideUpperCase(WidePath) == Context.SingleKey)) {
            TTimeStampReport Report;
            Report.Name = WidePath;
            Report.Key = Orv_WideUpperCase(WidePath);
            Report.MTimeSec = Info.st_mtim.tv_sec;
            Report.MTimeNsec = Info.st_mtim.tv_nsec;
            Report.TimeStamp = SyncStampOf(Report.MTimeSec, Report.MTimeNsec);
            Report.Attributes = static_cast<Integer>(EntryAttributes(IsFolder, Info.st_mode & S_IWUSR, DotName));
            Report.Size = IsFolder ? 0 : Info.st_size;
            Scan.Reports.push_back(std::move(Report));
        }
        if (IsFolder && Context.SingleKey.empty())
            Descend(Entry->d_name, Path);
    }
}

} // namespace

void GetFileList(const WideString& Root, TFileScan& Scan, bool FoldersOnly, const WideString& SingleName,
                 std::stop_token Stop, std::size_t LongestRoot)
{
    Scan = TFileScan();
    const std::string Folder = WideToFileName(MakePath(Root));
    TScanContext Context{Scan, MakePath(Root), std::max(Folder.size(), LongestRoot), FoldersOnly, Orv_WideUpperCase(SingleName), Stop};
    const int Fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) {
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"The folder %s could not be read: %s",
                                           {Root, SysErrorMessage(static_cast<int>(WinErrorFromErrno(errno)))}));
        return;
    }
    ScanFolder(Context, Fd, std::string());
    if (Stop.stop_requested()) {
        Scan.Complete = false;
        Scan.Problems.push_back(u"The scan was cancelled.");
    }
    // Names that differ only in letter case cannot be told apart by the
    // synchronisation's keys; both are left out and the scan marked
    // incomplete, so neither is deleted or overwritten on the other's account.
    std::unordered_map<WideString, std::size_t> SeenKeys;
    SeenKeys.reserve(Scan.Reports.size());
    std::vector<bool> Dropped(Scan.Reports.size());
    for (std::size_t I = 0; I < Scan.Reports.size(); ++I) {
        const auto [Seen, Inserted] = SeenKeys.emplace(Scan.Reports[I].Key, I);
        if (Inserted)
            continue;
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"%s and %s differ only in letter case and were left alone.",
                                           {Scan.Reports[Seen->second].Name, Scan.Reports[I].Name}));
        Dropped[Seen->second] = Dropped[I] = true;
    }
    for (std::size_t I = 0; I < Scan.Reports.size(); ++I)
        if (Dropped[I])
            Scan.Reports[I].Name.clear();
    std::erase_if(Scan.Reports, [](const TTimeStampReport& Report) { return Report.Name.empty(); });
}

void GetABFileLists(TFileScan& LocalScan, const WideString& LocalRoot, TFileScan& RemoteScan,
                    const WideString& RemoteRoot, bool FoldersOnly, const WideString& SingleName,
                    const std::function<void(const WideString&, Integer)>& BeginBar,
                    const std::function<void()>& EndBar)
{
    // Both threads wait on the latch so that they start together. A cancel
    // raised by the progress methods stops both scans; the threads are
    // joined whatever happens.
    // A name is left alone when it would be too long under either root.
    const std::size_t LongestRoot =
        std::max(WideToFileName(MakePath(LocalRoot)).size(), WideToFileName(MakePath(RemoteRoot)).size());
    std::latch Start(1);
    std::jthread Local([&](std::stop_token Stop) {
        Start.wait();
        GetFileList(LocalRoot, LocalScan, FoldersOnly, SingleName, Stop, LongestRoot);
    });
    std::jthread Remote([&](std::stop_token Stop) {
        Start.wait();
        GetFileList(RemoteRoot, RemoteScan, FoldersOnly, SingleName, Stop, LongestRoot);
    });
    try {
        BeginBar(u"Performing directory scans...", 0);
    } catch (...) {
        Local.request_stop();
        Remote.request_stop();
        Start.count_down();
        throw;
    }
    Start.count_down();
    try {
        Local.join();
        EndBar();
        BeginBar(u"Waiting for remote directory scan...", 0);
        Remote.join();
        EndBar();
    } catch (...) {
        Local.request_stop();
        Remote.request_stop();
        throw;
    }
}

void UpdateTimeStampReportByStringID(TSyncItemList& List, TSyncSide Side, const std::vector<TTimeStampReport>& Reports,
                                     const WideString& RootText)
{
    List.DoBeginBar(u"Analyzing " + RootText, static_cast<Integer>(Reports.size()));
    try {
        std::vector<WideString> Names;
        Names.reserve(Reports.size());
        for (const TTimeStampReport& Report : Reports)
            Names.push_back(Report.Name);
        List.ResolveStoredNames(Names);
        for (const TTimeStampReport& Report : Reports) {
            List.DoStepBar();
            List.UpdateTimeStampForStringID(Side, Report.Name, Report.TimeStamp);
        }
    } catch (...) {
        List.DoEndBar();
        throw;
    }
    List.DoEndBar();
}

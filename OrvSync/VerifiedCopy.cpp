// The verified copy.
#include "VerifiedCopy.h"

#include "Clock.h"
#include "IntegerText.h"
#include "LastError.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SyncFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class TFdGuard {
public:
    explicit TFdGuard(int Fd = -1) : FFd(Fd) {}
    ~TFdGuard() { Close(); }
    TFdGuard(const TFdGuard&) = delete;
    TFdGuard& operator=(const TFdGuard&) = delete;
    int Get() const { return FFd; }
    void Reset(int Fd) { FFd = Fd; }
    // 0 or the errno of a failed close (a late write error shows here).
    int Close()
    {
        if (FFd < 0)
            return 0;
        const int Result = ::close(FFd) == 0 ? 0 : errno;
        FFd = -1;
        return Result;
    }

private:
    int FFd;
};

Exception SizeMismatch(const WideString& Source, const WideString& Dest, Int64 SourceSize, Int64 DestSize)
{
    return Exception(WideFormat(u"Internal Error: Different file sizes after copy:\r\nSource = %s\r\nDest = "
                                u"%s\r\n\r\nSource = %d bytes\r\nDest = %d bytes.",
                                {Source, Dest, SourceSize, DestSize}));
}

Exception SourceChanged(const WideString& Source)
{
    return Exception(WideFormat(u"\"%s\" changed while it was copied; it will be copied at the next run.", {Source}));
}

// Read while the program starts, before copies run on several threads: reading
// it means setting it for a moment, and a file another thread made in that
// moment would skip the mask.
const mode_t ProcessUmask = [] {
    const mode_t Old = ::umask(0);
    ::umask(Old);
    return Old;
}();

WideString TempSuffix()
{
    static std::mutex Lock;
    static std::mt19937_64 Numbers(std::random_device{}());
    std::lock_guard Guard(Lock);
    return IntToHex(static_cast<Int64>(Numbers() & 0xFFFFFFFFu), 1);
}

// A new temporary file in Folder with the given permission bits; its name in Temp.
int CreateTemp(const WideString& Folder, mode_t Mode, WideString& Temp)
{
    bool FolderMade = false;
    for (;;) {
        Temp = Folder + u"tmp-" + TempSuffix() + u".tmp";
        const int Fd = ::open(WideToFileName(Temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (Fd >= 0)
            return Fd;
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT && !FolderMade) {
            ForceSyncFolders(Folder);
            FolderMade = true;
            continue;
        }
        RaiseFileError(errno, u"Could not create a file in", Folder);
    }
}

// A new file in Folder with no name yet, or -1 where the system or the file
// system cannot make one (the copy then takes a named temporary file). A
// copy killed half way leaves nothing of it behind, and naming it at the end
// (NameUnnamed) refuses to replace, as the rename of a named one does.
int CreateUnnamed(const WideString& Folder, mode_t Mode)
{
    // The file is named through its entry in /proc, which needs no privilege.
    static const bool CanName = ::access("/proc/self/fd", X_OK) == 0;
    if (!CanName)
        return -1;
    const std::string Path = WideToFileName(Folder);
    int Fd = ::open(Path.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, Mode);
    if (Fd < 0 && errno == ENOENT) {
        ForceSyncFolders(Folder);
        Fd = ::open(Path.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, Mode);
    }
    return Fd;
}

// Gives the unnamed file Fd the name Dest unless Dest exists; false with
// errno EEXIST when it does.
bool NameUnnamed(int Fd, const WideString& Dest)
{
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    return ::linkat(AT_FDCWD, Self.c_str(), AT_FDCWD, WideToFileName(Dest).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// One block from In to Out; the bytes copied, 0 at the end.
Int64 CopyBlock(int In, int Out, std::vector<char>& Buffer, bool& UseRange, const WideString& Source,
                const WideString& Temp)
{
    if (UseRange) {
        const ssize_t Copied = ::copy_file_range(In, nullptr, Out, nullptr, CopyBlockSize, 0);
        if (Copied >= 0)
            return Copied;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
            RaiseFileError(errno, u"Could not copy", Source);
        UseRange = false;
    }
    Buffer.resize(CopyBlockSize);
    ssize_t Got;
    while ((Got = ::read(In, Buffer.data(), Buffer.size())) < 0)
        if (errno != EINTR)
            RaiseFileError(errno, u"Could not read", Source);
    for (ssize_t Done = 0; Done < Got;) {
        const ssize_t Put = ::write(Out, Buffer.data() + Done, static_cast<size_t>(Got - Done));
        if (Put < 0 && errno == EINTR)
            continue;
        if (Put < 0)
            RaiseFileError(errno, u"Could not write", Temp);
        Done += Put;
    }
    return Got;
}

bool SameTime(const struct stat& A, const struct stat& B)
{
    return A.st_mtim.tv_sec == B.st_mtim.tv_sec && A.st_mtim.tv_nsec == B.st_mtim.tv_nsec;
}

} // namespace

TCopyTargetState CurrentTargetState(const WideString& Dest)
{
    TCopyTargetState State;
    TFileStat Stat;
    if (!StatEntry(Dest, Stat))
        return State;
    State.Exists = true;
    State.TimeStamp = SyncStampOf(Stat.MTimeSec, Stat.MTimeNsec);
    State.Size = Stat.Kind == TEntryKind::Folder ? 0 : Stat.Size;
    return State;
}

void CopyFileWithProgressBarEx(const WideString& Source, const WideString& Dest, bool FailIfExists,
                               TCopyProgress* Progress, const TCopyTargetState* Expected)
{
    const TDateTime Start = Now();
    if (FailIfExists && CurrentTargetState(Dest).Exists)
        throw EDestExists(WideFormat(u"%s already exists.  Copy operation aborted.", {Dest}));
    // Not blocking: a pipe put where the file was must not hang the copy.
    TFdGuard In(::open(WideToFileName(Source).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (In.Get() < 0) {
        if (errno == ENOENT)
            throw EOrvGeneralError(WideFormat(u"File \"%s\" doesn't exist.", {Source}));
        RaiseFileError(errno, u"Could not open", Source);
    }
    struct stat Before;
    if (::fstat(In.Get(), &Before) != 0)
        RaiseFileError(errno, u"Could not read", Source);
    if (!S_ISREG(Before.st_mode))
        throw EOrvGeneralError(WideFormat(u"\"%s\" is not a regular file; it is not copied.", {Source}));
    const Int64 SourceSize = Before.st_size;
    if (Progress)
        Progress->SetPosition(0);

    // The temporary file takes the source's permission bits from the start,
    // so the copy is never readable by more people than the source. A copy
    // that must not replace anything needs no name until it is whole.
    const mode_t Mode = Before.st_mode & 0777;
    const bool MustBeNew = FailIfExists || (Expected && !Expected->Exists);
    WideString Temp; // empty while the copy has no name
    TFdGuard Out(MustBeNew ? CreateUnnamed(WideExtractFilePath(Dest), Mode) : -1);
    if (Out.Get() < 0)
        Out.Reset(CreateTemp(WideExtractFilePath(Dest), Mode, Temp));
    const WideString& Writing = Temp.empty() ? Dest : Temp; // the name errors give
    try {
        // A mode the file system cannot hold (FAT-like) is no reason to fail the copy.
        if ((Mode & ~ProcessUmask) != Mode)
            TSyncFileSystem::Current().ChangeMode(Out.Get(), Mode);
        std::vector<char> Buffer;
        bool UseRange = true;
        Int64 Copied = 0;
        bool Shown = false;
        int Position = 0;
        // The size is known: no call is spent finding the end. A source
        // that grows meanwhile is found by the look after the copy.
        while (Copied < SourceSize) {
            const Int64 Got = CopyBlock(In.Get(), Out.Get(), Buffer, UseRange, Source, Writing);
            if (Got == 0)
                throw SourceChanged(Source);
            Copied += Got;
            if (Copied > SourceSize)
                throw SourceChanged(Source);
            if (!Progress)
                continue;
            if (Progress->HasShow() && !Shown && Now() - Start > 1.0 / 86400) {
                Progress->Show();
                Shown = true;
            }
            if (Shown || !Progress->HasShow())
                Progress->ProcessMessages();
            if (Progress->Cancelled())
                Abort();
            const int Percent = SourceSize > 0 ? static_cast<int>(Copied * 100 / SourceSize) : 100;
            if (Percent != Position)
                Progress->SetPosition(Position = Percent);
        }
        const timespec Times[2] = {Before.st_atim, Before.st_mtim};
        if (const int Error = TSyncFileSystem::Current().SetTimes(Out.Get(), Times))
            RaiseFileError(Error, u"Could not set the time of", Writing);
        // The source must not have changed while it was read; what was
        // written is known from the writes, whose errors (late ones at the
        // close too) end the copy.
        struct stat After;
        if (::fstat(In.Get(), &After) != 0)
            RaiseFileError(errno, u"Could not read", Source);
        if (After.st_size != SourceSize || !SameTime(Before, After))
            throw SourceChanged(Source);
        In.Close();
        if (Copied != SourceSize)
            throw SizeMismatch(Source, Writing, SourceSize, Copied);

        const auto Changed = [&] {
            return ETargetChanged(WideFormat(u"\"%s\" has changed since it was compared; it is left as it is.", {Dest}));
        };
        const auto Refused = [&] {
            if (errno != EEXIST)
                RaiseFileError(errno, u"Could not rename a copy to", Dest);
            if (FailIfExists)
                throw EDestExists(WideFormat(u"%s already exists.  Copy operation aborted.", {Dest}));
            throw Changed();
        };
        if (Temp.empty()) {
            // Named only while the name is still free, in one step; the file
            // lives while it is open, so it is closed after.
            if (!NameUnnamed(Out.Get(), Dest))
                Refused();
            if (const int Error = Out.Close()) {
                // The name was free a moment ago: what holds it is this copy.
                ::unlink(WideToFileName(Dest).c_str());
                RaiseFileError(Error, u"Could not write", Dest);
            }
        } else if (const int Error = Out.Close()) {
            RaiseFileError(Error, u"Could not write", Temp);
        } else if (MustBeNew) {
            // Put in place only while the name is still free, in one step.
            if (!RenameNoReplace(Temp, Dest))
                Refused();
        } else {
            if (Expected) {
                const TCopyTargetState Now = CurrentTargetState(Dest);
                if (!Now.Exists || Now.TimeStamp != Expected->TimeStamp || Now.Size != Expected->Size)
                    throw Changed();
            }
            if (::rename(WideToFileName(Temp).c_str(), WideToFileName(Dest).c_str()) != 0)
                RaiseFileError(errno, u"Could not replace", Dest);
        }
    } catch (...) {
        Out.Close();
        if (!Temp.empty())
            ::unlink(WideToFileName(Temp).c_str());
        throw;
    }
    if (Progress)
        Progress->SetPosition(100);
}

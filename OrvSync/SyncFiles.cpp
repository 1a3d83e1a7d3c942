// The synchronizers' file operations on the system.
#include "SyncFiles.h"

#include "Files.h"
#include "LastError.h"
#include "OrvSyncUtils.h"
#include "OrvWideFormat.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- names ----------------------------------------------------------------------------

namespace {

// A byte that is not part of valid UTF-8 is kept as this base plus the byte, so 0xFF becomes
// 0xDCFF. Valid text never yields such a lone low surrogate, so the escape stays unambiguous.
constexpr WideChar EscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at the start of Bytes and its code point; 0 when invalid.
std::size_t DecodeOne(std::string_view Bytes, char32_t& Code)
{
    // Bytes must not be empty.
    const auto B0 = static_cast<unsigned char>(Bytes[0]);
    if (B0 < 0x80) {
        Code = B0;
        return 1;
    }
    // Min is the smallest code point that needs this length. The bytes C0 AF would give 0x2F,
    // which is below 0x80, and are refused as overlong.
    std::size_t Length;
    char32_t Min;
    if ((B0 & 0xE0) == 0xC0) {
        Length = 2, Code = B0 & 0x1F, Min = 0x80;
    } else if ((B0 & 0xF0) == 0xE0) {
        Length = 3, Code = B0 & 0x0F, Min = 0x800;
    } else if ((B0 & 0xF8) == 0xF0) {
        Length = 4, Code = B0 & 0x07, Min = 0x10000;
    } else
        return 0;
    if (Bytes.size() < Length)
        return 0;
    // Each further byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
    for (std::size_t I = 1; I < Length; ++I) {
        const auto B = static_cast<unsigned char>(Bytes[I]);
        if ((B & 0xC0) != 0x80)
            return 0;
        Code = (Code << 6) | (B & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode would not come back as the same bytes.
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        return 0;
    return Length;
}

} // namespace

// Turns any file name into UTF-16 such that WideToFileName gives back the same bytes, even where
// the name is not valid UTF-8.
WideString FileNameToWide(std::string_view Bytes)
{
    WideString Wide;
    Wide.reserve(Bytes.size());
    while (!Bytes.empty()) {
        char32_t Code = 0;
        std::size_t Length = DecodeOne(Bytes, Code);
        if (Length == 0) {
            Wide += static_cast<WideChar>(EscapeBase + static_cast<unsigned char>(Bytes[0]));
            // Only the one bad byte is consumed, so valid characters right after it are still
            // decoded.
            Length = 1;
        } else if (Code >= 0x10000) {
            // Beyond 0xFFFF a code point takes two units: 0x1F600 leaves 0xF600 after the
            // subtraction, giving 0xD83D and 0xDE00.
            Wide += static_cast<WideChar>(0xD800 + ((Code - 0x10000) >> 10));
            Wide += static_cast<WideChar>(0xDC00 + ((Code - 0x10000) & 0x3FF));
        } else
            Wide += static_cast<WideChar>(Code);
        Bytes.remove_prefix(Length);
    }
    return Wide;
}

std::string WideToFileName(WideStringView Name)
{
    std::string Bytes;
    Bytes.reserve(Name.size());
    for (std::size_t I = 0; I < Name.size(); ++I) {
        const WideChar C = Name[I];
        // Pairs are tested before escapes, because the low half of a pair can lie in 0xDC80 to
        // 0xDCFF and would otherwise be written as a raw byte.
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Name.size() && Name[I + 1] >= 0xDC00 && Name[I + 1] <= 0xDFFF) {
            AppendUtf8(Bytes, 0x10000 + ((char32_t(C) - 0xD800) << 10) + (Name[I + 1] - 0xDC00));
            ++I;
        } else if (C >= EscapeBase + 0x80 && C <= EscapeBase + 0xFF)
            Bytes += static_cast<char>(C - EscapeBase);
        else
            AppendUtf8(Bytes, C);
    }
    return Bytes;
}

// ---- the seam --------------------------------------------------------------------------

int TSyncFileSystem::SetTimes(int Fd, const timespec Times[2])
{
    // Like the other two operations, returns 0 or the errno value, which RaiseFileError accepts.
    return ::futimens(Fd, Times) == 0 ? 0 : errno;
}

int TSyncFileSystem::ChangeMode(int Fd, mode_t Mode)
{
    return ::fchmod(Fd, Mode) == 0 ? 0 : errno;
}

int TSyncFileSystem::RemoveFile(const std::string& Name)
{
    return ::unlink(Name.c_str()) == 0 ? 0 : errno;
}

namespace {

// Returns a reference to the pointer, so SetCurrent can assign through it. As a local static it is
// ready even when used during static initialisation.
TSyncFileSystem*& Injected()
{
    static TSyncFileSystem* FileSystem = nullptr;
    return FileSystem;
}

} // namespace

TSyncFileSystem& TSyncFileSystem::Current()
{
    static TSyncFileSystem System;
    return Injected() ? *Injected() : System;
}

// The object is not owned and must outlive its use; null brings back the system's own operations.
void TSyncFileSystem::SetCurrent(TSyncFileSystem* FileSystem) { Injected() = FileSystem; }

// ---- entries ----------------------------------------------------------------------------

bool StatEntry(WideStringView Name, TFileStat& Stat)
{
    struct stat Info;
    // A link is described itself, not its target, so a dangling link still counts as an entry. On
    // failure Stat is left unchanged.
    if (::lstat(WideToFileName(Name).c_str(), &Info) != 0)
        return false;
    Stat.Kind = S_ISREG(Info.st_mode)   ? TEntryKind::File
                : S_ISDIR(Info.st_mode) ? TEntryKind::Folder
                : S_ISLNK(Info.st_mode) ? TEntryKind::Link
                                        : TEntryKind::Other;
    Stat.Size = Info.st_size;
    Stat.MTimeSec = Info.st_mtim.tv_sec;
    Stat.MTimeNsec = Info.st_mtim.tv_nsec;
    Stat.Mode = Info.st_mode;
    return true;
}

// Counts in 100-nanosecond ticks from 1601, the FILETIME epoch, and drops the rest of the
// nanoseconds. Sec 0 and Nsec 250 give 116444736000000002 ticks.
TDateTime SyncStampOf(Int64 Sec, long Nsec)
{
    constexpr Int64 UnixEpochInFileTimeSeconds = 11644473600LL;
    const auto Ticks = static_cast<std::uint64_t>((Sec + UnixEpochInFileTimeSeconds) * 10000000LL + Nsec / 100);
    return FileTimeToSyncStamp(FILETIME{static_cast<DWORD>(Ticks & 0xFFFFFFFFu), static_cast<DWORD>(Ticks >> 32)});
}

// Always throws, so callers need no return after it. The exception carries the Windows code
// matching the errno value, and the message text comes from that code.
void RaiseFileError(int Error, const WideString& Action, const WideString& Name)
{
    const auto Code = static_cast<int>(WinErrorFromErrno(Error));
    throw EOSError(WideFormat(u"%s \"%s\": %s", {Action, Name, SysErrorMessage(Code)}), Code);
}

void DeleteSyncFile(const WideString& Name)
{
    // Goes through Current, so a replacement set with SetCurrent handles the deletion too.
    if (const int Error = TSyncFileSystem::Current().RemoveFile(WideToFileName(Name)))
        RaiseFileError(Error, u"Could not delete", Name);
}

bool RenameNoReplace(const WideString& OldName, const WideString& NewName)
{
    const std::string From = WideToFileName(OldName), To = WideToFileName(NewName);
    // With the flag, the check for an existing target and the rename are one step, so no other
    // process can come between them.
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a look just before the rename is the best it allows.
    if (::access(To.c_str(), F_OK) == 0) {
        // Reports the same error as the flag does when the target exists.
        errno = EEXIST;
        return false;
    }
    return ::rename(From.c_str(), To.c_str()) == 0;
}

// Tries the folder itself first and climbs only when a parent is missing. For /a/b/c with only /a
// present, the first mkdir fails with ENOENT, the call for /a/b creates that, and the second mkdir
// creates c.
void ForceSyncFolders(const WideString& Folder)
{
    std::string Path = WideToFileName(Folder);
    // With a trailing slash left on, the part before the last slash would be the same folder and
    // not its parent. A lone "/" is kept.
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    if (::mkdir(Path.c_str(), 0777) == 0 || errno == EEXIST)
        return;
    if (errno != ENOENT)
        RaiseFileError(errno, u"Could not create the folder", Folder);
    const auto Slash = Path.rfind('/');
    // No parent is left to create, which ends the recursion.
    if (Slash == std::string::npos || Slash == 0)
        RaiseFileError(ENOENT, u"Could not create the folder", Folder);
    ForceSyncFolders(FileNameToWide(std::string_view(Path).substr(0, Slash)));
    // Another process may have created the folder since the first try, so EEXIST is accepted here
    // as well.
    if (::mkdir(Path.c_str(), 0777) != 0 && errno != EEXIST)
        RaiseFileError(errno, u"Could not create the folder", Folder);
}

bool RemoveSyncFolder(const WideString& Folder)
{
    // rmdir removes only an empty folder; one with contents stays and gives false.
    return ::rmdir(WideToFileName(Folder).c_str()) == 0;
}

void SetSyncReadOnly(const WideString& Name, bool ReadOnly)
{
    const std::string Bytes = WideToFileName(Name);
    struct stat Info;
    if (::lstat(Bytes.c_str(), &Info) != 0)
        RaiseFileError(errno, u"Could not change the attributes of", Name);
    // chmod follows links and would change the target's permissions instead.
    if (S_ISLNK(Info.st_mode))
        return;
    // The set-id and sticky bits are kept in the value, so chmod does not drop them.
    const mode_t Permissions = Info.st_mode & 07777;
    // Read-only takes the write right from everyone, while clearing it gives the right back to the
    // owner alone: 0666 becomes 0444 and then 0644.
    const mode_t Wanted = ReadOnly ? Permissions & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : Permissions | S_IWUSR;
    // A file system that keeps no permissions (FAT-like) has nothing to carry.
    if (Wanted != Permissions && ::chmod(Bytes.c_str(), Wanted) != 0 && errno != EPERM && errno != ENOTSUP)
        RaiseFileError(errno, u"Could not change the attributes of", Name);
}

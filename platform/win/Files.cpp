// Files, folders and file searches over POSIX; see Files.h for the contracts.
//
// Sharing works with open-file-description locks, which belong to one open of
// a file, hold between processes and between opens within one process, and
// vanish with the descriptor. Four bytes far beyond any real file's end stand
// for "has read access", "has write access", "denies read" and "denies write";
// each open takes a shared lock on the bytes that describe it and then looks
// for another open's lock on the bytes that conflict with it. Taking before
// looking means two racing opens may both fail, but never both succeed.
#include "Files.h"

#include "UnicodeText.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- errors and names ---------------------------------------------------------

// Failures take the system's codes only; an errno value goes through
// FailErrno, and the deleted overloads keep one from slipping in unconverted.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}
bool Fail(int) = delete;

bool FailErrno(int error)
{
    return Fail(WinErrorFromErrno(error));
}

HANDLE FailHandle(DWORD error)
{
    Fail(error);
    return INVALID_HANDLE_VALUE;
}
HANDLE FailHandle(int) = delete;

// A null name is an empty one.
std::string SystemName(const WideChar* name)
{
    return name ? Utf16ToUtf8(WideStringView(name)) : std::string();
}

// The range check makes the callers' casts to int lossless and turns away INVALID_HANDLE_VALUE, 0
// and the standard streams. It does not tell whether the descriptor is open; the system call that
// follows finds that out. Search handles are counted separately and may bear the same numbers, so
// each kind of handle goes only to its own functions.
bool IsFileHandle(HANDLE handle)
{
    return handle >= 3 && handle <= INT_MAX;
}

// ---- times and attributes -------------------------------------------------------

// Seconds from 1 January 1601 to 1 January 1970.
constexpr Int64 kUnixEpochInFileTimeSeconds = 11644473600LL;
// A tick is 100 nanoseconds.
constexpr Int64 kTicksPerSecond = 10000000LL;

// The halves are joined as unsigned numbers, so the low one is not sign-extended into the high
// one: high 1 and low 0 give 4294967296 ticks.
Int64 ToTicks(const FILETIME& time)
{
    return static_cast<Int64>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FromTicks(Int64 ticks)
{
    const auto bits = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(bits & 0xFFFFFFFFu), static_cast<DWORD>(bits >> 32)};
}

// Nanoseconds that do not fill a tick are dropped: 250 ns after the start of 1970 becomes
// 116444736000000000 + 2. The nanosecond part is counted forward from tv_sec even before 1970, so
// adding it is right there too.
FILETIME ToFileTime(const timespec& time)
{
    return FromTicks((time.tv_sec + kUnixEpochInFileTimeSeconds) * kTicksPerSecond + time.tv_nsec / 100);
}

// The last element of a path, trailing "/" ignored.
std::string_view LastElement(std::string_view path)
{
    // "/a/b/" gives "b", while "/" alone is not stripped and gives an empty element. The result is
    // a view into the caller's string and must not outlive it.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only the owner's write bit counts, whoever is asking. A symbolic link itself does not count as
// read-only, which lets DeleteFileW remove one whatever the mode of its target.
bool IsReadOnly(const struct stat& info)
{
    return !S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// The name serves only the hidden attribute; the other bits come from info. Callers pass the last
// path element, since a leading "." of a whole path such as "./a" would mark the file hidden.
DWORD AttributesOf(const struct stat& info, std::string_view name)
{
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnly(info))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name.front() == '.' && name != "." && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

// ---- sharing ----------------------------------------------------------------------

constexpr off_t kShareLockBase = 0x7FFFFFFF00000000LL;
// These are offsets from kShareLockBase. Processes meet each other through them, so programs
// running side by side must agree on the numbers.
enum ShareLockByte : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

// A shared lock lets many opens hold the same byte at once. F_OFD_SETLK does not wait, and a
// shared lock needs a descriptor that can read, which is why CreateFileW adds read access to a
// request for writing.
bool TakeShareLock(int fd, ShareLockByte byte)
{
    // The braces matter: l_pid has to be 0 for open-file-description locks.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Asks the kernel whether an exclusive lock could be placed, without placing it. The shared locks
// of this same open do not conflict with the question, so only other opens show up. With no
// conflict the kernel sets l_type to F_UNLCK; a query that fails counts as no conflict.
bool OtherOpenHolds(int fd, ShareLockByte byte)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + byte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Records this open's access and share mode and tells whether it may coexist
// with every other open of the file. Where the locks cannot be taken (a
// descriptor opened for writing only, a file system without such locks) the
// open goes unchecked rather than failing.
bool ClaimSharing(int fd, bool read, bool write, DWORD shareMode)
{
    // An open that asks for neither access claims nothing and conflicts with nothing.
    if (!read && !write)
        return true;
    const bool deniesRead = (shareMode & FILE_SHARE_READ) == 0;
    const bool deniesWrite = (shareMode & FILE_SHARE_WRITE) == 0;
    const std::pair<bool, ShareLockByte> claims[] = {
        {read, kHasRead}, {write, kHasWrite}, {deniesRead, kDeniesRead}, {deniesWrite, kDeniesWrite}};
    // Locks already taken when a later one fails stay with the descriptor until it is closed.
    for (const auto& [wanted, byte] : claims)
        if (wanted && !TakeShareLock(fd, byte))
            return true;
    // Each access is tested against the others' denials, and each denial against the others'
    // accesses. For example, a reader that shares reading holds kHasRead and kDeniesWrite; a
    // second open for writing finds kDeniesWrite held and is refused. The refused open still holds
    // its own locks, so the caller has to close the descriptor.
    return !(read && OtherOpenHolds(fd, kDeniesRead)) && !(write && OtherOpenHolds(fd, kDeniesWrite)) &&
           !(deniesRead && OtherOpenHolds(fd, kHasRead)) && !(deniesWrite && OtherOpenHolds(fd, kHasWrite));
}

// Keeps descriptors clear of the standard streams, so that a file handle is never 0.
int AboveStandardStreams(int fd)
{
    if (fd > 2)
        return fd;
    // The duplicate is the lowest free descriptor from 3 up and refers to the same open of the
    // file, so closing the old number loses nothing. On failure moved is -1 and the original is
    // closed all the same.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // close may change errno, and the caller reads it when moved is -1.
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// ---- wildcards --------------------------------------------------------------------

bool HasWildcards(WideStringView pattern)
{
    return pattern.find_first_of(u"*?") != WideStringView::npos;
}

// Walks both strings once and falls back to the latest star on a mismatch, with no recursion. With
// "*ab" and "aab" the star first takes nothing, "a" matches, "b" fails against the second "a"; the
// star then takes one unit, and "ab" matches the rest.
bool MatchesPattern(WideStringView pattern, WideStringView name)
{
    size_t p = 0, n = 0;
    // starAt is the latest star in the pattern, npos before the first one; resumeAt is the place
    // in name where the text after that star was last tried.
    size_t starAt = WideStringView::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star starts out matching nothing; the branch below lengthens it when the rest
            // does not fit.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != WideStringView::npos) {
            // The star takes one more unit of name and the pattern restarts just behind it. Going
            // back to an earlier star is not needed, as the latest one can take up whatever the
            // earlier one would have.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the name match nothing; other leftover pattern text means no
    // match.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// "*.*" fails on "readme" at first, as there is no dot, but then matches as "*". In the same way
// "a.*" matches "a".
bool MatchesWildcards(WideStringView pattern, WideStringView name)
{
    if (MatchesPattern(pattern, name))
        return true;
    return pattern.ends_with(u".*") && MatchesPattern(pattern.substr(0, pattern.size() - 2), name);
}

// ---- searches -----------------------------------------------------------------------

struct TSearch {
    // The complete result, gathered when the search starts, so later changes in the folder do not
    // show up in a running search.
    std::vector<WIN32_FIND_DATAW> Entries;
    // Index of the entry that FindNextFileW hands out next; equal to the size of Entries when the
    // search is used up.
    size_t Next = 0;
};

// Guards both searches and lastSearchHandle.
std::mutex searchesLock;
std::map<HANDLE, TSearch> searches;
// Counts up and is not wound back when a search closes, so a stale handle does not reach a newer
// search. The first handle is 1, which leaves 0 free.
HANDLE lastSearchHandle = 0;

// Returns false, with data untouched, for a name that does not fit; the callers then leave the
// entry out.
bool FillFindData(const struct stat& info, bool link, std::string_view name, WIN32_FIND_DATAW& data)
{
    const WideString wideName = Utf8ToUtf16(name);
    // cFileName needs room for the terminator, so 259 units is the longest name that passes.
    if (wideName.size() >= MAX_PATH)
        return false;
    // Clearing the whole record also supplies the terminator, which the copy of the name below
    // does not write.
    data = WIN32_FIND_DATAW{};
    data.dwFileAttributes = AttributesOf(info, name) | (link ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    data.ftLastWriteTime = ToFileTime(info.st_mtim);
    // Folders report size 0. A file of 5368709120 bytes is split into high 1 and low 1073741824.
    const auto size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    wideName.copy(data.cFileName, wideName.size());
    return true;
}

// What a link points to, or the link itself when that is gone; link tells
// whether the entry is a symbolic link.
bool StatEntry(int dirFd, const char* name, struct stat& info, bool& link)
{
    // The entry itself is looked at first, so a link whose target is gone still yields a result.
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    link = S_ISLNK(info.st_mode);
    // A separate record keeps the link's own data in info when following the link fails.
    struct stat target;
    if (link && ::fstatat(dirFd, name, &target, 0) == 0)
        info = target;
    return true;
}

// nullopt means the folder could not be opened, with the reason in errno for the caller; an empty
// list means that nothing matched.
std::optional<std::vector<WIN32_FIND_DATAW>> ListMatches(const std::string& folder, WideStringView pattern)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<WIN32_FIND_DATAW> entries;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info;
        bool link = false;
        WIN32_FIND_DATAW data;
        // The name is tested first, so only matching entries cost a stat. An entry that disappears
        // between the listing and StatEntry is left out.
        if (MatchesWildcards(pattern, Utf8ToUtf16(entry->d_name)) &&
            StatEntry(::dirfd(dir), entry->d_name, info, link) && FillFindData(info, link, entry->d_name, data))
            entries.push_back(data);
    }
    ::closedir(dir);
    return entries;
}

// ---- paths ----------------------------------------------------------------------------

WideString CurrentFolder()
{
    std::vector<char> buffer(256);
    // ERANGE means the buffer is too short, and it doubles from 256 until the path fits. Other
    // failures, such as a current folder that has been removed, give "/".
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return u"/";
        buffer.resize(buffer.size() * 2);
    }
    return Utf8ToUtf16(buffer.data());
}

// Works on the text alone: "/a/./b//../c/" becomes "/a/c/". Because links are not looked up, ".."
// after a link to a folder drops the link's name rather than going to the parent of its target.
WideString FullPath(WideStringView name)
{
    const WideString absolute = name.starts_with(u'/') ? WideString(name) : CurrentFolder() + u"/" + WideString(name);
    // The elements are views into absolute, which has to stay alive and unchanged until the result
    // is built.
    std::vector<WideStringView> elements;
    WideStringView rest = absolute;
    while (!rest.empty()) {
        const auto slash = rest.find(u'/');
        const WideStringView element = rest.substr(0, slash);
        rest = slash == WideStringView::npos ? WideStringView() : rest.substr(slash + 1);
        if (element.empty() || element == u".")
            continue;
        // At the root ".." has nothing to remove and is dropped, so "/../a" becomes "/a".
        if (element == u"..") {
            if (!elements.empty())
                elements.pop_back();
        } else {
            elements.push_back(element);
        }
    }
    WideString result;
    for (const WideStringView element : elements)
        result.append(u"/").append(element);
    // With no elements left the result is the root, which "/a/.." also reaches.
    if (result.empty() || name.ends_with(u'/'))
        result += u'/';
    return result;
}

// Copies from the current position of source to that of dest until source ends. On false, errno
// holds the reason, which CopyFileW converts.
bool CopyContents(int source, int dest)
{
    // The kernel copies (or shares the blocks, where the file system can)
    // without the bytes passing through this process, as cp does; file
    // systems that cannot take the copy through a buffer below.
    for (;;) {
        // Null offsets make the kernel use and advance the descriptors' own positions, so the
        // buffer loop can take over at the right place even after some blocks were copied here.
        const ssize_t copied = ::copy_file_range(source, nullptr, dest, nullptr, std::size_t{1} << 30, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0)
            return true;
        if (copied < 0) {
            // These codes lead to the buffer loop; others, such as a full disk, end the copy as a
            // failure.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF)
                break;
            return false;
        }
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // write may take less than it is given, so the rest of the block is offered again from
        // done.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(dest, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

} // namespace

// ---- files ------------------------------------------------------------------------------

HANDLE CreateFileW(const WideChar* FileName, DWORD DesiredAccess, DWORD ShareMode, void*, DWORD CreationDisposition,
                   DWORD FlagsAndAttributes, HANDLE TemplateFile)
{
    const std::string name = SystemName(FileName);
    if (name.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);
    const bool read = DesiredAccess & GENERIC_READ;
    const bool write = DesiredAccess & GENERIC_WRITE;
    // O_CLOEXEC keeps the descriptor out of programs started from here, where a copy would hold on
    // to the sharing locks after this process closed its own.
    int flags = O_CLOEXEC | O_NOCTTY;
    // O_TRUNC is not used, because it would empty the file inside open, before the read-only and
    // sharing checks could refuse it.
    bool truncate = false;
    switch (CreationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT; truncate = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: truncate = true; break;
    default: return FailHandle(ERROR_INVALID_PARAMETER);
    }
    if (truncate && !write)
        return FailHandle(ERROR_INVALID_PARAMETER);

    // A descriptor for writing only cannot hold the sharing locks; read access
    // comes along where the permissions allow it.
    mode_t mode = (FlagsAndAttributes & FILE_ATTRIBUTE_TEMPORARY) ? 0600 : 0666;
    // The template's bits are set on the new file itself, past the umask, as
    // a copy is to carry them exactly.
    bool fromTemplate = false;
    // A template matters only where this call may create the file; for other dispositions the
    // handle is not even checked.
    if (TemplateFile != 0 && (flags & O_CREAT)) {
        struct stat templateInfo;
        if (!IsFileHandle(TemplateFile) || ::fstat(static_cast<int>(TemplateFile), &templateInfo) != 0)
            return FailHandle(ERROR_INVALID_HANDLE);
        // The mask drops set-user-ID and set-group-ID. The owner's write bit is added for a writer
        // because the read-only check below would otherwise refuse the file just made: a 0444
        // template gives 0644.
        mode = (templateInfo.st_mode & 01777) | (write ? S_IWUSR : 0);
        // Only O_EXCL proves that this call created the file. Without it the fchmod below could
        // change the permissions of a file that was already there.
        fromTemplate = (flags & O_EXCL) != 0;
    }
    int fd = ::open(name.c_str(), flags | (write ? O_RDWR : O_RDONLY), mode);
    // Write-only is the fallback for a file the caller may write but not read. The sharing locks
    // cannot be taken on such a descriptor, so ClaimSharing lets it through unchecked.
    if (fd < 0 && write && !read && errno == EACCES)
        fd = ::open(name.c_str(), flags | O_WRONLY, mode);
    // Only a new file that may not replace an existing one reports "file exists".
    if (fd < 0 && errno == EEXIST)
        return FailHandle(ERROR_FILE_EXISTS);
    if (fd < 0)
        return FailHandle(WinErrorFromErrno(errno));
    fd = AboveStandardStreams(fd);
    if (fd < 0)
        return FailHandle(WinErrorFromErrno(errno));

    // The order of the checks matters. A folder can be opened for reading, so it is caught here; a
    // privileged user can open a read-only file for writing, so that is caught here too. The file
    // is emptied only once sharing is settled, so a refused open leaves its contents alone. The
    // error code is fixed before close can change errno.
    DWORD error = ERROR_SUCCESS;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        error = WinErrorFromErrno(errno);
    else if (S_ISDIR(info.st_mode))
        error = ERROR_ACCESS_DENIED;
    else if (write && IsReadOnly(info))
        error = ERROR_ACCESS_DENIED;
    else if (!ClaimSharing(fd, read, write, ShareMode))
        error = ERROR_SHARING_VIOLATION;
    else if (truncate && ::ftruncate(fd, 0) != 0)
        error = WinErrorFromErrno(errno);
    else if (fromTemplate && ::fchmod(fd, mode) != 0)
        error = WinErrorFromErrno(errno);
    if (error != ERROR_SUCCESS) {
        ::close(fd);
        return FailHandle(error);
    }
    return fd;
}

// Closing also gives up the sharing locks of the open. An interrupted close counts as success and
// is not repeated, since by then the number may belong to a file another thread has opened.
bool CloseHandle(HANDLE Object)
{
    if (!IsFileHandle(Object))
        return Fail(ERROR_INVALID_HANDLE);
    // Linux releases the descriptor even when close reports an error.
    if (::close(static_cast<int>(Object)) != 0 && errno != EINTR)
        return FailErrno(errno);
    return true;
}

bool ReadFile(HANDLE File, void* Buffer, DWORD NumberOfBytesToRead, DWORD* NumberOfBytesRead, void* Overlapped)
{
    // Cleared before the checks, so the count is defined after a failure as well.
    if (NumberOfBytesRead)
        *NumberOfBytesRead = 0;
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    if (Overlapped)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    // read may deliver less than asked before the end of the file, hence the loop. A request for 0
    // bytes succeeds without a system call.
    while (done < NumberOfBytesToRead) {
        const ssize_t got = ::read(static_cast<int>(File), static_cast<char*>(Buffer) + done, NumberOfBytesToRead - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Bytes read before the error remain counted in NumberOfBytesRead, and the file position
        // has moved past them.
        if (got < 0)
            return FailErrno(errno);
        // The end of the file is a success with a short count; a read that starts there returns
        // true with 0 bytes.
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
        if (NumberOfBytesRead)
            *NumberOfBytesRead = done;
    }
    return true;
}

bool WriteFile(HANDLE File, const void* Buffer, DWORD NumberOfBytesToWrite, DWORD* NumberOfBytesWritten,
               void* Overlapped)
{
    if (NumberOfBytesWritten)
        *NumberOfBytesWritten = 0;
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    if (Overlapped)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    // write may accept only part of the data. If 60 of 100 bytes go out and the next call finds
    // the disk full, the result is false with a count of 60.
    while (done < NumberOfBytesToWrite) {
        const ssize_t put =
            ::write(static_cast<int>(File), static_cast<const char*>(Buffer) + done, NumberOfBytesToWrite - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return FailErrno(errno);
        done += static_cast<DWORD>(put);
        if (NumberOfBytesWritten)
            *NumberOfBytesWritten = done;
    }
    return true;
}

bool SetFilePointerEx(HANDLE File, Int64 DistanceToMove, Int64* NewFilePointer, DWORD MoveMethod)
{
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    int whence;
    switch (MoveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    // A position past the end is allowed and does not lengthen the file by itself; a later write
    // or SetEndOfFile does.
    const off_t position = ::lseek(static_cast<int>(File), DistanceToMove, whence);
    // The move method is known to be good, so EINVAL means a position before the start.
    if (position < 0 && errno == EINVAL)
        return Fail(ERROR_NEGATIVE_SEEK);
    if (position < 0)
        return FailErrno(errno);
    if (NewFilePointer)
        *NewFilePointer = position;
    return true;
}

DWORD SetFilePointer(HANDLE File, LONG DistanceToMove, LONG* DistanceToMoveHigh, DWORD MoveMethod)
{
    Int64 distance = DistanceToMove;
    // With a high part the low part is taken as unsigned bits, and the sign comes from the high
    // part alone: high -1 and low -10 make -10, while high 0 and low -1 make 4294967295. Without
    // it the low part keeps its own sign.
    if (DistanceToMoveHigh)
        distance = static_cast<Int64>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*DistanceToMoveHigh)) << 32) |
                                      static_cast<std::uint32_t>(DistanceToMove));
    Int64 position = 0;
    if (!SetFilePointerEx(File, distance, &position, MoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (DistanceToMoveHigh) {
        *DistanceToMoveHigh = static_cast<LONG>(position >> 32);
    } else if (position > 0xFFFFFFFFLL) {
        // The position cannot be told in 32 bits.
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const auto low = static_cast<DWORD>(position & 0xFFFFFFFF);
    // Position 4294967295 has the same low half as the failure value. Clearing the last error is
    // what lets the caller tell the two apart.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(ERROR_SUCCESS);
    return low;
}

bool GetFileSizeEx(HANDLE File, Int64* FileSize)
{
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    struct stat info;
    if (::fstat(static_cast<int>(File), &info) != 0)
        return FailErrno(errno);
    *FileSize = info.st_size;
    return true;
}

DWORD GetFileSize(HANDLE File, DWORD* FileSizeHigh)
{
    Int64 size = 0;
    if (!GetFileSizeEx(File, &size))
        return INVALID_FILE_SIZE;
    // A caller that passes null gets just the low 32 bits: a file of 5368709120 bytes reads as
    // 1073741824.
    if (FileSizeHigh)
        *FileSizeHigh = static_cast<DWORD>(size >> 32);
    const auto low = static_cast<DWORD>(size & 0xFFFFFFFF);
    // A size whose low half equals the failure value is marked as a success by clearing the last
    // error.
    if (low == INVALID_FILE_SIZE)
        SetLastError(ERROR_SUCCESS);
    return low;
}

bool CopyFileBlock(HANDLE Source, HANDLE Dest, DWORD Count, DWORD* Copied)
{
    *Copied = 0;
    if (!IsFileHandle(Source) || !IsFileHandle(Dest))
        return Fail(ERROR_INVALID_HANDLE);
    const int in = static_cast<int>(Source);
    const int out = static_cast<int>(Dest);
    for (;;) {
        // Makes one successful copy per call and may move fewer than Count bytes, so callers
        // repeat until Copied is 0. Null offsets advance both file positions.
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, Count, 0);
        if (done >= 0) {
            *Copied = static_cast<DWORD>(done);
            return true;
        }
        if (errno == EINTR)
            continue;
        // Codes outside this list are real failures; those in it lead to the buffer below.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return FailErrno(errno);
        break;
    }
    // A file system that cannot copy in the kernel: through a buffer.
    std::vector<char> buffer(Count);
    DWORD got = 0;
    if (!ReadFile(Source, buffer.data(), Count, &got, nullptr))
        return false;
    DWORD put = 0;
    // At the end of Source there is nothing to write and the call succeeds with Copied 0. After a
    // failed read or write Copied keeps the 0 set at the start.
    if (got > 0 && !WriteFile(Dest, buffer.data(), got, &put, nullptr))
        return false;
    *Copied = got;
    return true;
}

bool SetEndOfFile(HANDLE File)
{
    Int64 position = 0;
    // Moving by 0 from the current position reads it without changing it, and checks the handle as
    // well.
    if (!SetFilePointerEx(File, 0, &position, FILE_CURRENT))
        return false;
    if (::ftruncate(static_cast<int>(File), position) != 0)
        return FailErrno(errno);
    return true;
}

// ---- searches ----------------------------------------------------------------------------

HANDLE FindFirstFileW(const WideChar* FileName, WIN32_FIND_DATAW* FindFileData)
{
    const WideStringView path = FileName ? WideStringView(FileName) : WideStringView();
    const auto slash = path.rfind(u'/');
    // Wildcards count only in this last element; in the folder part they are ordinary characters.
    // A path ending in "/" leaves the pattern empty and finds nothing.
    const WideStringView pattern = slash == WideStringView::npos ? path : path.substr(slash + 1);
    if (pattern.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);

    std::vector<WIN32_FIND_DATAW> entries;
    if (HasWildcards(pattern)) {
        const WideStringView folder = slash == WideStringView::npos ? u"." : slash == 0 ? u"/" : path.substr(0, slash);
        auto listed = ListMatches(Utf16ToUtf8(folder), pattern);
        if (!listed)
            return FailHandle(WinErrorFromErrno(errno));
        entries = std::move(*listed);
    } else {
        // A plain name is looked up directly, without reading the folder it is in.
        const std::string name = Utf16ToUtf8(path);
        struct stat info;
        bool link = false;
        WIN32_FIND_DATAW data;
        if (!StatEntry(AT_FDCWD, name.c_str(), info, link))
            return FailHandle(WinErrorFromErrno(errno));
        if (FillFindData(info, link, LastElement(name), data))
            entries.push_back(data);
    }
    if (entries.empty())
        return FailHandle(ERROR_FILE_NOT_FOUND);

    *FindFileData = entries.front();
    // The lock is taken after the listing is done, so a slow folder does not hold up other
    // searches.
    std::lock_guard guard(searchesLock);
    const HANDLE handle = ++lastSearchHandle;
    // Next starts at 1 because entry 0 has just been handed out. The entries stay in memory until
    // FindClose.
    searches[handle] = TSearch{std::move(entries), 1};
    return handle;
}

bool FindNextFileW(HANDLE FindFile, WIN32_FIND_DATAW* FindFileData)
{
    // Held until the entry is copied out, as FindClose on another thread could otherwise erase the
    // search in between.
    std::lock_guard guard(searchesLock);
    const auto found = searches.find(FindFile);
    if (found == searches.end())
        return Fail(ERROR_INVALID_HANDLE);
    TSearch& search = found->second;
    // A used-up search stays open and repeats this answer until FindClose.
    if (search.Next >= search.Entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *FindFileData = search.Entries[search.Next++];
    return true;
}

bool FindClose(HANDLE FindFile)
{
    std::lock_guard guard(searchesLock);
    if (searches.erase(FindFile) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    return true;
}

// ---- attributes and names -----------------------------------------------------------------

DWORD GetFileAttributesW(const WideChar* FileName)
{
    const std::string name = SystemName(FileName);
    struct stat info;
    if (name.empty()) {
        Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    // stat follows links, so a link whose target is gone counts as missing here, although
    // FindFirstFileW still reports it. The hidden attribute comes from the link's own name.
    if (::stat(name.c_str(), &info) != 0) {
        FailErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(info, LastElement(name));
}

bool SetFileAttributesW(const WideChar* FileName, DWORD FileAttributes)
{
    const std::string name = SystemName(FileName);
    struct stat info;
    if (name.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (::stat(name.c_str(), &info) != 0)
        return FailErrno(errno);
    const mode_t permissions = info.st_mode & 07777;
    // Setting read-only turns 0664 into 0444; clearing it then gives 0644, as only the owner's
    // write bit comes back.
    const mode_t wanted = (FileAttributes & FILE_ATTRIBUTE_READONLY) ? permissions & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                                      : permissions | S_IWUSR;
    // chmod is skipped when nothing would change, so the call also succeeds on a file whose
    // permissions the caller may not change.
    if (wanted != permissions && ::chmod(name.c_str(), wanted) != 0)
        return FailErrno(errno);
    return true;
}

bool MoveFileExW(const WideChar* ExistingFileName, const WideChar* NewFileName, DWORD Flags)
{
    if (!(Flags & MOVEFILE_REPLACE_EXISTING))
        return MoveFileW(ExistingFileName, NewFileName);
    const std::string from = SystemName(ExistingFileName);
    const std::string to = SystemName(NewFileName);
    if (from.empty() || to.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    // There is no copy fallback here: a move to another file system fails.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FailErrno(errno);
    return true;
}

bool MoveFileW(const WideChar* ExistingFileName, const WideChar* NewFileName)
{
    const std::string from = SystemName(ExistingFileName);
    const std::string to = SystemName(NewFileName);
    if (from.empty() || to.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    // The kernel tests for the name and moves in one step, so a name that appears at the last
    // moment is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL) {
        // A file system without RENAME_NOREPLACE.
        struct stat info;
        // lstat makes a link without a target count as an existing name. EINVAL also comes from
        // moving a folder into itself; the plain rename below then fails the same way and the code
        // is reported further down.
        if (::lstat(to.c_str(), &info) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    }
    if (errno != EXDEV)
        return FailErrno(errno);
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0)
        return FailErrno(errno);
    // Only regular files are carried over to another file system; folders, links and devices are
    // refused.
    if (!S_ISREG(info.st_mode))
        return Fail(ERROR_NOT_SAME_DEVICE);
    // The true keeps the rule that an existing name is not replaced.
    if (!CopyFileW(ExistingFileName, NewFileName, true))
        return false;
    // If the original cannot be removed, the copy is taken away again, so the file does not end up
    // in both places. The first error is kept, as the second unlink may change errno.
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return FailErrno(error);
    }
    return true;
}

bool DeleteFileW(const WideChar* FileName)
{
    const std::string name = SystemName(FileName);
    struct stat info;
    if (name.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    // lstat describes a link rather than its target, matching unlink, which removes the link
    // itself.
    if (::lstat(name.c_str(), &info) != 0)
        return FailErrno(errno);
    if (S_ISDIR(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // unlink looks at the permissions of the folder, not of the file, so the read-only rule has to
    // be applied here.
    if (IsReadOnly(info))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(name.c_str()) != 0)
        return FailErrno(errno);
    return true;
}

bool CopyFileW(const WideChar* ExistingFileName, const WideChar* NewFileName, bool FailIfExists)
{
    // Sharing only reading keeps other handles from writing to the source during the copy.
    const HANDLE source = CreateFileW(ExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (source == INVALID_HANDLE_VALUE)
        return false;
    const HANDLE dest =
        CreateFileW(NewFileName, GENERIC_WRITE, 0, nullptr, FailIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, 0);
    if (dest == INVALID_HANDLE_VALUE) {
        // Closing the source may set the last error, so the reason for the failed open is put back
        // afterwards.
        const DWORD error = GetLastError();
        CloseHandle(source);
        SetLastError(error);
        return false;
    }
    const int in = static_cast<int>(source);
    const int out = static_cast<int>(dest);
    struct stat info;
    // Permissions and times follow the contents, because writing would move the last write time
    // again. They are set through the open descriptor, so a copy that has just become read-only
    // can still be given its times.
    bool copied = CopyContents(in, out) && ::fstat(in, &info) == 0 && ::fchmod(out, info.st_mode & 07777) == 0;
    if (copied) {
        const timespec times[2] = {info.st_atim, info.st_mtim};
        copied = ::futimens(out, times) == 0;
    }
    // Kept before the handles are closed, since that may change errno; it is used only when copied
    // is false.
    const int error = errno;
    CloseHandle(source);
    CloseHandle(dest);
    return copied || FailErrno(error);
}

bool CreateDirectoryW(const WideChar* PathName, void*)
{
    const std::string name = SystemName(PathName);
    if (name.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (::mkdir(name.c_str(), 0777) != 0)
        return FailErrno(errno);
    return true;
}

bool RemoveDirectoryW(const WideChar* PathName)
{
    const std::string name = SystemName(PathName);
    if (name.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (::rmdir(name.c_str()) != 0) {
        // A name that is there but is no folder is told apart from a missing folder on the way.
        const int error = errno;
        struct stat info;
        if (error == ENOTDIR && ::lstat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            return Fail(ERROR_DIRECTORY);
        return FailErrno(error);
    }
    return true;
}

DWORD GetFullPathNameW(const WideChar* FileName, DWORD BufferLength, WideChar* Buffer, WideChar** FilePart)
{
    if (!FileName || !*FileName) {
        Fail(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const WideString full = FullPath(FileName);
    // The size returned here includes the terminator, the length returned at the end does not. For
    // "/tmp" a BufferLength of 4 returns 5, and a BufferLength of 5 returns 4, so a result below
    // BufferLength means that it fitted.
    if (full.size() + 1 > BufferLength || !Buffer)
        return static_cast<DWORD>(full.size() + 1);
    full.copy(Buffer, full.size());
    Buffer[full.size()] = 0;
    // For "/a/b" the last "/" is at index 2, so FilePart points at Buffer + 3.
    if (FilePart)
        *FilePart = full.back() == u'/' ? nullptr : Buffer + full.rfind(u'/') + 1;
    return static_cast<DWORD>(full.size());
}

DWORD GetShortPathNameW(const WideChar* LongPath, WideChar* ShortPath, DWORD BufferLength)
{
    // Whatever keeps the attributes from being read, the caller sees ERROR_FILE_NOT_FOUND.
    if (!LongPath || !*LongPath || GetFileAttributesW(LongPath) == INVALID_FILE_ATTRIBUTES) {
        Fail(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const WideStringView name(LongPath);
    if (name.size() + 1 > BufferLength || !ShortPath)
        return static_cast<DWORD>(name.size() + 1);
    // The source may be the buffer itself.
    std::copy(name.begin(), name.end(), ShortPath);
    ShortPath[name.size()] = 0;
    return static_cast<DWORD>(name.size());
}

// ---- times --------------------------------------------------------------------------------

bool GetFileTime(HANDLE File, FILETIME* CreationTime, FILETIME* LastAccessTime, FILETIME* LastWriteTime)
{
    struct stat info;
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    if (::fstat(static_cast<int>(File), &info) != 0)
        return FailErrno(errno);
    if (CreationTime)
        *CreationTime = ToFileTime(info.st_mtim);
    if (LastAccessTime)
        *LastAccessTime = ToFileTime(info.st_atim);
    if (LastWriteTime)
        *LastWriteTime = ToFileTime(info.st_mtim);
    return true;
}

bool SetFileTime(HANDLE File, const FILETIME*, const FILETIME* LastAccessTime, const FILETIME* LastWriteTime)
{
    if (!IsFileHandle(File))
        return Fail(ERROR_INVALID_HANDLE);
    auto ToTimespec = [](const FILETIME* time) {
        // UTIME_OMIT tells futimens to leave that time as it is, which is how a null argument is
        // passed on.
        timespec result{0, UTIME_OMIT};
        if (time) {
            const Int64 ticks = ToTicks(*time);
            // 116444736015000000 ticks are 11644473601 whole seconds and 5000000 ticks, giving
            // tv_sec 1 and tv_nsec 500000000.
            result.tv_sec = ticks / kTicksPerSecond - kUnixEpochInFileTimeSeconds;
            result.tv_nsec = (ticks % kTicksPerSecond) * 100;
        }
        return result;
    };
    // futimens expects the access time first, then the write time.
    const timespec times[2] = {ToTimespec(LastAccessTime), ToTimespec(LastWriteTime)};
    if (::futimens(static_cast<int>(File), times) != 0)
        return FailErrno(errno);
    return true;
}

bool FileTimeToLocalFileTime(const FILETIME* FileTime, FILETIME* LocalFileTime)
{
    const Int64 ticks = ToTicks(*FileTime);
    const time_t seconds = static_cast<time_t>(ticks / kTicksPerSecond - kUnixEpochInFileTimeSeconds);
    struct tm local;
    // localtime_r is needed just for tm_gmtoff, the seconds east of UTC at that moment, daylight
    // saving included. The offset is added to the original ticks, so fractions of a second
    // survive; two hours east adds 72000000000.
    if (!::localtime_r(&seconds, &local))
        return Fail(ERROR_INVALID_PARAMETER);
    *LocalFileTime = FromTicks(ticks + static_cast<Int64>(local.tm_gmtoff) * kTicksPerSecond);
    return true;
}

bool FileTimeToDosDateTime(const FILETIME* FileTime, Word* FatDate, Word* FatTime)
{
    // The time is split up as it stands, without a zone conversion; for local fields the caller
    // first goes through FileTimeToLocalFileTime.
    const time_t seconds = static_cast<time_t>(ToTicks(*FileTime) / kTicksPerSecond - kUnixEpochInFileTimeSeconds);
    struct tm parts;
    if (!::gmtime_r(&seconds, &parts))
        return Fail(ERROR_INVALID_PARAMETER);
    const int year = parts.tm_year + 1900;
    // The year has 7 bits, and 1980 + 127 is 2107. Year 2000, month 3, day 15 packs as 20 * 512 +
    // 3 * 32 + 15 = 10351. Seconds are halved, so 31 is stored as 15 and reads back as 30.
    if (year < 1980 || year > 2107)
        return Fail(ERROR_INVALID_PARAMETER);
    *FatDate = static_cast<Word>(((year - 1980) << 9) | ((parts.tm_mon + 1) << 5) | parts.tm_mday);
    *FatTime = static_cast<Word>((parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
    return true;
}

// Files, folders and file searches by the system's API names, over POSIX.
//
// Names are zero-terminated UTF-16 and reach the system as UTF-8. Paths are
// POSIX paths: "/" is the only delimiter, there are no drives and no short
// names.
//
// Invariants:
//  - A file HANDLE is a file descriptor of 3 or more, so 0 (and the standard
//    streams) never pass for an open file. A search HANDLE is a number from a
//    process-wide table of open searches. Both are INVALID_HANDLE_VALUE after a
//    failure.
//  - Every failing call returns its failure value and sets the calling
//    thread's last error to the system's code for the failure
//    (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...; see WinErrorFromErrno).
//    A sharing conflict is ERROR_SHARING_VIOLATION.
//  - Attributes are one synthetic word: FILE_ATTRIBUTE_DIRECTORY for folders,
//    FILE_ATTRIBUTE_ARCHIVE for everything else, FILE_ATTRIBUTE_READONLY when
//    the owner has no write permission, FILE_ATTRIBUTE_HIDDEN when the name
//    begins with "." (but for the entries "." and ".."), and in searches
//    FILE_ATTRIBUTE_REPARSE_POINT for a symbolic link (the rest of its word
//    describes what it points to, or the link itself when that is gone).
//    Writing to or deleting
//    a read-only file fails with ERROR_ACCESS_DENIED even for a user whom the
//    system would let through, so the attribute means the same for everyone.
//  - Sharing holds between all handles of all processes: a handle that denies
//    an access shuts out every later open asking for it, and an open that
//    denies an access fails while another handle has it.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

#include <cstdint>

using HANDLE = std::intptr_t;
using LONG = std::int32_t;

inline constexpr HANDLE INVALID_HANDLE_VALUE = -1;
inline constexpr DWORD MAX_PATH = 260;

// Desired access.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;

// Share mode: the accesses other handles may have while this one is open.
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;

// Creation disposition.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Move methods of SetFilePointer(Ex).
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// 100-nanosecond intervals since 1 January 1601 (UTC unless said otherwise).
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    WideChar cFileName[MAX_PATH] = {};
};

// Security attributes do not exist here; callers pass null.
// Of FlagsAndAttributes only FILE_ATTRIBUTE_TEMPORARY counts: a file this
// call creates with it is private to its owner (mode 0600), as a temporary
// file holds the owner's data in a folder others can list; any other new file
// gets the default mode (0666 less the umask). A file this call creates with
// a TemplateFile (an open file handle, else 0) takes the template's
// permission bits instead (exactly with CREATE_NEW, less the umask
// otherwise), but for set-user/group-ID, and keeps its owner's right to write
// while this handle writes it (a read-only copy is made read-only afterwards,
// by SetFileAttributesW).
// CREATE_ALWAYS and TRUNCATE_EXISTING need GENERIC_WRITE
// (ERROR_INVALID_PARAMETER otherwise). CREATE_NEW of an existing name fails
// with ERROR_FILE_EXISTS. Folders cannot be opened (ERROR_ACCESS_DENIED).
HANDLE CreateFileW(const WideChar* FileName, DWORD DesiredAccess, DWORD ShareMode, void* SecurityAttributes,
                   DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE TemplateFile);
bool CloseHandle(HANDLE Object);

// Read and write as much as asked for; a read stops short only at the end of
// the file. Overlapped must be null.
bool ReadFile(HANDLE File, void* Buffer, DWORD NumberOfBytesToRead, DWORD* NumberOfBytesRead, void* Overlapped);
bool WriteFile(HANDLE File, const void* Buffer, DWORD NumberOfBytesToWrite, DWORD* NumberOfBytesWritten,
               void* Overlapped);

// Without DistanceToMoveHigh the distance is a signed 32-bit value; with it,
// the high part of a 64-bit distance that receives the high part of the new
// position. A result of INVALID_SET_FILE_POINTER is a failure only when the
// last error is not ERROR_SUCCESS. A position before the start of the file
// fails with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE File, LONG DistanceToMove, LONG* DistanceToMoveHigh, DWORD MoveMethod);
bool SetFilePointerEx(HANDLE File, Int64 DistanceToMove, Int64* NewFilePointer, DWORD MoveMethod);
DWORD GetFileSize(HANDLE File, DWORD* FileSizeHigh);
bool GetFileSizeEx(HANDLE File, Int64* FileSize);
// Copies up to Count bytes from Source's position to Dest's and advances
// both, in the kernel where the file system can (no Windows call does this; a
// copy loop that wants to poll between blocks uses it in place of ReadFile and
// WriteFile). Copied is 0 only at the end of Source.
bool CopyFileBlock(HANDLE Source, HANDLE Dest, DWORD Count, DWORD* Copied);
// Cuts or extends the file to the current position.
bool SetEndOfFile(HANDLE File);

// The last path element may hold "*" (any run of characters) and "?" (one
// character), matched with case as the file system has it; a pattern ending
// in ".*" also matches the name without that part, so "*.*" matches every
// name. Entries come in the order the folder lists them, "." and ".."
// included. No match fails with ERROR_FILE_NOT_FOUND; FindNextFileW after the
// last entry fails with ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(const WideChar* FileName, WIN32_FIND_DATAW* FindFileData);
bool FindNextFileW(HANDLE FindFile, WIN32_FIND_DATAW* FindFileData);
bool FindClose(HANDLE FindFile);

DWORD GetFileAttributesW(const WideChar* FileName);
// Only FILE_ATTRIBUTE_READONLY can be changed: set, it takes every write
// permission away; clear, it gives the owner write permission.
bool SetFileAttributesW(const WideChar* FileName, DWORD FileAttributes);

// Fails with ERROR_ALREADY_EXISTS when NewFileName exists. A file moves to another file
// system by copy and delete.
bool MoveFileW(const WideChar* ExistingFileName, const WideChar* NewFileName);
// With MOVEFILE_REPLACE_EXISTING an existing NewFileName in the same folder
// tree is replaced in one step (readers see the old file or the new one,
// never neither); without it, as MoveFileW.
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
bool MoveFileExW(const WideChar* ExistingFileName, const WideChar* NewFileName, DWORD Flags);
bool DeleteFileW(const WideChar* FileName);
// Copies contents, permissions and last write time. With FailIfExists an
// existing NewFileName fails with ERROR_FILE_EXISTS. Copying a file onto
// itself fails with ERROR_SHARING_VIOLATION, as the open source shuts out its
// own overwriting.
bool CopyFileW(const WideChar* ExistingFileName, const WideChar* NewFileName, bool FailIfExists);
// An existing name fails with ERROR_ALREADY_EXISTS.
bool CreateDirectoryW(const WideChar* PathName, void* SecurityAttributes);
// A folder with entries fails with ERROR_DIR_NOT_EMPTY, a name that is no
// folder with ERROR_DIRECTORY.
bool RemoveDirectoryW(const WideChar* PathName);

// The absolute form of FileName (relative names are taken from the current
// folder), with "." and ".." resolved and repeated "/" merged, without looking
// at the file system; a trailing "/" stays. When Buffer holds BufferLength
// units and the result with its terminator fits, the result is copied and its
// length returned, and FilePart (when given) points at the last element in
// Buffer (null when the result ends with "/"); otherwise the size needed,
// terminator included, is returned and Buffer is untouched. 0 for an empty name.
DWORD GetFullPathNameW(const WideChar* FileName, DWORD BufferLength, WideChar* Buffer, WideChar** FilePart);
// There are no short (8.3) names: the short name of an existing file or folder
// is the name as given. The result is its length, or the size needed
// (terminator included) when BufferLength units are too few; 0 and
// ERROR_FILE_NOT_FOUND when nothing has that name.
DWORD GetShortPathNameW(const WideChar* LongPath, WideChar* ShortPath, DWORD BufferLength);

// The times of an open file. There is no creation time: it reads as the
// last write and is ignored when set; a null time is left as it is.
bool GetFileTime(HANDLE File, FILETIME* CreationTime, FILETIME* LastAccessTime, FILETIME* LastWriteTime);
bool SetFileTime(HANDLE File, const FILETIME* CreationTime, const FILETIME* LastAccessTime,
                 const FILETIME* LastWriteTime);

// A UTC file time to the local time that was in force at that moment.
bool FileTimeToLocalFileTime(const FILETIME* FileTime, FILETIME* LocalFileTime);
// Packs a file time as a DOS date (bits 9-15 years since 1980, 5-8 month, 0-4
// day) and time (bits 11-15 hour, 5-10 minute, 0-4 seconds / 2); fails with
// ERROR_INVALID_PARAMETER outside the years 1980 to 2107.
bool FileTimeToDosDateTime(const FILETIME* FileTime, Word* FatDate, Word* FatTime);

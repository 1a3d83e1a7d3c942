// The file operations of the folder synchronizers, straight on the system.
//
// Names are bytes on this system. A name that is not valid UTF-8 is carried
// exactly: each byte that is not part of a valid sequence becomes the lone
// surrogate U+DC00 + byte in the synchronizer's wide names (shown as a
// replacement character) and the same byte again on its way back, so every
// name found can be opened, copied, renamed and deleted as it is. No routine
// here takes a name as a pattern.
//
// Each routine looks at a file as few times as its job needs: the scan reads
// each entry once, the copy trusts what the scan found and checks only what
// can have changed since.
//
// Two steps depend on the file system and go through an injectable seam, so
// tests can play file systems that cannot be mounted here: setting the times
// (whole-second or two-second file systems keep coarser ones) and setting the
// permission bits (FAT-like file systems refuse them); so does deleting a
// file, which some shares refuse for files in use.
#pragma once

#include "SysTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct timespec;

// The wide form of a name's bytes, and back (see above).
WideString FileNameToWide(std::string_view Bytes);
std::string WideToFileName(WideStringView Name);

class TSyncFileSystem {
public:
    virtual ~TSyncFileSystem() = default;
    // 0 or the errno of the failure.
    virtual int SetTimes(int Fd, const timespec Times[2]);
    virtual int ChangeMode(int Fd, mode_t Mode);
    virtual int RemoveFile(const std::string& Name);

    // What the synchronizers use; the system's own unless a test put another in place.
    static TSyncFileSystem& Current();
    // Null puts the system's own back.
    static void SetCurrent(TSyncFileSystem* FileSystem);
};

enum class TEntryKind : Byte { File, Folder, Link, Other };

// One entry as the scan read it.
struct TFileStat {
    TEntryKind Kind = TEntryKind::Other;
    Int64 Size = 0;
    Int64 MTimeSec = 0;
    long MTimeNsec = 0;
    mode_t Mode = 0;
    bool ReadOnly() const { return (Mode & S_IWUSR_BIT) == 0; }
    static constexpr mode_t S_IWUSR_BIT = 0200;
};

// The entry at Name, not following a link; false (errno set) when it cannot be read.
bool StatEntry(WideStringView Name, TFileStat& Stat);
// The suite's date-time of a last write, in local time to the millisecond.
TDateTime SyncStampOf(Int64 Sec, long Nsec);

// The last error of the system as an exception naming the file.
[[noreturn]] void RaiseFileError(int Error, const WideString& Action, const WideString& Name);

// Deletes a file; a read-only one too. Raises naming the file.
void DeleteSyncFile(const WideString& Name);
// Renames without replacing; false with errno EEXIST when NewName is taken.
bool RenameNoReplace(const WideString& OldName, const WideString& NewName);
// Creates the folder and its missing parents; raises naming the folder.
void ForceSyncFolders(const WideString& Folder);
// Removes an empty folder; false when it cannot.
bool RemoveSyncFolder(const WideString& Folder);
// Sets or clears the owner's write permission; raises naming the entry.
void SetSyncReadOnly(const WideString& Name, bool ReadOnly);

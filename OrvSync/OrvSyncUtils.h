// File routines the synchronizers need beyond the general library: sizes,
// renames that survive a change of letter case, names as stored on disk, the
// data folder, and the time stamp a file carries into a synchronisation.
#pragma once

#include "Files.h"
#include "SysTypes.h"

// The size from the directory entry; EOrvGeneralError "File "%s" doesn't exist." when missing.
Int64 SizeOfFile(const WideString& FileName);
// Renames; a change of letter case alone goes through a free intermediate name
// (folder + name without extension + "_" + n + extension). A failure raises
// the OS error extended by "Could not rename "%s" to "%s".".
void ForceRenameFile(const WideString& OldName, const WideString& NewName);
// The last element of FileName as the file system spells it; a missing file raises the OS error.
WideString ExtractExactFileName(const WideString& FileName);
// The user's application-data folder with a trailing "/", created when missing.
WideString GetAppDataDir();
// A file's last write as the suite's date-time in local time, to the millisecond.
TDateTime FileTimeToSyncStamp(const FILETIME& LastWrite);

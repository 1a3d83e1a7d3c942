// The shell's file operation, by its API name: deleting files and folders with
// everything in them.
//
// Only FO_DELETE exists here, without the recycle bin: an operation that asks
// for undo (FOF_ALLOWUNDO) is refused rather than deleted for good, and so is
// any other operation. Items are taken in order; the first failure stops the
// operation. No dialog is ever shown, so the confirmation and error-dialog
// flags change nothing.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

inline constexpr Cardinal FO_DELETE = 3;

inline constexpr Word FOF_SILENT = 0x0004;
inline constexpr Word FOF_NOCONFIRMATION = 0x0010;
inline constexpr Word FOF_ALLOWUNDO = 0x0040;
inline constexpr Word FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCTW {
    Cardinal wFunc = 0;
    // Each list: names separated by one U+0000 and ended by two.
    const WideChar* pFrom = nullptr;
    const WideChar* pTo = nullptr;
    Word fFlags = 0;
    bool fAnyOperationsAborted = false;
    const WideChar* lpszProgressTitle = nullptr;
};

// 0 on success, otherwise the system's code for the failure
// (ERROR_INVALID_PARAMETER for a refused operation, ERROR_FILE_NOT_FOUND for a
// missing item, ERROR_PATH_NOT_FOUND for one under a name that is no folder,
// others through WinErrorFromErrno).
int SHFileOperationW(SHFILEOPSTRUCTW* FileOp);

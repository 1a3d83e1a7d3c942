// Facts about the system and its user, by the system's API names.
//
//  GetTempPathW       $TMPDIR when it names an absolute folder, else /tmp; with
//                     a trailing "/"
//  GetComputerNameW   the host name (gethostname)
//  GetUserNameW       the login name of the effective user (passwd entry)
//  IsUserAnAdmin      the effective user is root
//  GetDiskFreeSpaceW  statvfs of the folder, in the system's four numbers
//  GetWindowsDirectoryW  the system's configuration folder, /etc
//  GetKernelRelease   the running kernel's name and release (uname)
//
// Buffer rules are the API's: a result that fits is copied with its
// terminator; otherwise the size needed is given and the call fails (or, for
// GetTempPathW, returns the size needed). Failures set the last error.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

// Returns the path's length, or the size needed (terminator included) when
// BufferLength units are too few (the buffer is then untouched).
DWORD GetTempPathW(DWORD BufferLength, WideChar* Buffer);

// Size: the buffer's units on entry; on success the name's length, on
// failure with ERROR_INSUFFICIENT_BUFFER the size needed.
bool GetComputerNameW(WideChar* Buffer, DWORD* Size);
// On success Size is the name's length plus its terminator, as the system has it.
bool GetUserNameW(WideChar* Buffer, DWORD* Size);

bool IsUserAnAdmin();

// RootPathName: any folder of the file system; null means the current folder.
// The cluster count is clipped to 32 bits, as the system does.
bool GetDiskFreeSpaceW(const WideChar* RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                       DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters);

// The system's configuration folder ("/etc"), without a trailing "/". Returns
// its length, or the size needed (terminator included) when Size units are
// too few.
DWORD GetWindowsDirectoryW(WideChar* Buffer, DWORD Size);

// The running kernel: its name ("Linux"), the leading numbers of its release
// (major, minor and patch, 0 where missing) and the whole release text.
struct TKernelRelease {
    WideString Name;
    Cardinal Major = 0;
    Cardinal Minor = 0;
    Cardinal Patch = 0;
    WideString Release;
};
TKernelRelease GetKernelRelease();

// The processor's model name as the kernel reports it (empty where it names
// none) and the number of logical processors the program may run on.
struct TProcessorInfo {
    WideString ModelName;
    Cardinal LogicalProcessors = 0;
};
TProcessorInfo GetProcessorInfo();

// Starting programs and waiting for them, by the system's API names, over
// POSIX. A program is always started directly, never through a shell.
//
// Invariants:
//  - A process HANDLE is a process file descriptor (pidfd) of 3 or more, so
//    CloseHandle closes it like any other handle. The thread handle of
//    PROCESS_INFORMATION is 0: there is no separate thread object here.
//  - The command line is split into arguments by the system's convention
//    (blanks separate; double quotes group; backslashes are literal except in
//    front of a double quote, where 2n of them give n and a quote toggles
//    grouping, and 2n + 1 give n and a literal quote). The program is the
//    application name when one is given, else the first argument; a program
//    name without "/" is looked up on PATH.
//  - A child is collected (and its exit code kept for its handle) when
//    WaitForSingleObject or GetExitCodeProcess finds it ended; the callers
//    own their handles and wait for what they start.
#pragma once

#include "Files.h"

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;

// The start-up record. Windows are the desktop's to place, so the show state
// is accepted and not used.
struct STARTUPINFOW {
    DWORD cb = 0;
    DWORD dwFlags = 0;
    Word wShowWindow = 0;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Security attributes do not exist here (callers pass null) and no handle is
// inherited but the standard streams, whatever InheritHandles says; the
// priority class in CreationFlags is accepted and not used. Environment must
// be null: the child gets this process's environment. A null CurrentDirectory
// keeps this process's folder. Failure: false and the last error
// (ERROR_FILE_NOT_FOUND for a program that is not there, ERROR_ACCESS_DENIED
// for one that may not run, ERROR_INVALID_PARAMETER for an environment or a
// missing ProcessInformation, others through WinErrorFromErrno).
bool CreateProcessW(const WideChar* ApplicationName, WideChar* CommandLine, void* ProcessAttributes,
                    void* ThreadAttributes, bool InheritHandles, DWORD CreationFlags, void* Environment,
                    const WideChar* CurrentDirectory, const STARTUPINFOW* StartupInfo,
                    PROCESS_INFORMATION* ProcessInformation);

// WAIT_OBJECT_0 once the process has ended, WAIT_TIMEOUT when Milliseconds
// pass first, WAIT_FAILED and ERROR_INVALID_HANDLE for a handle that is no
// process.
DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds);

// STILL_ACTIVE while the process runs; then its exit status, or 128 plus the
// signal number for a process ended by a signal. A handle that is no process
// fails with ERROR_INVALID_HANDLE.
bool GetExitCodeProcess(HANDLE Process, DWORD* ExitCode);

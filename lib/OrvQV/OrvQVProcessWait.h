// Running a program and waiting for its end, with or without handling the
// program's own messages meanwhile.
#pragma once

#include "Processes.h"
#include "SysTypes.h"

// The start flags and show state the setup starts its helpers with.
inline constexpr DWORD SetupStartFlags = 65;
inline constexpr Word SetupShowWindow = 1;

// Argument in double quotes as the command-line convention reads it back
// whole: a double quote inside, and the backslashes before one, escaped.
WideString QuotedArgument(const WideString& Argument);

// A program started at once and waited for later, so that the caller's own
// work goes on while it runs. A program that cannot start raises the
// system's error; one still running when the object goes is waited for.
class TStartedProcess {
public:
    TStartedProcess(const WideString& CommandLine, DWORD StartFlags, Word ShowWindow);
    ~TStartedProcess();
    TStartedProcess(const TStartedProcess&) = delete;
    TStartedProcess& operator=(const TStartedProcess&) = delete;

    const WideString& CommandLine() const { return FCommandLine; }
    // The exit code once it has ended; HandleMessages as RunProcessAndWaitEx.
    // Asked again, the same code.
    DWORD Wait(bool HandleMessages);
    // Waits the same; an exit code other than 0 raises as RunProcessAndWait.
    void WaitForSuccess(bool HandleMessages);

private:
    WideString FCommandLine;
    HANDLE FProcess = 0;
    HANDLE FThread = 0;
    DWORD FExitCode = 0;
};

// Starts CommandLine (StartProcess) and returns its exit code once it has
// ended. With HandleMessages the application's messages are handled between
// polls, so windows stay alive and timers fire; otherwise the wait blocks.
// A program that cannot start raises the system's error.
DWORD RunProcessAndWaitEx(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow);
// The same; an exit code other than 0 raises EOrvGeneralError
// "Process "%s" failed with exit code (%d)".
void RunProcessAndWait(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow);
// The error RunProcessAndWait raises for CommandLine's ExitCode.
[[noreturn]] void RaiseProcessFailed(const WideString& CommandLine, DWORD ExitCode);

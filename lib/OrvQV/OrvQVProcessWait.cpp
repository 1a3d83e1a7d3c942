/*
 * Starts a program, waits for it to end and returns its exit code or raises an error for a nonzero
 * one. TStartedProcess owns both handles; Wait closes the process handle and zeroes it, so a
 * second Wait returns the stored code and the destructor does not wait again. The free functions
 * do the same with a temporary object.
 */
#include "OrvQVProcessWait.h"

#include "Format.h"
#include "OrvSystem.h"
#include "Forms.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "LastError.h"
#include "Processes.h"
#include "SysUtils.h"

#include <unistd.h>

namespace {
ORV_RESOURCESTRING(OrvQVProcessWait, SProcessFailed, "Process \"%s\" failed with exit code (%d)");

// Short enough that the windows never look hung, long enough to cost nothing.
constexpr DWORD PollMilliseconds = 20;
} // namespace

WideString QuotedArgument(const WideString& Argument)
{
    WideString quoted = u"\"";
    std::size_t backslashes = 0;
    for (const WideChar c : Argument) {
        if (c == u'\\') {
            ++backslashes;
        } else {
            // Backslashes matter just before a quote, so those already copied are doubled there
            // and one more escapes the quote: a\"b becomes "a\\\"b".
            if (c == u'"')
                quoted.append(backslashes + 1, u'\\');
            backslashes = 0;
        }
        quoted += c;
    }
    // Backslashes before the closing quote would escape it.
    quoted.append(backslashes, u'\\');
    return quoted + u"\"";
}

TStartedProcess::TStartedProcess(const WideString& CommandLine, DWORD StartFlags, Word ShowWindow)
    : FCommandLine(CommandLine)
{
    PROCESS_INFORMATION info;
    StartProcess(CommandLine, StartFlags, ShowWindow, info, NORMAL_PRIORITY_CLASS);
    FProcess = info.hProcess;
    FThread = info.hThread;
}

TStartedProcess::~TStartedProcess()
{
    if (FProcess != 0) {
        // An object dropped without Wait blocks here until the program ends.
        WaitForSingleObject(FProcess, INFINITE);
        CloseHandle(FProcess);
    }
    if (FThread != 0)
        CloseHandle(FThread);
}

DWORD TStartedProcess::Wait(bool HandleMessages)
{
    if (FProcess == 0)
        return FExitCode;
    bool known = false;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        if (HandleMessages) {
            // Each timeout gives the windows a turn, so message handlers can run inside this call.
            while (WaitForSingleObject(FProcess, PollMilliseconds) == WAIT_TIMEOUT)
                Application()->ProcessMessages();
        } else {
            WaitForSingleObject(FProcess, INFINITE);
        }
        known = GetExitCodeProcess(FProcess, &FExitCode);
        // Read at once, since CloseHandle below may change the last error.
        error = GetLastError();
        // A traced program is told ended a moment before its parent may
        // collect it.
        if (!known || FExitCode != STILL_ACTIVE)
            break;
        usleep(1000);
    }
    CloseHandle(FProcess);
    // Cleared before the raise, so the destructor does not touch a closed handle.
    FProcess = 0;
    if (!known)
        RaiseLastOSError(static_cast<int>(error));
    return FExitCode;
}

void TStartedProcess::WaitForSuccess(bool HandleMessages)
{
    if (const DWORD exitCode = Wait(HandleMessages); exitCode != 0)
        RaiseProcessFailed(FCommandLine, exitCode);
}

DWORD RunProcessAndWaitEx(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow)
{
    return TStartedProcess(CommandLine, StartFlags, ShowWindow).Wait(HandleMessages);
}

void RaiseProcessFailed(const WideString& CommandLine, DWORD ExitCode)
{
    // The code is shown signed: 0xFFFFFFFF appears as -1.
    throw EOrvGeneralError(Format(WideLoadResString(&SProcessFailed), {CommandLine, static_cast<Integer>(ExitCode)}));
}

void RunProcessAndWait(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow)
{
    TStartedProcess(CommandLine, StartFlags, ShowWindow).WaitForSuccess(HandleMessages);
}

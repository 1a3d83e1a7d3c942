#include "OrvQVProcessWait.h"

#include "Format.h"
#include "OrvSystem.h"
#include "Forms.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "LastError.h"
#include "Processes.h"
#include "SysUtils.h"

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

DWORD RunProcessAndWaitEx(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow)
{
    PROCESS_INFORMATION info;
    StartProcess(CommandLine, StartFlags, ShowWindow, info, NORMAL_PRIORITY_CLASS);
    if (HandleMessages) {
        while (WaitForSingleObject(info.hProcess, PollMilliseconds) == WAIT_TIMEOUT)
            Application()->ProcessMessages();
    } else {
        WaitForSingleObject(info.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    const bool known = GetExitCodeProcess(info.hProcess, &exitCode);
    CloseHandle(info.hProcess);
    if (info.hThread != 0)
        CloseHandle(info.hThread);
    if (!known)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    return exitCode;
}

void RaiseProcessFailed(const WideString& CommandLine, DWORD ExitCode)
{
    throw EOrvGeneralError(Format(WideLoadResString(&SProcessFailed), {CommandLine, static_cast<Integer>(ExitCode)}));
}

void RunProcessAndWait(const WideString& CommandLine, bool HandleMessages, DWORD StartFlags, Word ShowWindow)
{
    if (const DWORD exitCode = RunProcessAndWaitEx(CommandLine, HandleMessages, StartFlags, ShowWindow); exitCode != 0)
        RaiseProcessFailed(CommandLine, exitCode);
}

/*
 * Runs child processes behind the Windows process calls. CreateProcessW splits the command line,
 * spawns the program and hands out a pidfd as the process handle, recorded with its pid in a table
 * guarded by a mutex. WaitForSingleObject polls that descriptor, which becomes readable when the
 * child ends, and then has GetExitCodeProcess collect the child. The exit code is kept in the
 * table, because the system gives it out only once. Handles that are not in the table are refused.
 */
#include "Processes.h"

#include "UnicodeText.h"

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TChild {
    pid_t Pid = 0;
    // Empty until the child has been collected. From then on Pid may belong to another process and
    // must not be waited for again.
    std::optional<DWORD> ExitCode;
};

std::mutex gChildrenMutex;
std::map<HANDLE, TChild> gChildren;

bool IsBlank(WideChar c)
{
    return c == u' ' || c == u'\t';
}

// The program name ends at the first blank outside quotes; backslashes are
// plain characters in it. The arguments follow the backslash rules.
std::vector<WideString> SplitCommandLine(WideStringView line)
{
    std::vector<WideString> arguments;
    std::size_t i = 0;
    WideString program;
    bool quoted = false;
    // Quotes are dropped and only switch the blank rule: "C:\a b\x.exe" -v gives C:\a b\x.exe as
    // the program.
    for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else
            program += line[i];
    }
    // Added even when empty, so the first element is always the program's place.
    arguments.push_back(program);
    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        WideString argument;
        quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                // Backslashes count in pairs only before a quote. Two give one backslash and the
                // quote opens or closes; three give one backslash and a literal quote.
                argument.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    argument += u'"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    argument += u'"'; // "" inside quotes stands for one quote
                    // Skips the first quote of the pair; the step shared by the branches below
                    // skips the second, and the text stays quoted.
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                argument.append(backslashes, u'\\');
                // Checked again because the run of backslashes may have reached the end of the
                // line or a blank that ends the argument.
                if (i < line.size() && (quoted || !IsBlank(line[i])))
                    argument += line[i++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

// Failures take the system's codes only; an errno value goes through
// FailErrno, and the deleted overload keeps one from slipping in unconverted.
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

std::optional<TChild> FindChild(HANDLE handle)
{
    std::lock_guard guard(gChildrenMutex);
    auto found = gChildren.find(handle);
    if (found == gChildren.end())
        return std::nullopt;
    return found->second;
}

} // namespace

bool CreateProcessW(const WideChar* ApplicationName, WideChar* CommandLine, void*, void*, bool, DWORD,
                    void* Environment, const WideChar* CurrentDirectory, const STARTUPINFOW*,
                    PROCESS_INFORMATION* ProcessInformation)
{
    // The child inherits this process's environment, so a caller's own block is refused rather
    // than ignored.
    if (Environment || !ProcessInformation)
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> arguments;
    if (CommandLine)
        for (const WideString& argument : SplitCommandLine(CommandLine))
            arguments.push_back(Utf16ToUtf8(argument));
    std::string program = ApplicationName && *ApplicationName ? Utf16ToUtf8(ApplicationName)
                          : arguments.empty()                 ? std::string()
                                                              : arguments.front();
    if (program.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    // By convention the first argument is the program's name, so one is supplied when there was no
    // command line.
    if (arguments.empty())
        arguments.push_back(program);
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must not change or grow until the
    // spawn is done.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only descriptors 0 to 2, so files and pidfds open here do not leak into it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string folder;
    if (CurrentDirectory && *CurrentDirectory) {
        folder = Utf16ToUtf8(CurrentDirectory);
        // The change of folder happens in the child before the program is started, so a relative
        // program path with a slash is looked up from there.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    // A name without a slash is searched for in PATH. Both calls return the error number instead
    // of setting errno.
    int error = program.find('/') != std::string::npos
                    ? ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                    : ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return FailErrno(error);

    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        // Saved first, since waitpid may overwrite errno.
        int openError = errno;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return FailErrno(openError);
    }
    {
        std::lock_guard guard(gChildrenMutex);
        gChildren[pidfd] = TChild{pid, std::nullopt};
    }
    ProcessInformation->hProcess = pidfd;
    ProcessInformation->hThread = 0;
    ProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    ProcessInformation->dwThreadId = 0;
    return true;
}

DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds)
{
    // The table's lock is released again before the poll, so a long wait does not hold up calls
    // for other children.
    if (!FindChild(Handle)) {
        Fail(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // A negative timeout means no limit to poll, so large values are capped: 3000000000 becomes
    // 2147483647 instead of turning negative.
    int timeout = Milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(Milliseconds, INT_MAX));
    pollfd item{static_cast<int>(Handle), POLLIN, 0};
    int ready = 0;
    // A signal can interrupt the poll; that is not a failure, and the wait is taken up again.
    while ((ready = ::poll(&item, 1, timeout)) < 0 && errno == EINTR) {
    }
    if (ready < 0) {
        FailErrno(errno);
        return WAIT_FAILED;
    }
    if (ready == 0)
        return WAIT_TIMEOUT;
    DWORD ignored = 0;
    GetExitCodeProcess(Handle, &ignored); // collects the child
    return WAIT_OBJECT_0;
}

bool GetExitCodeProcess(HANDLE Process, DWORD* ExitCode)
{
    // Held through the waitid call, so two threads cannot both try to collect the same child.
    // WNOHANG keeps that call from blocking.
    std::lock_guard guard(gChildrenMutex);
    auto found = gChildren.find(Process);
    if (found == gChildren.end())
        return Fail(ERROR_INVALID_HANDLE);
    if (!ExitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    TChild& child = found->second;
    if (!child.ExitCode) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(child.Pid), &info, WEXITED | WNOHANG) != 0)
            return FailErrno(errno);
        // With WNOHANG, waitid also succeeds when the child is still running; the pid left at zero
        // tells the two apart.
        if (info.si_pid == 0) {
            *ExitCode = STILL_ACTIVE;
            return true;
        }
        // A child ended by a signal has no exit status and gets 128 plus the signal number, as in
        // shells: signal 9 gives 137.
        child.ExitCode = info.si_code == CLD_EXITED ? static_cast<DWORD>(info.si_status)
                                                    : 128 + static_cast<DWORD>(info.si_status);
    }
    *ExitCode = *child.ExitCode;
    return true;
}

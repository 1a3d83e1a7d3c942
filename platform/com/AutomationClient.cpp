/*
 * Starts a registered automation server as a child process and calls its methods over a socket
 * pair. Create launches the program and hands it one end as descriptor 3, named in an environment
 * variable; Invoke sends a call frame and waits for the answer frame; Call turns failing answers
 * into exceptions. The destructor closes the socket, which tells the server to end.
 */
#include "AutomationClient.h"

#include "LocalServerRegistration.h"
#include "UnicodeText.h"

#include <cerrno>
#include <poll.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace {

// The server's descriptor number for its end of the pair.
constexpr int ServerSocketNumber = 3;

[[noreturn]] void RaiseStartFailure(const WideString& Program)
{
    throw EOleSysError(u"Server execution failed: \"" + Program + u"\" could not be started.",
                       CO_E_SERVER_EXEC_FAILURE);
}

} // namespace

std::unique_ptr<TAutomationObject> TAutomationObject::Create(const CLSID& ClassID)
{
    const WideString Program = LocalServerProgram(ClassID);
    if (Program.empty())
        throw EOleSysError(u"Class not registered.", REGDB_E_CLASSNOTREG);
    // Pair[0] stays with this process and Pair[1] goes to the server. Both are close-on-exec, so
    // other programs started meanwhile do not inherit them.
    int Pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0)
        RaiseStartFailure(Program);
    // The server's end must not already sit at the number it gets in the child.
    int ServerEnd = ::fcntl(Pair[1], F_DUPFD_CLOEXEC, ServerSocketNumber + 1);
    ::close(Pair[1]);
    if (ServerEnd < 0) {
        ::close(Pair[0]);
        RaiseStartFailure(Program);
    }

    const std::string Path = Utf16ToUtf8(Program);
    std::vector<std::string> Environment;
    // Drops an inherited value of the variable, so the server sees only the one added below. The
    // comparison includes the "=", which keeps variables whose names merely begin the same way.
    for (char** Entry = environ; *Entry; ++Entry)
        if (std::string_view(*Entry).substr(0, std::string_view(AutomationSocketVariable).size() + 1) !=
            std::string(AutomationSocketVariable) + "=")
            Environment.emplace_back(*Entry);
    Environment.push_back(std::string(AutomationSocketVariable) + "=" + std::to_string(ServerSocketNumber));
    // Pointers are collected only once Environment is complete, because a growing vector may move
    // its strings.
    std::vector<char*> Envp;
    for (std::string& Entry : Environment)
        Envp.push_back(Entry.data());
    Envp.push_back(nullptr);
    std::string Program0 = Path, Switch = "-Embedding";
    char* Argv[] = {Program0.data(), Switch.data(), nullptr};

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The duplicate does not carry the close-on-exec flag, so descriptor 3 survives into the
    // server while the original closes.
    posix_spawn_file_actions_adddup2(&Actions, ServerEnd, ServerSocketNumber);
    pid_t Pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    const int Error = ::posix_spawn(&Pid, Path.c_str(), &Actions, nullptr, Argv, Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    ::close(ServerEnd);
    if (Error != 0) {
        ::close(Pair[0]);
        RaiseStartFailure(Program);
    }
    return std::unique_ptr<TAutomationObject>(new TAutomationObject(Pair[0], Pid));
}

TAutomationObject::~TAutomationObject()
{
    ::close(FSocket);
    // The server ends when it sees the socket closed; one that is still busy
    // (a window open) is left to end on its own.
    const int Handle = int(::syscall(SYS_pidfd_open, FProcess, 0));
    if (Handle >= 0) {
        // A process descriptor becomes readable when the process ends, so this waits up to 2
        // seconds, starting over if a signal interrupts it.
        struct pollfd Wait {Handle, POLLIN, 0};
        while (::poll(&Wait, 1, 2000) < 0 && errno == EINTR) {
        }
        ::close(Handle);
    }
    ::waitpid(FProcess, nullptr, WNOHANG);
}

// Does not throw for a lost connection: a failed write, read or decode gives the same
// RPC_E_DISCONNECTED answer.
TAutomationAnswer TAutomationObject::Invoke(DISPID DispId, const std::vector<Variant>& Arguments)
{
    std::vector<Byte> Frame;
    if (WriteAutomationFrame(FSocket, EncodeAutomationCall({DispId, Arguments})) &&
        ReadAutomationFrame(FSocket, Frame))
        if (std::optional<TAutomationAnswer> Answer = DecodeAutomationAnswer(Frame))
            return *Answer;
    return {RPC_E_DISCONNECTED, u"The automation server has ended.", Variant()};
}

Variant TAutomationObject::Call(DISPID DispId, const std::vector<Variant>& Arguments)
{
    TAutomationAnswer Answer = Invoke(DispId, Arguments);
    // Negative results are failures; zero and positive ones count as success and return the value.
    if (Answer.Result < 0)
        throw EOleSysError(Answer.Description, Answer.Result);
    return Answer.Value;
}

#include "Tapi.h"

#include "UnicodeText.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
bool IsDialable(WideStringView Number)
{
    bool HasDigit = false;
    for (const WideChar C : Number) {
        if (C >= u'0' && C <= u'9')
            HasDigit = true;
        else if (WideStringView(u" +-()./*#,").find(C) == WideStringView::npos)
            return false;
    }
    return HasDigit;
}

// Runs Program with Args (no shell) and gives its standard output; false
// when it could not start or did not end with status 0.
bool RunForOutput(const char* const* Args, std::string& Output)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return false;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    pid_t Pid = 0;
    const int Error = ::posix_spawnp(&Pid, Args[0], &Actions, nullptr, const_cast<char* const*>(Args), environ);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    if (Error != 0) {
        ::close(Pipe[0]);
        return false;
    }
    char Buffer[256];
    for (ssize_t Read; (Read = ::read(Pipe[0], Buffer, sizeof Buffer)) != 0;) {
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0)
            break;
        Output.append(Buffer, static_cast<std::size_t>(Read));
    }
    ::close(Pipe[0]);
    int Status = 0;
    while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
} // namespace

bool TelephonyAvailable()
{
    const char* Args[] = {"xdg-mime", "query", "default", "x-scheme-handler/tel", nullptr};
    std::string Handler;
    return RunForOutput(Args, Handler) && Handler.find_first_not_of(" \t\r\n") != std::string::npos;
}

Integer tapiRequestMakeCallW(const WideChar* DestAddress, const WideChar*, const WideChar*, const WideChar*)
{
    if (DestAddress == nullptr || *DestAddress == 0)
        return TAPIERR_INVALPOINTER;
    if (!IsDialable(DestAddress))
        return TAPIERR_INVALDESTADDRESS;
    if (!TelephonyAvailable())
        return TAPIERR_NOREQUESTRECIPIENT;
    WideString Address = u"tel:";
    for (const WideChar C : WideStringView(DestAddress))
        if (C == u'#')
            Address += u"%23"; // else it would start the address's fragment
        else if (C != u' ')
            Address += C;
    const std::string Target = Utf16ToUtf8(Address);
    const char* Args[] = {"xdg-open", Target.c_str(), nullptr};
    pid_t Pid = 0;
    if (::posix_spawnp(&Pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(Args), environ) != 0)
        return TAPIERR_NOREQUESTRECIPIENT;
    std::thread([Pid] {
        int Status = 0;
        while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

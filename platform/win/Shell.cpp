#include "Shell.h"

#include "UnicodeText.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

WideString Lower(WideStringView text)
{
    WideString lower(text);
    for (WideChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<WideChar>(c + 32);
    return lower;
}

WideStringView View(const WideChar* text)
{
    return text ? WideStringView(text) : WideStringView();
}

// The scheme of an address ("https"), empty for a plain path. One letter
// before the colon is not a scheme.
WideString SchemeOf(WideStringView target)
{
    std::size_t colon = target.find(u':');
    if (colon == WideStringView::npos || colon < 2)
        return {};
    for (std::size_t i = 0; i < colon; ++i) {
        WideChar c = target[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return {};
    }
    return Lower(target.substr(0, colon));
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

std::intptr_t SpawnOpener(const std::string& target)
{
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid = 0;
    int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (error == ENOMEM)
        return SE_ERR_OOM;
    if (error != 0)
        return SE_ERR_NOASSOC;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 42;
}

} // namespace

std::intptr_t ShellExecuteW(const WideChar* Operation, const WideChar* File, const WideChar* Parameters,
                            const WideChar* Directory, int)
{
    WideString operation = Lower(View(Operation));
    if (!operation.empty() && operation != u"open" && operation != u"explore")
        return SE_ERR_NOASSOC;
    if (!View(Parameters).empty())
        return SE_ERR_ACCESSDENIED;
    WideStringView file = View(File);
    if (file.empty())
        return SE_ERR_FNF;

    WideString scheme = SchemeOf(file);
    if (!scheme.empty()) {
        if (scheme != u"http" && scheme != u"https" && scheme != u"mailto")
            return SE_ERR_ACCESSDENIED;
        return SpawnOpener(Utf16ToUtf8(file));
    }

    std::filesystem::path path(Utf16ToUtf8(file));
    if (path.is_relative() && !View(Directory).empty())
        path = std::filesystem::path(Utf16ToUtf8(View(Directory))) / path;
    std::error_code error;
    path = std::filesystem::absolute(path, error);
    if (error)
        return SE_ERR_PNF;
    if (!std::filesystem::exists(path, error))
        return std::filesystem::is_directory(path.parent_path(), error) ? SE_ERR_FNF : SE_ERR_PNF;
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    return SpawnOpener(path.string());
}

bool DesktopHasDefaultProgram(const char* MimeType)
{
    const char* Args[] = {"xdg-mime", "query", "default", MimeType, nullptr};
    std::string Handler;
    return RunForOutput(Args, Handler) && Handler.find_first_not_of(" \t\r\n") != std::string::npos;
}

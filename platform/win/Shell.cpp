/*
 * Turns a request to open something into one xdg-open process with a single argument. The
 * operation, the parameters and an empty file are checked first; after that, text with a scheme
 * must be on a short list, and text without one is taken as a path that must exist. Both routes
 * end in SpawnOpener, which does not wait for the opener to finish.
 */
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
    // A view must not be built from a null pointer, so null becomes empty.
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
        // A slash is not allowed here, so "/tmp/a:b" has no scheme and is treated as a path.
        bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return {};
    }
    return Lower(target.substr(0, colon));
}

std::intptr_t SpawnOpener(const std::string& target)
{
    const char* argv[] = {"xdg-open", target.c_str(), nullptr};
    pid_t pid = 0;
    // The error is the return value; errno is not used.
    int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
    if (error == ENOMEM)
        return SE_ERR_OOM;
    if (error != 0)
        return SE_ERR_NOASSOC;
    // An ended child stays a zombie until it is waited for. The thread holds its own copy of pid
    // because this function returns first.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // Any value above 32 means started; the opener's own exit status is not reported.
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
        // Only the compared scheme was lowered; the address goes out as written.
        return SpawnOpener(Utf16ToUtf8(file));
    }

    std::filesystem::path path(Utf16ToUtf8(file));
    if (path.is_relative() && !View(Directory).empty())
        path = std::filesystem::path(Utf16ToUtf8(View(Directory))) / path;
    std::error_code error;
    path = std::filesystem::absolute(path, error);
    if (error)
        return SE_ERR_PNF;
    // A missing file in an existing folder gives SE_ERR_FNF, a missing folder SE_ERR_PNF.
    if (!std::filesystem::exists(path, error))
        return std::filesystem::is_directory(path.parent_path(), error) ? SE_ERR_FNF : SE_ERR_PNF;
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    return SpawnOpener(path.string());
}

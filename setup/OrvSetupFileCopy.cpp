#include "OrvSetupFileCopy.h"
#include "OrvSystem.h"

#include "OrvQVUtils.h"
#include "OrvWindows.h"
#include "UnicodeText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

void CopyFileIntoPlace(const WideString& From, const WideString& To)
{
    const WideString temporary = To + u".new";
    // What a setup stopped on the way left behind.
    ForceDeleteFileIfExists(temporary);
    if (!Orv_CopyFileW(From.c_str(), temporary.c_str(), true))
        RaiseLastOSError(static_cast<int>(GetLastError()));
    if (std::rename(Utf16ToUtf8(temporary).c_str(), Utf16ToUtf8(To).c_str()) != 0) {
        const int error = errno;
        Orv_DeleteFileW(temporary.c_str());
        throw EOrvGeneralError(u"Could not write " + To + u": " + Utf8ToUtf16(std::strerror(error)));
    }
}

std::vector<std::exception_ptr> CopyFilesIntoPlace(const std::vector<std::pair<WideString, WideString>>& Copies,
                                                   const std::function<void(std::size_t Index)>& InPlace)
{
    // The copying is the kernel's, bound by memory rather than by the disk:
    // one thread a file.
    std::vector<std::exception_ptr> failures(Copies.size());
    std::vector<std::thread> copying;
    for (std::size_t Index = 0; Index < Copies.size(); ++Index) {
        auto copy = [&Copies, &failures, &InPlace, Index] {
            try {
                CopyFileIntoPlace(Copies[Index].first, Copies[Index].second);
            } catch (...) {
                failures[Index] = std::current_exception();
                return;
            }
            if (InPlace)
                InPlace(Index);
        };
        // A copy that gets no thread of its own is made on this one.
        try {
            copying.emplace_back(copy);
        } catch (const std::system_error&) {
            copy();
        }
    }
    for (std::thread& each : copying)
        each.join();
    return failures;
}

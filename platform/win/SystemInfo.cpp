/*
 * Answers questions about the host from POSIX calls, the environment and /proc, and hands text
 * back as UTF-16. The two name functions share CopyOut for the buffer rule and the last error,
 * while the two folder functions report a short buffer through their return value alone. Nothing
 * is kept between calls.
 */
#include "SystemInfo.h"

#include "UnicodeText.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies Text with its terminator when it fits in Size units.
bool CopyOut(WideStringView text, WideChar* buffer, DWORD* size, DWORD lengthOnSuccess)
{
    if (!size)
        return SetLastError(ERROR_INVALID_PARAMETER), false;
    // The comparison keeps room for the terminator: a name of 5 units needs 6, so a size of 5
    // fails and comes back as 6.
    if (!buffer || *size <= text.size()) {
        *size = static_cast<DWORD>(text.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    *size = lengthOnSuccess;
    return true;
}

} // namespace

DWORD GetTempPathW(DWORD BufferLength, WideChar* Buffer)
{
    const char* dir = std::getenv("TMPDIR");
    // An unset, empty or relative value falls back to /tmp. Either way the path starts with a
    // slash, so back() below has a character to read.
    std::string path = dir && *dir == '/' ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    WideString wide = Utf8ToUtf16(path);
    if (!Buffer || BufferLength <= wide.size())
        return static_cast<DWORD>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), Buffer);
    Buffer[wide.size()] = u'\0';
    return static_cast<DWORD>(wide.size());
}

bool GetComputerNameW(WideChar* Buffer, DWORD* Size)
{
    // The last byte is held back and stays zero, so a host name that fills the rest is still
    // terminated.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return SetLastError(WinErrorFromErrno(errno)), false;
    WideString name = Utf8ToUtf16(host);
    return CopyOut(name, Buffer, Size, static_cast<DWORD>(name.size()));
}

bool GetUserNameW(WideChar* Buffer, DWORD* Size)
{
    std::vector<char> scratch(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a result of 0 with found null, so both are tested. The strings
    // of entry lie in scratch, which must outlive the conversion below.
    if (::getpwuid_r(::geteuid(), &entry, scratch.data(), scratch.size(), &found) != 0 || !found)
        return SetLastError(ERROR_FILE_NOT_FOUND), false;
    WideString name = Utf8ToUtf16(found->pw_name);
    return CopyOut(name, Buffer, Size, static_cast<DWORD>(name.size() + 1));
}

bool IsUserAnAdmin()
{
    return ::geteuid() == 0;
}

bool GetDiskFreeSpaceW(const WideChar* RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                       DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters)
{
    std::string path = RootPathName && *RootPathName ? Utf16ToUtf8(RootPathName) : ".";
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return SetLastError(WinErrorFromErrno(errno)), false;
    // One "sector" per fragment; the block size the caller multiplies by.
    auto clip = [](unsigned long long n) { return static_cast<DWORD>(std::min<unsigned long long>(n, 0xFFFFFFFFull)); };
    if (SectorsPerCluster)
        *SectorsPerCluster = 1;
    if (BytesPerSector)
        *BytesPerSector = clip(info.f_frsize);
    if (NumberOfFreeClusters)
        *NumberOfFreeClusters = clip(info.f_bavail);
    // A file system of 16 TiB in 4096-byte fragments has 2^32 of them, one more than fits, and is
    // reported as 0xFFFFFFFF.
    if (TotalNumberOfClusters)
        *TotalNumberOfClusters = clip(info.f_blocks);
    return true;
}

DWORD GetWindowsDirectoryW(WideChar* Buffer, DWORD Size)
{
    constexpr WideStringView folder = u"/etc";
    if (!Buffer || Size <= folder.size())
        return static_cast<DWORD>(folder.size() + 1);
    std::copy(folder.begin(), folder.end(), Buffer);
    Buffer[folder.size()] = u'\0';
    return static_cast<DWORD>(folder.size());
}

TKernelRelease GetKernelRelease()
{
    TKernelRelease result;
    struct utsname names;
    if (::uname(&names) != 0)
        return result;
    result.Name = Utf8ToUtf16(names.sysname);
    result.Release = Utf8ToUtf16(names.release);
    // "6.1.0-18-amd64": up to three numbers separated by dots, then anything.
    Cardinal* parts[] = {&result.Major, &result.Minor, &result.Patch};
    const char* p = names.release;
    // For the example, 6, 1 and 0 are stored and the "-" after the 0 ends the loop; "6.1" would
    // leave Patch at 0.
    for (Cardinal* part : parts) {
        if (*p < '0' || *p > '9')
            break;
        while (*p >= '0' && *p <= '9')
            *part = *part * 10 + static_cast<Cardinal>(*p++ - '0');
        if (*p != '.')
            break;
        ++p;
    }
    return result;
}

TProcessorInfo GetProcessorInfo()
{
    TProcessorInfo Info;
    Info.LogicalProcessors = std::thread::hardware_concurrency();
    std::ifstream CpuInfo("/proc/cpuinfo");
    std::string Line;
    while (std::getline(CpuInfo, Line))
        if (Line.rfind("model name", 0) == 0) {
            // "model name\t: AMD EPYC"
            const auto Value = Line.find_first_not_of(' ', Line.find(':') + 1);
            // Without a colon, npos + 1 wraps to 0 and the search above merely starts at the
            // front; the colon test here then discards its result.
            if (Line.find(':') != std::string::npos && Value != std::string::npos)
                Info.ModelName = Utf8ToUtf16(Line.substr(Value));
            break;
        }
    return Info;
}

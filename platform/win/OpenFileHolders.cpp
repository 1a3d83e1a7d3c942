/*
 * Finds a writer of a file by walking the process table under /proc. The file is first reduced to
 * its device and inode, then the descriptors of each process that can be listed are compared with
 * that pair. Only a match has its access mode read, and the first one with write access ends both
 * loops.
 */
#include "OpenFileHolders.h"

#include "UnicodeText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Picks the process and descriptor entries out of a directory listing, leaving out "." and ".."
// and the named entries of /proc. An empty name is no number.
bool IsNumber(const char* Name)
{
    if (*Name == '\0')
        return false;
    for (; *Name; ++Name)
        if (*Name < '0' || *Name > '9')
            return false;
    return true;
}

// The access mode of an open descriptor, from the "flags:" line of its
// fdinfo entry (octal); -1 when the entry is gone.
int DescriptorAccessMode(const std::string& Process, const char* Descriptor)
{
    std::ifstream Info("/proc/" + Process + "/fdinfo/" + Descriptor);
    std::string Key;
    while (Info >> Key) {
        if (Key == "flags:") {
            std::string Octal;
            Info >> Octal;
            return static_cast<int>(std::strtol(Octal.c_str(), nullptr, 8)) & O_ACCMODE;
        }
        // Drops the rest of a line with another key; Key serves only as a scratch buffer here.
        std::getline(Info, Key);
    }
    return -1;
}

} // namespace

bool FileOpenForWriting(const WideString& FileName)
{
    struct stat Target {};
    if (::stat(Utf16ToUtf8(FileName).c_str(), &Target) != 0)
        return false;
    DIR* Processes = ::opendir("/proc");
    if (Processes == nullptr)
        return false;
    bool Found = false;
    while (!Found) {
        const dirent* Process = ::readdir(Processes);
        if (Process == nullptr)
            break;
        if (!IsNumber(Process->d_name))
            continue;
        const std::string Pid = Process->d_name;
        // Another user's descriptors cannot be listed: such a process is passed over.
        DIR* Descriptors = ::opendir(("/proc/" + Pid + "/fd").c_str());
        if (Descriptors == nullptr)
            continue;
        while (const dirent* Descriptor = ::readdir(Descriptors)) {
            if (!IsNumber(Descriptor->d_name))
                continue;
            struct stat Held {};
            // Flags of 0 follow the link in the fd folder, so Held describes the open file and not
            // the link itself.
            if (::fstatat(::dirfd(Descriptors), Descriptor->d_name, &Held, 0) != 0)
                continue;
            if (Held.st_dev != Target.st_dev || Held.st_ino != Target.st_ino)
                continue;
            // The descriptor may be closed since the check above; the -1 returned then matches
            // neither mode.
            const int Mode = DescriptorAccessMode(Pid, Descriptor->d_name);
            if (Mode == O_WRONLY || Mode == O_RDWR) {
                Found = true;
                // Leaves only the inner loop, so the descriptor folder is still closed; Found then
                // stops the outer one.
                break;
            }
        }
        ::closedir(Descriptors);
    }
    ::closedir(Processes);
    return Found;
}

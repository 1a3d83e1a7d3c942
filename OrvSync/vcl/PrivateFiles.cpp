// Whole-or-nothing private files.
#include "PrivateFiles.h"

#include "ClassesErrors.h"
#include "SyncItemListBase.h"
#include "OrvWideFormat.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TPrivateFileRead ReadPrivateFile(const WideString& FileName)
{
    TPrivateFileRead Read;
    const int Fd = ::open(Utf16ToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        Read.Missing = errno == ENOENT || errno == ENOTDIR;
        return Read;
    }
    struct stat Info{};
    if (::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode))
        Read.Folder = true;
    else {
        // Straight into a string of the file's size: a state file of many
        // items is read at every run, and growing a string block by block
        // would copy it over and over.
        Read.Bytes.resize(static_cast<std::size_t>(std::max<off_t>(Info.st_size, 0)) + 1);
        std::size_t Done = 0;
        for (;;) {
            if (Done == Read.Bytes.size())
                Read.Bytes.resize(Done * 2);
            const ssize_t Got = ::read(Fd, Read.Bytes.data() + Done, Read.Bytes.size() - Done);
            if (Got < 0 && errno == EINTR)
                continue;
            if (Got <= 0)
                break;
            Done += static_cast<std::size_t>(Got);
        }
        Read.Bytes.resize(Done);
    }
    ::close(Fd);
    return Read;
}

namespace {

// Whether Name is a regular file of ours, readable by its owner only, that
// holds exactly Bytes.
bool AlreadyHolds(const std::string& Name, std::string_view Bytes)
{
    const int Fd = ::open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return false;
    struct stat Info;
    bool Same = ::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && (Info.st_mode & 07777) == 0600 &&
                Info.st_uid == ::geteuid() && static_cast<std::size_t>(Info.st_size) == Bytes.size();
    char Buffer[65536];
    for (std::size_t Done = 0; Same;) {
        const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0) {
            Same = Got == 0 && Done == Bytes.size();
            break;
        }
        const auto Length = static_cast<std::size_t>(Got);
        Same = Length <= Bytes.size() - Done && std::memcmp(Buffer, Bytes.data() + Done, Length) == 0;
        Done += Length;
    }
    ::close(Fd);
    return Same;
}

} // namespace

void WritePrivateFile(const WideString& FileName, std::string_view Bytes)
{
    const std::string Name = Utf16ToUtf8(FileName);
    // A run that changed nothing saves what the file holds already, and it
    // was flushed when it was written: a flush of the same bytes again would
    // cost a run with nothing to do more than its look at both trees.
    if (AlreadyHolds(Name, Bytes))
        return;
    // One fixed name beside the file: what a kill leaves there is overwritten by the next save.
    const std::string Temp = Name + ".new";
    const int Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        throw EFCreateError(WideFormat(u"Cannot create file %s", {FileName}));
    // A file left by an older save may carry a wider mode.
    ::fchmod(Fd, 0600);
    bool Written = true;
    for (std::size_t Done = 0; Written && Done < Bytes.size();) {
        const ssize_t Put = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Put < 0 && errno == EINTR)
            continue;
        Written = Put > 0;
        Done += Written ? static_cast<std::size_t>(Put) : 0;
    }
    Written = ::fsync(Fd) == 0 && Written;
    Written = ::close(Fd) == 0 && Written;
    if (!Written || ::rename(Temp.c_str(), Name.c_str()) != 0) {
        ::unlink(Temp.c_str());
        throw EInOutError(WideFormat(u"I/O error writing %s", {FileName}));
    }
}

// Whole-or-nothing private files.
#include "PrivateFiles.h"

#include "ClassesErrors.h"
#include "SyncItemListBase.h"
#include "OrvWideFormat.h"
#include "UnicodeText.h"

#include <cerrno>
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
    struct stat Info;
    if (::fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode))
        Read.Folder = true;
    else {
        char Buffer[65536];
        ssize_t Got;
        while ((Got = ::read(Fd, Buffer, sizeof Buffer)) > 0)
            Read.Bytes.append(Buffer, static_cast<std::size_t>(Got));
    }
    ::close(Fd);
    return Read;
}

void WritePrivateFile(const WideString& FileName, std::string_view Bytes)
{
    const std::string Name = Utf16ToUtf8(FileName);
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

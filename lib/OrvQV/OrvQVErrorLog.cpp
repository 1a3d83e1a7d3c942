/*
 * Records an error text where it can be found later. The system log is tried first, and a text it
 * does not take goes into a numbered file in the program's temporary folder. Searching for a free
 * name and writing a file both count up from 1 through one shared name builder, but only the
 * writer claims its number, by creating the file in the same step.
 */
#include "OrvQVErrorLog.h"

#include "Files.h"
#include "Format.h"
#include "LastError.h"
#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "Streams.h"
#include "SysUtils.h"
#include "SystemLog.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

WideString ErrorLogFileName(const WideString& Folder, const WideString& Root, int Number)
{
    // The number is padded to at least four digits: 7 gives 0007, while 10000 grows to five.
    return Format(u"%s%s_Error_%.4d.txt", {Folder, Root, Number});
}

} // namespace

WideString NextErrorLogFileName(const WideString& Folder, const WideString& Root)
{
    for (int Number = 1;; ++Number) {
        const WideString Name = ErrorLogFileName(Folder, Root, Number);
        if (!WideFileExists(Name))
            return Name;
    }
}

WideString LogErrorMessageToFile(const WideString& Folder, const WideString& Root, const WideString& Text)
{
    // Each file is new and never reached through a link, whatever someone
    // else may have left in the folder.
    for (int Number = 1;; ++Number) {
        const WideString Name = ErrorLogFileName(Folder, Root, Number);
        const int File = open(Utf16ToUtf8(Name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (File < 0) {
            // Only a taken name moves on to the next number. Another error, such as a missing
            // folder, would come back for every number, so it ends the search.
            if (errno == EEXIST)
                continue;
            RaiseLastOSError(static_cast<int>(WinErrorFromErrno(errno)));
        }
        try {
            THandleStream Stream(static_cast<HANDLE>(File));
            TOrvStringList Lines;
            Lines.SetTextStr(Text);
            Lines.SaveToStream(&Stream);
        } catch (...) {
            // The descriptor is closed by hand on both ways out, after the inner block has
            // destroyed the stream that writes through it.
            close(File);
            throw;
        }
        close(File);
        return Name;
    }
}

void LogErrorMessage(const WideString& Text)
{
    const WideString Root = ExtractFileRoot(GetExeFileName());
    if (WriteSystemLog(Utf16ToUtf8(Root), Utf16ToUtf8(Text)))
        return;
    LogErrorMessageToFile(UserTempFolder(Root), Root, Text);
}

#include "OrvQVErrorLog.h"

#include "Format.h"
#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SystemLog.h"
#include "UnicodeText.h"

#include <sys/stat.h>

WideString NextErrorLogFileName(const WideString& Folder, const WideString& Root)
{
    for (int Number = 1;; ++Number) {
        const WideString Name = Format(u"%s%s_Error_%.4d.txt", {Folder, Root, Number});
        if (!WideFileExists(Name))
            return Name;
    }
}

WideString LogErrorMessageToFile(const WideString& Folder, const WideString& Root, const WideString& Text)
{
    OrvForceDirectories(Folder);
    chmod(Utf16ToUtf8(Folder).c_str(), 0700);
    const WideString Name = NextErrorLogFileName(Folder, Root);
    TOrvStringList Lines;
    Lines.SetTextStr(Text);
    Lines.SaveToFile(Name);
    chmod(Utf16ToUtf8(Name).c_str(), 0600);
    return Name;
}

void LogErrorMessage(const WideString& Text)
{
    const WideString Root = ExtractFileRoot(GetExeFileName());
    if (WriteSystemLog(Utf16ToUtf8(Root), Utf16ToUtf8(Text)))
        return;
    LogErrorMessageToFile(WideGetTempPath() + Root + u"/", Root, Text);
}

// File routines of the synchronizers.
#include "OrvSyncUtils.h"

#include "KnownFolders.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

#include <cmath>

Int64 SizeOfFile(const WideString& FileName)
{
    WIN32_FIND_DATAW Data;
    const HANDLE Find = FindFirstFileW(FileName.c_str(), &Data);
    // A directory counts as a missing file. Its search handle is open at this point and must be
    // closed before the error is raised.
    if (Find == INVALID_HANDLE_VALUE || (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (Find != INVALID_HANDLE_VALUE)
            FindClose(Find);
        throw EOrvGeneralError(WideFormat(u"File \"%s\" doesn't exist.", {FileName}));
    }
    FindClose(Find);
    // The high half is widened before the shift, or its bits would be lost: 5,000,000,000 is high
    // 1 and low 705,032,704.
    return static_cast<Int64>((static_cast<std::uint64_t>(Data.nFileSizeHigh) << 32) | Data.nFileSizeLow);
}

namespace {

void RenameOrRaise(const WideString& OldName, const WideString& NewName)
{
    if (MoveFileW(OldName.c_str(), NewName.c_str()))
        return;
    // Read before any other call can overwrite it.
    const auto Error = static_cast<int>(GetLastError());
    WideString Message = SysErrorMessage(Error);
    Message += u"\r\n\r\n" + WideFormat(u"Could not rename \"%s\" to \"%s\".", {OldName, NewName});
    throw EOSError(Message, Error);
}

} // namespace

void ForceRenameFile(const WideString& OldName, const WideString& NewName)
{
    if (OldName == NewName)
        return;
    // Names that differ in more than case cannot be mistaken for the same file, so one rename is
    // enough.
    if (Orv_WideUpperCase(OldName) != Orv_WideUpperCase(NewName)) {
        RenameOrRaise(OldName, NewName);
        return;
    }
    const WideString Stem = WideExtractFilePath(OldName) + ExtractFileRoot(OldName);
    const WideString Ext = WideExtractFileExt(OldName);
    WideString Intermediate;
    // For Report.txt this tries Report_1.txt, then Report_2.txt, until a name has no attributes to
    // read.
    for (int N = 1;; ++N) {
        Intermediate = Stem + u"_" + WideFormat(u"%d", {N}) + Ext;
        if (GetFileAttributesW(Intermediate.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    RenameOrRaise(OldName, Intermediate);
    // If this step fails, the file stays under the intermediate name, which the error then quotes.
    RenameOrRaise(Intermediate, NewName);
}

WideString ExtractExactFileName(const WideString& FileName)
{
    WIN32_FIND_DATAW Data;
    const HANDLE Find = FindFirstFileW(FileName.c_str(), &Data);
    if (Find == INVALID_HANDLE_VALUE)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    FindClose(Find);
    return WideString(Data.cFileName);
}

WideString GetAppDataDir()
{
    WideString Folder = GetSpecialDir(CSIDL_APPDATA);
    if (Folder.empty())
        Folder = MakePath(GetWindowsDir()) + u"Application Data";
    OrvForceDirectories(Folder);
    return MakePath(Folder);
}

TDateTime FileTimeToSyncStamp(const FILETIME& LastWrite)
{
    FILETIME Local;
    // If the conversion fails, the time is used as it is, in UTC.
    if (!FileTimeToLocalFileTime(&LastWrite, &Local))
        Local = LastWrite;
    constexpr Int64 TicksPerMs = 10000;
    constexpr Int64 MsPerDay = 86400000;
    constexpr Int64 DaysFrom1601To1899 = 109205; // 1 January 1601 to 30 December 1899
    const Int64 Ticks =
        static_cast<Int64>((static_cast<std::uint64_t>(Local.dwHighDateTime) << 32) | Local.dwLowDateTime);
    // The integer division drops what is below a millisecond. Midnight of 1 January 2000 is day
    // 145731 from 1601, and 145731 - 109205 gives 36526.
    const Int64 Ms = Ticks / TicksPerMs - DaysFrom1601To1899 * MsPerDay;
    // Converted before dividing, so the time of day survives as the fraction.
    return static_cast<TDateTime>(Ms) / MsPerDay;
}

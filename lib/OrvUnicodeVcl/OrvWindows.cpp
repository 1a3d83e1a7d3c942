/*
 * Gives the layer its own names for wide system calls, most of which pass their arguments and
 * result straight through, so that errors are reported as the call itself reports them. Code of
 * its own is found where arguments need care: a null text, a counted text, or a pointer that may
 * hold a character or a number instead of an address. TOrvRegistry reads and writes registry
 * strings, converting between bytes and UTF-16 units and dealing with the terminating null.
 */
#include "OrvWindows.h"

#include "OrvSysUtils.h"

#include <algorithm>

// Call it directly around the call that opens the handle: the error code is read here, and another
// system call in between could replace it. Only INVALID_HANDLE_VALUE counts as failure, so a null
// handle is returned like any other.
HANDLE WinCheckFileH(HANDLE Handle)
{
    if (Handle == INVALID_HANDLE_VALUE)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    return Handle;
}

// Failure comes back as INVALID_HANDLE_VALUE, not null; WinCheckFileH turns it into an exception.
HANDLE Orv_CreateFileW(const WideChar* FileName, DWORD DesiredAccess, DWORD ShareMode, void* SecurityAttributes,
                       DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE TemplateFile)
{
    return CreateFileW(FileName, DesiredAccess, ShareMode, SecurityAttributes, CreationDisposition,
                       FlagsAndAttributes, TemplateFile);
}

DWORD Orv_GetFileAttributesW(const WideChar* FileName)
{
    return GetFileAttributesW(FileName);
}

bool Orv_SetFileAttributesW(const WideChar* FileName, DWORD FileAttributes)
{
    return SetFileAttributesW(FileName, FileAttributes);
}

bool Orv_CreateDirectoryW(const WideChar* PathName, void* SecurityAttributes)
{
    return CreateDirectoryW(PathName, SecurityAttributes);
}

bool Orv_MoveFileW(const WideChar* ExistingFileName, const WideChar* NewFileName)
{
    return MoveFileW(ExistingFileName, NewFileName);
}

bool Orv_CopyFileW(const WideChar* ExistingFileName, const WideChar* NewFileName, bool FailIfExists)
{
    return CopyFileW(ExistingFileName, NewFileName, FailIfExists);
}

bool Orv_DeleteFileW(const WideChar* FileName)
{
    return DeleteFileW(FileName);
}

bool Orv_GetDiskFreeSpaceW(const WideChar* RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                           DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters)
{
    return GetDiskFreeSpaceW(RootPathName, SectorsPerCluster, BytesPerSector, NumberOfFreeClusters,
                             TotalNumberOfClusters);
}

// The first match is already in FindFileData when this returns; Orv_FindNextFileW continues from
// the second with the same handle.
HANDLE Orv_FindFirstFileW(const WideChar* FileName, WIN32_FIND_DATAW* FindFileData)
{
    return FindFirstFileW(FileName, FindFileData);
}

bool Orv_FindNextFileW(HANDLE FindFile, WIN32_FIND_DATAW* FindFileData)
{
    return FindNextFileW(FindFile, FindFileData);
}

DWORD Orv_GetFullPathNameW(const WideChar* FileName, DWORD BufferLength, WideChar* Buffer, WideChar** FilePart)
{
    return GetFullPathNameW(FileName, BufferLength, Buffer, FilePart);
}

DWORD Orv_GetModuleFileNameW(HMODULE Module, WideChar* FileName, DWORD Size)
{
    return GetModuleFileNameW(Module, FileName, Size);
}

DWORD Orv_GetShortPathNameW(const WideChar* LongPath, WideChar* ShortPath, DWORD BufferLength)
{
    return GetShortPathNameW(LongPath, ShortPath, BufferLength);
}

DWORD Orv_GetWindowsDirectoryW(WideChar* Buffer, DWORD Size)
{
    return GetWindowsDirectoryW(Buffer, Size);
}

HMODULE Orv_LoadLibraryW(const WideChar* LibFileName)
{
    return LoadLibraryW(LibFileName);
}

HMODULE Orv_LoadLibraryExW(const WideChar* LibFileName, void* File, DWORD Flags)
{
    return LoadLibraryExW(LibFileName, File, Flags);
}

bool Orv_SetWindowTextW(HWND Window, const WideChar* Text)
{
    // A WideString cannot be built from a null pointer, so a null Text is replaced by an empty
    // one.
    return SetWindowTextW(Window, Text ? WideString(Text) : WideString());
}

int Orv_DrawTextW(HDC DC, const WideChar* Text, int Count, TRect* Rect, Cardinal Format)
{
    // Text and Rect are dereferenced below, so a null one ends the call with 0, the same result as
    // for a null DC.
    if (!DC || !Text || !Rect)
        return 0;
    // A negative Count means that Text ends at its null. Otherwise exactly Count units are taken,
    // so Text needs no terminator but must have that many units.
    const WideStringView text = Count < 0 ? WideStringView(Text) : WideStringView(Text, static_cast<std::size_t>(Count));
    return WidgetSet().DrawText(DC, text, *Rect, Format);
}

bool Orv_GetStringTypeExW(LCID Locale, DWORD InfoType, const WideChar* SrcStr, int Count, Word* CharType)
{
    return GetStringTypeExW(Locale, InfoType, SrcStr, Count, CharType);
}

DWORD Orv_GetTempPathW(DWORD BufferLength, WideChar* Buffer)
{
    return GetTempPathW(BufferLength, Buffer);
}

bool Orv_GetComputerNameW(WideChar* Buffer, DWORD* Size)
{
    return GetComputerNameW(Buffer, Size);
}

bool Orv_GetUserNameW(WideChar* Buffer, DWORD* Size)
{
    return GetUserNameW(Buffer, Size);
}

std::intptr_t Orv_ShellExecuteW(const WideChar* Operation, const WideChar* File, const WideChar* Parameters,
                                const WideChar* Directory, int ShowCmd)
{
    return ShellExecuteW(Operation, File, Parameters, Directory, ShowCmd);
}

// CommandLine is not const, so it must point to a writable buffer and not to a string literal.
bool Orv_CreateProcessW(const WideChar* ApplicationName, WideChar* CommandLine, void* ProcessAttributes,
                        void* ThreadAttributes, bool InheritHandles, DWORD CreationFlags, void* Environment,
                        const WideChar* CurrentDirectory, const STARTUPINFOW* StartupInfo,
                        PROCESS_INFORMATION* ProcessInformation)
{
    return CreateProcessW(ApplicationName, CommandLine, ProcessAttributes, ThreadAttributes, InheritHandles,
                          CreationFlags, Environment, CurrentDirectory, StartupInfo, ProcessInformation);
}

int Orv_LoadStringW(HINSTANCE Instance, Cardinal ID, WideChar* Buffer, int BufferMax)
{
    return LoadStringW(Instance, ID, Buffer, BufferMax);
}

DWORD Orv_GetFileVersionInfoSizeW(const WideChar* FileName, DWORD* Handle)
{
    return GetFileVersionInfoSizeW(FileName, Handle);
}

bool Orv_GetFileVersionInfoW(const WideChar* FileName, DWORD Handle, DWORD Len, void* Data)
{
    return GetFileVersionInfoW(FileName, Handle, Len, Data);
}

// Buffer receives a pointer into Block, not a copy, so Block must stay allocated while the result
// is in use.
bool Orv_VerQueryValueW(const void* Block, const WideChar* SubBlock, const void** Buffer, unsigned* Len)
{
    return VerQueryValueW(Block, SubBlock, Buffer, Len);
}

int Orv_SHFileOperationW(SHFILEOPSTRUCTW* FileOp)
{
    return SHFileOperationW(FileOp);
}

PIDLIST_ABSOLUTE Orv_SHBrowseForFolderW(BROWSEINFOW* BrowseInfo)
{
    return SHBrowseForFolderW(BrowseInfo);
}

// No length is passed, so Path must have room for MAX_PATH units.
bool Orv_SHGetPathFromIDListW(PIDLIST_ABSOLUTE IdList, WideChar* Path)
{
    return SHGetPathFromIDListW(IdList, Path);
}

int Orv_GetCurrencyFormatW(LCID Locale, DWORD Flags, const WideChar* Value, const CURRENCYFMTW* Format,
                           WideChar* CurrencyStr, int Size)
{
    return GetCurrencyFormatW(Locale, Flags, Value, Format, CurrencyStr, Size);
}

namespace {

// Shared by Orv_CharUpperW and Orv_CharLowerW, which differ only in the function passed as change.
// The argument is either a string, changed in place, or a single character stored in the pointer
// value itself.
WideChar* ChangeCase(WideChar* argument, DWORD (*change)(WideChar*, DWORD))
{
    const auto bits = reinterpret_cast<std::uintptr_t>(argument);
    // With nothing above the low 16 bits the value is a character and must not be dereferenced.
    // For upper case 0x61 ("a") comes back as 0x41 ("A"). A null pointer takes this path too, as
    // character 0.
    if ((bits >> 16) == 0) {
        WideChar c = static_cast<WideChar>(bits);
        change(&c, 1);
        return reinterpret_cast<WideChar*>(static_cast<std::uintptr_t>(c));
    }
    // The length leaves out the terminator, so the string must be null-terminated and writable.
    change(argument, StrLenW(argument));
    return argument;
}

} // namespace

WideChar* Orv_CharUpperW(WideChar* Argument)
{
    return ChangeCase(Argument, CharUpperBuffW);
}

WideChar* Orv_CharLowerW(WideChar* Argument)
{
    return ChangeCase(Argument, CharLowerBuffW);
}

DWORD Orv_CharUpperBuffW(WideChar* Buffer, DWORD Length)
{
    return CharUpperBuffW(Buffer, Length);
}

DWORD Orv_CharLowerBuffW(WideChar* Buffer, DWORD Length)
{
    return CharLowerBuffW(Buffer, Length);
}

// The same test as in ChangeCase: a value below 65536 is a resource number and not a pointer to a
// name. 101 gives true, and so does null.
bool Orv_Is_IntResource(const WideChar* Name)
{
    return (reinterpret_cast<std::uintptr_t>(Name) >> 16) == 0;
}

// For calls in which null means "not given". The pointer belongs to S and is valid only while S
// lives unchanged, so a result taken from a temporary must be used within the same expression.
const char* PAnsiCharWithNil(const AnsiString& S)
{
    return S.empty() ? nullptr : S.c_str();
}

// The wide counterpart, with the same limit on how long the pointer is valid.
const WideChar* PWideCharWithNil(const WideString& S)
{
    return S.empty() ? nullptr : S.c_str();
}

// Asks for type and size first, then fetches the data. A value that cannot be queried gives an
// empty string, while one of another type raises an error. Text of type REG_EXPAND_SZ is returned
// as stored, with its variables not expanded.
WideString TOrvRegistry::ReadString(const WideString& Name)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        RaiseRegistryError(SInvalidRegType, Name);
    // The registry counts bytes and the string UTF-16 units, so the size is halved. "ab" stored
    // with its terminator has 6 bytes and gets 3 units.
    WideString value(size / 2, u'\0');
    // Goes in as the room in bytes and comes back as the number of bytes stored.
    DWORD got = static_cast<DWORD>(value.size() * 2);
    // The value was found a moment ago, so a failure now raises an error instead of giving an
    // empty string.
    if (RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &type, reinterpret_cast<Byte*>(value.data()), &got) !=
        ERROR_SUCCESS)
        RaiseRegistryError(SRegGetDataFailed, Name);
    value.resize(std::min<std::size_t>(value.size(), got / 2));
    // Stored strings may or may not include a terminator. Cutting at the first null handles both,
    // turning the 3 units of "ab" into 2, and also drops whatever follows a null inside the data.
    std::size_t end = value.find(u'\0');
    if (end != WideString::npos)
        value.resize(end);
    return value;
}

void TOrvRegistry::WriteString(const WideString& Name, const WideString& Value)
{
    WriteStringEx(REG_SZ, Name, Value);
}

void TOrvRegistry::WriteStringEx(DWORD Type, const WideString& Name, const WideString& Value)
{
    // Only the two types that ReadString accepts may be written; others are refused before the
    // registry is touched.
    if (Type != REG_SZ && Type != REG_EXPAND_SZ)
        throw EOrvInternalError(u"ORV Internal Error: TOrvRegistry.WriteStringEx takes REG_SZ or REG_EXPAND_SZ.");
    // The size is in bytes and includes the terminator that c_str supplies: "ab" is written as (2
    // + 1) * 2 = 6 bytes, and an empty Value as 2.
    PutData(Name, Value.c_str(), static_cast<DWORD>((Value.size() + 1) * 2), Type);
}

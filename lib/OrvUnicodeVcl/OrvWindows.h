// Wide wrappers of the system functions the suite calls with text, and the
// registry object that reads and writes UTF-16 strings.
//
// Each wrapper keeps its W function's contract (UTF-16 texts, lengths in
// characters, the W function's rules for short buffers, failure by result
// and last error). The platform is always the Unicode one (PlatformIsUnicode),
// so every wrapper goes straight to the W function; the ANSI road of the
// other family does not exist here.
#pragma once

#include "Files.h"
#include "Libraries.h"
#include "Pictures.h"
#include "Processes.h"
#include "Registry.h"
#include "Resources.h"
#include "Shell.h"
#include "StringTypes.h"
#include "ShellFileOps.h"
#include "ShlObj.h"
#include "SystemInfo.h"
#include "VersionInfo.h"
#include "WinNls.h"
#include "WinUser.h"

#include <cstdint>

// ---- wrappers ----------------------------------------------------------------

HANDLE Orv_CreateFileW(const WideChar* FileName, DWORD DesiredAccess, DWORD ShareMode, void* SecurityAttributes,
                       DWORD CreationDisposition, DWORD FlagsAndAttributes, HANDLE TemplateFile);
// Handle as it is, unless it is INVALID_HANDLE_VALUE: then the last
// operating-system error is raised.
HANDLE WinCheckFileH(HANDLE Handle);
DWORD Orv_GetFileAttributesW(const WideChar* FileName);
bool Orv_SetFileAttributesW(const WideChar* FileName, DWORD FileAttributes);
bool Orv_CreateDirectoryW(const WideChar* PathName, void* SecurityAttributes);
bool Orv_MoveFileW(const WideChar* ExistingFileName, const WideChar* NewFileName);
bool Orv_CopyFileW(const WideChar* ExistingFileName, const WideChar* NewFileName, bool FailIfExists);
bool Orv_DeleteFileW(const WideChar* FileName);
bool Orv_GetDiskFreeSpaceW(const WideChar* RootPathName, DWORD* SectorsPerCluster, DWORD* BytesPerSector,
                           DWORD* NumberOfFreeClusters, DWORD* TotalNumberOfClusters);
HANDLE Orv_FindFirstFileW(const WideChar* FileName, WIN32_FIND_DATAW* FindFileData);
bool Orv_FindNextFileW(HANDLE FindFile, WIN32_FIND_DATAW* FindFileData);
DWORD Orv_GetFullPathNameW(const WideChar* FileName, DWORD BufferLength, WideChar* Buffer, WideChar** FilePart);
// A short name is the long name here (there are no 8.3 names).
DWORD Orv_GetShortPathNameW(const WideChar* LongPath, WideChar* ShortPath, DWORD BufferLength);
DWORD Orv_GetModuleFileNameW(HMODULE Module, WideChar* FileName, DWORD Size);
// The system's configuration folder (/etc).
DWORD Orv_GetWindowsDirectoryW(WideChar* Buffer, DWORD Size);
HMODULE Orv_LoadLibraryW(const WideChar* LibFileName);
HMODULE Orv_LoadLibraryExW(const WideChar* LibFileName, void* File, DWORD Flags);
bool Orv_SetWindowTextW(HWND Window, const WideChar* Text);
// Count: the characters of Text to draw, or -1 for all of it up to its terminator.
int Orv_DrawTextW(HDC DC, const WideChar* Text, int Count, TRect* Rect, Cardinal Format);
bool Orv_GetStringTypeExW(LCID Locale, DWORD InfoType, const WideChar* SrcStr, int Count, Word* CharType);
DWORD Orv_GetTempPathW(DWORD BufferLength, WideChar* Buffer);
bool Orv_GetComputerNameW(WideChar* Buffer, DWORD* Size);
bool Orv_GetUserNameW(WideChar* Buffer, DWORD* Size);
std::intptr_t Orv_ShellExecuteW(const WideChar* Operation, const WideChar* File, const WideChar* Parameters,
                                const WideChar* Directory, int ShowCmd);
bool Orv_CreateProcessW(const WideChar* ApplicationName, WideChar* CommandLine, void* ProcessAttributes,
                        void* ThreadAttributes, bool InheritHandles, DWORD CreationFlags, void* Environment,
                        const WideChar* CurrentDirectory, const STARTUPINFOW* StartupInfo,
                        PROCESS_INFORMATION* ProcessInformation);
int Orv_LoadStringW(HINSTANCE Instance, Cardinal ID, WideChar* Buffer, int BufferMax);
DWORD Orv_GetFileVersionInfoSizeW(const WideChar* FileName, DWORD* Handle);
bool Orv_GetFileVersionInfoW(const WideChar* FileName, DWORD Handle, DWORD Len, void* Data);
bool Orv_VerQueryValueW(const void* Block, const WideChar* SubBlock, const void** Buffer, unsigned* Len);
int Orv_SHFileOperationW(SHFILEOPSTRUCTW* FileOp);
PIDLIST_ABSOLUTE Orv_SHBrowseForFolderW(BROWSEINFOW* BrowseInfo);
bool Orv_SHGetPathFromIDListW(PIDLIST_ABSOLUTE IdList, WideChar* Path);
int Orv_GetCurrencyFormatW(LCID Locale, DWORD Flags, const WideChar* Value, const CURRENCYFMTW* Format,
                           WideChar* CurrencyStr, int Size);
// Argument: a text, changed in place and returned, or (high bits 0) one
// character, returned changed in the low word.
WideChar* Orv_CharUpperW(WideChar* Argument);
WideChar* Orv_CharLowerW(WideChar* Argument);
DWORD Orv_CharUpperBuffW(WideChar* Buffer, DWORD Length);
DWORD Orv_CharLowerBuffW(WideChar* Buffer, DWORD Length);

// ---- small routines ----------------------------------------------------------

// A resource name that is an integer identifier (its high bits are 0).
bool Orv_Is_IntResource(const WideChar* Name);
// Null for an empty text, else the text's characters.
const char* PAnsiCharWithNil(const AnsiString& S);
const WideChar* PWideCharWithNil(const WideString& S);

constexpr Word MAKELANGID(Word Primary, Word Sub)
{
    return static_cast<Word>(Primary | (Sub << 10));
}
constexpr LCID MAKELCID(Word LangID, Word Sort)
{
    return static_cast<LCID>(LangID) | (static_cast<LCID>(Sort) << 16);
}
constexpr Word PRIMARYLANGID(Word LangID)
{
    return LangID & 0x3FF;
}
constexpr Word SUBLANGID(Word LangID)
{
    return static_cast<Word>(LangID >> 10);
}
constexpr Word LANGIDFROMLCID(LCID Locale)
{
    return static_cast<Word>(Locale & 0xFFFF);
}

// ---- registry ----------------------------------------------------------------

class TOrvRegistry : public TRegistry {
public:
    using TRegistry::TRegistry;

    // Empty for a missing value; a value that is not REG_SZ or REG_EXPAND_SZ
    // raises "Invalid data type for '%s'". The text ends at its first U+0000.
    WideString ReadString(const WideString& Name);
    void WriteString(const WideString& Name, const WideString& Value);
    // Type: REG_SZ or REG_EXPAND_SZ. The value is stored with its terminator.
    void WriteStringEx(DWORD Type, const WideString& Name, const WideString& Value);
};

// ---- pictures ----------------------------------------------------------------

// A picture that loads from a UTF-16 file name. The class library's picture
// already opens its files by their UTF-16 names (there are no short names to
// fall back on), so this class adds nothing but its place in the suite.
class TOrvPicture : public TPicture {};

// The suite's exception classes and the UTF-16 forms of the everyday string,
// file-name, file, date, currency and locale routines.
//
// Paths are POSIX paths: "/" is the only delimiter, there are no drives, no
// UNC shares and no short names. The file routines report failure by their
// result (false, INVALID_HANDLE_VALUE, an error code) and raise nothing, but
// for WideForceDirectories of an empty name. Error codes are the system's
// (ERROR_FILE_NOT_FOUND, ERROR_NO_MORE_FILES, ...), as GetLastError gives them.
#pragma once

#include "Files.h"
#include "LastError.h"
#include "Resources.h"
#include "SysUtils.h"

#include <vector>

// A refusal meant for the user; its message is complete in itself.
class EOrvUserError : public Exception {
public:
    using Exception::Exception;
};

// An expected failure with an explanatory message.
class EOrvGeneralError : public Exception {
public:
    using Exception::Exception;
};

// A broken invariant; its messages mostly begin "Internal Error: ".
class EOrvInternalError : public Exception {
public:
    using Exception::Exception;
};

// The platform is always the Unicode one, of Windows XP's generation or later;
// code that still asks takes the wide road.
inline constexpr bool PlatformIsUnicode = true;
inline constexpr bool PlatformIsXP = true;

// ---- zero-terminated UTF-16 buffers --------------------------------------------

// The terminator of P.
const WideChar* StrEndW(const WideChar* P);
inline WideChar* StrEndW(WideChar* P) { return const_cast<WideChar*>(StrEndW(static_cast<const WideChar*>(P))); }
Cardinal StrLenW(const WideChar* P);
// Copies at most MaxLen units of Source and always terminates Dest; returns Dest.
WideChar* StrLCopyW(WideChar* Dest, const WideChar* Source, Cardinal MaxLen);
WideChar* StrCopyW(WideChar* Dest, const WideChar* Source);
// The byte text converted with the conversion code page, then copied as StrLCopyW.
WideChar* StrPLCopyW(WideChar* Dest, const AnsiString& Source, Cardinal MaxLen);
WideChar* StrPCopyW(WideChar* Dest, const AnsiString& Source);
// The first occurrence of Sub in S; null when either is null or empty.
const WideChar* StrPosW(const WideChar* S, const WideChar* Sub);
inline WideChar* StrPosW(WideChar* S, const WideChar* Sub)
{
    return const_cast<WideChar*>(StrPosW(static_cast<const WideChar*>(S), Sub));
}
// The first C in S, the terminator included (scanning for U+0000 finds it).
const WideChar* StrScanW(const WideChar* S, WideChar C);
inline WideChar* StrScanW(WideChar* S, WideChar C)
{
    return const_cast<WideChar*>(StrScanW(static_cast<const WideChar*>(S), C));
}
// Copies Count units; the two ranges may overlap. Returns Dest.
WideChar* StrMoveW(WideChar* Dest, const WideChar* Source, Cardinal Count);
// A block of Size units behind a 4-byte prefix holding the block's size in
// bytes (Size * 2 + 4). Blocks from StrAllocW and StrNewW go back through
// StrDisposeW.
WideChar* StrAllocW(Cardinal Size);
// A copy of S in such a block; null for null.
WideChar* StrNewW(const WideChar* S);
void StrDisposeW(WideChar* S);

// ---- strings ---------------------------------------------------------------------

// Upper and lower case unit by unit, so the length never changes.
WideString Orv_WideUpperCase(const WideString& S);
WideString Orv_WideLowerCase(const WideString& S);

// Equal but for the case of letters (compared unit by unit, as Orv_WideUpperCase).
bool WideSameText(const WideString& A, const WideString& B);

// The last character, U+0000 for an empty text.
WideChar WideLastChar(const WideString& S);

enum : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;

// With WholeWord a match counts only between word separators (IsWordSeparator;
// the start and the end of the text count as separators).
WideString WideStringReplace(const WideString& S, const WideString& OldPattern, const WideString& NewPattern,
                             TReplaceFlags Flags, bool WholeWord = false);

enum TOrvTextLineBreakStyle { tlbsLF = 0, tlbsCRLF = 1, tlbsCR = 2 };

// Every CR, LF, CR LF and U+2028 becomes the style's line break.
WideString OrvAdjustLineBreaks(const WideString& S, TOrvTextLineBreakStyle Style);

// Quote, S with every Quote doubled, Quote.
WideString WideQuotedStr(const WideString& S, WideChar Quote);
// When P points at Quote: the text up to the closing Quote, each doubled Quote
// giving one, and P moves behind the closing Quote; without a closing Quote
// the rest of the text, and P stops on the terminator. Otherwise an empty
// text, and P stays.
WideString WideExtractQuotedStr(const WideChar*& P, WideChar Quote);

// The 1-based position of Sub in S compared in upper case; 0 when absent.
Integer WideTextPos(const WideString& Sub, const WideString& S);

// U+0000, a space or a punctuation character.
bool IsWordSeparator(WideChar C);

// The character's type bits of InfoType (CT_CTYPE1, ...) in the thread locale;
// a failure raises the OS error.
Word WideCharType(WideChar C, DWORD InfoType);
bool IsWideCharDigit(WideChar C);
bool IsWideCharSpace(WideChar C);
bool IsWideCharPunct(WideChar C);
bool IsWideCharAlphaNumeric(WideChar C);

// The conversion code page holds C without a default character.
bool IsWideCharMappableToAnsi(WideChar C);

// S begins, in any case, with "{\RTF" or "{URTF".
bool IsRTF(const WideString& S);

// Lists of texts, each with its terminator, ended by an empty text (so the
// list ends in two U+0000).
// The terminator of the last text: the first of the two U+0000.
const WideChar* FindDoubleTerminator(const WideChar* P);
// The whole list as one string, both terminators included.
WideString ExtractStringArrayStr(const WideChar* P);
// The text up to Separator, and P moves behind it; at the terminator the rest,
// and P stays on the terminator (with the separator U+0000 the terminator is
// the separator).
WideString ExtractStringFromStringArray(const WideChar*& P, WideChar Separator = 0);
// Every text up to the first empty one.
std::vector<WideString> ExtractStringsFromStringArray(const WideChar* P, WideChar Separator = 0);

// ---- file names ----------------------------------------------------------------------

// Without a trailing "/" ("/" itself becomes empty).
WideString WideExcludeTrailingBackslash(const WideString& S);
// Index is 1-based; false outside the text.
bool WideIsPathDelimiter(const WideString& S, Integer Index);
bool WideIsDelimiter(const WideString& Delimiters, const WideString& S, Integer Index);
// The 1-based position of the last character of S that is in Delimiters; 0 when none.
Integer WideLastDelimiter(const WideString& Delimiters, const WideString& S);

// The extension is the text from the last "." of the last path element.
WideString WideChangeFileExt(const WideString& FileName, const WideString& Extension);
// Up to and including the last "/".
WideString WideExtractFilePath(const WideString& FileName);
WideString WideExtractFileName(const WideString& FileName);
WideString WideExtractFileExt(const WideString& FileName);
// The path without its last "/", except where that "/" is the root or follows another "/".
WideString WideExtractFileDir(const WideString& FileName);
// Always empty: POSIX paths have no drives and no shares.
WideString WideExtractFileDrive(const WideString& FileName);
// The absolute form, "." and ".." resolved; empty for an empty name.
WideString WideExpandFileName(const WideString& FileName);
// Names have no short form: the name itself.
WideString WideExtractShortPathName(const WideString& FileName);

// ---- files and folders ----------------------------------------------------------------

// File modes: access in the low two bits, sharing in bits 4 to 7.
inline constexpr Cardinal fmOpenRead = 0x00;
inline constexpr Cardinal fmOpenWrite = 0x01;
inline constexpr Cardinal fmOpenReadWrite = 0x02;
inline constexpr Cardinal fmShareCompat = 0x00;
inline constexpr Cardinal fmShareExclusive = 0x10;
inline constexpr Cardinal fmShareDenyWrite = 0x20;
inline constexpr Cardinal fmShareDenyRead = 0x30;
inline constexpr Cardinal fmShareDenyNone = 0x40;

// File attributes, as the attribute word of Files.h has them.
inline constexpr Integer faReadOnly = 0x01;
inline constexpr Integer faHidden = 0x02;
inline constexpr Integer faSysFile = 0x04;
inline constexpr Integer faVolumeID = 0x08;
inline constexpr Integer faDirectory = 0x10;
inline constexpr Integer faArchive = 0x20;
inline constexpr Integer faAnyFile = 0x3F;

// Created anew (emptied when it exists) for reading and writing, shared with nobody.
HANDLE WideFileCreate(const WideString& FileName);
// An existing file; a mode outside fmOpenRead..fmOpenReadWrite and
// fmShareCompat..fmShareDenyNone raises ERangeError.
HANDLE WideFileOpen(const WideString& FileName, Cardinal Mode);
// A file that exists and is not a folder.
bool WideFileExists(const WideString& FileName);
bool WideDirectoryExists(const WideString& Name);
// INVALID_FILE_ATTRIBUTES when the file does not exist.
Cardinal WideFileGetAttr(const WideString& FileName);
bool WideFileSetAttr(const WideString& FileName, Integer Attr);
bool WideRenameFile(const WideString& OldName, const WideString& NewName);
bool WideDeleteFile(const WideString& FileName);
bool WideCopyFile(const WideString& FromFile, const WideString& ToFile, bool FailIfExists);
// Creates the folder and every missing folder above it; true when it exists
// afterwards. An empty name raises EOrvGeneralError "Unable to create directory".
bool WideForceDirectories(const WideString& Dir);
// Removes an empty folder; false when it is not empty or cannot be removed.
bool WideRemoveDir(const WideString& Dir);

// One entry of a file search.
struct TSearchRecW {
    Integer Time = 0; // the last write in local time as a DOS date (high word) and time (low word)
    Int64 Size = 0;
    Integer Attr = 0;
    WideString Name;
    Integer ExcludeAttr = 0;
    HANDLE FindHandle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW FindData;
};

// Entries with the hidden, system, volume or folder attribute are skipped
// unless Attr asks for it. 0 or an error code; a failing start leaves no
// search open.
Integer WideFindFirst(const WideString& Path, Integer Attr, TSearchRecW& F);
Integer WideFindNext(TSearchRecW& F);
void WideFindClose(TSearchRecW& F);

// The file's last write in local time as a DOS date (high word) and time
// (low word); -1 for a missing name or a folder.
Integer WideFileAge(const WideString& FileName);

// The module's file name; a failure raises the OS error.
WideString WideGetModuleFileName(HMODULE Module);

// The handle, or the OS error of GetLastError when it is 0.
HANDLE WinCheckH(HANDLE Handle);
// The pointer, or the OS error of GetLastError when it is null.
template <class T>
T* WinCheckP(T* P)
{
    if (P == nullptr)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    return P;
}

// Dates, currency, locale texts and the wide formatter belong to this module
// too; callers need only this header.
#include "OrvDateCurrency.h"
#include "OrvWideFormat.h"

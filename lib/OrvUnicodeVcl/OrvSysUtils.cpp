/*
 * Provides UTF-16 text, path and file helpers over Win32-style calls, with the slash as the sole
 * path delimiter. Positions in strings count from 1 and 0 means not found, which lets the path
 * functions use a position directly as a length. Matching without case compares upper-case forms.
 * Buffers from StrAllocW and StrNewW carry a hidden header and must go back through StrDisposeW. A
 * file search starts with WideFindFirst, goes on with WideFindNext on the same record and ends
 * with WideFindClose. Failures come back as false, an error code or a special value in some
 * functions and as exceptions in others.
 */
#include "OrvSysUtils.h"

#include "CodePageApi.h"
#include "Locales.h"
#include "OrvSystem.h"
#include "StringTypes.h"
#include "UnicodeText.h"
#include "WinNls.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/stat.h>

namespace {

constexpr WideChar kPathDelimiter = u'/';
constexpr WideStringView kPathDelimiters = u"/";
// The slash is included so that a search from the end stops at the file name: in a.b/c it finds
// the slash, not the folder's dot.
constexpr WideStringView kExtensionDelimiters = u"./";

} // namespace

// ---- zero-terminated UTF-16 buffers -------------------------------------------------

const WideChar* StrEndW(const WideChar* P)
{
    // Needs a non-null, zero-terminated text; StrLenW adds the null check.
    while (*P != 0)
        ++P;
    return P;
}

Cardinal StrLenW(const WideChar* P)
{
    return P ? static_cast<Cardinal>(StrEndW(P) - P) : 0;
}

// Dest needs room for MaxLen + 1 units, because the terminator comes on top of the limit. With
// MaxLen 2, abcd becomes ab and a zero.
WideChar* StrLCopyW(WideChar* Dest, const WideChar* Source, Cardinal MaxLen)
{
    Cardinal count = 0;
    while (count < MaxLen && Source[count] != 0) {
        Dest[count] = Source[count];
        ++count;
    }
    Dest[count] = 0;
    return Dest;
}

WideChar* StrCopyW(WideChar* Dest, const WideChar* Source)
{
    // The extra unit carries the terminator along.
    return StrMoveW(Dest, Source, StrLenW(Source) + 1);
}

WideChar* StrPLCopyW(WideChar* Dest, const AnsiString& Source, Cardinal MaxLen)
{
    // The converted temporary lives until the end of this statement, so its pointer stays valid
    // during the copy.
    return StrLCopyW(Dest, StringToWideStringEx(Source, ConversionCodePage()).c_str(), MaxLen);
}

WideChar* StrPCopyW(WideChar* Dest, const AnsiString& Source)
{
    const WideString converted = StringToWideStringEx(Source, ConversionCodePage());
    // The limit is the converted length, not the byte count of Source, as the two can differ in
    // multi-byte code pages. Dest must hold that length plus the terminator.
    return StrLCopyW(Dest, converted.c_str(), static_cast<Cardinal>(converted.size()));
}

const WideChar* StrPosW(const WideChar* S, const WideChar* Sub)
{
    // An empty Sub counts as not found, whereas the view's find would report a match at the start.
    if (!S || !Sub || *S == 0 || *Sub == 0)
        return nullptr;
    const WideStringView text(S);
    const auto found = text.find(WideStringView(Sub));
    return found == WideStringView::npos ? nullptr : S + found;
}

const WideChar* StrScanW(const WideChar* S, WideChar C)
{
    for (;; ++S) {
        // Tested before the terminator, so looking for a zero unit returns the end of the text
        // instead of null.
        if (*S == C)
            return S;
        if (*S == 0)
            return nullptr;
    }
}

// Count is in units, not bytes. The ranges may overlap, and no terminator is added.
WideChar* StrMoveW(WideChar* Dest, const WideChar* Source, Cardinal Count)
{
    std::memmove(Dest, Source, Count * sizeof(WideChar));
    return Dest;
}

// Size is in units and must include the terminator. The block starts with a Cardinal holding its
// total byte count, header included, and the caller gets the address just after it. With a
// four-byte Cardinal, 3 units take 3 * 2 + 4 = 10 bytes. The text itself is left uninitialized.
WideChar* StrAllocW(Cardinal Size)
{
    const Cardinal bytes = Size * sizeof(WideChar) + sizeof(Cardinal);
    auto* block = static_cast<Byte*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &bytes, sizeof bytes);
    return reinterpret_cast<WideChar*>(block + sizeof(Cardinal));
}

// The caller owns the copy and frees it with StrDisposeW; null stays null.
WideChar* StrNewW(const WideChar* S)
{
    if (!S)
        return nullptr;
    const Cardinal size = StrLenW(S) + 1;
    return StrMoveW(StrAllocW(size), S, size);
}

void StrDisposeW(WideChar* S)
{
    // Steps back over the header to the address malloc returned, so S must be exactly the pointer
    // StrAllocW handed out. Null is ignored.
    if (S)
        std::free(reinterpret_cast<Byte*>(S) - sizeof(Cardinal));
}

// ---- strings --------------------------------------------------------------------------

WideString Orv_WideUpperCase(const WideString& S)
{
    WideString result = S;
    if (!result.empty())
        CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

WideString Orv_WideLowerCase(const WideString& S)
{
    WideString result = S;
    if (!result.empty())
        CharLowerBuffW(result.data(), static_cast<DWORD>(result.size()));
    return result;
}

bool WideSameText(const WideString& A, const WideString& B)
{
    // Comparing sizes first saves two conversions and loses no match, since upper-casing keeps the
    // length.
    return A.size() == B.size() && Orv_WideUpperCase(A) == Orv_WideUpperCase(B);
}

// An empty text gives zero, which IsWordSeparator accepts, so the start of a text counts as a word
// boundary.
WideChar WideLastChar(const WideString& S)
{
    return S.empty() ? WideChar(0) : S.back();
}

WideString WideStringReplace(const WideString& S, const WideString& OldPattern, const WideString& NewPattern,
                             TReplaceFlags Flags, bool WholeWord)
{
    // An empty pattern would be found at the same position forever and the loop below would never
    // move on.
    if (OldPattern.empty())
        return S;
    // Searching happens in the upper-case forms when case is ignored; the
    // pieces kept come from the text as it was. Upper-casing keeps every
    // position, as it goes unit by unit.
    const bool ignoreCase = Flags & rfIgnoreCase;
    const WideString searched = ignoreCase ? Orv_WideUpperCase(S) : S;
    const WideString pattern = ignoreCase ? Orv_WideUpperCase(OldPattern) : OldPattern;
    WideString result;
    size_t from = 0;
    while (from < S.size()) {
        const size_t at = searched.find(pattern, from);
        if (at == WideString::npos)
            break;
        const size_t end = at + pattern.size();
        if (WholeWord) {
            // When the match begins where the last one ended, the unit before it is taken from the
            // output, which may be the end of a replacement. For aa with the whole word a, the
            // first a is copied, and the second then sees that a before it and is kept too.
            const WideChar before = at > from ? S[at - 1] : WideLastChar(result);
            const WideChar after = end < S.size() ? S[end] : WideChar(0);
            if (!IsWordSeparator(before) || !IsWordSeparator(after)) {
                // A match inside a longer word is copied unchanged and passed over. It doesn't
                // count as the one replacement made when rfReplaceAll is absent.
                result.append(S, from, end - from);
                from = end;
                continue;
            }
        }
        result.append(S, from, at - from).append(NewPattern);
        from = end;
        if (!(Flags & rfReplaceAll))
            break;
    }
    if (from < S.size())
        result.append(S, from);
    return result;
}

WideString OrvAdjustLineBreaks(const WideString& S, TOrvTextLineBreakStyle Style)
{
    // A style other than LF or CRLF gives a lone CR.
    const WideStringView lineBreak = Style == tlbsLF ? u"\n" : Style == tlbsCRLF ? u"\r\n" : u"\r";
    WideString result;
    result.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        const WideChar c = S[i];
        if (c == u'\r' || c == u'\n' || c == u'\u2028') {
            result += lineBreak;
            // Takes CR LF as one break. LF CR stays two, in line with how the list splits its
            // text.
            if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n')
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

WideString WideQuotedStr(const WideString& S, WideChar Quote)
{
    WideString result(1, Quote);
    for (const WideChar c : S) {
        result += c;
        // Doubling inner quotes lets WideExtractQuotedStr tell them from the closing one.
        if (c == Quote)
            result += c;
    }
    result += Quote;
    return result;
}

// Reads one quoted text and moves P past its closing quote. If P is null, Quote is zero or no
// quote stands at P, the result is empty and P stays put. If the closing quote is missing, the
// rest of the text is returned and P ends on the terminator.
WideString WideExtractQuotedStr(const WideChar*& P, WideChar Quote)
{
    if (!P || Quote == 0 || *P != Quote)
        return {};
    WideString result;
    ++P;
    while (*P != 0) {
        if (*P == Quote) {
            ++P;
            // A second quote right after the first stands for one literal quote and is appended
            // below; anything else means the first one closed the text.
            if (*P != Quote)
                return result;
        }
        result += *P++;
    }
    return result;
}

Integer WideTextPos(const WideString& Sub, const WideString& S)
{
    // An empty Sub reports 0, where find would give position 1.
    if (Sub.empty())
        return 0;
    const auto found = Orv_WideUpperCase(S).find(Orv_WideUpperCase(Sub));
    return found == WideString::npos ? 0 : static_cast<Integer>(found + 1);
}

bool IsWordSeparator(WideChar C)
{
    // Zero stands for the start or end of a text, so a word at either edge counts as whole.
    return C == 0 || IsWideCharSpace(C) || IsWideCharPunct(C);
}

Word WideCharType(WideChar C, DWORD InfoType)
{
    Word type = 0;
    // Classifies a single UTF-16 unit, so the halves of a surrogate pair are looked up separately.
    // A failed lookup throws instead of passing for no type.
    if (!GetStringTypeExW(GetThreadLocale(), InfoType, &C, 1, &type))
        RaiseLastOSError(static_cast<int>(GetLastError()));
    return type;
}

bool IsWideCharDigit(WideChar C)
{
    return WideCharType(C, CT_CTYPE1) & C1_DIGIT;
}

bool IsWideCharSpace(WideChar C)
{
    return WideCharType(C, CT_CTYPE1) & C1_SPACE;
}

bool IsWideCharPunct(WideChar C)
{
    return WideCharType(C, CT_CTYPE1) & C1_PUNCT;
}

bool IsWideCharAlphaNumeric(WideChar C)
{
    return WideCharType(C, CT_CTYPE1) & (C1_ALPHA | C1_DIGIT);
}

bool IsWideCharMappableToAnsi(WideChar C)
{
    char bytes[8];
    bool usedDefault = false;
    const int count = WideCharToMultiByte(ConversionCodePage(), 0, &C, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    // A character without a counterpart is replaced by the default one and still yields a positive
    // count, so the flag has to be checked as well.
    return count > 0 && !usedDefault;
}

bool IsRTF(const WideString& S)
{
    if (S.size() < 5)
        return false;
    const WideString head = Orv_WideUpperCase(S.substr(0, 5));
    return head == u"{\\RTF" || head == u"{URTF";
}

// Returns the first of the two closing zeros. The buffer must end with two, as the unit after each
// zero is read: for a, 0, b, 0, 0 the result is at offset 3.
const WideChar* FindDoubleTerminator(const WideChar* P)
{
    for (;;) {
        P = StrEndW(P);
        if (P[1] == 0)
            return P;
        ++P;
    }
}

WideString ExtractStringArrayStr(const WideChar* P)
{
    // The 2 keeps both closing zeros, so the result is itself a complete string array.
    return WideString(P, FindDoubleTerminator(P) + 2);
}

WideString ExtractStringFromStringArray(const WideChar*& P, WideChar Separator)
{
    const WideChar* start = P;
    while (*P != Separator && *P != 0)
        ++P;
    WideString result(start, P);
    // Moves past a separator but stays on the terminator, so further calls return empty texts.
    // With zero as the separator P does move past it, and the array needs a second zero to mark
    // its end.
    if (*P == Separator)
        ++P;
    return result;
}

std::vector<WideString> ExtractStringsFromStringArray(const WideChar* P, WideChar Separator)
{
    std::vector<WideString> result;
    for (;;) {
        WideString text = ExtractStringFromStringArray(P, Separator);
        // An empty piece ends the list, whether it comes from the end or from two separators in a
        // row: a,,b gives just a.
        if (text.empty())
            return result;
        result.push_back(std::move(text));
    }
}

// ---- file names --------------------------------------------------------------------------

WideString WideExcludeTrailingBackslash(const WideString& S)
{
    // Removes one delimiter at most, so a// becomes a/ and the root becomes empty.
    return WideIsPathDelimiter(S, static_cast<Integer>(S.size())) ? S.substr(0, S.size() - 1) : S;
}

bool WideIsPathDelimiter(const WideString& S, Integer Index)
{
    // Index counts from 1, and an index outside the text is simply false.
    return Index >= 1 && static_cast<size_t>(Index) <= S.size() && S[Index - 1] == kPathDelimiter;
}

bool WideIsDelimiter(const WideString& Delimiters, const WideString& S, Integer Index)
{
    return Index >= 1 && static_cast<size_t>(Index) <= S.size() && Delimiters.find(S[Index - 1]) != WideString::npos;
}

Integer WideLastDelimiter(const WideString& Delimiters, const WideString& S)
{
    const auto found = S.find_last_of(Delimiters);
    return found == WideString::npos ? 0 : static_cast<Integer>(found + 1);
}

WideString WideChangeFileExt(const WideString& FileName, const WideString& Extension)
{
    Integer dot = WideLastDelimiter(WideString(kExtensionDelimiters), FileName);
    // Without a dot in the file name, the position is set one past the end so that the whole name
    // is kept: a.b/c with .txt becomes a.b/c.txt.
    if (dot == 0 || FileName[dot - 1] != u'.')
        dot = static_cast<Integer>(FileName.size()) + 1;
    return FileName.substr(0, dot - 1) + Extension;
}

WideString WideExtractFilePath(const WideString& FileName)
{
    // Keeps the trailing slash, so this part and WideExtractFileName together give back the full
    // name. Without a slash the path is empty.
    return FileName.substr(0, WideLastDelimiter(WideString(kPathDelimiters), FileName));
}

WideString WideExtractFileName(const WideString& FileName)
{
    return FileName.substr(WideLastDelimiter(WideString(kPathDelimiters), FileName));
}

WideString WideExtractFileExt(const WideString& FileName)
{
    const Integer dot = WideLastDelimiter(WideString(kExtensionDelimiters), FileName);
    // The dot is part of the result, and a name such as .profile is all extension.
    return dot > 0 && FileName[dot - 1] == u'.' ? FileName.substr(dot - 1) : WideString();
}

WideString WideExtractFileDir(const WideString& FileName)
{
    const WideString delimiters(kPathDelimiters);
    Integer last = WideLastDelimiter(delimiters, FileName);
    // Drops the slash after the folder, but not the root's or one that follows another slash: a/b
    // gives a, /a gives / and a//b keeps a//.
    if (last > 1 && FileName[last - 1] == kPathDelimiter && !WideIsDelimiter(delimiters, FileName, last - 1))
        --last;
    return FileName.substr(0, last);
}

WideString WideExtractFileDrive(const WideString&)
{
    return {};
}

WideString WideExpandFileName(const WideString& FileName)
{
    // A path may be longer than MAX_PATH here: when it does not fit, the
    // buffer grows to the size asked for.
    WideString buffer(MAX_PATH, u'\0');
    WideChar* filePart = nullptr;
    DWORD length = GetFullPathNameW(FileName.c_str(), MAX_PATH, buffer.data(), &filePart);
    // A result this large is the size needed, terminator included, rather than the length written.
    if (length >= MAX_PATH) {
        buffer.assign(length, u'\0');
        length = GetFullPathNameW(FileName.c_str(), length, buffer.data(), &filePart);
    }
    // A successful call returns a length without the terminator, so it is below the buffer size. A
    // failure, or a path that still doesn't fit, gives an empty string.
    buffer.resize(length < buffer.size() ? length : 0);
    return buffer;
}

WideString WideExtractShortPathName(const WideString& FileName)
{
    return FileName;
}

// ---- files and folders ---------------------------------------------------------------------

HANDLE WideFileCreate(const WideString& FileName)
{
    // Empties a file that already exists and shares it with nobody while open. Failure is reported
    // as INVALID_HANDLE_VALUE, not as 0.
    return CreateFileW(FileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       0);
}

HANDLE WideFileOpen(const WideString& FileName, Cardinal Mode)
{
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    static constexpr DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    // The low two bits of Mode choose the access and bits 4 to 7 the sharing. Mode 0x42 gives
    // access 2, read and write, and share 4, which lets others read and write.
    const Cardinal access = Mode & 3;
    const Cardinal share = (Mode & 0xF0) >> 4;
    // Must come before the tables are read, since access can be 3 and share can reach 15.
    if (access >= std::size(kAccess) || share >= std::size(kShare))
        throw ERangeError();
    return CreateFileW(FileName.c_str(), kAccess[access], kShare[share], nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       0);
}

bool WideFileExists(const WideString& FileName)
{
    const DWORD attributes = GetFileAttributesW(FileName.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WideDirectoryExists(const WideString& Name)
{
    const DWORD attributes = GetFileAttributesW(Name.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing name would
    // pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Cardinal WideFileGetAttr(const WideString& FileName)
{
    return GetFileAttributesW(FileName.c_str());
}

bool WideFileSetAttr(const WideString& FileName, Integer Attr)
{
    return SetFileAttributesW(FileName.c_str(), static_cast<DWORD>(Attr));
}

bool WideRenameFile(const WideString& OldName, const WideString& NewName)
{
    return MoveFileW(OldName.c_str(), NewName.c_str());
}

bool WideDeleteFile(const WideString& FileName)
{
    return DeleteFileW(FileName.c_str());
}

bool WideCopyFile(const WideString& FromFile, const WideString& ToFile, bool FailIfExists)
{
    return CopyFileW(FromFile.c_str(), ToFile.c_str(), FailIfExists);
}

bool WideForceDirectories(const WideString& Dir)
{
    // The recursive call below never gets here, as it is skipped for an empty parent.
    if (Dir.empty())
        throw EOrvGeneralError(u"Unable to create directory");
    // Trailing slashes must go, because the path part of a/b/ is a/b/ again and the recursion
    // would not end. For a/b/c/ the calls work on a/b/c, then a/b, then a, and the folders are
    // made on the way back.
    WideString folder = Dir;
    while (!folder.empty() && folder.back() == kPathDelimiter)
        folder.pop_back();
    if (folder.empty() || WideDirectoryExists(folder))
        return true; // the root, or there already
    // A relative name without a path part lies in the current folder, which exists.
    const WideString parent = WideExtractFilePath(folder);
    if (!parent.empty() && !WideForceDirectories(parent))
        return false;
    // Someone else may have made it in the meantime.
    return CreateDirectoryW(folder.c_str(), nullptr) || WideDirectoryExists(folder);
}

bool WideRemoveDir(const WideString& Dir)
{
    return RemoveDirectoryW(Dir.c_str());
}

namespace {

// The DOS form of the last write in local time. Times outside the years DOS
// can tell (1980 to 2107) take the nearest end of that range.
Integer DosTimeOfLastWrite(const WIN32_FIND_DATAW& data)
{
    FILETIME local;
    Word date = 0;
    Word time = 0;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
        // Seconds from 1970 to 1980 plus those from 1601 to 1970, in the 100-nanosecond ticks a
        // FILETIME counts.
        constexpr Int64 kDosEraStart = (315532800LL + 11644473600LL) * 10000000LL; // 1 January 1980
        const Int64 ticks = static_cast<Int64>((static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
        const bool beforeDosEra = ticks < kDosEraStart;
        // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day
        // below: 1 January 1980 or 31 December 2107.
        date = beforeDosEra ? Word((1 << 5) | 1) : Word((127 << 9) | (12 << 5) | 31);
        // DOS seconds go in steps of two, so 29 means 23:59:58.
        time = beforeDosEra ? Word(0) : Word((23 << 11) | (59 << 5) | 29);
    }
    return static_cast<Integer>((static_cast<Cardinal>(date) << 16) | time);
}

// Skips the entries the search excludes and fills the record from the one it stops on.
Integer FindMatchingFile(TSearchRecW& F)
{
    // One excluded attribute is enough to skip an entry. When the entries run out, the error code
    // is returned and the record's own fields keep their earlier values.
    while (F.FindData.dwFileAttributes & static_cast<DWORD>(F.ExcludeAttr))
        if (!FindNextFileW(F.FindHandle, &F.FindData))
            return static_cast<Integer>(GetLastError());
    F.Time = DosTimeOfLastWrite(F.FindData);
    // The high half is widened before the shift, which would otherwise lose it.
    F.Size = static_cast<Int64>((static_cast<std::uint64_t>(F.FindData.nFileSizeHigh) << 32) | F.FindData.nFileSizeLow);
    F.Attr = static_cast<Integer>(F.FindData.dwFileAttributes);
    F.Name = F.FindData.cFileName;
    return 0;
}

} // namespace

Integer WideFileAge(const WideString& FileName)
{
    struct stat Info {};
    if (FileName.empty() || ::stat(Utf16ToUtf8(FileName).c_str(), &Info) != 0 || S_ISDIR(Info.st_mode))
        return -1;
    // Moves the start from 1970 to 1601 and scales to 100-nanosecond ticks; a time of 0 gives
    // 116444736000000000.
    const std::uint64_t Ticks = (static_cast<std::uint64_t>(Info.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                                static_cast<std::uint64_t>(Info.st_mtim.tv_nsec) / 100;
    const FILETIME LastWrite{static_cast<DWORD>(Ticks), static_cast<DWORD>(Ticks >> 32)};
    FILETIME Local;
    Word Date = 0;
    Word Time = 0;
    // A time DOS can't express gives -1 here, while a search record takes the nearest end of the
    // range.
    if (!FileTimeToLocalFileTime(&LastWrite, &Local) || !FileTimeToDosDateTime(&Local, &Date, &Time))
        return -1;
    // From 2044 on the date's top bit makes the Integer negative, so failure has to be tested as
    // -1, not as below zero.
    return static_cast<Integer>((static_cast<Cardinal>(Date) << 16) | Time);
}

Integer WideFindFirst(const WideString& Path, Integer Attr, TSearchRecW& F)
{
    constexpr Integer faSpecial = faHidden | faSysFile | faVolumeID | faDirectory;
    // Keeps the special kinds that Attr doesn't ask for. With faDirectory alone, hidden, system
    // and volume entries are skipped; plain and read-only files are found whatever Attr says.
    F.ExcludeAttr = ~Attr & faSpecial;
    F.FindHandle = FindFirstFileW(Path.c_str(), &F.FindData);
    if (F.FindHandle == INVALID_HANDLE_VALUE)
        return static_cast<Integer>(GetLastError());
    const Integer result = FindMatchingFile(F);
    // If nothing matches, the handle is closed here, so the caller needs WideFindClose only after
    // a result of 0.
    if (result != 0)
        WideFindClose(F);
    return result;
}

// Uses the handle and exclusions WideFindFirst left in the record. The handle stays open at the
// end of the search until WideFindClose.
Integer WideFindNext(TSearchRecW& F)
{
    if (!FindNextFileW(F.FindHandle, &F.FindData))
        return static_cast<Integer>(GetLastError());
    return FindMatchingFile(F);
}

void WideFindClose(TSearchRecW& F)
{
    if (F.FindHandle != INVALID_HANDLE_VALUE) {
        FindClose(F.FindHandle);
        // Marks the record as closed, so a repeated call does nothing.
        F.FindHandle = INVALID_HANDLE_VALUE;
    }
}

WideString WideGetModuleFileName(HMODULE Module)
{
    // Program paths may be longer than MAX_PATH here; the buffer grows until
    // the name fits rather than handing out a cut name.
    WideString buffer(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(Module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            RaiseLastOSError(static_cast<int>(GetLastError()));
        // A length equal to the buffer size means the name was cut, so only a smaller one is
        // accepted; otherwise the buffer doubles.
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, u'\0');
    }
}

HANDLE WinCheckH(HANDLE Handle)
{
    // Meant for calls that report failure as 0. INVALID_HANDLE_VALUE passes through, so results of
    // WideFileCreate and WideFileOpen need their own test.
    if (Handle == 0)
        RaiseLastOSError(static_cast<int>(GetLastError()));
    return Handle;
}

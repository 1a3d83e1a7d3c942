/*
 * Offers general helpers on top of Windows-style system calls and the component library: checks
 * that raise, text and date routines, files and temporary items, starting programs, the screen
 * cursor, and version lookups. Many system failures become exceptions built from the last error,
 * so that error must be read before another call can change it. Some state outlives a call: the
 * register of temporary items, the random source and the replacement temporary folders, each with
 * its own mutex, and the stack of cursors that BeginCursor and EndCursor share.
 */
#include "OrvQVUtils.h"

#include "Clock.h"
#include "Components.h"
#include "Forms.h"
#include "FormText.h"
#include "OrvSystem.h"
#include "Reader.h"
#include "RichText.h"
#include "WinUser.h"
#include "Writer.h"
#include "DateTimeText.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "LastError.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "KnownFolders.h"

#include "SysUtils.h"
#include "UnicodeText.h"
#include "WordProcessor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvQVUtils, SCouldNotCreate, "Could not create %s");
ORV_RESOURCESTRING(OrvQVUtils, SDirectoryMissing, "Directory \"%s\" doesn't exist.");
ORV_RESOURCESTRING(OrvQVUtils, SNotPrintable, "The specified file is not printable.");
ORV_RESOURCESTRING(OrvQVUtils, SCannotStartProgram, "\"%s\" could not be started.\r\n%s");
} // namespace

namespace {

// ---- temporary items ---------------------------------------------------------

// The registered temporary files and folders; whatever is left is deleted when
// the program ends.
class TGarbageCollector {
public:
    // Folders go newest first, so one registered after the folder it lies in is deleted before it.
    ~TGarbageCollector()
    {
        for (auto folder = FFolders.rbegin(); folder != FFolders.rend(); ++folder)
            DeleteFolder(*folder);
        for (const WideString& file : FFiles)
            DeleteFileW(file.c_str());
    }

    void AddFile(const WideString& file)
    {
        std::lock_guard guard(FMutex);
        FFiles.push_back(file);
    }

    void AddFolder(const WideString& folder)
    {
        std::lock_guard guard(FMutex);
        FFolders.push_back(folder);
    }

    void RemoveFolder(const WideString& folder)
    {
        std::lock_guard guard(FMutex);
        // The text must equal the registered one, including the "/" that
        // CreateGarbageCollectedTempPath puts at its end.
        std::erase(FFolders, folder);
    }

    static void DeleteFolder(const WideString& folder)
    {
        // The list of names must end in two U+0000: the one added here and the string's own
        // terminator. MakeDir first takes off the "/" that registered folders carry.
        WideString list = MakeDir(folder) + u'\0';
        SHFILEOPSTRUCTW op;
        op.wFunc = FO_DELETE;
        op.pFrom = list.c_str();
        // No questions and no error windows, as this also runs from the destructor while the
        // program is ending.
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI;
        Orv_SHFileOperationW(&op);
    }

private:
    std::mutex FMutex;
    std::vector<WideString> FFiles;
    std::vector<WideString> FFolders;
};

// The collector is made at the first call and destroyed at normal program exit, which is when the
// leftover items are deleted. A program that is killed does not get there.
TGarbageCollector& Garbage()
{
    static TGarbageCollector collector;
    return collector;
}

// Names of temporary items come from the system's random source, so that no
// one can guess the next one.
Cardinal UnpredictableNumber()
{
    static std::mutex mutex;
    // One source serves the whole program; the mutex is needed because random_device does not
    // promise to stand simultaneous calls.
    static std::random_device source;
    std::lock_guard guard(mutex);
    return source();
}

[[noreturn]] void RaiseLastError()
{
    RaiseLastOSError(static_cast<int>(GetLastError()));
}

// A temporary folder is its user's alone, as the system's own temporary
// folders are: the folder was just created with the default mode and is still
// empty, so its mode is narrowed before anything goes in. One that cannot be
// made private is removed again and the error raised.
void MakeNewFolderPrivate(const WideString& folder)
{
    std::error_code error;
    // The replace option sets the mode to exactly 0700 and does not merge it with the bits already
    // there.
    std::filesystem::permissions(Utf16ToUtf8(folder), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    if (error) {
        // The cause is already held in error, so removing the folder cannot overwrite it before it
        // is raised.
        RemoveDirectoryW(folder.c_str());
        RaiseLastOSError(static_cast<int>(WinErrorFromErrno(error.value())));
    }
}

TOrvDate CheckedDate(Int64 value)
{
    // Callers add in 64 bits, so a result past the Integer range can still be seen here, before it
    // is narrowed.
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        throw ERangeError();
    return static_cast<TOrvDate>(value);
}

// The day is clamped to the month's length; a year or month outside the
// calendar is a range error. The year is 64 bits wide, so that a year moved
// by any int cannot overflow before it is checked.
TOrvDate DateFromParts(Int64 year, int month, int day)
{
    // This has to come before the casts to Word, which would turn a year such as 65537 into 1.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        throw ERangeError();
    // With year 2023, month 2 and day 31, lastDay is 28 and the result is 28 February.
    int lastDay = DaysInAMonth(static_cast<Word>(year), static_cast<Word>(month));
    return static_cast<TOrvDate>(
        EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(std::min(day, lastDay))));
}

// A date-time outside the calendar (1 January 0001 to 31 December 9999) is a
// range error, as when a date is made; it has no parts to take.
void DecodeOrvDate(TDateTime value, Word& year, Word& month, Word& day)
{
    DecodeDate(value, year, month, day);
    if (year == 0)
        throw ERangeError();
}

// ShellExecute's error texts by code.
struct TShellError {
    std::intptr_t Code;
    const char16_t* Text;
};

// CheckShellExecute looks its code up here; a code without an entry ends in an internal error that
// names the number.
constexpr TShellError kShellErrors[] = {
    {0, u"The operating system is out of memory or resources."},
    {2, u"The specified file was not found."},
    {3, u"The specified path was not found."},
    {5, u"The operating system denied access to the specified file."},
    {8, u"There was not enough memory to complete the operation."},
    {11, u"The .exe file is invalid (non-Microsoft Win32\u00AE .exe or error in .exe image)."},
    {26, u"A sharing violation occurred."},
    {27, u"The file name association is incomplete or invalid."},
    {28, u"The DDE transaction could not be completed because the request timed out."},
    {29, u"The DDE transaction failed."},
    {30, u"The Dynamic Data Exchange (DDE) transaction could not be completed because other DDE transactions were "
         u"being processed."},
    {31, u"There is no application associated with the given file name extension."},
    {32, u"The specified dynamic-link library (DLL) was not found."},
};

} // namespace

// ---- checks ------------------------------------------------------------------

void Force(bool Condition, const WideString& Message)
{
    if (!Condition)
        throw Exception(Message);
}

void ForceFmt(bool Condition, const WideString& Fmt, std::initializer_list<TVarRec> Args)
{
    // The text is formatted after the check has failed, so a check that passes costs no
    // formatting.
    if (!Condition)
        throw Exception(Format(Fmt, Args));
}

void ForceAssigned(const void* Object, const WideString& Name)
{
    if (!Object)
        throw EOrvInternalError(Format(u"Internal Error: %s not assigned.", {Name}));
}

void ForceFileExists(const WideString& FileName)
{
    if (!WideFileExists(FileName))
        throw EOrvInternalError(u"Internal Error: File does not exist: " + FileName);
}

// ---- small routines ------------------------------------------------------------

int CompareInts(Integer A, Integer B)
{
    // Compared and not subtracted, since A - B can overflow when the two have opposite signs.
    return A > B ? 1 : A < B ? -1 : 0;
}

bool KeyIsDown(int VirtualKey)
{
    // The high bit of the key state is the "held now" bit; it makes the
    // value negative, so a "greater than 1" test would never see it.
    return (GetAsyncKeyState(VirtualKey) & 0x8000) != 0;
}

bool MouseIsDown()
{
    return KeyIsDown(VK_LBUTTON);
}

namespace {
// Guards both RandomSource and the generator inside RandomInteger.
std::mutex RandomMutex;
std::function<Integer()> RandomSource;
} // namespace

Integer RandomInteger()
{
    // Seeded once, at the first call, from the tick count and the clock in milliseconds (a day has
    // 86400000). Names of temporary items do not come from here but from UnpredictableNumber.
    static std::mt19937 generator(static_cast<std::mt19937::result_type>(GetTickCount64() ^
                                                                         static_cast<std::uint64_t>(Now() * 86400000.0)));
    std::unique_lock guard(RandomMutex);
    if (RandomSource) {
        // Called outside the lock: a source may draw from the generator itself.
        const std::function<Integer()> source = RandomSource;
        // The copy keeps the function alive even if another thread replaces RandomSource after
        // this point.
        guard.unlock();
        return source();
    }
    // The 32 random bits are taken as a signed number, so negative results are as usual as
    // positive ones.
    return static_cast<Integer>(generator());
}

std::function<Integer()> SetRandomIntegerSource(std::function<Integer()> Source)
{
    std::lock_guard guard(RandomMutex);
    // After the swap Source holds the previous function, which is returned so that the caller can
    // put it back later. Setting an empty function brings the built-in generator back.
    std::swap(RandomSource, Source);
    return Source;
}

WideString CleanCaption(const WideString& Text)
{
    // In a caption a single ampersand marks the shortcut letter and a doubled one shows as itself,
    // so "A & B" becomes "A && B".
    return WideStringReplace(Text, u"&", u"&&", rfReplaceAll);
}

void ListAddItem(WideString& List, const WideString& Item, const WideString& Separator)
{
    // The separator depends on List holding text, not on the number of items added: an empty first
    // item leaves List empty, and the next one gets no separator in front.
    if (!List.empty())
        List += Separator;
    List += Item;
}

void ListAddNonBlankItem(WideString& List, const WideString& Item, const WideString& Separator)
{
    // Blanks are dropped here, so "a", "" and "b" give "a, b" and not "a, , b" with ", " as
    // separator.
    if (!Item.empty())
        ListAddItem(List, Item, Separator);
}

WideString IntArrayAsCommaText(const std::vector<Integer>& Values)
{
    WideString text;
    for (Integer value : Values)
        ListAddItem(text, IntToStr(value), u", ");
    return text;
}

bool IsAdmin()
{
    return IsUserAnAdmin();
}

WideString Tabs(int Count)
{
    // A negative count is raised to 0 before the cast, which would otherwise make a huge length of
    // it.
    return WideString(static_cast<std::size_t>(std::max(Count, 0)), u'\t');
}

WideString ExtractNumbers(const WideString& Text)
{
    WideString digits;
    // Digits of separate numbers run together: "12 of 30" gives "1230". Digits of other scripts
    // are left out.
    for (WideChar c : Text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

WideString StripSpaces(const WideString& Text)
{
    WideString result;
    for (WideChar c : Text)
        if (!IsWideCharSpace(c))
            result += c;
    return result;
}

int CountWord(const WideString& Word, const WideString& Text)
{
    if (Word.empty() || Text.empty())
        return 0;
    int count = 0;
    // The search goes on behind the whole match, so overlapping matches do not count: "aa" occurs
    // once in "aaa". Case matters, and a match inside a longer word counts too.
    for (std::size_t at = Text.find(Word); at != WideString::npos; at = Text.find(Word, at + Word.size()))
        ++count;
    return count;
}

bool UpdateUniqueNameWord(WideString& Text, const WideString& OldWord, const WideString& NewWord)
{
    // With nothing to change the answer is true, even when Text does not contain OldWord.
    if (OldWord.empty() || OldWord == NewWord)
        return true;
    // With no match or several there is no single place to change, so Text stays as it is and the
    // caller learns of it by false.
    if (CountWord(OldWord, Text) != 1)
        return false;
    Text.replace(Text.find(OldWord), OldWord.size(), NewWord);
    return true;
}

WideString GrabTil(WideString& Text, const WideString& Delimiter, const WideString& PartName)
{
    // Takes the part before the first Delimiter off the front of Text: "a;b;c" with ";" returns
    // "a" and leaves "b;c", ready for the next call.
    std::size_t at = Text.find(Delimiter);
    // An empty Delimiter would be found at position 0 and cut nothing, so it raises as well. Text
    // is unchanged when this raises.
    if (at == WideString::npos || Delimiter.empty())
        throw EOrvInternalError(Format(
            u"Internal Error: Unexpected format, couldn't find \"%s\" in \r\n\"%s\".\r\nThis corresponded to part: %s.",
            {Delimiter, Text, PartName}));
    WideString head = Text.substr(0, at);
    Text.erase(0, at + Delimiter.size());
    return head;
}

WideString RTFToPlainText(const WideString& Text)
{
    return IsRTF(Text) ? ReadRichText(Text) : Text;
}

WideString ComponentToText(TComponent* Component)
{
    TMemoryStream binary;
    {
        // The inner block ends the writer's life before the stream is read, because TWriter passes
        // on its last buffered bytes when it is destroyed.
        TWriter writer(&binary);
        writer.WriteDescendent(Component, nullptr);
    }
    // Writing left the position at the end; without this step the conversion would find nothing to
    // read.
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(&binary, &text);
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.Memory()), text.Size()));
}

TComponent* TextToComponent(const WideString& Text)
{
    const UTF8String bytes = Utf16ToUtf8(Text);
    TMemoryStream text;
    text.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    text.SetPosition(0);
    TMemoryStream binary;
    ObjectTextToBinary(&text, &binary);
    binary.SetPosition(0);
    TReader reader(&binary);
    // With no root given, the reader creates the component the text describes, and the caller has
    // to free it.
    return reader.ReadRootComponent(nullptr);
}

// ---- whole-day dates -----------------------------------------------------------

TOrvDate GetOrvDate(TDateTime DateTime)
{
    // Truncation goes towards zero, so 45000.75 gives 45000 and -1.25 gives -1. That suits
    // TDateTime, whose fraction is the time of day on both sides of day 0.
    double day = std::trunc(DateTime);
    // Written as a negated range test so that NaN, for which both comparisons are false, raises as
    // well.
    if (!(day >= std::numeric_limits<Integer>::min() && day <= std::numeric_limits<Integer>::max()))
        throw ERangeError();
    return static_cast<TOrvDate>(day);
}

WideString OrvDateToStr(TOrvDate Date)
{
    // Day 0 counts as "no date" and shows as empty text.
    return Date == 0 ? WideString() : DateToStr(Date);
}

TOrvDate SafeEncodeDate(Word Year, Word Month, Word Day)
{
    // A day past the month's end moves back to it: 30 February 2024 gives 29 February. Month 13
    // raises.
    return DateFromParts(Year, Month, Day);
}

TOrvDate SafeSetDay(TOrvDate Date, Word Day)
{
    Word year, month, day;
    DecodeOrvDate(Date, year, month, day);
    // Setting day 31 on a date in April gives 30 April.
    return DateFromParts(year, month, Day);
}

Word GetDay(TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    return day;
}

Word GetMonth(TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    return month;
}

Word GetYear(TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    return year;
}

TDateTime IncYear(int Years, TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    // 29 February 2024 moved by one year becomes 28 February 2025, because DateFromParts clamps
    // the day.
    TDateTime date = DateFromParts(Int64(year) + Years, month, day);
    // The time of day is the fraction without its sign. Before day 0 it has to be subtracted
    // again: day -1 at 6:00 is -1.25, while adding would give -0.75.
    TDateTime time = std::fabs(DateTime - std::trunc(DateTime));
    return date >= 0 ? date + time : date - time;
}

TOrvDate DIncYear(TOrvDate Date, int Years)
{
    Word year, month, day;
    DecodeOrvDate(Date, year, month, day);
    return DateFromParts(Int64(year) + Years, month, day);
}

TOrvDate DIncMonth(TOrvDate Date, int Months)
{
    Word year, month, day;
    DecodeOrvDate(Date, year, month, day);
    // Months are numbered through the whole calendar. December 2023 is 2023 * 12 + 11 = 24287; two
    // months on, 24289 divides into year 2024 with remainder 1, which is February.
    Int64 index = Int64(year) * 12 + (month - 1) + Months;
    // Index 12 is January of year 1 and 120000 would be January 10000. The lower bound also keeps
    // negative numbers away from the division and remainder below.
    if (index < 12 || index >= Int64(10000) * 12)
        throw ERangeError();
    return DateFromParts(index / 12, static_cast<int>(index % 12) + 1, day);
}

TOrvDate DIncWeek(TOrvDate Date, int Weeks)
{
    // Multiplied in 64 bits, as 32 bits would overflow from 306783379 weeks on. CheckedDate tests
    // the Integer range; the calendar's limits are tested when the date is next taken apart.
    return CheckedDate(Int64(Date) + Int64(Weeks) * 7);
}

TOrvDate DIncDay(TOrvDate Date, int Days)
{
    return CheckedDate(Int64(Date) + Days);
}

TOrvDate FirstOfMonth(TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    return DateFromParts(year, month, 1);
}

// The month's own last day: stepping to the next month first would leave the
// calendar in December 9999.
TOrvDate LastOfMonth(TDateTime DateTime)
{
    Word year, month, day;
    DecodeOrvDate(DateTime, year, month, day);
    return DateFromParts(year, month, DaysInAMonth(year, month));
}

TOrvDate FirstOfYear(TDateTime DateTime)
{
    return DateFromParts(GetYear(DateTime), 1, 1);
}

int RealMonthDiff(TDateTime First, TDateTime Second)
{
    // First minus Second in calendar months, with the days left out: 1 April against 31 March
    // gives 1. The result is negative when First lies in an earlier month.
    return (GetYear(First) * 12 + GetMonth(First)) - (GetYear(Second) * 12 + GetMonth(Second));
}

// ---- text comparison -------------------------------------------------------------

int DbCompareString(const WideString& A, const WideString& B, TDbCompareOptions Options)
{
    // A partial comparison cuts A to the length of B, so "notebook" matches "note"; an A shorter
    // than B is compared as it is.
    WideString a = (Options & dcoPartial) && A.size() > B.size() ? A.substr(0, B.size()) : A;
    int result = CompareStringW(LOCALE_USER_DEFAULT, (Options & dcoCaseInsensitive) ? NORM_IGNORECASE : 0, a.c_str(),
                                static_cast<int>(a.size()), B.c_str(), static_cast<int>(B.size()));
    // 0 means that the comparison failed, not that the texts are equal.
    if (result == 0)
        RaiseLastError();
    // CompareStringW answers 1, 2 or 3 for less, equal and greater; taking off CSTR_EQUAL, which
    // is 2, makes that -1, 0 or 1.
    return result - CSTR_EQUAL;
}

// ---- files and folders -------------------------------------------------------------

WideString MakePath(const WideString& Folder)
{
    // An empty Folder becomes "/", the root, so callers that mean the current folder must not pass
    // an empty text.
    return !Folder.empty() && Folder.back() == u'/' ? Folder : Folder + u"/";
}

WideString MakeDir(const WideString& Folder)
{
    // One "/" is cut, so the root "/" becomes an empty text.
    return !Folder.empty() && Folder.back() == u'/' ? Folder.substr(0, Folder.size() - 1) : Folder;
}

WideString ExtractFileRoot(const WideString& FileName)
{
    WideString name = WideExtractFileName(FileName);
    // Just the last extension goes: "archive.tar.gz" gives "archive.tar".
    return name.substr(0, name.size() - WideExtractFileExt(name).size());
}

WideString FindFileName(const WideString& Path)
{
    WIN32_FIND_DATAW data;
    HANDLE search = Orv_FindFirstFileW(Path.c_str(), &data);
    // Without a hit the whole Path comes back, folder included, while a hit gives the bare name.
    // GetExpandedFileName therefore takes the file name of the result.
    if (search == INVALID_HANDLE_VALUE)
        return Path;
    FindClose(search);
    return data.cFileName;
}

WideString GetExpandedFileName(const WideString& Path)
{
    if (Path.empty())
        return Path;
    WideString expanded = WideExpandFileName(Path);
    WideString parent = WideExtractFileDir(MakeDir(expanded));
    // Ends the recursion at the top, where there is no parent or the parent is the folder itself.
    if (parent.empty() || parent == MakeDir(expanded))
        return expanded;
    // The parent is expanded first, down from the root, and then the last part is added as the
    // file system spells it. A part that does not exist keeps the spelling given.
    return MakePath(GetExpandedFileName(parent)) + WideExtractFileName(FindFileName(MakeDir(expanded)));
}

void UndoReadOnlyIfExists(const WideString& Path)
{
    DWORD attributes = Orv_GetFileAttributesW(Path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing file is no failure here; another reason for having no attributes raises.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        RaiseLastError();
    }
    // The other attributes are written back unchanged, and a file that is not read-only is not
    // written to at all.
    if ((attributes & FILE_ATTRIBUTE_READONLY) &&
        !Orv_SetFileAttributesW(Path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
        RaiseLastError();
}

void ForceDeleteFile(const WideString& FileName)
{
    // The plain delete comes first, so attributes are changed just when it has failed. A file that
    // was missing from the start still raises, through the second delete.
    if (Orv_DeleteFileW(FileName.c_str()))
        return;
    UndoReadOnlyIfExists(FileName);
    if (!Orv_DeleteFileW(FileName.c_str()))
        RaiseLastError();
}

void ForceDeleteFileIfExists(const WideString& FileName)
{
    if (WideFileExists(FileName))
        ForceDeleteFile(FileName);
}

void ForceCopyFile(const WideString& Source, const WideString& Target)
{
    // Removing the target first lets a read-only one be replaced too. The copy is told to fail on
    // an existing target, so a file that appears in between is not overwritten.
    ForceDeleteFileIfExists(Target);
    if (!Orv_CopyFileW(Source.c_str(), Target.c_str(), true))
        RaiseLastError();
}

void OrvForceDirectories(const WideString& Folder)
{
    if (!WideForceDirectories(Folder))
        throw EOrvGeneralError(Format(WideLoadResString(&SCouldNotCreate), {Folder}));
}

void OrvShFileOp(Cardinal Operation, const WideString& From, const WideString& To, Word Flags,
                 const WideString& ProgressTitle)
{
    // Both lists end in two U+0000: the string's own terminator is the second.
    WideString from = From + u'\0';
    WideString to = To + u'\0';
    SHFILEOPSTRUCTW op;
    op.wFunc = Operation;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = Flags;
    op.lpszProgressTitle = ProgressTitle.c_str();
    // A failure and a cancel by the user end alike in Abort, the exception that shows no message
    // of its own.
    if (Orv_SHFileOperationW(&op) != 0 || op.fAnyOperationsAborted)
        Abort();
}

void ShDeleteItem(const WideString& Path, Word Flags, const WideString& ProgressTitle)
{
    // The second list stays empty, as deleting needs no target.
    OrvShFileOp(FO_DELETE, MakeDir(Path), u"", Flags, ProgressTitle);
}

WideString WideGetTempPath()
{
    WideChar buffer[MAX_PATH];
    DWORD length = Orv_GetTempPathW(MAX_PATH, buffer);
    // Below MAX_PATH the path has fitted and length leaves out the terminator. Otherwise length is
    // the size needed, terminator included, so the second call gets that much room and the resize
    // drops the spare place.
    if (length < MAX_PATH)
        return WideString(buffer, length);
    WideString path(length, u'\0');
    path.resize(Orv_GetTempPathW(length, path.data()));
    return path;
}

WideString WideGetComputerName()
{
    WideString name(16, u'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!Orv_GetComputerNameW(name.data(), &size)) {
        // The failed call has put the size it needs into size, so the second try has enough room.
        name.assign(size, u'\0');
        if (!Orv_GetComputerNameW(name.data(), &size))
            RaiseLastError();
    }
    // On success size counts the characters without the terminator, unlike the user name below.
    name.resize(size);
    return name;
}

WideString WideGetUserName()
{
    WideString name(256, u'\0');
    DWORD size = static_cast<DWORD>(name.size());
    if (!Orv_GetUserNameW(name.data(), &size)) {
        name.assign(size, u'\0');
        if (!Orv_GetUserNameW(name.data(), &size))
            RaiseLastError();
    }
    name.resize(size > 0 ? size - 1 : 0); // the size counts the terminator
    return name;
}

namespace {

// The folder with its "/", after checking that it exists.
WideString ExistingFolder(const WideString& Folder)
{
    const WideString Path = MakePath(Folder);
    if (!WideDirectoryExists(Path))
        throw EOrvGeneralError(Format(WideLoadResString(&SDirectoryMissing), {Path}));
    return Path;
}

} // namespace

void GetDirsInPath(const WideString& Folder, TOrvStrings* List)
{
    const WideString Path = ExistingFolder(Folder);
    // Cleared after the folder check, so a missing folder raises with List unchanged.
    List->Clear();
    TSearchRecW Search;
    if (WideFindFirst(Path + u"*", faDirectory | faHidden, Search) != 0)
        return;
    // The search attributes add folders to the ordinary files and do not leave the files out, so
    // each hit is tested again. Leaving out names that begin with a dot drops "." and "..", which
    // would send the recursion in AddFilesInPath round in circles, and hidden folders too.
    do
        if ((Search.Attr & faDirectory) != 0 && !Search.Name.starts_with(u"."))
            List->Add(Path + Search.Name);
    while (WideFindNext(Search) == 0);
    WideFindClose(Search);
}

void AddFilesInPath(const WideString& Folder, TOrvStrings* List, const WideString& Mask, bool Recursive)
{
    const WideString Path = ExistingFolder(Folder);
    TSearchRecW Search;
    // The files of this folder come before those of its subfolders. Mask picks files and not the
    // folders to enter, so "*.txt" also finds texts below a folder named "old".
    if (WideFindFirst(Path + Mask, faAnyFile & ~faDirectory, Search) == 0) {
        do
            List->Add(Path + Search.Name);
        while (WideFindNext(Search) == 0);
        WideFindClose(Search);
    }
    if (!Recursive)
        return;
    // A list of its own, because GetDirsInPath clears the list it is given and would wipe the
    // files found so far.
    TOrvStringList Folders;
    GetDirsInPath(Path, &Folders);
    for (int Index = 0; Index < Folders.Count(); ++Index)
        AddFilesInPath(Folders.Get(Index), List, Mask, true);
}

void GetFilesInPath(const WideString& Folder, TOrvStrings* List, const WideString& Mask, bool Recursive)
{
    // EndUpdate has to follow on both ways out, or the list would stay in its updating state after
    // an exception.
    List->BeginUpdate();
    try {
        List->Clear();
        AddFilesInPath(Folder, List, Mask, Recursive);
    } catch (...) {
        List->EndUpdate();
        throw;
    }
    List->EndUpdate();
}

WideString GetExeFileName()
{
    return WideGetModuleFileName(nullptr);
}

WideString GetExePath()
{
    return WideExtractFilePath(GetExeFileName());
}

WideString GetSpecialDir(int CSIDL)
{
    WideString path;
    // The last argument asks the system not to create the folder, so a missing one can give an
    // empty text.
    return SHGetSpecialFolderPathW(path, CSIDL, false) ? path : WideString();
}

WideString GetMyDocumentsDir()
{
    WideString documents = GetSpecialDir(CSIDL_PERSONAL);
    if (!documents.empty())
        return documents;
    // When the system names no documents folder, "Documents" under HOME serves instead and is
    // created if missing.
    WideString home = MakeDir(Utf8ToUtf16(std::getenv("HOME") ? std::getenv("HOME") : "")) + u"/Documents";
    OrvForceDirectories(home);
    return home;
}

HANDLE CreateTempFileWithExt(const WideString& Ext, const WideString& Folder, const WideString& Prefix,
                             WideString& Name, HANDLE Template)
{
    // The marker stands for the system's temporary folder; another Folder is used as given and
    // created if missing.
    WideString folder = MakePath(Folder == TempPathMarker ? WideGetTempPath() : Folder);
    OrvForceDirectories(folder);
    for (;;) {
        Name = folder + Prefix + u"-" + IntToHex(UnpredictableNumber(), 1) + Ext;
        // CREATE_NEW tests for the name and creates the file in one step, so two callers cannot
        // end up with the same file.
        HANDLE file = Orv_CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, Template);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        // A name already taken leads to another draw. Other errors, such as a folder that may not
        // be written to, would come back each time, so they raise.
        if (GetLastError() != ERROR_FILE_EXISTS)
            RaiseLastError();
    }
}

WideString GetTempFileWithExt(const WideString& Ext, const WideString& Folder, const WideString& Prefix)
{
    WideString name;
    // The empty file stays on disk after closing, which keeps the name taken until the caller uses
    // it.
    CloseHandle(CreateTempFileWithExt(Ext, Folder, Prefix, name));
    return name;
}

WideString GetGarbageCollectedTempFile(const WideString& Ext)
{
    WideString name = GetTempFileWithExt(Ext, WideGetTempPath(), u"tmp");
    Garbage().AddFile(name);
    return name;
}

WideString CreateGarbageCollectedTempPath()
{
    WideString temp = WideGetTempPath();
    for (;;) {
        WideString folder = temp + u"Temp" + IntToStr(UnpredictableNumber());
        if (Orv_CreateDirectoryW(folder.c_str(), nullptr)) {
            // This comes before the registration: a folder that could not be made private has been
            // removed again and must not be left in the register.
            MakeNewFolderPrivate(folder);
            folder += u"/";
            Garbage().AddFolder(folder);
            return folder;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            RaiseLastError();
    }
}

void DeleteGarbageCollectedFolder(const WideString& Folder)
{
    // Deleted and then taken off the register, so that it is not tried again at program end.
    // Folder must be the text that CreateGarbageCollectedTempPath returned.
    TGarbageCollector::DeleteFolder(Folder);
    Garbage().RemoveFolder(Folder);
}

WideString UserTempFolder(const WideString& Name)
{
    static std::mutex Lock;
    static std::map<WideString, WideString> Replacements;
    // Held over the test and the creation, so two threads that ask for the same name get the same
    // folder.
    std::lock_guard Guard(Lock);
    const WideString Folder = WideGetTempPath() + Name;
    const std::string Path = Utf16ToUtf8(Folder);
    // The result is not looked at, as the folder may be there from an earlier run; the test below
    // decides whether it can be used.
    mkdir(Path.c_str(), 0700);
    struct stat Info{};
    // lstat does not follow a link, so a link to a folder fails the test. The folder must also
    // belong to this user and have exactly the mode 0700.
    if (lstat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && Info.st_uid == getuid() &&
        (Info.st_mode & 07777) == 0700)
        return Folder + u"/";
    // A folder that fails the test is left alone. A replacement is made once for each name and
    // remembered, so later calls in the same run get the same folder.
    WideString& Replacement = Replacements[Folder];
    if (Replacement.empty()) {
        // mkdtemp writes its chosen characters over the six X in place, so the pattern has to be a
        // string that can be changed, and it holds the real name afterwards.
        std::string Template = Path + "-XXXXXX";
        if (mkdtemp(Template.data()) == nullptr)
            RaiseLastOSError(static_cast<int>(WinErrorFromErrno(errno)));
        Replacement = Utf8ToUtf16(Template) + u"/";
    }
    return Replacement;
}

// ---- shell and processes -------------------------------------------------------------

void WideShellExecute(const WideString& Operation, const WideString& FileName, const WideString& Parameters,
                      const WideString& Directory, int ShowCmd)
{
    std::intptr_t code = Orv_ShellExecuteW(PWideCharWithNil(Operation), FileName.c_str(),
                                           PWideCharWithNil(Parameters), PWideCharWithNil(Directory), ShowCmd);
    CheckShellExecute(code, Operation, FileName);
}

void ShellOpenFile(const WideString& FileName, const WideString& Parameters, const WideString& Directory, int ShowCmd)
{
    WideShellExecute(u"open", FileName, Parameters, Directory, ShowCmd);
}

void CheckShellExecute(std::intptr_t Code, const WideString& Operation, const WideString& FileName)
{
    // ShellExecute reports success by a value above 32.
    if (Code > 32)
        return;
    // Code 31 means that no program is set for the file type. For "print", in upper or lower case,
    // that is told as the file not being printable, so this test must come before the table.
    if (Code == 31 && Orv_WideLowerCase(Operation) == u"print")
        throw EOrvGeneralError(WideLoadResString(&SNotPrintable));
    for (const TShellError& error : kShellErrors)
        if (error.Code == Code)
            throw EOrvGeneralError(error.Text);
    throw EOrvInternalError(
        Format(u"Internal Error: ShellExecute() returned code %d for \"%s\".", {static_cast<Integer>(Code), FileName}));
}

// Returns once the program has started and does not wait for its end. The handles in ProcessInfo
// are then the caller's to close.
void StartProcess(const WideString& CommandLine, DWORD StartFlags, Word ShowWindow, PROCESS_INFORMATION& ProcessInfo,
                  DWORD CreationFlags)
{
    STARTUPINFOW startup;
    startup.cb = sizeof startup;
    startup.dwFlags = StartFlags;
    startup.wShowWindow = ShowWindow;
    // CreateProcessW may write into the command line, so it gets a copy and not the caller's
    // constant text.
    WideString line = CommandLine;
    if (!Orv_CreateProcessW(nullptr, line.data(), nullptr, nullptr, false, CreationFlags, nullptr, nullptr, &startup,
                            &ProcessInfo))
        RaiseLastError();
}

void StartProgram(const WideString& Program, const WideString& Folder)
{
    STARTUPINFOW startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    // Quoted, so a program path with blanks stays one argument.
    WideString line = u"\"" + Program + u"\"";
    if (!Orv_CreateProcessW(Program.c_str(), line.data(), nullptr, nullptr, false, NORMAL_PRIORITY_CLASS, nullptr,
                            Folder.empty() ? nullptr : Folder.c_str(), &startup, &info)) {
        // Read at once, before the calls that build the message can change the last error.
        const DWORD error = GetLastError();
        throw EOrvGeneralError(
            Format(WideLoadResString(&SCannotStartProgram), {Program, SysErrorMessage(static_cast<int>(error))}));
    }
    const HANDLE process = info.hProcess;
    // The thread has its own copy of the handle, waits for the program's end and closes it. It is
    // detached so that the caller can go on at once.
    std::thread([process] {
        WaitForSingleObject(process, INFINITE);
        CloseHandle(process);
    }).detach();
}

WideString GetWindowsDir()
{
    WideChar buffer[MAX_PATH];
    const DWORD length = Orv_GetWindowsDirectoryW(buffer, MAX_PATH);
    return length < MAX_PATH ? WideString(buffer, length) : WideString();
}

// ---- locale, disks and Office -----------------------------------------------------------

WideString GetLocaleString(LCID Locale, LCTYPE LCType)
{
    WideChar buffer[256];
    int length = GetLocaleInfoW(Locale, LCType, buffer, 256);
    return length > 1 ? WideString(buffer, static_cast<std::size_t>(length - 1)) : WideString(u"???");
}

WideString GetEngLocaleName(LCID Locale)
{
    return GetLocaleString(Locale, LOCALE_SENGLANGUAGE) + u" (" + GetLocaleString(Locale, LOCALE_SENGCOUNTRY) + u")";
}

WideString IsoCodePage(Cardinal CodePage)
{
    switch (CodePage) {
    case 1250:
        return u"ISO 8859-2,  Latin 2 (Central Europe)";
    case 1251:
        return u"ISO 8859-5,  Cyrillic (Slavic)";
    case 1252:
        return u"ISO 8859-1,  Latin 1 (ANSI)";
    case 1253:
        return u"ISO 8859-7,  Greek";
    case 1254:
        return u"ISO 8859-9,  Latin 5 (Turkish)";
    case 1255:
        return u"ISO 8859-8,  Hebrew";
    case 1256:
        return u"ISO 8859-6,  Arabic";
    case 1257:
        return u"ISO 8859-4,  Scandinavia and Baltic Rim";
    }
    return u"(Unknown ISO equivalent)";
}

Int64 KBSPace(Int64 A, Int64 B, Int64 C)
{
    Int64 product = 0;
    // Both multiplications are checked, so a product past 64 bits raises and does not wrap to a
    // wrong figure.
    if (__builtin_mul_overflow(A, B, &product) || __builtin_mul_overflow(product, C, &product))
        throw ERangeError();
    // The division drops the fraction: 8 * 512 * 2048 is 8388608, which gives 8, and a product
    // below 1048576 gives 0.
    return product / 1048576;
}

WideString GetOfficeAppVersion(const WideString& AppKey, const WideString& ExeName)
{
    // Tried from the highest number down, so with several versions installed the newest is
    // returned.
    for (const WideString version : {u"11.0", u"10.0", u"9.0"}) {
        TOrvRegistryQV registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!registry.OpenKeyReadOnly(u"\\Software\\Microsoft\\Office\\" + version + u"\\" + AppKey + u"\\InstallRoot"))
            continue;
        WideString path = registry.ReadStringDef(u"Path", u"");
        // The key may outlive the program, so the program file has to be there too; otherwise the
        // next version is tried. Path and ExeName are joined as they stand.
        if (!path.empty() && WideFileExists(path + ExeName))
            return version;
    }
    return {};
}

WideString OfficeAppVersion(TOfficeApps App)
{
    // Looked up once and kept for the rest of the run. App is the index, so the entries must stand
    // in the order of TOfficeApps.
    static const std::array<WideString, 4> versions = {
        GetOfficeAppVersion(u"Word", u"WINWORD.EXE"),
        GetOfficeAppVersion(u"Excel", u"EXCEL.EXE"),
        GetOfficeAppVersion(u"Outlook", u"OUTLOOK.EXE"),
        GetOfficeAppVersion(u"Access", u"MSACCESS.EXE"),
    };
    return versions[App];
}

bool OfficeAppInstalled(TOfficeApps App)
{
    // The merge works on .docx packages itself and needs only a desktop
    // program that shows them; asked once, as the program's start fixes it.
    static const bool WordProcessor = WordProcessorInstalled();
    if (App == oaWord)
        return WordProcessor;
    return !OfficeAppVersion(App).empty();
}

// ---- screen cursor ------------------------------------------------------------------------

namespace {

std::vector<int>& CursorStack()
{
    static std::vector<int> stack;
    return stack;
}

} // namespace

void BeginCursor(int Cursor)
{
    // The cursor in force is put on the stack before the new one is set, so nested calls unwind in
    // reverse order. Each BeginCursor needs one EndCursor.
    CursorStack().push_back(Screen()->Cursor());
    Screen()->SetCursor(Cursor);
}

THourGlass::THourGlass() { BeginCursor(crHourGlass); }

void EndCursor()
{
    std::vector<int>& stack = CursorStack();
    // An EndCursor without its BeginCursor sets the default cursor, as there is nothing on the
    // stack to go back to.
    if (stack.empty()) {
        Screen()->SetCursor(crDefault);
        return;
    }
    const int previous = stack.back();
    stack.pop_back();
    Screen()->SetCursor(previous);
}

// ---- libraries and system components -------------------------------------------------------

namespace {

// The default value of a key under HKEY_CLASSES_ROOT; empty when either is missing.
WideString ClassesRootDefault(const WideString& Key)
{
    TOrvRegistryQV registry(KEY_READ);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    if (!registry.OpenKeyReadOnly(Key))
        return {};
    return registry.ReadStringDef(u"", u"");
}

WideString InprocServerOf(const WideString& ClsIdText)
{
    return ClsIdText.empty() ? WideString() : ClassesRootDefault(u"\\CLSID\\" + ClsIdText + u"\\InprocServer32");
}

Int64 FileVersionIfExists(const WideString& FileName)
{
    // 0 stands for "no such file", which FirstProgIDVersion takes as the sign to try the next
    // name.
    if (FileName.empty() || !WideFileExists(FileName))
        return 0;
    return static_cast<Int64>(GetFullVer(FileName));
}

Int64 LibraryVersion(const WideString& Name, const WideString& StringName = {}, WideString* StringValue = nullptr)
{
    const WideString path = GetLibraryFullName(Name);
    // StringValue is also set when the library is not found, so that the caller does not keep an
    // old text.
    if (StringValue)
        *StringValue = path.empty() ? WideString() : GetVersionStringInfo(StringName, path);
    return FileVersionIfExists(path);
}

Int64 FirstProgIDVersion(std::initializer_list<const char16_t*> ProgIDs)
{
    // The first version other than 0 wins, so the order of the names is the order of preference.
    for (const char16_t* progID : ProgIDs)
        if (const Int64 version = ProgIDVersion(progID))
            return version;
    return 0;
}

} // namespace

WideString GetLibraryFullName(const WideString& Name)
{
    // Loaded without its dependencies and without running its start code, which is enough to ask
    // where the file lies.
    HMODULE library = Orv_LoadLibraryExW(Name.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!library)
        return {};
    WideString path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length = GetLibraryFileNameW(library, path.data(), static_cast<DWORD>(path.size()));
        // A length that fills the buffer means that the path was cut, so the buffer is doubled and
        // the question repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    FreeLibrary(library);
    return path;
}

WideString GetLibraryErrorMsg(const WideString& LibraryName, DWORD MessageID)
{
    // Cut to 256 characters before the trim, so that a blank left at the cut goes as well.
    WideString text = Trim(SysErrorMessage(static_cast<int>(MessageID)).substr(0, 256));
    if (text.empty())
        text = Format(u"Unspecified error (%d) from library (%s).", {static_cast<Int64>(MessageID), LibraryName});
    return text;
}

WideString GetWinInetErrorMsg(DWORD Code)
{
    return GetLibraryErrorMsg(u"wininet", Code);
}

WideString DllPathFromClsID(const TGUID& ClsID)
{
    return InprocServerOf(GUIDToString(ClsID));
}

WideString DllPathFromProgID(const WideString& ProgID)
{
    if (ProgID.empty())
        return {};
    // Goes in two steps: the ProgID's key names the class, and the class's InprocServer32 key
    // names the file. If the first is missing, InprocServerOf gets an empty text and returns one.
    return InprocServerOf(ClassesRootDefault(u"\\" + ProgID + u"\\CLSID"));
}

Int64 ProgIDVersion(const WideString& ProgID)
{
    return FileVersionIfExists(DllPathFromProgID(ProgID));
}

Int64 WinInetVersion()
{
    return LibraryVersion(u"wininet");
}

Int64 MapiVersion()
{
    return LibraryVersion(u"mapi32");
}

WideString MapiVendor()
{
    WideString vendor;
    // The version it returns is not needed here; the call is made for the text it puts into
    // vendor.
    LibraryVersion(u"mapi32", u"CompanyName", &vendor);
    return vendor;
}

Int64 CapiComVersion()
{
    return ProgIDVersion(u"CAPICOM.EncryptedData");
}

Int64 MdacVersion()
{
    return FirstProgIDVersion({u"RowPosition.RowPosition", u"RowPosition.RowPosition.1"});
}

Int64 JetOleDBVersion()
{
    return ProgIDVersion(u"Microsoft.Jet.OLEDB.4.0");
}

Int64 DaoVersion()
{
    // The name with the version number is asked first, and the plain name serves when that one
    // leads to no file.
    return FirstProgIDVersion({u"DAO.TableDef.36", u"DAO.TableDef"});
}

Int64 SqlDmoVersion()
{
    return FirstProgIDVersion({u"SQLDMO.Application.7.0", u"SQLDMO.Application"});
}

Int64 CrpeVersion()
{
    return LibraryVersion(u"Crpe32");
}

Int64 CrpeSQLVersion()
{
    return FileVersionIfExists(GetWindowsDir() + u"/Crystal/p2soledb.dll");
}

Int64 CrpeUFLVersion()
{
    return FileVersionIfExists(GetWindowsDir() + u"/Crystal/u2lcom.dll");
}

Int64 CrpeXLSVersion()
{
    return FileVersionIfExists(GetWindowsDir() + u"/Crystal/U2FXLS.DLL");
}

Int64 RpaWinetVersion(WideString& CompanyName)
{
    return LibraryVersion(u"Rpawinet", u"CompanyName", &CompanyName);
}

Int64 GetKernelVersion(WideString& ProductName)
{
    const TKernelRelease kernel = GetKernelRelease();
    ProductName = kernel.Name;
    // The kernel's three numbers fill the first three parts of the version, and the fourth is 0.
    return static_cast<Int64>(EncodeFullVer(kernel.Major, kernel.Minor, kernel.Patch, 0));
}

WideString Win32PlatformStr(Cardinal Platform)
{
    switch (Platform) {
    case 0:
        return u"Win32s";
    case 1:
        return u"Win9x";
    case 2:
        return u"NT";
    default:
        // A number without a name is shown as it is.
        return IntToStr(static_cast<Int64>(Platform));
    }
}

WideString GetSysPlatformStr()
{
    const TKernelRelease kernel = GetKernelRelease();
    return Format(u"%s %d.%d (Build %d) %s", {kernel.Name, static_cast<Int64>(kernel.Major),
                                               static_cast<Int64>(kernel.Minor), static_cast<Int64>(kernel.Patch),
                                               kernel.Release});
}

void CheckMailHandOff(TMailHandOffResult Result)
{
    // There is no default branch, so a result added to the enumeration needs its own case here, or
    // it would pass as if the message had been handed over.
    switch (Result) {
    case TMailHandOffResult::HandedOver:
        return;
    case TMailHandOffResult::NotAvailable:
        throw EOrvGeneralError(u"The mail program is not available at this time.");
    case TMailHandOffResult::AttachmentNotFound:
        throw EOrvGeneralError(u"The specified attachment was not found. No message was sent.");
    case TMailHandOffResult::AttachmentUnreadable:
        throw EOrvGeneralError(u"The specified attachment could not be opened. No message was sent.");
    case TMailHandOffResult::Failed:
        throw EOrvGeneralError(u"The mail program could not take the message.");
    }
}

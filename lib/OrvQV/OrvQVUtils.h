// The foundation library's everyday routines: one-line checks that raise the
// suite's exceptions, whole-day dates, small text helpers, file and folder
// operations that raise on failure, temporary files and folders that clean
// themselves up, shell open and process start with readable errors, locale
// names and the installed Office versions.
//
// Temporary files and folders are made at once under a fresh, unpredictable
// name (never a name that is merely free at the moment), registered, and
// deleted when their user says so or, at the latest, when the program ends:
// registered folders first (the last registered first), then files (the
// first registered first), every error ignored.
#pragma once

#include "Format.h"
#include "OrvSysUtils.h"
#include "OrvWindows.h"
#include "Guid.h"
#include "MailHandOff.h"
#include "OrvClasses.h"
#include "WinNls.h"

#include <functional>
#include <initializer_list>
#include <vector>

// ---- checks ------------------------------------------------------------------

// Raises the plain Exception with Message when Condition is false.
void Force(bool Condition, const WideString& Message);
void ForceFmt(bool Condition, const WideString& Format, std::initializer_list<TVarRec> Args);
// EOrvInternalError "Internal Error: %s not assigned." when Object is null.
void ForceAssigned(const void* Object, const WideString& Name);
// EOrvInternalError "Internal Error: File does not exist: " and the name.
void ForceFileExists(const WideString& FileName);

// ForceAssigned, then EOrvInternalError "Internal Error: %s must support %s."
// when the object does not give the interface TIntf.
template <class TIntf, class TAny>
TIntf* ForceGetInterface(TAny* Object, const WideString& Name, const WideString& InterfaceName)
{
    ForceAssigned(Object, Name);
    TIntf* intf = dynamic_cast<TIntf*>(Object);
    if (!intf)
        throw EOrvInternalError(Format(u"Internal Error: %s must support %s.", {Name, InterfaceName}));
    return intf;
}
template <class TIntf, class TAny>
void ForceInterface(TAny* Object, const WideString& Name, const WideString& InterfaceName)
{
    ForceGetInterface<TIntf>(Object, Name, InterfaceName);
}

// ---- small routines ------------------------------------------------------------

// 1 when A > B, -1 when A < B, else 0.
int CompareInts(Integer A, Integer B);
// Any 32-bit value, negative ones included; seeded once per run.
Integer RandomInteger();
// Replaces what RandomInteger draws from, so tests can choose the values; an
// empty source restores the generator. Returns the previous source.
std::function<Integer()> SetRandomIntegerSource(std::function<Integer()> Source);
// Text with every "&" doubled, so that a caption shows it literally.
WideString CleanCaption(const WideString& Text);
// Appends Separator (unless List is empty), then Item.
void ListAddItem(WideString& List, const WideString& Item, const WideString& Separator);
void ListAddNonBlankItem(WideString& List, const WideString& Item, const WideString& Separator);
WideString IntArrayAsCommaText(const std::vector<Integer>& Values);
// The key (a VK_ value) is held down at this moment; MouseIsDown for the left
// button.
bool KeyIsDown(int VirtualKey);
bool MouseIsDown();
// The effective user may administer the machine.
bool IsAdmin();
WideString Tabs(int Count);
// Only the digits 0 to 9.
WideString ExtractNumbers(const WideString& Text);
// Without any white-space character.
WideString StripSpaces(const WideString& Text);
// Non-overlapping occurrences; 0 when either is empty.
int CountWord(const WideString& Word, const WideString& Text);
// True without change when OldWord is empty or equals NewWord; replaces an
// OldWord that occurs exactly once and returns true; otherwise false.
bool UpdateUniqueNameWord(WideString& Text, const WideString& OldWord, const WideString& NewWord);
// The text before the first Delimiter, removed from Text with the delimiter.
WideString GrabTil(WideString& Text, const WideString& Delimiter, const WideString& PartName);
// RTF (IsRTF) as the text a rich edit shows for it: its lines joined with
// CR LF. Any other text comes back unchanged.
WideString RTFToPlainText(const WideString& Text);

// The component as form text (binary form stream, converted), and back: the
// text read into a new component created through the class registry.
class TComponent;
WideString ComponentToText(TComponent* Component);
TComponent* TextToComponent(const WideString& Text);

// Pushes the screen's cursor and shows Cursor; EndCursor shows the last pushed
// cursor again, or the default cursor when none is left. Calls nest.
void BeginCursor(int Cursor);
void EndCursor();

// The hourglass for the life of the scope.
class THourGlass {
public:
    THourGlass();
    ~THourGlass() { EndCursor(); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

// ---- whole-day dates -----------------------------------------------------------

// Days since 30 December 1899; 0 is no date wherever a date is shown.
// The routines below that take a date apart or make one raise ERangeError for
// a date, year or month outside the calendar (1 January 0001 to 31 December
// 9999), never a wrapped or zero part.
using TOrvDate = Integer;

// The date-time truncated toward zero (not today); ERangeError outside 32 bits.
TOrvDate GetOrvDate(TDateTime DateTime);
// The locale's short date; empty for 0.
WideString OrvDateToStr(TOrvDate Date);
// Day clamped to the month's length.
TOrvDate SafeEncodeDate(Word Year, Word Month, Word Day);
TOrvDate SafeSetDay(TOrvDate Date, Word Day);
Word GetDay(TDateTime DateTime);
Word GetMonth(TDateTime DateTime);
Word GetYear(TDateTime DateTime);
// The year moved, the day clamped, the time of day kept.
TDateTime IncYear(int Years, TDateTime DateTime);
TOrvDate DIncYear(TOrvDate Date, int Years);
TOrvDate DIncMonth(TOrvDate Date, int Months);
// Both raise ERangeError instead of wrapping.
TOrvDate DIncWeek(TOrvDate Date, int Weeks);
TOrvDate DIncDay(TOrvDate Date, int Days);
TOrvDate FirstOfMonth(TDateTime DateTime);
TOrvDate LastOfMonth(TDateTime DateTime);
TOrvDate FirstOfYear(TDateTime DateTime);
// (year * 12 + month) of First minus that of Second; days are ignored.
int RealMonthDiff(TDateTime First, TDateTime Second);

// ---- text comparison -------------------------------------------------------------

enum TDbCompareOption { dcoCaseInsensitive = 1, dcoPartial = 2 };
using TDbCompareOptions = unsigned;
// With dcoPartial, A is first cut to B's length (a prefix test); then the
// locale's comparison, case-insensitive with dcoCaseInsensitive. <0, 0, >0.
int DbCompareString(const WideString& A, const WideString& B, TDbCompareOptions Options);

// ---- files and folders -------------------------------------------------------------

// The folder with a trailing "/"; without one.
WideString MakePath(const WideString& Folder);
WideString MakeDir(const WideString& Folder);
// The name without folder and extension.
WideString ExtractFileRoot(const WideString& FileName);
// The name as the file system spells it, or Path unchanged when nothing is found.
WideString FindFileName(const WideString& Path);
// The full path with every element as the file system spells it; empty for empty.
WideString GetExpandedFileName(const WideString& Path);
// Clears the read-only attribute of an existing file or folder.
void UndoReadOnlyIfExists(const WideString& Path);
// On failure clears the read-only attribute and tries once more.
void ForceDeleteFile(const WideString& FileName);
void ForceDeleteFileIfExists(const WideString& FileName);
// Deletes an existing Target first.
void ForceCopyFile(const WideString& Source, const WideString& Target);
// EOrvGeneralError "Could not create %s" on failure.
void OrvForceDirectories(const WideString& Folder);
// One shell file operation; From and To are single names or lists separated
// by U+0000. A failure or an aborted operation raises the silent abort.
void OrvShFileOp(Cardinal Operation, const WideString& From, const WideString& To, Word Flags,
                 const WideString& ProgressTitle);
void ShDeleteItem(const WideString& Path, Word Flags, const WideString& ProgressTitle);

// Folder listings; each adds "/" to Folder first and raises the general
// error "Directory \"%s\" doesn't exist." (with that folder) for a folder
// that does not exist.
// Clears List and adds Folder + name of every subfolder whose name does not
// begin with ".".
void GetDirsInPath(const WideString& Folder, TOrvStrings* List);
// Adds Folder + name of every entry matching Mask that is not a folder; with
// Recursive the same in every subfolder (GetDirsInPath), depth first, in the
// order the file system lists them.
void AddFilesInPath(const WideString& Folder, TOrvStrings* List, const WideString& Mask, bool Recursive);
// Clears List and adds the files within one update of the list.
void GetFilesInPath(const WideString& Folder, TOrvStrings* List, const WideString& Mask, bool Recursive);

// With a trailing "/".
WideString WideGetTempPath();
WideString WideGetComputerName();
WideString WideGetUserName();
WideString GetExeFileName();
// The program's folder with a trailing "/".
WideString GetExePath();
// Empty when the folder is unknown.
WideString GetSpecialDir(int CSIDL);
// The personal folder; when there is none, "Documents" in the home folder,
// created when missing.
WideString GetMyDocumentsDir();

// The system's configuration folder (/etc), without a trailing "/".
WideString GetWindowsDir();

// Folder is a folder, or this marker for the temporary folder.
inline constexpr WideStringView TempPathMarker = u"**WideGetTempPath**";
// Creates the folder when missing, then creates a new empty file
// Folder + Prefix + "-" + random hexadecimal digits + Ext (Ext with its dot)
// under a name no file had, and returns the name.
WideString GetTempFileWithExt(const WideString& Ext, const WideString& Folder, const WideString& Prefix);
// The same, but the file stays open for reading and writing (the handle is
// returned, the name put into Name) and, with a Template handle, takes that
// file's permission bits (CreateFileW's template file), so a copy written
// into it keeps its source's.
HANDLE CreateTempFileWithExt(const WideString& Ext, const WideString& Folder, const WideString& Prefix,
                             WideString& Name, HANDLE Template = 0);

// A new empty file "tmp-....Ext" in the temporary folder, deleted at the end.
WideString GetGarbageCollectedTempFile(const WideString& Ext);
// A new folder "Temp" + a random number + "/" in the temporary folder,
// private to the user (mode 0700), deleted with its contents at the end.
WideString CreateGarbageCollectedTempPath();
// Deletes the folder with its contents now and forgets it; never raises.
void DeleteGarbageCollectedFolder(const WideString& Folder);
// The folder Name + "/" in the temporary folder, made when missing, when it is
// a folder (not a link) of the user's own with mode 0700; otherwise, as the
// shared temporary folder lets anyone plant that name, a new private folder
// Name + "-" + random characters + "/", the same one for the rest of the run.
WideString UserTempFolder(const WideString& Name);

// ---- shell and processes -------------------------------------------------------------

// Opens through the shell; CheckShellExecute judges the result.
void WideShellExecute(const WideString& Operation, const WideString& FileName, const WideString& Parameters,
                      const WideString& Directory, int ShowCmd);
void ShellOpenFile(const WideString& FileName, const WideString& Parameters, const WideString& Directory,
                   int ShowCmd);
// Above 32 is success; the shell's known codes raise EOrvGeneralError with
// their text, any other code EOrvInternalError.
void CheckShellExecute(std::intptr_t Code, const WideString& Operation, const WideString& FileName);
// Starts the command line (no application name, no inherited handles, this
// process's environment and folder); failure raises the OS error. The caller
// owns the handles.
void StartProcess(const WideString& CommandLine, DWORD StartFlags, Word ShowWindow,
                  PROCESS_INFORMATION& ProcessInfo, DWORD CreationFlags);
// Starts the program file directly (never through a shell or the desktop's
// opener), without arguments, in Folder, and does not wait for it; its end is
// collected in the background. A program that cannot start raises
// EOrvGeneralError naming it and the system's reason.
void StartProgram(const WideString& Program, const WideString& Folder);

// ---- locale, disks and Office -----------------------------------------------------------

// The locale text, "???" when there is none.
WideString GetLocaleString(LCID Locale, LCTYPE LCType);
// English language name + " (" + English country name + ")".
WideString GetEngLocaleName(LCID Locale);
WideString IsoCodePage(Cardinal CodePage);
// A * B * C / 2^20 in 64 bits; ERangeError on overflow.
Int64 KBSPace(Int64 A, Int64 B, Int64 C);

enum TOfficeApps { oaWord, oaExcel, oaOutlook, oaAccess };
// "11.0", "10.0", "9.0" or empty: the first version whose HKEY_LOCAL_MACHINE
// "Software\Microsoft\Office\<version>\<AppKey>\InstallRoot" value "Path"
// followed by ExeName is an existing file.
WideString GetOfficeAppVersion(const WideString& AppKey, const WideString& ExeName);
// Looked up once per run, on first use.
WideString OfficeAppVersion(TOfficeApps App);
bool OfficeAppInstalled(TOfficeApps App);

// ---- libraries and system components -------------------------------------------------------

// The full path of a library as the loader finds it; empty when it cannot be
// loaded. Nothing of the library runs.
WideString GetLibraryFullName(const WideString& Name);
// The system's text for MessageID (at most 256 characters, trimmed), or
// "Unspecified error (%d) from library (%s)." when it has none. Libraries here
// carry no message tables of their own, so only the system's table is asked.
WideString GetLibraryErrorMsg(const WideString& LibraryName, DWORD MessageID);
WideString GetWinInetErrorMsg(DWORD Code);

// The default value of HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32": the
// library that serves the class; empty when the class is not registered.
WideString DllPathFromClsID(const TGUID& ClsID);
// The same for the class the ProgID's "CLSID" value names.
WideString DllPathFromProgID(const WideString& ProgID);

// The versions of system components the suite reports on, as full versions
// (see OrvQVVerUtils.h); 0 when the component is absent. The components are
// looked for where the suite's own platform would register them (the
// libraries by name, the classes under HKEY_CLASSES_ROOT); none of them is
// part of this system, so they report 0 unless someone installs one.
Int64 ProgIDVersion(const WideString& ProgID);
Int64 WinInetVersion();
Int64 MapiVersion();
WideString MapiVendor();
Int64 CapiComVersion();
Int64 MdacVersion();
Int64 JetOleDBVersion();
Int64 DaoVersion();
Int64 SqlDmoVersion();
Int64 CrpeVersion();
Int64 CrpeSQLVersion();
Int64 CrpeUFLVersion();
Int64 CrpeXLSVersion();
Int64 RpaWinetVersion(WideString& CompanyName);
// The running kernel's release as a full version (major, minor, patch, 0);
// ProductName becomes the kernel's name.
Int64 GetKernelVersion(WideString& ProductName);

// 0 "Win32s", 1 "Win9x", 2 "NT", any other number as digits.
WideString Win32PlatformStr(Cardinal Platform);
// "%s %d.%d (Build %d) %s": the kernel's name, major and minor number, patch
// number and whole release text.
WideString GetSysPlatformStr();

// Raises the user's error for a mail hand-off that did not reach a mail
// program; returns when it was handed over.
void CheckMailHandOff(TMailHandOffResult Result);

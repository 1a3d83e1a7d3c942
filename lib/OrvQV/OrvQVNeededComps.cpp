/*
 * Keeps a table of four system components with the versions found at run time, tells whether the
 * ones picked by a bit mask are new enough, and writes a text report about the machine. The table
 * is built on the first call of NeededComps, and the check, the download path update and the
 * report then share that one vector, so an edit through the returned reference reaches them too.
 * The report also depends on state set before it runs: the program list and the database name with
 * its flag.
 */
#include "OrvQVNeededComps.h"

#include "Clock.h"
#include "CodePageApi.h"
#include "DateTimeText.h"
#include "EngineVersion.h"
#include "Format.h"
#include "Forms.h"
#include "Inet.h"
#include "Locales.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "SystemInfo.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvQVNeededComps, SProgramRequires, "This program requires %s.\r\nYou can download it from %s");
ORV_RESOURCESTRING(OrvQVNeededComps, SInternetLibraryName, "libcurl 7.85 or newer (libcurl4)");
ORV_RESOURCESTRING(OrvQVNeededComps, SMailHandOffName, "Desktop mail hand-off (xdg-email)");
ORV_RESOURCESTRING(OrvQVNeededComps, SCertificateLibraryName, "OpenSSL 3.0 or newer");
ORV_RESOURCESTRING(OrvQVNeededComps, SDatabaseEngineName, "SQLite 3.31 or newer");
} // namespace

namespace {

constexpr WideStringView Separator = u"-------------------------------------";

WideString GSysInfoDatabase;
bool GSysInfoShowNone = false;

// The running program heads the list.
std::vector<WideString>& SysInfoApplications()
{
    static std::vector<WideString> Files{GetExeFileName()};
    return Files;
}

Cardinal MajorMinor(Cardinal Major, Cardinal Minor)
{
    // The packing lets a plain integer comparison order versions: 3.31 becomes 0x0003001F, above
    // 3.7 at 0x00030007. Minor must stay below 65536, or it would spill into the major half.
    return (Major << 16) | Minor;
}

// The mail hand-off is a program on the search path; it has no version of
// its own to read, so being there counts as 1.0.
Int64 MailHandOffVersion()
{
    const char* Path = std::getenv("PATH");
    std::stringstream Folders(Path != nullptr ? Path : "/usr/bin:/bin");
    std::string Folder;
    // Folders are tried in search order and the first executable match ends the loop. An empty
    // entry is skipped; without that test it would look for /xdg-email in the root folder.
    while (std::getline(Folders, Folder, ':'))
        if (!Folder.empty() && access((Folder + "/xdg-email").c_str(), X_OK) == 0)
            return EncodeFullVer(1, 0, 0, 0);
    // Zero decodes to version 0.0, which is below the row's minimum of 1.0, so a missing program
    // fails the check.
    return 0;
}

std::vector<TNeededComp> MakeTable()
{
    struct TRowSource {
        const char16_t* Code;
        PResStringRec DisplayName;
        Int64 FullVersion;
        Cardinal MinVersion;
        const char16_t* DownloadBase;
    };
    // The order must match TNeededCompRow, because callers select rows by position: DB at index 3
    // answers to mask bit 0x8.
    const TRowSource Sources[] = {
        {u"INET", &SInternetLibraryName, InternetLibraryFullVersion(), MajorMinor(7, 85),
         u"https://curl.se/download.html"},
        {u"MAIL", &SMailHandOffName, MailHandOffVersion(), MajorMinor(1, 0),
         u"your distribution's packages (xdg-utils)."},
        {u"CRYPT", &SCertificateLibraryName, TlsLibraryFullVersion(), MajorMinor(3, 0),
         u"your distribution's packages (libssl3)."},
        {u"DB", &SDatabaseEngineName, DatabaseEngineFullVersion(), MajorMinor(3, 31),
         u"your distribution's packages (libsqlite3-0)."},
    };
    std::vector<TNeededComp> Rows;
    for (const TRowSource& Source : Sources) {
        TNeededComp Row;
        Row.Code = Source.Code;
        // The name is loaded once and kept in the row, while the sentence around it is loaded at
        // each message.
        Row.DisplayName = WideLoadResString(Source.DisplayName);
        Row.FullVersion = Source.FullVersion;
        Row.MinVersion = Source.MinVersion;
        Row.DownloadBase = Source.DownloadBase;
        Word Major, Minor, Release, Build;
        // The check compares major and minor alone, so 7.85.1 counts as 7.85. Release and build
        // stay in FullVersion for the report.
        DecodeFullVer(Row.FullVersion, Major, Minor, Release, Build);
        Row.CurrentVersion = MajorMinor(Major, Minor);
        Rows.push_back(Row);
    }
    return Rows;
}

WideString Number(Int64 Value)
{
    return Utf8ToUtf16(std::to_string(Value));
}

// The value of one "Key=Value" line of a system file such as /etc/os-release.
std::string FileValue(const char* FileName, const std::string& Key)
{
    std::ifstream File(FileName);
    std::string Line;
    // The key must start the line and be followed by the equals sign, so LANG does not match a
    // LANGUAGE line. The first match wins; a file that cannot be opened gives an empty text.
    while (std::getline(File, Line))
        if (Line.rfind(Key + "=", 0) == 0) {
            std::string Value = Line.substr(Key.size() + 1);
            // One pair of surrounding quotes is removed. The size test keeps a lone quote from
            // being taken as both the opening and the closing one.
            if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"')
                Value = Value.substr(1, Value.size() - 2);
            return Value;
        }
    return {};
}

// Kilobytes of a /proc/meminfo line.
Int64 MemInfo(const std::string& Key)
{
    std::ifstream File("/proc/meminfo");
    std::string Name;
    Int64 Value = 0;
    std::string Unit;
    // The reading relies on name, number and unit standing on every line up to the wanted one. A
    // key that is not found gives 0.
    while (File >> Name >> Value >> Unit)
        if (Name == Key + ":")
            return Value;
    return 0;
}

void AddDiskLines(TOrvStrings* Lines, const WideString& Folder, const WideString& TotalLabel,
                  const WideString& FreeLabel)
{
    struct statvfs Info{};
    // A folder that cannot be queried costs one line of explanation, and the rest of the report
    // still follows.
    if (statvfs(Utf16ToUtf8(Folder).c_str(), &Info) != 0) {
        Lines->Add(u"Can not determine free space on: " + Folder);
        return;
    }
    const Int64 Block = static_cast<Int64>(Info.f_frsize);
    // Block counts are in units of f_frsize, and the product is formed before the shift: 26214400
    // blocks of 4096 bytes give 102400 MB.
    Lines->Add(TotalLabel + u" (" + Folder + u") = " + Number(static_cast<Int64>(Info.f_blocks) * Block >> 20) +
               u" MB");
    // f_bavail counts what an ordinary user may fill, so blocks reserved for root are not shown as
    // free.
    Lines->Add(FreeLabel + u" = " + Number(static_cast<Int64>(Info.f_bavail) * Block >> 20) + u" MB");
}

// The locale the system sets up for every user: LANG of the system's locale
// settings, where the distribution keeps them; English (United States) as
// for a user without one.
LCID SystemLocale()
{
    for (const char* FileName : {"/etc/locale.conf", "/etc/default/locale"})
        if (const LCID Locale = LocaleFromPosixName(FileValue(FileName, "LANG")); Locale != 0)
            return Locale;
    return 0x0409;
}

WideString LocaleLine(const WideString& Label, LCID Locale)
{
    // The name stays empty for a locale that is not in the table, and the line then shows just the
    // number, in decimal: 0x0409 appears as 1033.
    WideString Name;
    if (const TLocaleData* Data = FindLocale(Locale))
        Name = WideString(Data->EnglishLanguageName) + u" (" + Data->EnglishCountryName + u")";
    return Label + Number(Locale) + u": " + Name;
}

// The sort order of the report is left out: the locales carry no sort name.
void AddLocaleLines(TOrvStrings* Lines)
{
    const LCID System = SystemLocale();
    const LCID User = GetUserDefaultLCID();
    Lines->Add(LocaleLine(u"System Locale ID = ", System));
    if (User != System)
        Lines->Add(LocaleLine(u"User Locale ID = ", User));
}

} // namespace

std::vector<TNeededComp>& NeededComps()
{
    // The static is filled once, so a component installed while the program runs is not noticed
    // until the next start.
    static std::vector<TNeededComp> Table = MakeTable();
    return Table;
}

// MakeTable leaves InstallerFile empty, so a row keeps its own download hint until a caller names
// an installer for it. The message joins the base and the file name directly, so Url must end with
// its separator.
void UpdateDownloadPath(const WideString& Url)
{
    for (TNeededComp& Row : NeededComps())
        if (!Row.InstallerFile.empty())
            Row.DownloadBase = Url;
}

bool NeededComponentsExist(Word Mask)
{
    const std::vector<TNeededComp>& Rows = NeededComps();
    // Mask has 16 bits, hence the second bound. Mask 0x5 checks rows 0 and 2.
    for (std::size_t Row = 0; Row < Rows.size() && Row < 16; ++Row) {
        if ((Mask & (1u << Row)) == 0 || Rows[Row].CurrentVersion >= Rows[Row].MinVersion)
            continue;
        MessageBoxW(nullptr,
                    Format(WideLoadResString(&SProgramRequires),
                           {Rows[Row].DisplayName, Rows[Row].DownloadBase + Rows[Row].InstallerFile}),
                    Application()->Title(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void SetSysInfoDBInfo(const WideString& FileName, bool ShowNone)
{
    // ShowNone matters just when FileName is empty: it chooses between a "(None)" line and no
    // database section.
    GSysInfoDatabase = FileName;
    GSysInfoShowNone = ShowNone;
}

void AddSysInfoApplication(const WideString& FileName)
{
    std::vector<WideString>& Files = SysInfoApplications();
    // Names are compared exactly, so the same file given under two spellings of its path is listed
    // twice.
    if (std::find(Files.begin(), Files.end(), FileName) == Files.end())
        Files.push_back(FileName);
}

void GetSysInfo(TOrvStrings* Lines)
{
    Lines->Clear();
    for (const WideString& File : SysInfoApplications())
        Lines->Add(ExtractFileRoot(File) + u": " +
                   (WideFileExists(File) ? FullVerToStr(GetFullVer(File), 2) : WideString(u"(Not Installed)")));
    Lines->Add(WideString(Separator));
    if (!GSysInfoDatabase.empty()) {
        Lines->Add(u"Database: " + GSysInfoDatabase);
        Lines->Add(WideString(Separator));
    } else if (GSysInfoShowNone) {
        Lines->Add(u"Database: (None)");
        Lines->Add(WideString(Separator));
    }
    const TKernelRelease Kernel = GetKernelRelease();
    Lines->Add(u"OS = " + GetSysPlatformStr());
    Lines->Add(u"Kernel = " + Kernel.Name + u" " + Number(Kernel.Major) + u"." + Number(Kernel.Minor) + u"." +
               Number(Kernel.Patch) + u" (" + Kernel.Release + u")");
    Lines->Add(u"Distribution = " + Utf8ToUtf16(FileValue("/etc/os-release", "PRETTY_NAME")));
    // getenv gives null for an unset variable, so an empty text takes its place.
    const char* Desktop = std::getenv("XDG_CURRENT_DESKTOP");
    Lines->Add(u"Desktop = " + Utf8ToUtf16(Desktop != nullptr ? Desktop : ""));
    const TSize Screen = WidgetSet().GetScreenSize();
    Lines->Add(u"Screen = " + Number(Screen.cx) + u" x " + Number(Screen.cy));
    Lines->Add(u"Administrator = " + WideString(IsUserAnAdmin() ? u"True" : u"False"));
    Lines->Add(u"Computer Name = " + WideGetComputerName() + u" (" + WideGetUserName() + u")");
    AddLocaleLines(Lines);
    Lines->Add(u"ANSI Code Page = " + Number(GetACP()) + u",  " + IsoCodePage(GetACP()));
    Lines->Add(u"System Time = " + DateTimeToStr(Now()));
    Lines->Add(WideString(Separator));
    const Int64 Total = MemInfo("MemTotal");
    const Int64 Avail = MemInfo("MemAvailable");
    Lines->Add(u"Total Physical Memory: " + Number(Total >> 10) + u" MB");
    Lines->Add(u"Avail Physical Memory: " + Number(Avail >> 10) + u" MB");
    // Multiplying before dividing keeps the integer percentage: 16000000 kB in total with 4000000
    // available gives 75. The test on Total avoids a division by zero when the memory figures
    // could not be read.
    Lines->Add(u"Memory Load: " + Number(Total > 0 ? (Total - Avail) * 100 / Total : 0) + u"%");
    // The system's file system, and the database's when it lies on another one.
    struct stat SystemInfo{}, DatabaseInfo{};
    const WideString DatabaseFolder = GSysInfoDatabase.empty() ? WideString() : WideExtractFilePath(GSysInfoDatabase);
    const bool DatabaseKnown = !DatabaseFolder.empty() && stat(Utf16ToUtf8(DatabaseFolder).c_str(), &DatabaseInfo) == 0;
    if (!DatabaseFolder.empty()) {
        Lines->Add(WideString(Separator));
        AddDiskLines(Lines, DatabaseFolder, u"Total HD Space", u"Free HD Space");
    }
    // The root section is dropped when both stat calls succeed and report the same device, since
    // the database section has then already shown that file system. In any other case it is
    // written.
    if (stat("/", &SystemInfo) != 0 || !DatabaseKnown || SystemInfo.st_dev != DatabaseInfo.st_dev) {
        Lines->Add(WideString(Separator));
        AddDiskLines(Lines, u"/", u"Total System HD Space", u"Free System HD Space");
    }
    Lines->Add(WideString(Separator));
    for (const TNeededComp& Row : NeededComps())
        Lines->Add(Row.Code + u"\t(" + FullVerToStr(Row.FullVersion, 0) + u")");
    Lines->Add(WideString(Separator));
    Lines->Add(u"Word=" + OfficeAppVersion(oaWord));
    Lines->Add(u"Excel=" + OfficeAppVersion(oaExcel));
    Lines->Add(u"Outlook=" + OfficeAppVersion(oaOutlook));
    Lines->Add(u"Access=" + OfficeAppVersion(oaAccess));
    Lines->Add(WideString(Separator));
}

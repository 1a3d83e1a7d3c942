/*
 * Writes and removes what ties installed programs to the desktop: document types, icons, default
 * applications, menu groups and shortcuts, and runs programs so that they register themselves. The
 * public functions work out paths and text and hand them to small file helpers, which go through
 * the open TSystemFileStage for a path if there is one and to the disk otherwise. A changed MIME
 * package is followed by UpdateMimeDatabase, whose work a TMimeDatabaseBatch can put off. The
 * batch depth, the dirty flags, the picture cache and the file to delete at exit are shared by the
 * whole process.
 */
#include "OrvQVSetupUtils.h"

#include "ElfSections.h"
#include "FileIdentity.h"
#include "OrvClasses.h"
#include "OrvSystem.h"
#include "OrvQVProcessWait.h"
#include "OrvQVSetupFolders.h"
#include "OrvQVUtils.h"
#include "OrvSetupStage.h"
#include "OrvSysUtils.h"
#include "ResourceFiles.h"
#include "UnicodeText.h"

#include <sys/stat.h>

#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {
ORV_RESOURCESTRING(OrvQVSetupUtils, SExtPeriod, "FileExt can not contain a period.");
ORV_RESOURCESTRING(OrvQVSetupUtils, SExtSlash, "FileExt can not contain a slash.");
ORV_RESOURCESTRING(OrvQVSetupUtils, SExtSpace, "FileExt can not contain a space.");
ORV_RESOURCESTRING(OrvQVSetupUtils, SDocument, "Document");
ORV_RESOURCESTRING(OrvQVSetupUtils, SBadCommandFormat, "The command \"%s\" can not be written as a desktop entry.");

constexpr const char* DefaultsSection = "[Default Applications]";

// Ext is given without its dot. It becomes part of file names, of a MIME type and of a glob
// pattern, so these characters would change the meaning of all three.
void CheckExt(const WideString& Ext)
{
    Force(Ext.find(u'.') == WideString::npos, WideLoadResString(&SExtPeriod));
    Force(Ext.find(u'/') == WideString::npos && Ext.find(u'\\') == WideString::npos, WideLoadResString(&SExtSlash));
    Force(Ext.find(u' ') == WideString::npos, WideLoadResString(&SExtSpace));
}

// A null Written means the caller keeps no record. A file is listed once, however many shortcuts
// or types share it.
void Note(TOrvStrings* Written, const WideString& File)
{
    if (Written != nullptr && Written->IndexOf(File) < 0)
        Written->Add(File);
}

// Written whole into a new file beside the target, then renamed over it; a
// file under an open stage is written there (OrvSetupStage.h).
void WriteTextFile(const WideString& FileName, const std::string& Text, mode_t Mode)
{
    if (TSystemFileStage* stage = TSystemFileStage::For(FileName)) {
        stage->WriteFile(FileName, Text, Mode);
        return;
    }
    OrvForceDirectories(WideExtractFilePath(FileName));
    const std::string target = Utf16ToUtf8(FileName);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and readers see either the old file or the whole new one.
    const std::string temporary = target + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << Text;
        // Closing flushes the buffer, so a full disk shows in the stream's state before the old
        // file is replaced.
        out.close();
        if (!out)
            throw EOrvGeneralError(u"Could not write " + FileName);
    }
    // The mode is set before the rename, so the file never stands under its final name with
    // another one.
    chmod(temporary.c_str(), Mode);
    if (std::rename(temporary.c_str(), target.c_str()) != 0)
        throw EOrvGeneralError(u"Could not write " + FileName);
}

// On disk a missing file reads as empty text, which SetDefaultApplication takes as a list without
// lines.
std::string ReadTextFile(const WideString& FileName)
{
    if (const TSystemFileStage* stage = TSystemFileStage::For(FileName))
        return stage->ReadFile(FileName);
    std::ifstream in(Utf16ToUtf8(FileName), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileIsThere(const WideString& FileName)
{
    const TSystemFileStage* stage = TSystemFileStage::For(FileName);
    return stage != nullptr ? stage->FileExists(FileName) : WideFileExists(FileName);
}

void DeleteIfThere(const WideString& FileName)
{
    if (TSystemFileStage* stage = TSystemFileStage::For(FileName))
        stage->DeleteFile(FileName);
    else if (WideFileExists(FileName))
        ForceDeleteFile(FileName);
}

// DeleteProgramGroupShortcut takes true as the sign that the group's last shortcut is gone.
bool RemoveFolderIfEmpty(const WideString& Folder)
{
    if (TSystemFileStage* stage = TSystemFileStage::For(Folder))
        return stage->RemoveFolderIfEmpty(Folder);
    return WideDirectoryExists(Folder) && WideRemoveDir(Folder);
}

// Works byte by byte on UTF-8, where the bytes of a longer character never equal an ASCII one. The
// result fits both element text and attributes in double quotes.
std::string XmlText(const WideString& Text)
{
    std::string out;
    for (const char c : Utf16ToUtf8(Text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A value of a desktop entry: backslash and line breaks escaped.
std::string EntryValue(const WideString& Text)
{
    // A raw line break would end the value and let the rest be read as a further key.
    std::string out;
    for (const char c : Utf16ToUtf8(Text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line: quoted when it holds a character the line
// reserves, with the characters that quoting reserves escaped; a per cent
// sign doubled, as field codes use it.
std::string ExecArgument(const WideString& Argument)
{
    const std::string text = Utf16ToUtf8(Argument);
    // Empty text is quoted too, or the argument would vanish from the line. As an example,
    // /opt/Orv Sync/50% becomes "/opt/Orv Sync/50%%", quoted for its blank.
    const bool quote = text.empty() || text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string out;
    for (const char c : text) {
        if (c == '%')
            out += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += std::string("\\") + c;
        else
            out += c;
    }
    return quote ? "\"" + out + "\"" : out;
}

// The arguments of a command format, split at blanks outside double quotes;
// the quotes only group.
std::vector<WideString> SplitCommandFormat(const WideString& Format)
{
    std::vector<WideString> arguments;
    WideString current;
    // any tells an argument that has begun from a run of blanks. A quote sets it as well, so ""
    // yields an empty argument while two blanks in a row yield none. A quote left open reaches to
    // the end of the format.
    bool quoted = false, any = false;
    for (const WideChar c : Format) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any)
                arguments.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        arguments.push_back(current);
    return arguments;
}

// The Exec line of CommandFormat: "%0:s" becomes the program, "%1:s" the
// field code of one file. The field code may not stand inside quotes, so the
// text around it must need none.
std::string ExecLine(const WideString& CommandFormat, const WideString& Exe)
{
    std::string line;
    for (const WideString& argument : SplitCommandFormat(CommandFormat)) {
        std::string part;
        if (const std::size_t file = argument.find(u"%1:s"); file != WideString::npos) {
            // The 4 is the length of "%1:s". For /f=%1:s, before is "/f=" and after is empty, and
            // the part becomes /f=%f.
            const WideString before = argument.substr(0, file), after = argument.substr(file + 4);
            const std::string head = ExecArgument(before), tail = ExecArgument(after);
            // ExecArgument quotes any text that holds a quote, so a leading quote in its result
            // means that quoting was needed. Empty text would come back as a quoted pair, hence
            // the checks for empty here and below.
            if ((!before.empty() && head.front() == '"') || (!after.empty() && tail.front() == '"'))
                throw EOrvGeneralError(WideFormat(WideLoadResString(&SBadCommandFormat), {CommandFormat}));
            part = (before.empty() ? "" : head) + "%f" + (after.empty() ? "" : tail);
        } else {
            // The program's path goes in before ExecArgument runs, so its blanks and per cent
            // signs are quoted and doubled with the rest of the argument.
            WideString text = argument;
            for (std::size_t at; (at = text.find(u"%0:s")) != WideString::npos;)
                text.replace(at, 4, Exe);
            part = ExecArgument(text);
        }
        line += (line.empty() ? "" : " ") + part;
    }
    return line;
}

WideString IconsDir(bool Common, const char16_t* Context)
{
    return SetupShareDir(Common) + u"/icons/hicolor/48x48/" + Context;
}

// The program's own picture written as an icon file; nothing when the
// program has none.
bool WriteProgramIcon(const WideString& Exe, const WideString& IconFile)
{
    const std::vector<Byte> picture = ProgramPicture(Exe);
    // An empty picture leaves an existing icon file as it is, and the callers then do not note the
    // file.
    if (picture.empty())
        return false;
    WriteTextFile(IconFile, std::string(picture.begin(), picture.end()), 0644);
    return true;
}

// Registrations made while a batch is open update each MIME database once,
// when the last batch closes.
int GMimeBatchDepth = 0;
// Index 0 is the user's own database, index 1 the common one.
bool GMimeDirty[2] = {false, false};

WideString MimeRoot(bool Common)
{
    return SetupShareDir(Common) + u"/mime";
}

// The folder of desktop entries whose document types the system caches.
WideString ApplicationsDir(bool Common)
{
    return SetupShareDir(Common) + u"/applications";
}

// The cache rebuilds of a MIME database folder (and, for every user, of its
// desktop entries' document types) started, to be waited for together.
// The database is the desktop's cache of the packages: a system without the
// tool reads none, and the package itself is in place.
void StartCacheUpdates(bool Common, std::vector<std::unique_ptr<TStartedProcess>>& Started)
{
    std::vector<WideString> commands{u"update-mime-database " + QuotedArgument(MimeRoot(Common))};
    // A user's entries are read without a cache of their types.
    if (Common && WideDirectoryExists(ApplicationsDir(true)))
        commands.push_back(u"update-desktop-database " + QuotedArgument(ApplicationsDir(true)));
    for (const WideString& command : commands) {
        // The commands are started without waiting, so they run side by side. Only an EOSError
        // from starting is swallowed; a tool that starts and then fails is reported by
        // WaitForCacheUpdates.
        try {
            Started.push_back(std::make_unique<TStartedProcess>(command, SetupStartFlags, SetupShowWindow));
        } catch (const EOSError&) {
        }
    }
}

void WaitForCacheUpdates(std::vector<std::unique_ptr<TStartedProcess>>& Started)
{
    // Each is waited for before the first failure is raised.
    DWORD failed = 0;
    WideString failedCommand;
    for (const auto& process : Started)
        if (const DWORD code = process->Wait(false); code != 0 && failed == 0) {
            // The command line is taken now because the process objects are released before the
            // failure is raised. Later failures are waited for but not reported.
            failed = code;
            failedCommand = process->CommandLine();
        }
    Started.clear();
    if (failed != 0)
        RaiseProcessFailed(failedCommand, failed);
}

void RunUpdateMimeDatabase(bool Common)
{
    std::vector<std::unique_ptr<TStartedProcess>> started;
    StartCacheUpdates(Common, started);
    WaitForCacheUpdates(started);
}

// Call this after the package file has been written or deleted, since the rebuild reads the
// packages. An open stage comes first, even inside a batch; next an open batch only marks the
// database; otherwise the tools run and are waited for here.
void UpdateMimeDatabase(bool Common)
{
    if (TSystemFileStage* stage = TSystemFileStage::For(MimeRoot(Common))) {
        stage->RebuildMimeDatabase(MimeRoot(Common));
        if (Common)
            stage->RebuildDesktopDatabase(ApplicationsDir(true));
    } else if (GMimeBatchDepth > 0)
        GMimeDirty[Common ? 1 : 0] = true;
    else
        RunUpdateMimeDatabase(Common);
}

// The common list lies beside the desktop entries, but a user's list lies in the configuration
// folder and not in the share folder.
WideString MimeAppsList(bool Common)
{
    return Common ? ApplicationsDir(true) + u"/mimeapps.list" : GetUserConfigDir() + u"/mimeapps.list";
}

// Sets (or with an empty Entry removes) the default of MimeType in the
// file's "[Default Applications]" section, keeping every other line.
void SetDefaultApplication(const WideString& ListFile, const std::string& MimeType, const std::string& Entry,
                           const std::string& OnlyIfEntry)
{
    // OnlyIfEntry guards a default that has passed to another program: when it is not empty, a
    // line for MimeType naming anything else is kept. Unregistering passes the entry being
    // removed; registering passes nothing and so takes the default over.
    std::istringstream in(ReadTextFile(ListFile));
    std::vector<std::string> lines;
    std::string line;
    bool inDefaults = false, done = false;
    int defaultsAt = -1;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // The section ends here without a line for the type, so the new line goes in before
            // the next header.
            if (inDefaults && !done && !Entry.empty()) {
                lines.push_back(MimeType + "=" + Entry);
                done = true;
            }
            inDefaults = line == DefaultsSection;
            if (inDefaults)
                defaultsAt = static_cast<int>(lines.size());
        } else if (inDefaults && line.rfind(MimeType + "=", 0) == 0) {
            // The prefix includes the equals sign, so a type ending in "orv-ab" is not taken for
            // one ending in "orv-a".
            if (!OnlyIfEntry.empty() && line != MimeType + "=" + OnlyIfEntry) {
                lines.push_back(line);
                done = true;
                continue;
            }
            if (!Entry.empty())
                lines.push_back(MimeType + "=" + Entry);
            // With an empty Entry nothing was added above, and skipping the line is what removes
            // it.
            done = true;
            continue;
        }
        lines.push_back(line);
    }
    if (!done && !Entry.empty()) {
        // Two cases are left: the file has no such section, which needs its header first, or the
        // section is the last one and its end is the end of the file. A section followed by
        // another was completed in the loop.
        if (defaultsAt < 0 || inDefaults) {
            if (defaultsAt < 0)
                lines.push_back(DefaultsSection);
            lines.push_back(MimeType + "=" + Entry);
        }
    }
    // Removing a default from a list that does not exist must not leave an empty file behind.
    if (lines.empty() && !FileIsThere(ListFile))
        return;
    std::string text;
    for (const std::string& each : lines)
        text += each + "\n";
    WriteTextFile(ListFile, text, 0644);
}

// Lower case makes "Abc" and "abc" share the file orv-abc.desktop. The bare name without a folder
// is also what mimeapps.list holds.
std::string EntryName(const WideString& Ext)
{
    return "orv-" + Utf16ToUtf8(Orv_WideLowerCase(Ext)) + ".desktop";
}

// The desktop merges the files of applications-merged into its applications menu, so a group is
// added without touching the system's own menu file.
WideString MenuFile(bool Common, const WideString& Group)
{
    const WideString config = Common ? GetSystemPrefixDir() + u"/etc/xdg" : GetUserConfigDir();
    return config + u"/menus/applications-merged/orv-" + Group + u".menu";
}

WideString MenuDirectoryFile(bool Common, const WideString& Group)
{
    return SetupShareDir(Common) + u"/desktop-directories/orv-" + Group + u".directory";
}

WideString GroupFolder(bool Common, const WideString& Group)
{
    return (Common ? GetCommonStartMenuProgramsDir() : GetStartMenuProgramsDir()) + u"/" + Group;
}

// This category ties a group together: the menu file includes it and the group's shortcuts carry
// it. Both sides must take it from here, or the submenu stays without its entries.
std::string GroupCategory(const WideString& Group)
{
    return "X-Orv-" + Utf16ToUtf8(Group);
}

// Name, Folder and Icon are escaped here. Exec and Extra go in unchanged, so the caller prepares
// Exec with ExecArgument or ExecLine and ends each line of Extra with a line break.
void WriteDesktopEntry(const WideString& LinkFile, const WideString& Name, const std::string& Exec,
                       const WideString& Folder, const WideString& Icon, const std::string& Extra, mode_t Mode)
{
    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + EntryValue(Name) +
                       "\nExec=" + Exec + "\nPath=" + EntryValue(Folder) + "\nTerminal=false\n";
    if (!Icon.empty())
        text += "Icon=" + EntryValue(Icon) + "\n";
    WriteTextFile(LinkFile, text + Extra, Mode);
}

// The icon beside a shortcut's target: the program's picture, written once
// into the share folder's application icons.
WideString ProgramIcon(bool Common, const WideString& Target, TOrvStrings* Written)
{
    // The name depends only on the target's file name, so the menu and desktop shortcuts of one
    // program in the same share folder use one icon file.
    const WideString icon = IconsDir(Common, u"apps") + u"/orv-" + ExtractFileRoot(Target) + u".png";
    if (WriteProgramIcon(Target, icon)) {
        Note(Written, icon);
        return icon;
    }
    // An empty name makes WriteDesktopEntry leave out the Icon line.
    return {};
}

void DeleteEmptyFolder(const WideString& Folder)
{
    WideRemoveDir(Folder);
}

} // namespace

std::vector<Byte> ProgramPicture(const WideString& Program)
{
    // A program's picture is asked for by its menu entry, each of its
    // document types and the desktop: it is read again only when the file
    // is no longer the one it was read from.
    struct TKept {
        struct stat File{};
        std::vector<Byte> Picture;
    };
    static std::mutex lock;
    static std::map<std::string, TKept> kept;
    const std::string name = Utf16ToUtf8(Program);
    struct stat file{};
    // The file's state is taken before its content is read. If the program is replaced in between,
    // the kept state is the older one, and the next call finds a difference and reads again. A
    // file without a readable state is not cached.
    const bool known = stat(name.c_str(), &file) == 0;
    if (known) {
        std::lock_guard guard(lock);
        if (const auto found = kept.find(name); found != kept.end() && SameUnchangedFile(found->second.File, file))
            return found->second.Picture;
    }
    std::vector<Byte> picture;
    // Only the resource section is read: the programs are large.
    if (const auto section = ReadElfSectionOfFile(name, ProgramResourceSection))
        if (const auto entries = ParseProgramResourceSection(*section))
            for (const TResourceEntry& entry : *entries)
                if (entry.Type == TResourceId(RT_BITMAP) && entry.Name == TResourceId(u"MAINICON")) {
                    picture = entry.Data;
                    break;
                }
    // The lock is not held while reading, so two threads may read the same program at once and the
    // later one stores its result. An empty picture is kept too, which spares a program without
    // one from repeated reading.
    if (known) {
        std::lock_guard guard(lock);
        kept[name] = TKept{file, picture};
    }
    return picture;
}

// The count of exceptions in flight is remembered because a batch may itself be opened during
// unwinding. Opened at 1 and closed at 1, it ends normally; closed at 2, it ends for a new
// exception.
TMimeDatabaseBatch::TMimeDatabaseBatch() : FExceptions(std::uncaught_exceptions())
{
    ++GMimeBatchDepth;
}

// Declared able to throw because a failed rebuild is raised from here once the outermost batch
// closes. With two batches nested, the inner end takes the depth from 2 to 1 and leaves the work
// to the outer one.
TMimeDatabaseBatch::~TMimeDatabaseBatch() noexcept(false)
{
    if (--GMimeBatchDepth > 0)
        return;
    std::vector<std::unique_ptr<TStartedProcess>> started;
    for (const bool common : {false, true})
        if (GMimeDirty[common ? 1 : 0]) {
            // Cleared before the start, so a rebuild that fails is not carried over into a later
            // batch.
            GMimeDirty[common ? 1 : 0] = false;
            StartCacheUpdates(common, started);
        }
    // Ending for an exception, the batch lets that one go on.
    if (std::uncaught_exceptions() > FExceptions) {
        // The rebuilds have been started, but their results are dropped: a second exception
        // leaving a destructor during unwinding would end the program.
        started.clear();
        return;
    }
    WaitForCacheUpdates(started);
}

// For "Abc" this gives application/x-orv-abc. Registering and unregistering both derive the type
// here, so they agree on it whatever the case of Ext.
WideString MimeTypeForExt(const WideString& Ext)
{
    return u"application/x-orv-" + Orv_WideLowerCase(Ext);
}

WideString SetupShareDir(bool Common)
{
    if (Common)
        return GetSystemPrefixDir() + u"/share";
    const char* data = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset, and the folder below HOME is used instead.
    if (data != nullptr && *data != 0)
        return MakeDir(Utf8ToUtf16(data));
    const char* home = std::getenv("HOME");
    return Utf8ToUtf16(home != nullptr ? home : "") + u"/.local/share";
}

WideString AssociationEntryFile(bool Common, const WideString& Ext)
{
    return ApplicationsDir(Common) + u"/" + Utf8ToUtf16(EntryName(Ext));
}

void RegisterFileAssociationEx(const WideString& Ext, const WideString& Exe, const WideString& Description,
                               const WideString& CommandFormat, int IconIndex, bool Common, TOrvStrings* Written)
{
    // The extension and the command format are checked before the first write, so a refused one
    // leaves no half-made registration.
    CheckExt(Ext);
    const std::string exec = ExecLine(CommandFormat, Exe);
    const WideString mimeType = MimeTypeForExt(Ext);
    // A slash cannot stand in a file name, so application/x-orv-abc becomes application-x-orv-abc.
    // UnregisterFileAssociation repeats this replacement to find the same icon file.
    WideString iconName = mimeType;
    for (WideChar& c : iconName)
        if (c == u'/')
            c = u'-';
    // Icon 1 is the program's picture, which every document type of the
    // program shows; a further picture of its own the suite does not have.
    (void)IconIndex;
    const WideString iconFile = IconsDir(Common, u"mimetypes") + u"/" + iconName + u".png";
    // Without a picture no file is written or noted, though the package and the entry still name
    // the icon.
    if (WriteProgramIcon(Exe, iconFile))
        Note(Written, iconFile);

    const WideString package = MimeRoot(Common) + u"/packages/orv-" + Orv_WideLowerCase(Ext) + u".xml";
    WriteTextFile(package,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"" + XmlText(mimeType) + "\">\n"
                  "    <comment>" + XmlText(Description) + "</comment>\n"
                  "    <icon name=\"" + XmlText(iconName) + "\"/>\n"
                  "    <glob pattern=\"*." + XmlText(Orv_WideLowerCase(Ext)) + "\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n",
                  0644);
    Note(Written, package);
    // The package has to be in place first, since the rebuild takes the new type from it.
    UpdateMimeDatabase(Common);

    const WideString entry = AssociationEntryFile(Common, Ext);
    // NoDisplay keeps the entry out of the menus: it exists only to open documents. MimeType is a
    // list, hence the closing semicolon.
    WriteDesktopEntry(entry, Description, exec, WideExtractFilePath(Exe), iconName,
                      "NoDisplay=true\nMimeType=" + Utf16ToUtf8(mimeType) + ";\n", 0644);
    Note(Written, entry);
    SetDefaultApplication(MimeAppsList(Common), Utf16ToUtf8(mimeType), EntryName(Ext), {});
}

void RegisterFileAssociation(const WideString& Ext, const WideString& Exe, bool Common, TOrvStrings* Written)
{
    // For the program /opt/Orv Sync this format gives the Exec line "/opt/Orv Sync" %f, as the
    // quotes around the file's place only group and are dropped.
    RegisterFileAssociationEx(Ext, Exe, ExtractFileRoot(Exe) + u" " + WideLoadResString(&SDocument),
                              u"\"%0:s\" \"%1:s\"", 1, Common, Written);
}

void UnregisterFileAssociation(const WideString& Ext, bool Common)
{
    CheckExt(Ext);
    const WideString mimeType = MimeTypeForExt(Ext);
    WideString iconName = mimeType;
    for (WideChar& c : iconName)
        if (c == u'/')
            c = u'-';
    DeleteIfThere(AssociationEntryFile(Common, Ext));
    DeleteIfThere(IconsDir(Common, u"mimetypes") + u"/" + iconName + u".png");
    const WideString package = MimeRoot(Common) + u"/packages/orv-" + Orv_WideLowerCase(Ext) + u".xml";
    // The rebuild is costly, so it runs only when there was a package to take away.
    if (FileIsThere(package)) {
        DeleteIfThere(package);
        UpdateMimeDatabase(Common);
    }
    // The type's own entry is passed as the condition, so a default the user has since given to
    // another program stays.
    if (FileIsThere(MimeAppsList(Common)))
        SetDefaultApplication(MimeAppsList(Common), Utf16ToUtf8(mimeType), {}, EntryName(Ext));
}

WideString ShortcutFileName(const WideString& Target)
{
    return ExtractFileRoot(Target) + u".desktop";
}

// Adds no icon and keeps no record. Categories, if given, is written unescaped and needs its own
// semicolons.
void MakeShortcut(const WideString& Target, const WideString& LinkFile, const WideString& Categories)
{
    WriteDesktopEntry(LinkFile, ExtractFileRoot(Target), ExecArgument(Target), WideExtractFilePath(Target), {},
                      Categories.empty() ? std::string() : "Categories=" + Utf16ToUtf8(Categories) + "\n", 0755);
}

void CreateProgramGroupShortcut(bool Common, const WideString& Group, const WideString& Target,
                                TOrvStrings* Written)
{
    const WideString folder = GroupFolder(Common, Group);
    // Under a stage nothing may be created on disk yet, so the folder is left to the stage.
    if (TSystemFileStage::For(folder) == nullptr)
        OrvForceDirectories(folder);
    const WideString menu = MenuFile(Common, Group), directory = MenuDirectoryFile(Common, Group);
    // The menu file stands for both files. The directory file is written first, so if writing the
    // menu fails, the next call writes both again.
    if (!FileIsThere(menu)) {
        WriteTextFile(directory, "[Desktop Entry]\nType=Directory\nName=" + EntryValue(Group) + "\n", 0644);
        WriteTextFile(menu,
                      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                      "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + XmlText(Group) +
                          "</Name>\n    <Directory>" + XmlText(WideExtractFileName(directory)) +
                          "</Directory>\n    <Include><Category>" + GroupCategory(Group) +
                          "</Category></Include>\n  </Menu>\n</Menu>\n",
                      0644);
    }
    // Both are noted even when they were there already, so the record is complete for a later
    // shortcut of the same group.
    Note(Written, directory);
    Note(Written, menu);
    const WideString link = folder + u"/" + ShortcutFileName(Target);
    const WideString icon = ProgramIcon(Common, Target, Written);
    WriteDesktopEntry(link, ExtractFileRoot(Target), ExecArgument(Target), WideExtractFilePath(Target), icon,
                      "Categories=Office;" + GroupCategory(Group) + ";\n", 0644);
    Note(Written, link);
}

void DeleteProgramGroupShortcut(bool Common, const WideString& Group, const WideString& Target)
{
    const WideString folder = GroupFolder(Common, Group);
    DeleteIfThere(folder + u"/" + ShortcutFileName(Target));
    DeleteIfThere(IconsDir(Common, u"apps") + u"/orv-" + ExtractFileRoot(Target) + u".png");
    // The shortcut has to go first, as the folder can only become empty after it. While other
    // shortcuts remain, the group's menu files stay.
    if (RemoveFolderIfEmpty(folder)) {
        DeleteIfThere(MenuFile(Common, Group));
        DeleteIfThere(MenuDirectoryFile(Common, Group));
    }
}

void CreateDesktopShortcut(bool Common, const WideString& Target, TOrvStrings* Written)
{
    const WideString desktop = Common ? GetCommonDesktopDir() : GetDesktopDir();
    // Without a desktop folder nothing is written, not even the icon.
    if (desktop.empty())
        return;
    const WideString link = desktop + u"/" + ShortcutFileName(Target);
    const WideString icon = ProgramIcon(Common, Target, Written);
    // A desktop starts only entries that may run.
    WriteDesktopEntry(link, ExtractFileRoot(Target), ExecArgument(Target), WideExtractFilePath(Target), icon,
                      "Categories=Office;\n", 0755);
    Note(Written, link);
}

void DeleteDesktopShortcut(bool Common, const WideString& Target)
{
    const WideString desktop = Common ? GetCommonDesktopDir() : GetDesktopDir();
    if (!desktop.empty())
        DeleteIfThere(desktop + u"/" + ShortcutFileName(Target));
}

// Arguments must hold at least the program, as its first element is read unconditionally. That
// element should carry a path, since its folder becomes the entry's working folder.
void MakeAutostartEntry(const WideString& EntryFile, const WideString& Name, const std::vector<WideString>& Arguments)
{
    std::string exec;
    for (const WideString& argument : Arguments)
        exec += (exec.empty() ? "" : " ") + ExecArgument(argument);
    WriteDesktopEntry(EntryFile, Name, exec, WideExtractFilePath(Arguments.front()), {}, {}, 0644);
}

void RegisterExe(const WideString& Exe)
{
    StartRegisterExe(Exe)->WaitForSuccess(false);
}

// Returns while the program is still running, so a caller can start several and wait for them
// afterwards. RegisterExe is the form that waits at once and raises a failure.
std::unique_ptr<TStartedProcess> StartRegisterExe(const WideString& Exe)
{
    return std::make_unique<TStartedProcess>(u"\"" + Exe + u"\" /RegServer", SetupStartFlags, SetupShowWindow);
}

void UnregisterExe(const WideString& Exe)
{
    RunProcessAndWait(u"\"" + Exe + u"\" /UnregServer", false, SetupStartFlags, SetupShowWindow);
}

namespace {

// The string is built on the first call, which comes before the atexit registration. Exit work
// runs in reverse order, so DeleteApplicationNow still finds it alive.
WideString& FileToDeleteAtExit()
{
    static WideString file;
    return file;
}

void DeleteApplicationNow()
{
    const WideString file = FileToDeleteAtExit();
    // The file goes before its folder, which could not be empty otherwise.
    WideDeleteFile(file);
    DeleteEmptyFolder(MakeDir(WideExtractFilePath(file)));
}

} // namespace

void DeleteApplicationWhenDone()
{
    // A running program's file can be removed here while it runs; the
    // removal waits for the end only so the program stays whole until then.
    if (FileToDeleteAtExit().empty())
        std::atexit(DeleteApplicationNow);
    // Setting the name also marks the exit function as registered, so a second call does not
    // register it again.
    FileToDeleteAtExit() = GetExeFileName();
}

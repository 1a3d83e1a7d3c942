// The address book and calendar store over vdir folders (see MapiStore.h).
#include "MapiStore.h"

#include "KnownFolders.h"
#include "LastError.h"
#include "UnicodeText.h"
#include "WinReg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each profile is a subkey here; its Roots value holds one line per root, name and directory with
// a tab between.
const WideString ProfilesKey = u"Software\\Orv\\AddressBook\\Profiles";
const WideString RootsValue = u"Roots";
const WideString DefaultRootName = u"Personal Folders";

std::string Native(const WideString& Path)
{
    return Utf16ToUtf8(Path);
}

// The error number is passed in, because a close or unlink on the way out could already have
// changed errno.
[[noreturn]] void RaiseErrno(const WideString& Action, const WideString& Name, int Error)
{
    throw EMapiStoreError(Action + u" \"" + Name + u"\": " + Utf8ToUtf16(std::strerror(Error)));
}

bool IsDirectory(const std::string& Path)
{
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// Makes missing parents first: for /a/b/c with only /a present it creates /a/b, then /a/b/c.
// EEXIST is accepted, since another process may create the folder after the check.
void ForceDirectories(const std::string& Path)
{
    if (Path.empty() || IsDirectory(Path))
        return;
    const std::size_t Slash = Path.find_last_of('/');
    if (Slash != std::string::npos && Slash > 0)
        ForceDirectories(Path.substr(0, Slash));
    // Address books hold personal data: only their owner reads them.
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
        RaiseErrno(u"Could not create the folder", Utf8ToUtf16(Path), errno);
}

// Days with the time as a fraction, in local time: second 0 of 1970 is 25569.0, and with an offset
// of two hours about 25569.0833. tm_gmtoff is the offset in force at that moment, summer time
// included, so it is worked out for each time stamp.
TDateTime StampOf(const timespec& Time)
{
    std::tm Local{};
    const time_t Seconds = Time.tv_sec;
    localtime_r(&Seconds, &Local);
    const double LocalSeconds = static_cast<double>(Time.tv_sec) + static_cast<double>(Local.tm_gmtoff);
    return 25569.0 + (LocalSeconds + static_cast<double>(Time.tv_nsec) / 1e9) / 86400.0;
}

// Reading, writing, deleting and timing an item by name go through here, and only a plain name
// gets past: a slash or .. could lead out of the folder, and an empty name or . would mean the
// folder itself. EntryIDToFileName does not check what it decodes, so its results depend on this
// too.
std::string ItemPath(const TMapiFolder& Folder, const WideString& FileName)
{
    if (FileName.empty() || FileName.find(u'/') != WideString::npos || FileName == u"." || FileName == u"..")
        throw EMapiStoreError(u"Not an item name: \"" + FileName + u"\"");
    return Native(Folder.Directory) + "/" + Native(FileName);
}

// The name must be longer than the suffix, so a file called just .vcf is no item. Case counts.
bool HasSuffix(std::string_view Name, std::string_view Suffix)
{
    return Name.size() > Suffix.size() && Name.substr(Name.size() - Suffix.size()) == Suffix;
}

// Returns at least one part, even for empty text, so callers may use Parts[0] and back()
// unchecked. Empty parts are kept: a//b gives three, and FolderFromPath refuses the middle one.
std::vector<WideString> SplitPath(const WideString& Path)
{
    std::vector<WideString> Parts;
    std::size_t Start = 0;
    while (true) {
        const std::size_t Slash = Path.find(u'/', Start);
        Parts.push_back(Path.substr(Start, Slash == WideString::npos ? WideString::npos : Slash - Start));
        if (Slash == WideString::npos)
            break;
        Start = Slash + 1;
    }
    return Parts;
}

int HexValue(WideChar C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    return -1;
}

} // namespace

// The default profile comes first and is listed even when the registry has nothing about it; the
// loop skips its key so that it is not named twice.
std::vector<WideString> GetStoreProfiles()
{
    std::vector<WideString> Names{DefaultMapiProfile};
    HKEY Key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ProfilesKey.c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return Names;
    for (DWORD Index = 0;; ++Index) {
        std::array<WideChar, 256> Name{};
        // Holds the buffer size going in and the name's length coming back, so it is set afresh
        // for every key.
        DWORD Length = Name.size();
        if (RegEnumKeyExW(Key, Index, Name.data(), &Length) != ERROR_SUCCESS)
            break;
        WideString Found(Name.data(), Length);
        if (Found != DefaultMapiProfile)
            Names.push_back(Found);
    }
    RegCloseKey(Key);
    return Names;
}

// Only the default profile has a fallback, a standard root used when no usable line is stored. Any
// other profile without roots counts as unknown.
std::vector<TMapiRoot> GetProfileRoots(const WideString& Profile)
{
    std::vector<TMapiRoot> Roots;
    HKEY Key = 0;
    const WideString KeyName = ProfilesKey + u"\\" + Profile;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyName.c_str(), 0, KEY_READ, &Key) == ERROR_SUCCESS) {
        DWORD Type = 0, Size = 0;
        if (RegQueryValueExW(Key, RootsValue.c_str(), nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS &&
            Type == REG_SZ) {
            WideString Text(Size / sizeof(WideChar), u'\0');
            RegQueryValueExW(Key, RootsValue.c_str(), nullptr, &Type, reinterpret_cast<Byte*>(Text.data()), &Size);
            // Cuts off the stored terminator; if there is none, find gives npos and min keeps the
            // full length.
            Text.resize(std::min<std::size_t>(Text.size(), Text.find(u'\0')));
            std::size_t Start = 0;
            while (Start < Text.size()) {
                std::size_t End = Text.find(u'\n', Start);
                if (End == WideString::npos)
                    End = Text.size();
                const WideString Line = Text.substr(Start, End - Start);
                // Splits at the first tab, so a directory may itself hold tabs; a line without one
                // is passed over.
                if (const std::size_t Tab = Line.find(u'\t'); Tab != WideString::npos)
                    Roots.push_back({Line.substr(0, Tab), Line.substr(Tab + 1)});
                Start = End + 1;
            }
        }
        RegCloseKey(Key);
    }
    if (!Roots.empty())
        return Roots;
    if (Profile != DefaultMapiProfile)
        throw EMapiStoreError(u"Unknown address book profile: " + Profile);
    WideString Data;
    SHGetSpecialFolderPathW(Data, CSIDL_APPDATA, true);
    return {{DefaultRootName, Data + u"/Orv/Address Book and Calendar"}};
}

void SetProfileRoots(const WideString& Profile, const std::vector<TMapiRoot>& Roots)
{
    HKEY Key = 0;
    const WideString KeyName = ProfilesKey + u"\\" + Profile;
    // No roots means no key, after which GetProfileRoots gives the standard root for the default
    // profile and raises for another.
    if (Roots.empty()) {
        RegDeleteKeyW(HKEY_CURRENT_USER, KeyName.c_str());
        return;
    }
    if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyName.c_str(), 0, KEY_ALL_ACCESS, &Key, nullptr) != ERROR_SUCCESS)
        throw EMapiStoreError(u"Could not store the profile " + Profile);
    WideString Text;
    for (const TMapiRoot& Root : Roots) {
        // Tab and line break separate the fields and lines of the stored text. A root name with a
        // slash could never be found by FolderFromPath, which compares only the part before the
        // first slash.
        if (Root.Name.find_first_of(u"\t\n/") != WideString::npos || Root.Directory.find(u'\n') != WideString::npos)
            throw EMapiStoreError(u"Not a root name: " + Root.Name);
        Text += Root.Name + u"\t" + Root.Directory + u"\n";
    }
    RegSetValueExW(Key, RootsValue.c_str(), 0, REG_SZ, reinterpret_cast<const Byte*>(Text.c_str()),
                   static_cast<DWORD>((Text.size() + 1) * sizeof(WideChar)));
    RegCloseKey(Key);
}

// For Personal Folders/Contacts/Family the first part picks the root, and the other two must exist
// below it. If they do not, a further root of the same name is tried before giving up.
TMapiFolder FolderFromPath(const std::vector<TMapiRoot>& Roots, const WideString& Path)
{
    const std::vector<WideString> Parts = SplitPath(Path);
    for (const TMapiRoot& Root : Roots) {
        if (Root.Name != Parts[0])
            continue;
        WideString Directory = Root.Directory;
        bool Found = true;
        for (std::size_t I = 1; I < Parts.size() && Found; ++I) {
            // Empty parts and . are refused along with .., which would climb out of the root.
            Found = !Parts[I].empty() && Parts[I] != u"." && Parts[I] != u".." &&
                    IsDirectory(Native(Directory + u"/" + Parts[I]));
            Directory += u"/" + Parts[I];
        }
        // Needed for a path that is only a root name, where the loop does not run.
        if (Found && IsDirectory(Native(Directory)))
            return {Path, Directory};
    }
    throw EMapiStoreError(u"Could not find folder: " + Path);
}

// Uses the first root and creates the folder when it is missing, unlike FolderFromPath, which only
// finds.
TMapiFolder DefaultFolder(const std::vector<TMapiRoot>& Roots, TMapiItemKind Kind)
{
    if (Roots.empty())
        throw EMapiStoreError(u"The profile has no folders.");
    // Indexed by the kind, so the order must follow the values of TMapiItemKind.
    static const WideString Names[] = {u"Contacts", u"Tasks", u"Calendar"};
    const WideString& Name = Names[Kind];
    const TMapiFolder Folder{Roots[0].Name + u"/" + Name, Roots[0].Directory + u"/" + Name};
    ForceDirectories(Native(Folder.Directory));
    return Folder;
}

// Each folder comes before its subfolders, and siblings are sorted by name. A root whose directory
// is missing is left out; a folder that cannot be opened is listed without subfolders.
std::vector<TMapiFolder> ListFolders(const std::vector<TMapiRoot>& Roots)
{
    std::vector<TMapiFolder> Folders;
    std::function<void(const TMapiFolder&)> Walk = [&](const TMapiFolder& Folder) {
        Folders.push_back(Folder);
        DIR* Dir = ::opendir(Native(Folder.Directory).c_str());
        if (!Dir)
            return;
        // Names are collected and the directory closed before going deeper, so only one is open at
        // a time whatever the depth.
        std::vector<WideString> Names;
        while (const dirent* Entry = ::readdir(Dir)) {
            if (Entry->d_name[0] == '.')
                continue;
            if (IsDirectory(Native(Folder.Directory) + "/" + Entry->d_name))
                Names.push_back(Utf8ToUtf16(Entry->d_name));
        }
        ::closedir(Dir);
        std::sort(Names.begin(), Names.end());
        for (const WideString& Name : Names)
            Walk({Folder.Path + u"/" + Name, Folder.Directory + u"/" + Name});
    };
    for (const TMapiRoot& Root : Roots)
        if (IsDirectory(Native(Root.Directory)))
            Walk({Root.Name, Root.Directory});
    return Folders;
}

// Contents go before the name: the first file in name order that shows its kind decides, so a
// folder called Tasks with only .vcf files is a contact folder. Only then does the last part of
// the path count.
TMapiItemKind FolderItemKind(const TMapiFolder& Folder, TMapiItemKind Fallback)
{
    for (const TMapiItemFile& File : ListItemFiles(Folder)) {
        if (HasSuffix(Native(File.FileName), ".vcf"))
            return mkContact;
        // A file that vanished or cannot be read says nothing about the kind, and the next one is
        // asked.
        try {
            const std::string Text = ReadItemFile(Folder, File.FileName);
            if (Text.find("BEGIN:VTODO") != std::string::npos)
                return mkTask;
            if (Text.find("BEGIN:VEVENT") != std::string::npos)
                return mkAppointment;
        } catch (const EMapiStoreError&) {
        }
    }
    const WideString Last = SplitPath(Folder.Path).back();
    if (Last == u"Contacts")
        return mkContact;
    if (Last == u"Tasks")
        return mkTask;
    if (Last == u"Calendar")
        return mkAppointment;
    return Fallback;
}

// Raises when the folder cannot be opened, so callers can tell that from an empty one.
std::vector<TMapiItemFile> ListItemFiles(const TMapiFolder& Folder)
{
    std::vector<TMapiItemFile> Files;
    const std::string Directory = Native(Folder.Directory);
    DIR* Dir = ::opendir(Directory.c_str());
    if (!Dir)
        RaiseErrno(u"Could not read the folder", Folder.Path, errno);
    const int DirFd = ::dirfd(Dir);
    while (const dirent* Entry = ::readdir(Dir)) {
        const std::string_view Name = Entry->d_name;
        if (Name.empty() || Name[0] == '.' || !(HasSuffix(Name, ".vcf") || HasSuffix(Name, ".ics")))
            continue;
        struct stat Info {};
        // A file deleted since readdir is skipped, not reported. Links are followed, so a link to
        // a regular file is an item.
        if (::fstatat(DirFd, Entry->d_name, &Info, 0) != 0 || !S_ISREG(Info.st_mode))
            continue;
        Files.push_back({Utf8ToUtf16(Name), StampOf(Info.st_mtim)});
    }
    ::closedir(Dir);
    std::sort(Files.begin(), Files.end(),
              [](const TMapiItemFile& A, const TMapiItemFile& B) { return A.FileName < B.FileName; });
    return Files;
}

// Uses the same conversion as ListItemFiles, so the two times of an unchanged file can be
// compared.
TDateTime ItemFileModified(const TMapiFolder& Folder, const WideString& FileName)
{
    struct stat Info {};
    if (::stat(ItemPath(Folder, FileName).c_str(), &Info) != 0)
        RaiseErrno(u"Could not find the item", FileName, errno);
    return StampOf(Info.st_mtim);
}

std::string ReadItemFile(const TMapiFolder& Folder, const WideString& FileName)
{
    const int Fd = ::open(ItemPath(Folder, FileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        RaiseErrno(u"Could not open the item", FileName, errno);
    std::string Bytes;
    std::array<char, 16384> Buffer{};
    while (true) {
        const ssize_t Got = ::read(Fd, Buffer.data(), Buffer.size());
        if (Got < 0) {
            // Kept before close, which may set errno itself.
            const int Error = errno;
            ::close(Fd);
            RaiseErrno(u"Could not read the item", FileName, Error);
        }
        if (Got == 0)
            break;
        Bytes.append(Buffer.data(), static_cast<std::size_t>(Got));
    }
    ::close(Fd);
    return Bytes;
}

// Writes a temporary file and renames it over the target, so a reader finds the old item or the
// new one and not half of one. The temporary file lies in the same folder because rename works
// only within one file system.
TDateTime WriteItemFile(const TMapiFolder& Folder, const WideString& FileName, std::string_view Bytes)
{
    const std::string Target = ItemPath(Folder, FileName);
    // The leading dot keeps it out of ListItemFiles. mkostemp fills in the X's, so the string then
    // holds the real name for rename and unlink.
    std::string Temporary = Native(Folder.Directory) + "/.orv-XXXXXX";
    const int Fd = ::mkostemp(Temporary.data(), O_CLOEXEC);
    if (Fd < 0)
        RaiseErrno(u"Could not write the item", FileName, errno);
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Wrote = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Wrote < 0) {
            const int Error = errno;
            ::close(Fd);
            ::unlink(Temporary.c_str());
            RaiseErrno(u"Could not write the item", FileName, Error);
        }
        Done += static_cast<std::size_t>(Wrote);
    }
    // Asked of the open file, so the time belongs to these bytes even if another program replaces
    // the item right after the rename.
    struct stat Info {};
    ::fstat(Fd, &Info);
    // close can still report a failed write; the rename is then not reached and the old item
    // stays.
    if (::close(Fd) != 0 || ::rename(Temporary.c_str(), Target.c_str()) != 0) {
        const int Error = errno;
        ::unlink(Temporary.c_str());
        RaiseErrno(u"Could not write the item", FileName, Error);
    }
    return StampOf(Info.st_mtim);
}

void DeleteItemFile(const TMapiFolder& Folder, const WideString& FileName)
{
    if (::unlink(ItemPath(Folder, FileName).c_str()) != 0 && errno != ENOENT)
        RaiseErrno(u"Could not delete the item", FileName, errno);
}

// Random hex digits in the layout 8-4-4-4-12, 36 characters, plus a four-character extension that
// TContactItem::Create cuts off by length.
WideString NewItemFileName(TMapiItemKind Kind)
{
    static std::mt19937_64 Generator{std::random_device{}()};
    static const char Digits[] = "0123456789abcdef";
    std::string Name;
    for (int I = 0; I < 32; ++I) {
        if (I == 8 || I == 12 || I == 16 || I == 20)
            Name += '-';
        Name += Digits[Generator() % 16];
    }
    return Utf8ToUtf16(Name + (Kind == mkContact ? ".vcf" : ".ics"));
}

WideString BytesToHexString(std::string_view Bytes)
{
    static const char16_t Digits[] = u"0123456789ABCDEF";
    WideString Text;
    Text.reserve(Bytes.size() * 2);
    for (char C : Bytes) {
        // Where char is signed, a byte above 127 would be negative and index outside Digits.
        const auto B = static_cast<unsigned char>(C);
        Text += Digits[B >> 4];
        Text += Digits[B & 15];
    }
    return Text;
}

// Reverses BytesToHexString and takes lower-case digits too: 61 becomes 6 * 16 + 1 = 97, the
// letter a. Empty text gives no bytes.
std::string HexStringToBytes(const WideString& Text)
{
    if (Text.size() % 2 != 0)
        throw EMapiStoreError(u"Length is not even to convert to entryid.");
    std::string Bytes;
    for (std::size_t I = 0; I < Text.size(); I += 2) {
        const int High = HexValue(Text[I]), Low = HexValue(Text[I + 1]);
        if (High < 0 || Low < 0)
            throw EMapiStoreError(u"Not an entry id: " + Text);
        Bytes += static_cast<char>(High * 16 + Low);
    }
    return Bytes;
}

// The id is the file name's UTF-8 bytes in hex, ann.vcf giving 616E6E2E766366. It holds no folder,
// so it identifies an item only within one, and it changes when the file is renamed.
WideString FileNameToEntryID(const WideString& FileName)
{
    return BytesToHexString(Utf16ToUtf8(FileName));
}

WideString EntryIDToFileName(const WideString& EntryID)
{
    return Utf8ToUtf16(HexStringToBytes(EntryID));
}

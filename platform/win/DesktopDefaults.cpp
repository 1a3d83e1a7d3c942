// Whether the desktop has a program for a type, read from the desktop's own
// association lists (mimeapps.list, the old defaults.list and the
// mimeinfo.cache the menu tools build), in the order the desktop's
// association rules give them. Asking the desktop's command-line tool cost a
// shell script of some twenty processes, close to half a second, at every
// start of the programs that ask.
#include "Shell.h"

#include "XdgFolders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

std::string Env(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

// The user's folder first, then the system's.
std::vector<std::string> Folders(const char* HomeVariable, const char* UnderHome, const char* Variable,
                                 const char* Default)
{
    std::vector<std::string> All{XdgUserFolder(HomeVariable, UnderHome)};
    for (std::string& Folder : XdgSystemFolders(Variable, Default))
        All.push_back(std::move(Folder));
    return All;
}

bool IsFile(const std::string& Path)
{
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

std::string Lower(std::string Text)
{
    for (char& C : Text)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C + 32);
    return Text;
}

std::string_view Trimmed(std::string_view Text)
{
    const std::size_t First = Text.find_first_not_of(" \t");
    const std::size_t Last = Text.find_last_not_of(" \t");
    return First == std::string_view::npos ? std::string_view() : Text.substr(First, Last - First + 1);
}

// The programs a list names for Type, by the list's groups.
struct TListEntries {
    std::vector<std::string> Defaults, Added, Removed, Cached;
};

TListEntries ReadList(const std::string& Path, const std::string& Type)
{
    TListEntries Entries;
    std::ifstream In(Path);
    std::vector<std::string>* Group = nullptr;
    for (std::string Line; std::getline(In, Line);) {
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Line[0] == '[') {
            Group = Line == "[Default Applications]"   ? &Entries.Defaults
                    : Line == "[Added Associations]"   ? &Entries.Added
                    : Line == "[Removed Associations]" ? &Entries.Removed
                    : Line == "[MIME Cache]"           ? &Entries.Cached
                                                       : nullptr;
            continue;
        }
        const std::size_t Equals = Line.find('=');
        if (Group == nullptr || Equals == std::string::npos)
            continue;
        if (Lower(std::string(Trimmed(std::string_view(Line).substr(0, Equals)))) != Type)
            continue;
        for (std::string& Program : XdgSplitList(Trimmed(std::string_view(Line).substr(Equals + 1)), ';'))
            Group->push_back(std::move(Program));
    }
    return Entries;
}

class TInstalledPrograms {
public:
    explicit TInstalledPrograms(std::vector<std::string> ApplicationFolders) :
        FFolders(std::move(ApplicationFolders))
    {
    }

    // A program's name is its file's path below an applications folder with
    // "/" written "-" ("kde-dialer.desktop" may be kde/dialer.desktop).
    bool Has(const std::string& Program) const
    {
        for (const std::string& Folder : FFolders) {
            std::string Relative = Program;
            if (IsFile(Folder + "/" + Relative))
                return true;
            for (std::size_t Dash = Relative.find('-'); Dash != std::string::npos;
                 Dash = Relative.find('-', Dash + 1)) {
                Relative[Dash] = '/';
                if (IsFile(Folder + "/" + Relative))
                    return true;
            }
        }
        return false;
    }

private:
    std::vector<std::string> FFolders;
};

} // namespace

bool DesktopHasDefaultProgram(const char* MimeType)
{
    const std::string Type = Lower(MimeType);
    std::vector<std::string> ApplicationFolders;
    for (const std::string& Folder : Folders("XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        ApplicationFolders.push_back(Folder + "/applications");
    const TInstalledPrograms Installed(ApplicationFolders);

    // The lists, most binding first: a desktop's own list before the common
    // one, the configuration folders before the data folders.
    std::vector<std::string> Desktops;
    for (const std::string& Desktop : XdgSplitList(Env("XDG_CURRENT_DESKTOP"), ':'))
        Desktops.push_back(Lower(Desktop));
    std::vector<std::string> Lists;
    auto AddListsIn = [&](const std::string& Folder) {
        for (const std::string& Desktop : Desktops)
            Lists.push_back(Folder + "/" + Desktop + "-mimeapps.list");
        Lists.push_back(Folder + "/mimeapps.list");
    };
    for (const std::string& Folder : Folders("XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"))
        AddListsIn(Folder);
    for (const std::string& Folder : ApplicationFolders) {
        AddListsIn(Folder);
        Lists.push_back(Folder + "/defaults.list");
    }

    // A removal holds against the lists below it and the cache, not against
    // an association its own list adds.
    std::set<std::string> Removed;
    auto Usable = [&](const std::string& Program) { return !Removed.count(Program) && Installed.Has(Program); };
    for (const std::string& List : Lists) {
        const TListEntries Entries = ReadList(List, Type);
        if (std::any_of(Entries.Defaults.begin(), Entries.Defaults.end(),
                        [&](const std::string& Program) { return Installed.Has(Program); }) ||
            std::any_of(Entries.Added.begin(), Entries.Added.end(), Usable))
            return true;
        Removed.insert(Entries.Removed.begin(), Entries.Removed.end());
    }
    for (const std::string& Folder : ApplicationFolders) {
        const TListEntries Entries = ReadList(Folder + "/mimeinfo.cache", Type);
        if (std::any_of(Entries.Cached.begin(), Entries.Cached.end(), Usable))
            return true;
    }
    return false;
}

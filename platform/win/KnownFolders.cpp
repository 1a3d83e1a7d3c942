/*
 * Resolves a folder number to a UTF-8 path, from user-dirs.dirs or the XDG environment, and hands
 * it out as UTF-16. The path is found first and created on request; the caller's Path is written
 * only after both have succeeded.
 */
#include "KnownFolders.h"

#include "UnicodeText.h"
#include "XdgFolders.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// A line of user-dirs.dirs: NAME="$HOME/Documents" or NAME="/absolute".
std::optional<std::string> UserDir(const std::string& name)
{
    std::ifstream in(XdgUserFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = name + "=\"";
    // The first line that matches decides, even when its value is then rejected.
    while (std::getline(in, line)) {
        // The size check asks for a closing quote beyond the opening one. Without it, a line that
        // ends at the opening quote would make the length below wrap around.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0)
            value = HomeFolder() + value.substr(5);
        else if (value.empty() || value.front() != '/')
            return std::nullopt;
        // Normalising keeps a trailing slash, so the loop strips it before the comparison with the
        // home folder.
        value = std::filesystem::path(value).lexically_normal().string();
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // A folder set to the home folder itself means "not in use".
        if (value == std::filesystem::path(HomeFolder()).lexically_normal().string())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> FolderPath(int folder)
{
    switch (folder) {
    case CSIDL_PERSONAL:
        return UserDir("XDG_DOCUMENTS_DIR");
    case CSIDL_DESKTOPDIRECTORY:
        if (auto desktop = UserDir("XDG_DESKTOP_DIR"))
            return desktop;
        return HomeFolder() + "/Desktop";
    case CSIDL_APPDATA:
        return XdgUserFolder("XDG_DATA_HOME", "/.local/share");
    }
    return std::nullopt;
}

} // namespace

bool SHGetSpecialFolderPathW(WideString& Path, int Folder, bool Create)
{
    std::optional<std::string> path = FolderPath(Folder);
    if (!path)
        return false;
    if (Create) {
        std::error_code error;
        std::filesystem::create_directories(*path, error);
        // The result is judged by whether a folder stands there, so an existing folder passes and
        // a file in its place fails.
        if (!std::filesystem::is_directory(*path, error))
            return false;
    }
    Path = Utf8ToUtf16(*path);
    return true;
}

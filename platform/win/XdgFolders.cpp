/*
 * Reads folders from environment variables, splitting lists into their parts, dropping entries
 * that are not absolute and falling back to a default when nothing usable is left.
 */
#include "XdgFolders.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::vector<std::string> AbsoluteFolders(std::string_view List)
{
    std::vector<std::string> Folders = XdgSplitList(List, ':');
    // front() needs a non-empty string; XdgSplitList never returns an empty part.
    std::erase_if(Folders, [](const std::string& Folder) { return Folder.front() != '/'; });
    return Folders;
}

} // namespace

std::vector<std::string> XdgSplitList(std::string_view List, char Separator)
{
    std::vector<std::string> Parts;
    for (std::size_t Start = 0; Start <= List.size();) {
        // Without a further separator find gives npos, which min turns into the list's end; Start
        // then passes the size and the loop stops. "a::b" gives "a" and "b".
        const std::size_t End = std::min(List.find(Separator, Start), List.size());
        if (End > Start)
            Parts.emplace_back(List.substr(Start, End - Start));
        Start = End + 1;
    }
    return Parts;
}

std::string HomeFolder()
{
    const char* Home = std::getenv("HOME");
    return Home && *Home ? Home : "/";
}

std::string XdgUserFolder(const char* Variable, const char* UnderHome)
{
    const char* Value = std::getenv(Variable);
    return Value && *Value == '/' ? Value : HomeFolder() + UnderHome;
}

std::vector<std::string> XdgSystemFolders(const char* Variable, const char* Default)
{
    const char* Value = std::getenv(Variable);
    std::vector<std::string> Folders = AbsoluteFolders(Value ? Value : "");
    return Folders.empty() ? AbsoluteFolders(Default) : Folders;
}

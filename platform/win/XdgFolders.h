// The folders the desktop's base-directory rules name: the user's own
// configuration and data folders and the system's lists of them. A value
// that is not an absolute path does not count, as the rules say.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The non-empty parts of a list the desktop writes with Separator between
// its entries (":" between folders or desktops, ";" between programs).
std::vector<std::string> XdgSplitList(std::string_view List, char Separator);

// $HOME, or "/" without one.
std::string HomeFolder();
// The folder Variable names, else UnderHome below the home folder
// ("XDG_CONFIG_HOME", "/.config").
std::string XdgUserFolder(const char* Variable, const char* UnderHome);
// The folders Variable lists, colon-separated, in order; Default when it
// lists none ("XDG_DATA_DIRS", "/usr/local/share:/usr/share").
std::vector<std::string> XdgSystemFolders(const char* Variable, const char* Default);

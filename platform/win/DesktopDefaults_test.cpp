/*
 * Builds a small tree of association lists and program files for each case, points the XDG
 * variables into it and asks whether one type has a program. The cases are rows of a table, each
 * run in its own folder, so a new rule needs only a new row.
 */
#include "Shell.h"

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

constexpr const char* Sheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// Two rows differ only in where a removal acts. A program removed in the user's list is refused
// when the cache names it later, while one added and removed in the same list counts, because a
// list's additions are checked before its removals are recorded.
TEST(DesktopDefaults, TheDesktopsAssociationListsDecideWhetherATypeHasAProgram)
{
    struct Case {
        const char* Name;
        // The first part of a path picks the role: config and data are the user's folders, sys is
        // a system data folder.
        std::vector<std::pair<std::string, std::string>> Files; // path below the folder, text
        bool Expected;
    } Cases[] = {
        {"nothing listed", {{"data/applications/calc.desktop", "[Desktop Entry]\n"}}, false},
        {"the user's default",
         {{"config/mimeapps.list", std::string("[Default Applications]\n") + Sheet + "=calc.desktop;\n"},
          {"data/applications/calc.desktop", "[Desktop Entry]\n"}},
         true},
        {"a default whose program is not installed",
         {{"config/mimeapps.list", std::string("[Default Applications]\n") + Sheet + "=calc.desktop;\n"}},
         false},
        {"a later program of the list installed, type written in capitals",
         {{"sys/applications/mimeapps.list",
           "# comment\r\n[Default Applications]\r\nApplication/VND.openxmlformats-officedocument.spreadsheetml.sheet"
           " = gone.desktop;calc.desktop;\r\n"},
          {"sys/applications/calc.desktop", "[Desktop Entry]\n"}},
         true},
        {"the menu tools' cache",
         {{"sys/applications/mimeinfo.cache", std::string("[MIME Cache]\n") + Sheet + "=calc.desktop;\n"},
          {"sys/applications/calc.desktop", "[Desktop Entry]\n"}},
         true},
        {"the cache's program removed by the user",
         {{"config/mimeapps.list", std::string("[Removed Associations]\n") + Sheet + "=calc.desktop;\n"},
          {"sys/applications/mimeinfo.cache", std::string("[MIME Cache]\n") + Sheet + "=calc.desktop;\n"},
          {"sys/applications/calc.desktop", "[Desktop Entry]\n"}},
         false},
        {"an association added and removed in one list stays",
         {{"config/mimeapps.list", std::string("[Added Associations]\n") + Sheet + "=calc.desktop;\n" +
                                       "[Removed Associations]\n" + Sheet + "=calc.desktop;\n"},
          {"sys/applications/calc.desktop", "[Desktop Entry]\n"}},
         true},
        {"another type's default",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=calc.desktop;\n"},
          {"data/applications/calc.desktop", "[Desktop Entry]\n"}},
         false},
        {"the desktop's own list, a program in a subfolder",
         {{"config/kde-mimeapps.list", std::string("[Default Applications]\n") + Sheet + "=kde-calc.desktop;\n"},
          {"data/applications/kde/calc.desktop", "[Desktop Entry]\n"}},
         true},
        {"another desktop's list",
         {{"config/gnome-mimeapps.list", std::string("[Default Applications]\n") + Sheet + "=calc.desktop;\n"},
          {"data/applications/calc.desktop", "[Desktop Entry]\n"}},
         false},
    };
    for (const Case& C : Cases) {
        TTempFolder Folder;
        TScopedEnv ConfigHome("XDG_CONFIG_HOME", Folder.File("config"));
        // No row writes below sysconfig; naming it keeps the machine's own configuration lists out
        // of the result.
        TScopedEnv ConfigDirs("XDG_CONFIG_DIRS", Folder.File("sysconfig"));
        TScopedEnv DataHome("XDG_DATA_HOME", Folder.File("data"));
        // The folder "none" is never created, so the search also has to pass over a missing folder
        // before it reaches sys.
        TScopedEnv DataDirs("XDG_DATA_DIRS", Folder.File("none") + ":" + Folder.File("sys"));
        // In capitals on purpose: the lookup lowers it to find kde-mimeapps.list, and
        // gnome-mimeapps.list is not consulted.
        TScopedEnv Desktop("XDG_CURRENT_DESKTOP", "KDE");
        for (const auto& [Path, Text] : C.Files) {
            // An output stream creates a file but not its folders, so these must exist first.
            std::filesystem::create_directories(std::filesystem::path(Folder.File(Path)).parent_path());
            // The temporary stream closes at the end of the statement, so the text is written out
            // before the lookup reads it.
            std::ofstream(Folder.File(Path)) << Text;
        }
        // A failed expectation does not stop the loop, so the row's name is needed to tell which
        // one failed.
        EXPECT_EQ(DesktopHasDefaultProgram(Sheet), C.Expected) << C.Name;
    }
}

} // namespace

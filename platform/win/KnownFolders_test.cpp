/*
 * Runs the lookup against a temporary home folder and its own environment, first without
 * user-dirs.dirs and then with one the test writes. It also checks that a folder is created only
 * on request and that an unknown number fails.
 */
#include "KnownFolders.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(KnownFoldersTest, FoldersFollowXdg)
{
    TTempFolder home;
    TScopedEnv homeEnv("HOME", home.Path());
    TScopedEnv configEnv("XDG_CONFIG_HOME", home.File("config"));
    // The default under the home folder is expected below, so an empty variable must count as
    // unset.
    TScopedEnv dataEnv("XDG_DATA_HOME", "");
    std::filesystem::create_directories(home.File("config"));

    WideString path;
    EXPECT_FALSE(SHGetSpecialFolderPathW(path, CSIDL_PERSONAL, false)); // no user-dirs.dirs
    {
        // The inner scope closes the stream, so the text is on disk before the lookups read it.
        std::ofstream dirs(home.File("config/user-dirs.dirs"));
        dirs << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/\"\n";
    }
    struct Case {
        int Folder;
        std::string Expected;
    } cases[] = {
        {CSIDL_PERSONAL, home.File("Dokumente")},
        {CSIDL_DESKTOPDIRECTORY, home.File("Desktop")}, // set to the home folder: not in use
        {CSIDL_APPDATA, home.File(".local/share")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SHGetSpecialFolderPathW(path, c.Folder, false)) << c.Folder;
        EXPECT_EQ(Utf16ToUtf8(path), c.Expected);
    }
    // The lookups so far passed false for Create and must not have made the folder.
    EXPECT_FALSE(std::filesystem::exists(home.File("Dokumente")));
    ASSERT_TRUE(SHGetSpecialFolderPathW(path, CSIDL_PERSONAL, true));
    EXPECT_TRUE(std::filesystem::is_directory(home.File("Dokumente")));
    EXPECT_FALSE(SHGetSpecialFolderPathW(path, 0x7F, false));
}

} // namespace

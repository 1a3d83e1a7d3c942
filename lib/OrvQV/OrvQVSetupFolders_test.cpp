/*
 * Checks the setup folders and the test for programs inside a temporary folder. Environment
 * variables point the home, data and prefix folders into it, and folders or files are then made
 * there so that the answers can be compared before and after.
 */
#include "OrvQVSetupFolders.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace {

TEST(OrvQVSetupFolders, FoldersFollowTheUsersDataAndTheSystemPrefix)
{
    const TTempFolder temp;
    const TScopedEnv home("HOME", temp.Path());
    const TScopedEnv data("XDG_DATA_HOME", temp.File("data"));
    const TScopedEnv prefix("ORV_SYSTEM_PREFIX", temp.File("prefix"));
    // This call creates the data folder that stat looks for below.
    EXPECT_EQ(GetProgramFilesDir(), temp.WideFile("data"));
    struct stat info {};
    EXPECT_EQ(stat(temp.File("data").c_str(), &info), 0) << "made when missing";
    EXPECT_EQ(GetStartMenuProgramsDir(), temp.WideFile("data/applications"));
    // No all-users desktop here; no system menu folder until the prefix has one.
    EXPECT_EQ(GetCommonDesktopDir(), GetDesktopDir());
    EXPECT_EQ(GetCommonStartMenuProgramsDir(), GetStartMenuProgramsDir());
    // The same question now gets another answer, because the prefix has a share folder, though no
    // "applications" in it yet.
    mkdir(temp.File("prefix").c_str(), 0700);
    mkdir(temp.File("prefix/share").c_str(), 0700);
    EXPECT_EQ(GetCommonStartMenuProgramsDir(), temp.WideFile("prefix/share/applications"));
}

TEST(OrvQVSetupFolders, ProgramsAreKnownByExtensionOrByTheRightToRun)
{
    const TTempFolder temp;
    std::ofstream(temp.File("tool")) << "x";
    // Both files have the same content and no extension, so the right to run alone sets them
    // apart.
    chmod(temp.File("tool").c_str(), 0755);
    std::ofstream(temp.File("notes")) << "x";
    // The names with an extension are not created here; their answer comes from the extension.
    const struct {
        WideString Name;
        bool Executable;
    } cases[] = {{u"OrvZel.exe", true}, {u"Saver.SCR", true}, {u"Pack.bpl", true}, {u"lib.Dll", true},
                 {u"OrvZel.DEU", false}, {u"readme.txt", false}, {temp.WideFile("tool"), true},
                 {temp.WideFile("notes"), false}, {temp.WideFile("missing"), false}};
    for (const auto& each : cases)
        EXPECT_EQ(FileIsExecutable(each.Name), each.Executable) << Utf16ToUtf8(each.Name);
}

} // namespace

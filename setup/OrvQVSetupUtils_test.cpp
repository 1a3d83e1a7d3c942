/*
 * Checks the desktop integration routines by running them against files in a temporary folder, and
 * the reading of package version numbers on its own. The fixture points HOME, the XDG folders and
 * the system prefix into that folder, so the tests compare the text and presence of what was
 * written there. Registering and creating come first in a test, then the removal that must undo
 * them while leaving the entries of other programs alone. The batch test puts its own rebuild
 * program on the PATH and counts how often it ran.
 */
#include "OrvQVSetupUtils.h"

#include "OrvClasses.h"
#include "OrvSetupPackages.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file that is missing or can't be opened reads as empty text, so a comparison with expected
// text fails with both values shown instead of throwing.
std::string FileText(const std::string& Name)
{
    std::ifstream in(Name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Temp has to stay the first member: members are built in order of declaration, and the others
// take their paths from it. They are destroyed in reverse, so the folder object outlives the
// environment settings that name it.
class SetupUtilsTest : public ::testing::Test {
protected:
    TTempFolder Temp;
    TScopedEnv Home{"HOME", Temp.Path()};
    TScopedEnv Data{"XDG_DATA_HOME", Temp.File("data")};
    TScopedEnv Config{"XDG_CONFIG_HOME", Temp.File("config")};
    TScopedEnv Prefix{"ORV_SYSTEM_PREFIX", Temp.File("prefix")};
    // The blank in the folder's name is what makes the check of the Exec line below a check of its
    // quoting.
    WideString Program = Temp.WideFile("Orv Zel/OrvZel");
};

TEST_F(SetupUtilsTest, AnExtensionWithAPeriodSlashOrBlankIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        WideString Ext;
        WideString Message;
    } cases[] = {{u".zel", u"FileExt can not contain a period."},
                 {u"a/b", u"FileExt can not contain a slash."},
                 {u"a b", u"FileExt can not contain a space."}};
    for (const auto& each : cases) {
        try {
            RegisterFileAssociation(each.Ext, Program, false, nullptr);
            // Reached only when the call raised nothing, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << Utf16ToUtf8(each.Ext);
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), each.Message);
        }
        EXPECT_THROW(UnregisterFileAssociation(each.Ext, false), Exception);
    }
    // Not even the data folder may exist, which shows that the refusal comes before the first
    // folder is made.
    EXPECT_FALSE(std::filesystem::exists(Temp.File("data")));
}

TEST_F(SetupUtilsTest, TheDefaultsOfOtherTypesAndProgramsStay)
{
    // A file stream makes no folders, so the folder has to be there before mimeapps.list is
    // written.
    std::filesystem::create_directories(Temp.File("config"));
    std::ofstream(Temp.File("config/mimeapps.list"))
        << "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\ntext/plain=editor.desktop\n";
    TOrvStringList written;
    RegisterFileAssociation(u"zel", Program, false, &written);
    // The new default joins the end of the section that was there, and text/plain keeps its line
    // in both sections.
    EXPECT_EQ(FileText(Temp.File("config/mimeapps.list")),
              "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\ntext/plain=editor.desktop\n"
              "application/x-orv-zel=orv-zel.desktop\n");
    // Without a lower bound the two loops over the list would pass on an empty one.
    EXPECT_GE(written.Count(), 2);
    for (int Index = 0; Index < written.Count(); ++Index)
        EXPECT_TRUE(WideFileExists(written.Get(Index))) << Utf16ToUtf8(written.Get(Index));
    const std::string entry = FileText(Temp.File("data/applications/orv-zel.desktop"));
    // Only the program stands in quotes; %f stays outside them as an argument of its own.
    EXPECT_NE(entry.find("Exec=\"" + Temp.File("Orv Zel/OrvZel") + "\" %f\n"), std::string::npos) << entry;

    UnregisterFileAssociation(u"zel", false);
    EXPECT_EQ(FileText(Temp.File("config/mimeapps.list")),
              "[Added Associations]\ntext/plain=editor.desktop;\n[Default Applications]\ntext/plain=editor.desktop\n");
    for (int Index = 0; Index < written.Count(); ++Index)
        EXPECT_FALSE(WideFileExists(written.Get(Index))) << Utf16ToUtf8(written.Get(Index));

    // A default another program took since is left to it.
    RegisterFileAssociation(u"zel", Program, false, nullptr);
    // Opening the stream truncates the file, so the type's only default now names other.desktop,
    // and the removal below must keep it.
    std::ofstream(Temp.File("config/mimeapps.list")) << "[Default Applications]\napplication/x-orv-zel=other.desktop\n";
    UnregisterFileAssociation(u"zel", false);
    EXPECT_EQ(FileText(Temp.File("config/mimeapps.list")),
              "[Default Applications]\napplication/x-orv-zel=other.desktop\n");
}

TEST_F(SetupUtilsTest, TheMenuFolderGoesWithItsLastShortcut)
{
    TOrvStringList written;
    CreateProgramGroupShortcut(false, u"OrvZel", Program, &written);
    CreateProgramGroupShortcut(false, u"OrvZel", Temp.WideFile("Orv Zel/OrvSync"), &written);
    const std::string folder = Temp.File("data/applications/OrvZel");
    EXPECT_TRUE(std::filesystem::exists(folder + "/OrvZel.desktop"));
    EXPECT_TRUE(std::filesystem::exists(Temp.File("config/menus/applications-merged/orv-OrvZel.menu")));
    // OrvSync's shortcut is still in the folder after this, so the folder has to stay; the second
    // deletion empties it, and then its .menu and .directory files must go too.
    DeleteProgramGroupShortcut(false, u"OrvZel", Program);
    EXPECT_TRUE(std::filesystem::exists(folder + "/OrvSync.desktop"));
    DeleteProgramGroupShortcut(false, u"OrvZel", Temp.WideFile("Orv Zel/OrvSync"));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(Temp.File("config/menus/applications-merged/orv-OrvZel.menu")));
    EXPECT_FALSE(std::filesystem::exists(Temp.File("data/desktop-directories/orv-OrvZel.directory")));
    // Deleting what is not there is no error.
    EXPECT_NO_THROW(DeleteProgramGroupShortcut(false, u"OrvZel", Program));
    EXPECT_NO_THROW(DeleteDesktopShortcut(true, Program));
}

TEST_F(SetupUtilsTest, ABatchRebuildsTheDatabaseOnceAtItsEndAndTellsAFailure)
{
    // A stand-in for the rebuild that counts its runs and fails while asked to.
    const std::string bin = Temp.File("bin");
    std::filesystem::create_directories(bin);
    // Each run adds one line to "runs", also when it then ends with exit code 3 because the file
    // "fail" exists.
    std::ofstream(bin + "/update-mime-database")
        << "#!/bin/sh\necho run >> '" << Temp.File("runs") << "'\n[ -e '" << Temp.File("fail")
        << "' ] && exit 3\nexit 0\n";
    std::filesystem::permissions(bin + "/update-mime-database", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The folder goes in front of the old PATH, so that its program is found before an installed
    // one.
    TScopedEnv Path{"PATH", bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")};
    {
        // The inner block ends the batch before the runs are counted: two registrations, one line.
        TMimeDatabaseBatch batch;
        for (const char16_t* ext : {u"zel", u"orv"})
            RegisterFileAssociation(ext, Program, false, nullptr);
    }
    EXPECT_EQ(FileText(Temp.File("runs")), "run\n");

    std::ofstream(Temp.File("fail")) << "";
    const auto failingBatch = [&] {
        // The rebuild happens as this object is destroyed, so the exception leaves the lambda from
        // its closing brace.
        TMimeDatabaseBatch batch;
        UnregisterFileAssociation(u"zel", false);
    };
    EXPECT_THROW(failingBatch(), Exception);
    // A batch that ends for another failure lets that one go on.
    try {
        // This rebuild fails as well, but EAbort is already on its way; a second exception out of
        // the destructor would end the program.
        TMimeDatabaseBatch batch;
        UnregisterFileAssociation(u"orv", false);
        throw EAbort(u"");
    } catch (const EAbort&) {
    }
    // One run each for the good batch, the failing one and the one ended by EAbort.
    EXPECT_EQ(FileText(Temp.File("runs")), "run\nrun\nrun\n");
}

// The major number fills the upper 16 bits and the minor the lower: 7.88 gives 7 * 65536 + 88 =
// 458840. A leading "1:" is skipped, a missing minor counts as 0, and text without a number gives
// 0.
TEST(SetupPackages, PackageVersionsReadAsMajorAndMinor)
{
    const struct {
        std::string Version;
        Cardinal Number;
    } cases[] = {{"7.88.1-10+deb12u5", (7u << 16) | 88}, {"1:3.40.1-2", (3u << 16) | 40}, {"1.1.3", (1u << 16) | 1},
                 {"3", 3u << 16}, {"", 0}, {"abc", 0}};
    for (const auto& each : cases)
        EXPECT_EQ(PackageVersionNumber(each.Version), each.Number) << each.Version;
}

} // namespace

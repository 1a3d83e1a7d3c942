/*
 * Checks how error files are numbered, that a link in the folder is not written through, and which
 * temporary folder is accepted for the program. Each test works in a temporary folder of its own,
 * and the last one also points TMPDIR there, so real log files play no part.
 */
#include "OrvQVErrorLog.h"

#include "OrvClasses.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

// Numbers 1 and 2 are written, 1 is deleted and written again, and the search then has to step
// over both to reach 3. Asking for the next name alone creates nothing, which is why the same name
// comes back from the write that follows.
TEST(ErrorLog, FilesAreNumberedFromTheFirstFreeNumber)
{
    TTempFolder Temp;
    const WideString Folder = Temp.WidePath() + u"/OrvZel/";
    ASSERT_EQ(0, mkdir(Utf16ToUtf8(Folder).c_str(), 0700));
    EXPECT_EQ(Folder + u"OrvZel_Error_0001.txt", NextErrorLogFileName(Folder, u"OrvZel"));

    EXPECT_EQ(Folder + u"OrvZel_Error_0001.txt", LogErrorMessageToFile(Folder, u"OrvZel", u"first\r\nfailure"));
    EXPECT_EQ(Folder + u"OrvZel_Error_0002.txt", LogErrorMessageToFile(Folder, u"OrvZel", u"second"));
    // A gap is filled before the numbers go on.
    WideDeleteFile(Folder + u"OrvZel_Error_0001.txt");
    EXPECT_EQ(Folder + u"OrvZel_Error_0001.txt", NextErrorLogFileName(Folder, u"OrvZel"));
    EXPECT_EQ(Folder + u"OrvZel_Error_0001.txt", LogErrorMessageToFile(Folder, u"OrvZel", u"third"));
    EXPECT_EQ(Folder + u"OrvZel_Error_0003.txt", NextErrorLogFileName(Folder, u"OrvZel"));

    TOrvStringList Saved;
    Saved.LoadFromFile(Folder + u"OrvZel_Error_0002.txt");
    EXPECT_EQ(u"second", Saved.Strings(0));
    struct stat Info{};
    ASSERT_EQ(0, stat(Utf16ToUtf8(Folder + u"OrvZel_Error_0002.txt").c_str(), &Info));
    // The mask keeps the nine permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(0600u, Info.st_mode & 0777);
}

// The link's target does not exist. An open that followed the link would create it, so its
// continued absence shows that number 1 was skipped without touching what it points to.
TEST(ErrorLog, APlantedLinkIsPassedOverAndItsTargetLeftAlone)
{
    TTempFolder Temp;
    const WideString Folder = Temp.WidePath() + u"/";
    const std::string Victim = Temp.File("victim");
    ASSERT_EQ(0, symlink(Victim.c_str(), Temp.File("OrvZel_Error_0001.txt").c_str()));
    EXPECT_EQ(Folder + u"OrvZel_Error_0002.txt", LogErrorMessageToFile(Folder, u"OrvZel", u"failure"));
    EXPECT_NE(0, access(Victim.c_str(), F_OK));
}

TEST(ErrorLog, TheProgramsTempFolderIsUsedOnlyWhenItIsTheUsersAndPrivate)
{
    // Plant prepares what stands at the folder's path before the call; Taken tells whether that
    // very path must be the answer.
    struct TCase {
        const char* Name;
        std::function<void(const std::string& Folder)> Plant;
        bool Taken;
    };
    const std::vector<TCase> Cases = {
        {"missing", [](const std::string&) {}, true},
        {"private", [](const std::string& Folder) { mkdir(Folder.c_str(), 0700); }, true},
        {"open to others", [](const std::string& Folder) {
             mkdir(Folder.c_str(), 0700);
             // The mode given to mkdir is reduced by the umask, so the wide permissions need a
             // chmod of their own.
             chmod(Folder.c_str(), 0777);
         }, false},
        {"a link to a private folder", [](const std::string& Folder) {
             mkdir((Folder + ".real").c_str(), 0700);
             symlink((Folder + ".real").c_str(), Folder.c_str());
         }, false},
        {"a file", [](const std::string& Folder) { close(creat(Folder.c_str(), 0600)); }, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TTempFolder Temp;
        // Declared after Temp and so destroyed before it.
        TScopedEnv Tmp("TMPDIR", Temp.Path());
        Case.Plant(Temp.File("OrvZel"));
        const WideString Folder = UserTempFolder(u"OrvZel");
        EXPECT_EQ(Case.Taken, Folder == Temp.WideFile("OrvZel/"));
        // A second call must settle on the same folder, including when the first had to turn
        // elsewhere.
        EXPECT_EQ(Folder, UserTempFolder(u"OrvZel"));
        struct stat Info{};
        ASSERT_EQ(0, lstat(Utf16ToUtf8(Folder).c_str(), &Info));
        EXPECT_TRUE(S_ISDIR(Info.st_mode));
        // The wider mask also takes in the set-id and sticky bits, so none of them may be set.
        EXPECT_EQ(0700u, Info.st_mode & 07777);
        EXPECT_EQ(getuid(), Info.st_uid);
    }
}

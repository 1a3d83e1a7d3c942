#include "OrvQVErrorLog.h"

#include "OrvClasses.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ErrorLog, FilesAreNumberedFromTheFirstFreeNumber)
{
    TTempFolder Temp;
    const WideString Folder = Temp.WidePath() + u"/OrvZel/";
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
    EXPECT_EQ(0600u, Info.st_mode & 0777);
    ASSERT_EQ(0, stat(Utf16ToUtf8(Folder).c_str(), &Info));
    EXPECT_EQ(0700u, Info.st_mode & 0777);
}

#include "OpenFileHolders.h"

#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Only a descriptor with write access counts, by the file it reaches, and
// only while it is open.
TEST(OpenFileHolders, FindsADescriptorThatMayWriteTheFile)
{
    TTempFolder Folder;
    const WideString Name = Folder.WideFile("data.zel");
    EXPECT_FALSE(FileOpenForWriting(Name)); // missing
    const int Created = ::open(Utf16ToUtf8(Name).c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(Created, 0);
    ::close(Created);
    EXPECT_FALSE(FileOpenForWriting(Name));

    const int Reader = ::open(Utf16ToUtf8(Name).c_str(), O_RDONLY);
    EXPECT_FALSE(FileOpenForWriting(Name));
    // Reached through another name (a link): still the same file.
    const WideString Link = Folder.WideFile("link.zel");
    ASSERT_EQ(::symlink(Utf16ToUtf8(Name).c_str(), Utf16ToUtf8(Link).c_str()), 0);
    const int Writer = ::open(Utf16ToUtf8(Link).c_str(), O_RDWR);
    EXPECT_TRUE(FileOpenForWriting(Name));
    ::close(Writer);
    EXPECT_FALSE(FileOpenForWriting(Name));
    ::close(Reader);
}

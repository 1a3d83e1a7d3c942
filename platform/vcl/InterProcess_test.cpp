#include "InterProcess.h"

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(InterProcess, OnlyPeersOfTheSameUserAreHeard)
{
    int Pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, Pair));
    EXPECT_TRUE(PeerIsUser(Pair[0], getuid()));
    EXPECT_FALSE(PeerIsUser(Pair[0], getuid() + 1));
    close(Pair[0]);
    close(Pair[1]);
    // Not a Unix socket at all: nobody is vouched for.
    EXPECT_FALSE(PeerIsUser(-1, getuid()));
}

TEST(InterProcess, TheRuntimeFolderIsPrivateOrNotUsed)
{
    TTempFolder Folder;
    TScopedEnv Runtime("XDG_RUNTIME_DIR", Folder.Path());
    const std::string Private = UserRuntimeFolder();
    ASSERT_EQ(Folder.Path() + "/orv", Private);
    struct stat Info{};
    ASSERT_EQ(0, stat(Private.c_str(), &Info));
    EXPECT_EQ(0700u, Info.st_mode & 0777);
    // A folder that others may enter is refused, not repaired behind the user's back.
    chmod(Private.c_str(), 0755);
    EXPECT_EQ("", UserRuntimeFolder());
    // Without listeners nobody takes anything.
    chmod(Private.c_str(), 0700);
    EXPECT_FALSE(SendToFirstAnswering(u"Orv.Nobody", 1, 1, "x"));
}

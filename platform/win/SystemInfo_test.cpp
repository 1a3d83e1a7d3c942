/*
 * Runs the system queries on the machine at hand and compares them with what POSIX calls report or
 * with values the test sets itself, such as TMPDIR and a temporary folder. The short-buffer cases
 * check the size given back.
 */
#include "SystemInfo.h"

#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(SystemInfoTest, TempPathEndsInASlashAndFollowsTheBufferRule)
{
    TTempFolder folder;
    TScopedEnv tmp("TMPDIR", folder.Path());
    const WideString expected = folder.WidePath() + u"/";
    WideChar buffer[4096];
    EXPECT_EQ(GetTempPathW(4096, buffer), expected.size());
    EXPECT_EQ(WideString(buffer), expected);
    // Room for the text but not its terminator: the size needed, buffer untouched.
    buffer[0] = u'x';
    EXPECT_EQ(GetTempPathW(static_cast<DWORD>(expected.size()), buffer), expected.size() + 1);
    EXPECT_EQ(buffer[0], u'x');

    // A relative value must be ignored; "/tmp/" is 5 units long.
    TScopedEnv relative("TMPDIR", "relative/dir");
    EXPECT_EQ(GetTempPathW(4096, buffer), 5u);
    EXPECT_EQ(WideString(buffer), u"/tmp/");
}

TEST(SystemInfoTest, ComputerAndUserNames)
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    WideChar buffer[256];
    DWORD size = 256;
    ASSERT_TRUE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(Utf16ToUtf8(WideString(buffer, size)), host);

    // GetComputerNameW left the name's length in size, so the buffer's size must be set again.
    size = 256;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    const DWORD withTerminator = size;
    EXPECT_EQ(withTerminator, WideString(buffer).size() + 1);
    // One unit has room for the terminator alone, so the name cannot fit and size must come back
    // as the full need.
    size = 1;
    EXPECT_FALSE(GetUserNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, withTerminator);
    EXPECT_EQ(IsUserAnAdmin(), ::geteuid() == 0);
}

TEST(SystemInfoTest, DiskFreeSpaceOfAFolder)
{
    TTempFolder folder;
    DWORD sectors = 0, bytes = 0, free = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceW(folder.WidePath().c_str(), &sectors, &bytes, &free, &total));
    // Widening the first factor makes the whole product 64 bits wide; in 32 bits it could wrap.
    EXPECT_GT(Int64(sectors) * bytes * total, 0);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDiskFreeSpaceW(folder.WideFile("missing").c_str(), &sectors, &bytes, &free, &total));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace

namespace {

TEST(SystemInfoTest, WindowsDirectoryIsTheConfigurationFolder)
{
    WideChar buffer[16];
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 16), 4u);
    EXPECT_EQ(WideString(buffer), u"/etc");
    // Four units hold the letters but not the terminator.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, 4), 5u);
}

TEST(SystemInfoTest, KernelReleaseNamesTheRunningKernel)
{
    const TKernelRelease kernel = GetKernelRelease();
    EXPECT_EQ(kernel.Name, u"Linux");
    ASSERT_FALSE(kernel.Release.empty());
    // For a release such as "6.1.0", Major must print as the "6" before the first dot.
    EXPECT_EQ(kernel.Release.substr(0, kernel.Release.find(u'.')), Utf8ToUtf16(std::to_string(kernel.Major)));
    EXPECT_GT(kernel.Major, 0u);
}

} // namespace

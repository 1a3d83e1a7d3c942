/*
 * Opens the C library by its file name, asks for its path and closes it again, once for each way
 * of resolving symbols. Then it checks the failures for a missing library, an empty name and a
 * null handle.
 */
#include "Libraries.h"

#include <gtest/gtest.h>

namespace {

TEST(LibrariesTest, LoadsByNameAndGivesTheLoadersPath)
{
    for (DWORD flags : {DWORD(0), DONT_RESOLVE_DLL_REFERENCES}) {
        HMODULE library = LoadLibraryExW(u"libc.so.6", nullptr, flags);
        ASSERT_NE(library, nullptr);
        WideChar path[1024];
        const DWORD length = GetLibraryFileNameW(library, path, 1024);
        ASSERT_GT(length, 0u);
        const WideString name(path, length);
        EXPECT_EQ(name.front(), u'/');
        EXPECT_NE(name.find(u"libc.so.6"), WideString::npos);
        // A buffer too small: cut with a terminator, its size returned.
        EXPECT_EQ(GetLibraryFileNameW(library, path, 4), 4u);
        // Four units hold three of the path and the terminator: a path that begins "/lib" leaves
        // "/li".
        EXPECT_EQ(WideString(path), name.substr(0, 3));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        EXPECT_TRUE(FreeLibrary(library));
    }
}

TEST(LibrariesTest, AMissingLibraryFailsWithModNotFound)
{
    // Cleared first, so the code read below can only come from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"no-such-library-here"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u""), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

} // namespace

/*
 * Runs the delete operation on real files in a temporary folder. Deletions are judged by what is
 * left on disk as well as by the returned code, so a refusal that still removed something would
 * fail.
 */
#include "ShellFileOps.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

int Delete(const WideString& list, Word flags = FOF_NOCONFIRMATION | FOF_NOERRORUI)
{
    SHFILEOPSTRUCTW op;
    op.wFunc = FO_DELETE;
    // c_str() supplies one more U+0000, so a list that ends in one U+0000 is properly ended by
    // two.
    op.pFrom = list.c_str();
    op.fFlags = flags;
    return SHFileOperationW(&op);
}

TEST(ShellFileOpsTest, DeleteTakesEveryListedItemWithItsContents)
{
    TTempFolder folder;
    std::filesystem::create_directories(folder.File("tree/sub"));
    std::ofstream(folder.File("tree/sub/a.txt")) << "a";
    std::ofstream(folder.File("single.txt")) << "b";
    // Two names, each ended by U+0000, and the list by another.
    WideString list = folder.WideFile("tree") + u'\0' + folder.WideFile("single.txt") + u'\0';
    EXPECT_EQ(Delete(list), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.File("tree")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("single.txt")));
    EXPECT_EQ(Delete(folder.WideFile("tree") + u'\0'), static_cast<int>(ERROR_FILE_NOT_FOUND));
}

TEST(ShellFileOpsTest, UndoAndOtherOperationsAreRefusedAndTouchNothing)
{
    TTempFolder folder;
    std::ofstream(folder.File("keep.txt")) << "k";
    const WideString list = folder.WideFile("keep.txt") + u'\0';
    EXPECT_EQ(Delete(list, FOF_ALLOWUNDO | FOF_NOCONFIRMATION), static_cast<int>(ERROR_INVALID_PARAMETER));
    SHFILEOPSTRUCTW copy;
    // Any value other than FO_DELETE will do.
    copy.wFunc = 2;
    copy.pFrom = list.c_str();
    EXPECT_EQ(SHFileOperationW(&copy), static_cast<int>(ERROR_INVALID_PARAMETER));
    // keep.txt is a file, so a name beneath it fails as a bad path and not as a missing item.
    EXPECT_EQ(Delete(folder.WideFile("keep.txt/inside") + u'\0'), static_cast<int>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(std::filesystem::exists(folder.File("keep.txt")));
}

} // namespace

/*
 * Checks the image functions against real files in a temporary folder: one test saves, changes and
 * restores an encrypted-style database opened with a password, the other tries to restore from an
 * image that does not exist.
 */
#include "JetFileImage.h"

#include "AdoErrors.h"
#include "JetEngine.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::filesystem::perms Mode(const WideString& File)
{
    // Masked with perms::all so that only the permission bits are compared.
    return std::filesystem::status(Utf16ToUtf8(File)).permissions() & std::filesystem::perms::all;
}

// The same as mode 0600, which WriteNew asks for.
constexpr auto OwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

} // namespace

TEST(JetFileImage, AnImageIsTheOpenFileByteForByteAndPutsItBackSo)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("data.zel");
    const WideString image = folder.WideFile("image.zel");
    TJetEngine::Create(file, u"pw");
    {
        auto engine = TJetEngine::Open(file, u"pw", false);
        engine->Execute(u"CREATE TABLE T (ID LONG, Name TEXT(20))");
        engine->Execute(u"INSERT INTO T VALUES (1, 'one')");
        SaveJetFileImage(*engine, image);
        EXPECT_TRUE(SameFileBytes(file, image));
        EXPECT_EQ(Mode(image), OwnerOnly);
        // A taken name is never written over.
        EXPECT_THROW(SaveJetFileImage(*engine, image), EOleException);
        // Inside a transaction the file may not be what is committed.
        engine->BeginTrans();
        // A fresh name is used, so the open transaction is the only reason left to refuse.
        EXPECT_THROW(SaveJetFileImage(*engine, folder.WideFile("other.zel")), EOleException);
        engine->RollbackTrans();
        // Changes the file after the image was taken, so the later comparison can only succeed if
        // the restore really replaced it.
        engine->Execute(u"INSERT INTO T VALUES (2, 'two')");
    }
    EXPECT_FALSE(SameFileBytes(file, image));
    // A journal left beside the file belongs to what is replaced.
    std::ofstream(Utf16ToUtf8(file + u"-journal")) << "stale";
    RestoreJetFileImage(image, file);
    EXPECT_TRUE(SameFileBytes(file, image));
    EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(file + u"-journal")));
    EXPECT_EQ(Mode(file), OwnerOnly);
    auto engine = TJetEngine::Open(file, u"pw", false);
    // One row deleted means that 'two', inserted after the image, is gone and 'one' is back.
    EXPECT_EQ(engine->Execute(u"DELETE FROM T"), 1);
    // Only the database and its image are left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    // A third file would be a leftover of the temporary copy or of the journal.
    EXPECT_EQ(files, 2);
}

TEST(JetFileImage, AMissingImageChangesNothing)
{
    TTempFolder folder;
    const WideString file = folder.WideFile("data.zel");
    std::ofstream(Utf16ToUtf8(file)) << "the user's file";
    EXPECT_THROW(RestoreJetFileImage(folder.WideFile("missing.zel"), file), EOleException);
    std::ifstream in(Utf16ToUtf8(file));
    std::string text;
    std::getline(in, text);
    // The target still has its old text because the image is read before anything is written.
    EXPECT_EQ(text, "the user's file");
}

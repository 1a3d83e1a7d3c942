#include "MapiStore.h"

#include "Clock.h"

#include "TempFolder.h"
#include "TempRegistry.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(MapiStore, EntryIDsAreTheFileNameInHex)
{
    // The length is given because the bytes start with a zero, which would end a plain literal at
    // once.
    EXPECT_EQ(BytesToHexString(std::string("\x00\x1f\xab", 3)), u"001FAB");
    EXPECT_EQ(HexStringToBytes(u"001fAB"), std::string("\x00\x1f\xab", 3));
    // The accented letter is two bytes in UTF-8, so the id is 636166C3A92E766366: nine bytes for
    // eight characters.
    EXPECT_EQ(EntryIDToFileName(FileNameToEntryID(u"caf\u00e9.vcf")), u"caf\u00e9.vcf");
    try {
        HexStringToBytes(u"001FA");
        FAIL();
    } catch (const EMapiStoreError& E) {
        EXPECT_EQ(E.Message(), u"Length is not even to convert to entryid.");
    }
    EXPECT_THROW(HexStringToBytes(u"0G"), EMapiStoreError);
}

TEST(MapiStore, ProfilesFindFoldersByExactPath)
{
    TTempRegistry Registry;
    TTempFolder Data;
    TScopedEnv Env("XDG_DATA_HOME", Data.Path());
    EXPECT_EQ(GetStoreProfiles(), std::vector<WideString>{DefaultMapiProfile});
    const std::vector<TMapiRoot> Default = GetProfileRoots(DefaultMapiProfile);
    const TMapiFolder Contacts = DefaultFolder(Default, mkContact);
    EXPECT_EQ(Contacts.Path, u"Personal Folders/Contacts");
    EXPECT_EQ(FolderFromPath(Default, u"Personal Folders/Contacts").Directory, Contacts.Directory);

    TTempFolder Tree;
    ::mkdir(Tree.File("A").c_str(), 0700);
    ::mkdir(Tree.File("A/B").c_str(), 0700);
    SetProfileRoots(u"Work", {{u"Top", Tree.WidePath()}});
    EXPECT_EQ(GetStoreProfiles(), (std::vector<WideString>{DefaultMapiProfile, u"Work"}));
    const std::vector<TMapiRoot> Work = GetProfileRoots(u"Work");
    EXPECT_EQ(FolderFromPath(Work, u"Top/A/B").Directory, Tree.WidePath() + u"/A/B");
    // In turn: wrong case, a folder that does not exist, a dot-dot step, an empty path and an
    // empty folder name.
    for (const char16_t* Missing : {u"top/A/B", u"Top/A/C", u"Top/A/../A", u"", u"Top//B"})
        EXPECT_THROW(FolderFromPath(Work, Missing), EMapiStoreError);
    // Only A and A/B were made, so three means that the root itself is listed too.
    EXPECT_EQ(ListFolders(Work).size(), 3u);
    EXPECT_THROW(GetProfileRoots(u"Nobody"), EMapiStoreError);
}

TEST(MapiStore, WritesReplaceItemsWholeAndListOnlyItems)
{
    TTempFolder Temp;
    const TMapiFolder Folder{u"R/C", Temp.WidePath()};
    const TDateTime Stamp = WriteItemFile(Folder, u"a.vcf", "one");
    WriteItemFile(Folder, u"a.vcf", "two");
    WriteItemFile(Folder, u"b.ics", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\n");
    WriteItemFile(Folder, u"notes.txt", "x");
    EXPECT_EQ(ReadItemFile(Folder, u"a.vcf"), "two");
    const std::vector<TMapiItemFile> Files = ListItemFiles(Folder);
    ASSERT_EQ(Files.size(), 2u);
    EXPECT_EQ(Files[0].FileName, u"a.vcf");
    EXPECT_GE(Files[0].Modified, Stamp);
    // TDateTime counts days, so 60.0 / 86400 is one minute.
    EXPECT_NEAR(Files[0].Modified, Now(), 60.0 / 86400);
    EXPECT_THROW(ReadItemFile(Folder, u"../a.vcf"), EMapiStoreError);
    EXPECT_THROW(ItemFileModified(Folder, u"gone.vcf"), EMapiStoreError);
    // The fallback is mkAppointment, so mkContact here and mkTask below can only come from the
    // files themselves.
    EXPECT_EQ(FolderItemKind(Folder, mkAppointment), mkContact);
    DeleteItemFile(Folder, u"a.vcf");
    EXPECT_EQ(FolderItemKind(Folder, mkAppointment), mkTask);
}

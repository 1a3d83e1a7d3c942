/*
 * Builds a version block with known contents and checks it in two ways: by queries on the block in
 * memory, and by fetching whole blocks from the running program and from a module written to a
 * temporary folder. SampleBlock supplies the bytes, so sizes and contents can be compared exactly.
 */
#include "VersionInfo.h"

#include "ResourceFiles.h"
#include "Resources.h"
#include "TempFolder.h"
#include "VersionResource.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::vector<Byte> SampleBlock()
{
    TVersionResource resource;
    resource.FileVersion[0] = 1;
    resource.FileVersion[1] = 6;
    resource.FileVersion[2] = 77;
    resource.FileVersion[3] = 12;
    // The table key has the language 0x0409 in the high half and the code page 0x04B0 in the low
    // half; the translation pair below has them the other way round, since the language comes
    // first in memory.
    resource.StringTables.push_back({0x040904B0, {{u"CompanyName", u"Orv"}, {u"ProductName", u"OrvZel"}}});
    resource.Translations = {0x04B00409};
    return BuildVersionResource(resource);
}

WideString OwnProgram()
{
    WideChar name[4096];
    DWORD length = GetModuleFileNameW(nullptr, name, 4096);
    return WideString(name, length);
}

TEST(VersionInfoTest, QueriesFindTheFixedInformationTranslationsAndStrings)
{
    const std::vector<Byte> block = SampleBlock();
    const void* value = nullptr;
    unsigned length = 0;

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, 52u);
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 6u);
    EXPECT_EQ(fixed->dwFileVersionLS, (77u << 16) | 12u);

    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(*static_cast<const DWORD*>(value), 0x04B00409u);

    // The first key differs in case from the stored one and must still match; 7 is the six letters
    // plus the terminator.
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\stringfileinfo\\040904B0\\ProductName", &value, &length));
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(WideString(static_cast<const WideChar*>(value)), u"OrvZel");

    // In turn: a table that does not exist, a missing leaf, and a table that exists but has no
    // value of its own.
    for (const WideChar* missing : {u"\\StringFileInfo\\040704e4\\ProductName", u"\\VarFileInfo\\Nothing",
                                    u"\\StringFileInfo\\040904b0"})
        EXPECT_FALSE(VerQueryValueW(block.data(), missing, &value, &length)) << "no value expected";
}

TEST(VersionInfoTest, AMalformedBlockFindsNothing)
{
    std::vector<Byte> block = SampleBlock();
    // The string table claims to run past the end of its parent.
    std::vector<Byte> truncated(block.begin(), block.begin() + 120);
    // Makes the root's length 120, so that the root itself is accepted. Its children start at 92,
    // and the 28 bytes left cannot hold even the 36 of a StringFileInfo node's header and key.
    truncated[0] = 120;
    truncated[1] = 0;
    const void* value = nullptr;
    unsigned length = 0;
    EXPECT_FALSE(VerQueryValueW(truncated.data(), u"\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
    // A stated length of 4 is below the 6 bytes of a node's header.
    std::vector<Byte> tiny = {4, 0, 0, 0};
    EXPECT_FALSE(VerQueryValueW(tiny.data(), u"\\", &value, &length));
}

TEST(VersionInfoTest, TheProgramAndModulesHaveTheirBlocksAndOtherFilesNone)
{
    const std::vector<Byte> block = SampleBlock();
    RegisterResource(HInstance, RT_VERSION, Word(1), block);

    const WideString program = OwnProgram();
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    ASSERT_EQ(size, block.size());
    std::vector<Byte> copy(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, copy.data()));
    EXPECT_EQ(copy, block);

    TTempFolder folder;
    // A module carries its version block in its file.
    const auto module = BuildResourceModuleImage({{TResourceId(RT_VERSION), TResourceId(Word(1)), 0, block}});
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(folder.File("OrvZel.DEU"), std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    const WideString moduleName = folder.WideFile("OrvZel.DEU");
    ASSERT_EQ(GetFileVersionInfoSizeW(moduleName.c_str(), nullptr), block.size());
    // Cleared so that the bytes from the program's block cannot pass for the module's.
    std::fill(copy.begin(), copy.end(), 0);
    ASSERT_TRUE(GetFileVersionInfoW(moduleName.c_str(), 0, size, copy.data()));
    EXPECT_EQ(copy, block);

    // A file without resources and a missing file both give 0; the last error tells them apart.
    std::ofstream(folder.File("other.bin")) << "no resources";
    EXPECT_EQ(GetFileVersionInfoSizeW(folder.WideFile("other.bin").c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    EXPECT_EQ(GetFileVersionInfoSizeW(folder.WideFile("missing.bin").c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace

/*
 * Drives the resource containers through their public functions: lookup, replacement, string
 * blocks, file names and one module standing in for another. Google Test builds a new fixture
 * object for each test, so each of those tests fills a module of its own and leaves HInstance
 * without additions. The last test registers nothing and reads what the build placed in HInstance.
 */
#include "Resources.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The length comes from SizeofResource and not from a terminator, so zero bytes inside a resource
// are compared too.
std::string BytesOf(HMODULE module, HRSRC resource)
{
    const void* data = LockResource(LoadResource(module, resource));
    return std::string(static_cast<const char*>(data), SizeofResource(module, resource));
}

// A container of its own, freed after each test.
class ResourcesTest : public ::testing::Test {
protected:
    void TearDown() override { FreeResourceModule(Module); }
    HINSTANCE Module = CreateResourceModule(u"/opt/orv/OrvZel.deu");
};

// RegisterResource keeps only a view, so these arrays have static storage and outlive the modules.
// The zero and 0xFF bytes would expose code that treats the data as text.
const Byte kFormBytes[] = {'T', 'P', 'F', '0', 0, 0xFF};
const Byte kOtherBytes[] = {1, 2, 3};

TEST_F(ResourcesTest, ResourcesAreFoundByTypeAndNameAsTheSystemComparesThem)
{
    RegisterResource(Module, RT_RCDATA, u"TMainForm", kFormBytes);
    // Registration takes the type first, FindResourceW the name first.
    RegisterResource(Module, u"Custom", 12, kOtherBytes);

    for (const WideChar* name : {u"TMAINFORM", u"tmainform", u"TMainForm"}) {
        const HRSRC found = FindResourceW(Module, name, RT_RCDATA);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(BytesOf(Module, found), std::string("TPF0\0\xFF", 6));
    }
    // "#12" is the number 12; names of types compare like names of resources.
    const HRSRC numbered = FindResourceW(Module, u"#12", u"CUSTOM");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(SizeofResource(Module, numbered), 3u);
    EXPECT_FALSE(FreeResource(LoadResource(Module, numbered)));

    struct Miss {
        TResourceId Name;
        TResourceId Type;
        DWORD Error;
    };
    // Number 12 exists only under the custom type, and RT_RCDATA has another entry, so asking for
    // it there is a missing name. RT_VERSION has no entry at all, so that is a missing type.
    const Miss misses[] = {
        {u"TOtherForm", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {12, RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"TMainForm", RT_VERSION, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"#13", u"Custom", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const auto& miss : misses) {
        // Cleared first, so the code checked below must come from this call.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(FindResourceW(Module, miss.Name, miss.Type), nullptr);
        EXPECT_EQ(GetLastError(), miss.Error);
    }
    // The program's own container does not see this one's resources.
    EXPECT_EQ(FindResourceW(HInstance, u"TMainForm", RT_RCDATA), nullptr);
}

TEST_F(ResourcesTest, RegisteringAgainReplacesAndUnknownModulesFail)
{
    RegisterResource(Module, RT_RCDATA, u"DATA", kFormBytes);
    // Differs only in case, so it is the same key and takes the first entry's place.
    RegisterResource(Module, RT_RCDATA, u"data", kOtherBytes);
    EXPECT_EQ(BytesOf(Module, FindResourceW(Module, u"DATA", RT_RCDATA)), "\x01\x02\x03");

    // Freed at once to obtain a handle the registry no longer knows; the lookup only compares it
    // and never reads through it.
    const HINSTANCE freed = CreateResourceModule(u"");
    FreeResourceModule(freed);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FindResourceW(freed, u"DATA", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ResourcesTest, StringTablesKeepTheSystemsBlockLayout)
{
    // Strings 17 and 31 share block 2, at indexes 1 and 15, and 65535 is the last entry of block
    // 4096, the highest a Word can reach.
    SetStringTableEntry(Module, 17, u"Seventeen");
    SetStringTableEntry(Module, 31, u"Thirty-one \u0416");
    SetStringTableEntry(Module, 65535, u"Last");

    // String 17 is the second entry of block 2: an empty entry for 16, then its own.
    const HRSRC block = FindResourceW(Module, 2, RT_STRING);
    ASSERT_NE(block, nullptr);
    const std::string bytes = BytesOf(Module, block);
    const WideString nine = u"Seventeen";
    // The two zero bytes are the length of the empty string 16; the next two are the length 9, low
    // byte first.
    std::string expectedStart(2, '\0');
    expectedStart += std::string("\x09\x00", 2);
    expectedStart += std::string(reinterpret_cast<const char*>(nine.data()), nine.size() * 2);
    EXPECT_EQ(bytes.substr(0, expectedStart.size()), expectedStart);

    WideChar buffer[32];
    EXPECT_EQ(LoadStringW(Module, 17, buffer, 32), 9);
    EXPECT_EQ(WideString(buffer), u"Seventeen");
    EXPECT_EQ(LoadStringW(Module, 31, buffer, 32), 12);
    EXPECT_EQ(WideString(buffer), u"Thirty-one \u0416");
    EXPECT_EQ(LoadStringW(Module, 65535, buffer, 32), 4);
    // Cut to the buffer, terminator included; without a buffer the length.
    EXPECT_EQ(LoadStringW(Module, 17, buffer, 4), 3);
    EXPECT_EQ(WideString(buffer), u"Sev");
    EXPECT_EQ(LoadStringW(Module, 17, nullptr, 0), 9);
    // Missing strings, in an existing block and in a missing one.
    EXPECT_EQ(LoadStringW(Module, 18, buffer, 32), 0);
    // String 18 falls in block 2, which exists, but 100 belongs to block (100 >> 4) + 1 = 7, which
    // was never made.
    EXPECT_EQ(LoadStringW(Module, 100, buffer, 32), 0);

    // The new text is shorter, so everything behind it in the block moves; string 31 must come
    // through the rebuild intact.
    SetStringTableEntry(Module, 17, u"Changed");
    EXPECT_EQ(LoadStringW(Module, 17, buffer, 32), 7);
    EXPECT_EQ(LoadStringW(Module, 31, buffer, 32), 12);
}

TEST_F(ResourcesTest, ModuleFileNames)
{
    WideChar buffer[64];
    EXPECT_EQ(GetModuleFileNameW(Module, buffer, 64), 19u);
    EXPECT_EQ(WideString(buffer), u"/opt/orv/OrvZel.deu");
    // Cut with a terminator, the size returned.
    SetLastError(ERROR_SUCCESS);
    // A size of 5 leaves room for 4 units and the terminator.
    EXPECT_EQ(GetModuleFileNameW(Module, buffer, 5), 5u);
    EXPECT_EQ(WideString(buffer), u"/opt");
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    char exe[4096];
    // Reads the link independently of the code under test. No terminator is added, so the length
    // has to be carried along.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
    ASSERT_GT(length, 0);
    WideChar program[4096];
    const DWORD programLength = GetModuleFileNameW(nullptr, program, 4096);
    EXPECT_EQ(WideString(program, programLength), Utf8ToUtf16(std::string_view(exe, static_cast<size_t>(length))));
    EXPECT_EQ(GetModuleFileNameW(HInstance, program, 4096), programLength);

    const HINSTANCE nameless = CreateResourceModule(u"");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameW(nameless, buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    FreeResourceModule(nameless);
}

TEST_F(ResourcesTest, AModuleCanTakeItsResourcesFromAnother)
{
    // An ordinary module despite its name; HInstance is not changed here.
    const HINSTANCE program = CreateResourceModule(u"/opt/orv/OrvZel");
    EXPECT_EQ(FindResourceHInstance(program), program);
    EXPECT_EQ(FindResourceHInstance(nullptr), HInstance);

    SetResourceHInstance(program, Module);
    EXPECT_EQ(FindResourceHInstance(program), Module);
    SetResourceHInstance(program, nullptr);
    EXPECT_EQ(FindResourceHInstance(program), program);

    // Freeing the translation module gives the program its own resources back.
    const HINSTANCE translation = CreateResourceModule(u"/opt/orv/OrvZel.fra");
    SetResourceHInstance(program, translation);
    // The pointer held by the other module must be cleared by this call, not by the test.
    FreeResourceModule(translation);
    EXPECT_EQ(FindResourceHInstance(program), program);
    FreeResourceModule(program);
}

TEST(EmbeddedResourcesTest, FilesNamedAtBuildTimeAreInTheProgramsContainer)
{
    const HRSRC text = FindResourceW(HInstance, u"OrvEmbeddedText", RT_RCDATA);
    ASSERT_NE(text, nullptr) << "registered straight into the test program";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and "\x9Fe" would be read as one escape.
    EXPECT_EQ(BytesOf(HInstance, text), "Gr\xC3\xBC\xC3\x9F" "e aus dem Programm\n");

    const HRSRC bytes = FindResourceW(HInstance, 7, u"ORVBYTES");
    ASSERT_NE(bytes, nullptr) << "carried by a library the test program links";
    // Every byte value once, in order, so a byte changed or dropped on the way through the build
    // would show.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(BytesOf(HInstance, bytes), all);
}

} // namespace

/*
 * Checks ClassIsRegistered against a temporary registry and folder. Each test writes a
 * programmatic identifier, server values or both, then asks for the verdict on one fixed class.
 * The fixture supplies an existing file to name as the server.
 */
#include "OrvClasses.h"

#include "OrvWindows.h"
#include "TempFolder.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const CLSID ClassID{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
// Spells ClassID as the registry key does; the two must change together, or the tests write under
// a key the function does not read.
const WideString ClassKey = u"\\CLSID\\{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

class ClassIsRegisteredTest : public ::testing::Test {
protected:
    ClassIsRegisteredTest()
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test body runs.
        std::ofstream(Folder.File("server.so")) << "server";
    }

    // Sets the default value of Key (below the class's key) under Root.
    static void SetDefault(HKEY Root, const WideString& Key, const WideString& Value)
    {
        TOrvRegistry registry;
        registry.SetRootKey(Root);
        // A failure here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(registry.OpenKey(Key, true));
        registry.WriteString(u"", Value);
    }
    static void SetProgID(const WideString& Value) { SetDefault(HKEY_CLASSES_ROOT, ClassKey + u"\\ProgID", Value); }
    static void SetServer(const WideString& SubKey, const WideString& Value)
    {
        SetDefault(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Classes" + ClassKey + u"\\" + SubKey, Value);
    }

    TTempRegistry Store;
    TTempFolder Folder;
    // Declared after Folder because its initializer uses Folder, and members are initialized in
    // declaration order.
    const WideString Server = Folder.WideFile("server.so");
};

} // namespace

TEST_F(ClassIsRegisteredTest, TrueForAServerFileThatExists)
{
    SetProgID(u"Orv.Server.1");
    SetServer(u"InProcServer32", Server);
    EXPECT_TRUE(ClassIsRegistered(ClassID));
}

TEST_F(ClassIsRegisteredTest, FallsBackToTheOlderServerKeyWhenTheFirstIsEmpty)
{
    SetProgID(u"Orv.Server.1");
    SetServer(u"InProcServer32", u"");
    SetServer(u"InProcServer", Server);
    EXPECT_TRUE(ClassIsRegistered(ClassID));
}

TEST_F(ClassIsRegisteredTest, FalseWithoutAProgIDEvenWithAServer)
{
    SetServer(u"InProcServer32", Server);
    EXPECT_FALSE(ClassIsRegistered(ClassID));
}

TEST_F(ClassIsRegisteredTest, FalseWithoutAServerFile)
{
    SetProgID(u"Orv.Server.1");
    EXPECT_FALSE(ClassIsRegistered(ClassID)) << "no class key";

    SetServer(u"InProcServer32", u"");
    SetServer(u"InProcServer", u"");
    EXPECT_FALSE(ClassIsRegistered(ClassID)) << "empty values";

    // A non-empty InProcServer32 settles the choice, so InProcServer is not consulted even though
    // the named file is missing.
    SetServer(u"InProcServer32", Folder.WideFile("missing.so"));
    EXPECT_FALSE(ClassIsRegistered(ClassID)) << "missing file";

    SetServer(u"InProcServer32", Folder.WidePath());
    EXPECT_FALSE(ClassIsRegistered(ClassID)) << "a folder is not a server file";
}

#include "Registry.h"

#include "TempRegistry.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(RegistryClassTest, KeysOpenRelativeOrAbsoluteAndTheCurrentPathFollows)
{
    TTempRegistry store;
    TRegistry registry;
    struct Step {
        WideString Key;
        bool CanCreate;
        bool Opens;
        WideString Path;
    } steps[] = {
        {u"Software", true, true, u"Software"},
        {u"Orv\\OrvZel", true, true, u"Software\\Orv\\OrvZel"},
        {u"", false, true, u"Software\\Orv\\OrvZel"},
        {u"\\Software\\Orv", false, true, u"Software\\Orv"},
        {u"Missing", false, false, u"Software\\Orv"},
        {u"\\", false, true, u""},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(registry.OpenKey(step.Key, step.CanCreate), step.Opens);
        EXPECT_EQ(registry.CurrentPath(), step.Path);
    }
    EXPECT_TRUE(registry.KeyExists(u"\\software\\ORV\\orvzel"));
}

TEST(RegistryClassTest, TypedValuesAndTheirErrors)
{
    TTempRegistry store;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\Orv", true));
    registry.WriteInteger(u"Top", -5);
    registry.WriteBool(u"AllowInternet", true);
    const Byte blob[] = {1, 2, 3};
    registry.WriteBinaryData(u"Blob", blob, 3);
    EXPECT_EQ(registry.ReadInteger(u"top"), -5);
    EXPECT_TRUE(registry.ReadBool(u"AllowInternet"));
    Byte back[8] = {};
    EXPECT_EQ(registry.ReadBinaryData(u"Blob", back, 8), 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(registry.GetDataSize(u"Blob"), 3);
    EXPECT_EQ(registry.GetDataSize(u"None"), -1);

    struct Case {
        std::function<void()> Read;
        WideString Message;
    } cases[] = {
        {[&] { registry.ReadInteger(u"Blob"); }, u"Invalid data type for 'Blob'"},
        {[&] { registry.ReadInteger(u"None"); }, u"Failed to get data for 'None'"},
        {[&] { registry.ReadBinaryData(u"Top", back, 8); }, u"Invalid data type for 'Top'"},
        {[&] { registry.ReadBinaryData(u"Blob", back, 2); }, u"Invalid data type for 'Blob'"},
    };
    for (const Case& c : cases) {
        try {
            c.Read();
            ADD_FAILURE() << "no error for " << Utf16ToUtf8(c.Message);
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }

    ASSERT_TRUE(registry.OpenKeyReadOnly(u"\\Software\\Orv"));
    try {
        registry.WriteInteger(u"Top", 1);
        ADD_FAILURE() << "a read-only key took a value";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Failed to set data for 'Top'");
    }
}

TEST(RegistryClassTest, DeleteKeyTakesEverythingBelow)
{
    TTempRegistry store;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\A\\B\\C", true));
    ASSERT_TRUE(registry.OpenKey(u"\\A\\D", true));
    registry.CloseKey();
    EXPECT_TRUE(registry.DeleteKey(u"\\A"));
    EXPECT_FALSE(registry.KeyExists(u"\\A"));
    EXPECT_FALSE(registry.DeleteKey(u"\\A"));
}

} // namespace

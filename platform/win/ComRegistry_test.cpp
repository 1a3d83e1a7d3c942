/*
 * Stores values of chosen type and length under one class's ProgID key and checks what the lookup
 * answers. The fixture's string starts as "untouched", so a failing lookup that wrote to it would
 * show.
 */
#include "ComRegistry.h"

#include "TempRegistry.h"
#include "WinReg.h"

#include <gtest/gtest.h>

namespace {

const CLSID ClassID{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
// Spells out ClassID as the lookup formats it; the two constants must change together.
const WideString ProgIDKey = u"CLSID\\{12345678-9ABC-DEF0-0123-456789ABCDEF}\\ProgID";

class ProgIDFromCLSIDTest : public ::testing::Test {
protected:
    // Sets the ProgID key's default value to Size bytes of Data.
    void Register(DWORD Type, const void* Data, DWORD Size)
    {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, ProgIDKey.c_str(), 0, KEY_ALL_ACCESS, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, nullptr, 0, Type, static_cast<const Byte*>(Data), Size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    TTempRegistry Store;
    WideString ProgID = u"untouched";
};

} // namespace

TEST_F(ProgIDFromCLSIDTest, ReadsTheRegisteredProgID)
{
    const WideChar text[] = u"Orv.Server.1";
    // The size counts the terminator: 12 characters and a null are 26 bytes.
    Register(REG_SZ, text, sizeof text);
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), S_OK);
    EXPECT_EQ(ProgID, u"Orv.Server.1");

    // Stored without its terminator.
    Register(REG_SZ, u"Orv.Other", 9 * sizeof(WideChar));
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), S_OK);
    EXPECT_EQ(ProgID, u"Orv.Other");
}

TEST_F(ProgIDFromCLSIDTest, FailsWithoutAUsableProgID)
{
    // Must come first, since the steps below create the key.
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), REGDB_E_CLASSNOTREG) << "no key at all";

    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, ProgIDKey.c_str(), 0, KEY_ALL_ACCESS, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), REGDB_E_CLASSNOTREG) << "key without a value";

    // A lone null is 2 bytes, so both queries run and the cut at the null leaves nothing.
    const WideChar empty[] = u"";
    Register(REG_SZ, empty, sizeof empty);
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), REGDB_E_CLASSNOTREG) << "empty text";

    const DWORD number = 7;
    Register(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(ProgIDFromCLSID(ClassID, ProgID), REGDB_E_READREGDB) << "not text";

    // One check covers the four failures above, as nothing resets the string between them.
    EXPECT_EQ(ProgID, u"untouched");
}

/*
 * Takes one sample registration through its whole life in a TTempRegistry: absent, registered,
 * then removed twice. Between the steps it looks at the keys directly, through LocalServerProgram
 * and ProgIDFromCLSID, and by trying to create the class's object, which must fail both before
 * registration and after it.
 */
#include "LocalServerRegistration.h"

#include "AutomationClient.h"
#include "ComRegistry.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WinReg.h"

#include <gtest/gtest.h>

namespace {

// The program's path has a blank, so it comes back whole only if the quotes are both written and
// parsed. The launch failure expected below depends on no program being there.
const TLocalServerRegistration Sample{{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}},
                                      u"Sample.App",
                                      u"Sample Object",
                                      {0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}},
                                      u"1.0",
                                      u"Sample Library",
                                      u"/opt/my programs/Sample"};

bool KeyExists(const WideString& Path)
{
    HKEY Key = 0;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Path.c_str(), 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(Key);
    return true;
}

TEST(LocalServerRegistrationTest, RegisterAndUnregisterLeaveNothingBehind)
{
    TTempRegistry Registry;
    EXPECT_EQ(LocalServerProgram(Sample.ClassID), u"");
    EXPECT_THROW(TAutomationObject::Create(Sample.ClassID), EOleSysError);
    RegisterLocalServer(Sample);
    EXPECT_EQ(LocalServerProgram(Sample.ClassID), u"/opt/my programs/Sample") << "quoted, with its blank";
    WideString ProgID;
    EXPECT_EQ(ProgIDFromCLSID(Sample.ClassID, ProgID), S_OK);
    EXPECT_EQ(ProgID, u"Sample.App");
    EXPECT_TRUE(KeyExists(u"Sample.App\\CLSID"));
    EXPECT_TRUE(KeyExists(u"TypeLib\\" + GUIDToString(Sample.TypeLibID) + u"\\1.0\\0\\linux"));
    try {
        // The class now has a server registered, so the failure must come from starting the
        // program, which the error code tells apart.
        TAutomationObject::Create(Sample.ClassID);
        ADD_FAILURE() << "a program that is not there started";
    } catch (const EOleSysError& E) {
        EXPECT_EQ(E.ErrorCode(), CO_E_SERVER_EXEC_FAILURE);
    }

    UnregisterLocalServer(Sample);
    // The second removal finds no key left and must not throw.
    UnregisterLocalServer(Sample);
    EXPECT_EQ(LocalServerProgram(Sample.ClassID), u"");
    for (const WideString& Key : {u"CLSID\\" + GUIDToString(Sample.ClassID), WideString(u"Sample.App"),
                                  u"TypeLib\\" + GUIDToString(Sample.TypeLibID)})
        EXPECT_FALSE(KeyExists(Key)) << Utf16ToUtf8(Key);
}

} // namespace

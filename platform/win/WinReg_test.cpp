/*
 * Exercises the registry calls against a store of its own for each test, checking both what the
 * calls return and what ends up in the file. Tests create keys and values through the fixture's
 * helpers, then read them back through a second handle or by opening the store's file directly.
 * The file-level tests cover permissions, damaged content, batches and two processes writing at
 * once. Handles are opened on paths, so several tests change a key through one handle and watch
 * the effect through another.
 */
#include "WinReg.h"

#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so keys made in one test are not there
    // in the next.
    TTempRegistry Store;

    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // failure is recorded and the caller carries on with whatever key holds.
    HKEY Create(const WideChar* path, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_SUCCESS);
        return key;
    }

    // A failing ASSERT here leaves only this helper; the calling test continues.
    void SetDword(HKEY key, const WideChar* name, DWORD value)
    {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const Byte*>(&value), 4), ERROR_SUCCESS);
    }

    std::string UserFile() const { return Store.Folder().File("CurrentUser.reg"); }
};

TEST_F(RegistryTest, TypedValuesComeBackWithTheirTypeAndBytesWhateverTheCaseOfTheNames)
{
    HKEY key = Create(u"Software\\Orv\\OrvZel");
    const WideChar text[] = u"C:/data";
    // sizeof counts the terminator too: 7 characters plus the null, 2 bytes each, make 16 bytes,
    // and the same 16 must come back.
    ASSERT_EQ(RegSetValueExW(key, u"Folder", 0, REG_SZ, reinterpret_cast<const Byte*>(text), sizeof text),
              ERROR_SUCCESS);
    SetDword(key, u"Top", 42);
    const Byte blob[] = {0, 1, 0xFF};
    ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY again = 0;
    // The path differs from the created one in case alone and must reach the same key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\orv\\ORVZEL", 0, KEY_READ, &again), ERROR_SUCCESS);
    struct Case {
        const WideChar* Name;
        DWORD Type;
        std::vector<Byte> Data;
    } cases[] = {
        {u"folder", REG_SZ, std::vector<Byte>(reinterpret_cast<const Byte*>(text),
                                              reinterpret_cast<const Byte*>(text) + sizeof text)},
        {u"TOP", REG_DWORD, {42, 0, 0, 0}},
        {u"blob", REG_BINARY, {0, 1, 0xFF}},
    };
    for (const Case& c : cases) {
        DWORD type = 0, size = 0;
        // The first call, without a buffer, fetches the size that the vector for the second call
        // is made with.
        ASSERT_EQ(RegQueryValueExW(again, c.Name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        std::vector<Byte> data(size);
        ASSERT_EQ(RegQueryValueExW(again, c.Name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(data, c.Data);
    }
    // Names keep the spelling they were created with.
    WideChar name[32];
    DWORD length = 32;
    // Values enumerate in the order they were set, Folder, Top, Blob, so index 1 is Top.
    ASSERT_EQ(RegEnumValueW(again, 1, name, &length, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(WideString(name, length), u"Top");
    HKEY software = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
    // The length is overwritten by each call and has to be restored. Left at 3 from "Top", it
    // would be too small for "Orv" and its terminator, and the call would give ERROR_MORE_DATA.
    length = 32;
    ASSERT_EQ(RegEnumKeyExW(software, 0, name, &length), ERROR_SUCCESS);
    EXPECT_EQ(WideString(name, length), u"Orv");
    length = 32;
    EXPECT_EQ(RegEnumKeyExW(software, 1, name, &length), ERROR_NO_MORE_ITEMS);
    RegCloseKey(software);
    RegCloseKey(again);
}

TEST_F(RegistryTest, QueryGivesTheSizeAndRefusesAShortBuffer)
{
    HKEY key = Create(u"K");
    const Byte data[] = {1, 2, 3, 4, 5};
    // Written under a null name and read below under an empty one: both mean the default value.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, data, 5), ERROR_SUCCESS);
    Byte buffer[4] = {};
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(RegQueryValueExW(key, u"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    WideChar name[3];
    DWORD length = 3;
    HKEY root = 0;
    Create(u"K\\abc");
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"K", 0, KEY_READ, &root), ERROR_SUCCESS);
    // "abc" fits the 3 characters but its terminator does not, so the needed size reported is 4.
    EXPECT_EQ(RegEnumKeyExW(root, 0, name, &length), ERROR_MORE_DATA);
    EXPECT_EQ(length, 4u);
}

TEST_F(RegistryTest, ErrorsFollowTheApi)
{
    HKEY parent = Create(u"A\\B");
    HKEY readOnly = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\B", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(readOnly, u"X", 0, REG_DWORD, reinterpret_cast<const Byte*>(&value), 4),
              ERROR_ACCESS_DENIED);

    HKEY missing = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\C", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"A"), ERROR_ACCESS_DENIED); // it has a subkey

    DWORD disposition = 0;
    HKEY existing = 0;
    // Another spelling of A\B, so the existing key is opened and no second one is made.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"a\\b", 0, KEY_ALL_ACCESS, &existing, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    // Removes the key by path while the handle parent is still open on it. Writing through that
    // handle then fails, yet the handle stays valid until it is closed, and only a second close is
    // refused.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(parent, u"X", 0, REG_DWORD, reinterpret_cast<const Byte*>(&value), 4),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, TheFileIsPrivateAndHoldsAwkwardNamesExactly)
{
    // The names are full of characters the file's own syntax uses, such as brackets, "=" and a
    // line break, plus one outside ASCII. The backslash in the value name is part of the name, as
    // only key paths are split at it.
    const WideString keyName = u"K]e[y%=\x00e9";
    const WideString valueName = u"a=b%[x]\\y\nz";
    HKEY key = Create(keyName.c_str());
    SetDword(key, valueName.c_str(), 7);
    Create(u"Empty\\Key");

    struct stat info {};
    ASSERT_EQ(::stat(UserFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A temporary file left behind by the replace step would show up here with another extension.
    for (const auto& entry : std::filesystem::directory_iterator(Store.Folder().Path()))
        EXPECT_TRUE(entry.path().extension() == ".reg" || entry.path().extension() == ".lock") << entry.path();

    {
        // A store folder made by the registry is private too.
        TScopedEnv fresh("ORV_REGISTRY_DIR", Store.Folder().File("new/Orv"));
        // The store folder is looked up at every call, so this key goes to the new folder, while
        // the calls after the block use the first store again.
        Create(u"K");
        struct stat folder {};
        ASSERT_EQ(::stat(Store.Folder().File("new/Orv").c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
    }

    HKEY reopened = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &reopened), ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    ASSERT_EQ(RegQueryValueExW(reopened, valueName.c_str(), nullptr, nullptr, reinterpret_cast<Byte*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    HKEY empty = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Empty\\Key", 0, KEY_READ, &empty), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ACorruptFileIsReportedAndNeverOverwritten)
{
    {
        // The inner block closes the stream, so the text is on disk before the registry reads it.
        std::ofstream out(UserFile());
        out << "Orv registry 1\n[Software]\nnot a value line\n";
    }
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, KEY_ALL_ACCESS, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    std::ifstream in(UserFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Orv registry 1\n[Software]\nnot a value line\n");
}

TEST_F(RegistryTest, ABatchIsWrittenWholeOnCommitAndNotAtAllWithout)
{
    SetDword(Create(u"Kept"), u"V", 1);
    auto fileText = [this] {
        std::ifstream in(UserFile());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string before = fileText();
    {
        // This batch ends without Commit. Inside it Kept is deleted and made again with W alone,
        // so V is gone for this thread's calls while the file still holds it.
        TRegistryBatch batch(HKEY_CURRENT_USER);
        ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Kept"), ERROR_SUCCESS);
        SetDword(Create(u"Kept"), u"W", 2);
        // The calls see their own changes; the file does not, yet.
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(fileText(), before);
    }
    EXPECT_EQ(fileText(), before);
    {
        TRegistryBatch batch(HKEY_CURRENT_USER);
        SetDword(Create(u"Kept"), u"W", 2);
        EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    }
    // The line is the name, the type and the bytes in hexadecimal: 4 is REG_DWORD, and 2 stored
    // low byte first is 02000000.
    EXPECT_NE(fileText().find("W=4:02000000"), std::string::npos);
    // The temporary stream is closed at the end of this statement, before the next batch reads the
    // file. The constructor has no result, so the damage is reported by the calls and by Commit.
    std::ofstream(UserFile()) << "damaged";
    TRegistryBatch damaged(HKEY_CURRENT_USER);
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"New", 0, KEY_ALL_ACCESS, &key, nullptr), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(damaged.Commit(), ERROR_REGISTRY_CORRUPT);
}

TEST_F(RegistryTest, RootsAreSeparateFiles)
{
    HKEY user = Create(u"Same");
    SetDword(user, u"V", 1);
    HKEY machine = 0;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Same", 0, KEY_READ, &machine), ERROR_FILE_NOT_FOUND);
    HKEY classes = Create(u"Same", HKEY_CLASSES_ROOT);
    // With no type, data or size asked for, the query only tells whether the value exists.
    EXPECT_EQ(RegQueryValueExW(classes, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::exists(Store.Folder().File("ClassesRoot.reg")));
}

// Two programs writing side by side lose none of each other's values.
TEST_F(RegistryTest, ProgramsSideBySideKeepEachOthersChanges)
{
    constexpr int kWrites = 40;
    // Returns a bool instead of asserting, since the child can report only through its exit
    // status.
    auto writeValues = [](const char16_t* prefix) {
        HKEY key = 0;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Shared", 0, KEY_ALL_ACCESS, &key, nullptr) != ERROR_SUCCESS)
            return false;
        for (int i = 0; i < kWrites; ++i) {
            WideString name = WideString(prefix) + AsciiToWide(std::to_string(i));
            DWORD value = static_cast<DWORD>(i);
            if (RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const Byte*>(&value), 4) !=
                ERROR_SUCCESS)
                return false;
        }
        return true;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it neither returns into the test runner nor runs
    // destructors that belong to the parent.
    if (child == 0)
        ::_exit(writeValues(u"child") ? 0 : 1);
    // EXPECT lets the parent go on to waitpid even when its own writes fail.
    EXPECT_TRUE(writeValues(u"parent"));
    int status = 0;
    // Counting has to wait until the child has finished writing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
    int count = 0;
    WideChar name[32];
    // Any error ends the loop, not just running out of values, so an early failure shows as a low
    // count. The prefixes keep the names apart, which makes 2 * 40 = 80 values.
    for (DWORD i = 0;; ++i) {
        DWORD length = 32;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        ++count;
    }
    EXPECT_EQ(count, 2 * kWrites);
}

} // namespace

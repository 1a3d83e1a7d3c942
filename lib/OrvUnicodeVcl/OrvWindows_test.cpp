/*
 * Checks the wide system wrappers, the UTF-16 registry object and the picture class against real
 * files, a temporary registry and a scripted folder prompt. The registry tests share a fixture
 * that opens one key before each test body, and they use raw registry calls where the stored type,
 * size or bytes matter. The other tests stand alone and release the handles and lists they obtain.
 * Handles, lists and the prompt handler are plain resources here, so the order of release and
 * check matters.
 */
#include "OrvWindows.h"

#include "ClassesErrors.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class OrvRegistryTest : public ::testing::Test {
protected:
    TTempRegistry Store;
    // Declared after Store, so it is built once Store exists and destroyed before Store goes.
    TOrvRegistry Registry;

    // The fatal assertion keeps a test body from running without an open key.
    void SetUp() override { ASSERT_TRUE(Registry.OpenKey(u"\\Software\\Orv\\Test", true)); }

    // Gives a fixed text when nothing is raised, so a missing exception shows up as a readable
    // mismatch. Exceptions not derived from Exception pass through.
    WideString RaisedMessage(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return u"(nothing raised)";
    }
};

TEST_F(OrvRegistryTest, StringsRoundTripInUtf16)
{
    // The last character, U+1F600, takes two UTF-16 units, so the round trip covers a surrogate
    // pair as well.
    const WideString text = u"Gr\u00FC\u00DFe \u4E16\u754C \U0001F600";
    Registry.WriteString(u"Greeting", text);
    // Written as "Greeting" and read as "greeting": value names match without regard to case.
    EXPECT_EQ(Registry.ReadString(u"greeting"), text);
    Registry.WriteString(u"Empty", u"");
    EXPECT_EQ(Registry.ReadString(u"Empty"), u"");
    // ReadString gives an empty text both for an empty value and for a missing one; only
    // ValueExists tells them apart.
    EXPECT_TRUE(Registry.ValueExists(u"Empty"));
    EXPECT_EQ(Registry.ReadString(u"Missing"), u"");

    Registry.WriteStringEx(REG_EXPAND_SZ, u"Path", u"$HOME/x");
    DWORD type = 0, size = 0;
    // With a null data pointer the call reports just type and size. The size counts bytes, not
    // characters.
    ASSERT_EQ(RegQueryValueExW(Registry.CurrentKey(), u"Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(size, 8u * 2); // seven characters and the terminator
    // The text comes back with $HOME unexpanded, although its type is REG_EXPAND_SZ.
    EXPECT_EQ(Registry.ReadString(u"Path"), u"$HOME/x");
}

TEST_F(OrvRegistryTest, AStoredTextEndsAtItsFirstZeroAndOtherTypesAreRefused)
{
    // The array holds six units, a, b, 0, c, d and the literal's own 0. Storing it with the raw
    // call and sizeof puts all 12 bytes in the registry, inner zero included.
    const WideChar withZero[] = u"ab\0cd";
    ASSERT_EQ(RegSetValueExW(Registry.CurrentKey(), u"Z", 0, REG_SZ, reinterpret_cast<const Byte*>(withZero),
                             sizeof withZero),
              ERROR_SUCCESS);
    EXPECT_EQ(Registry.ReadString(u"Z"), u"ab");

    Registry.WriteInteger(u"Number", 4);
    EXPECT_EQ(RaisedMessage([&] { Registry.ReadString(u"Number"); }), u"Invalid data type for 'Number'");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with this prefix.
    EXPECT_EQ(RaisedMessage([&] { Registry.WriteStringEx(REG_DWORD, u"X", u"1"); }).rfind(u"ORV Internal Error: ", 0),
              0u);
    // The refused type must be caught before anything is stored.
    EXPECT_FALSE(Registry.ValueExists(u"X"));
}

TEST(OrvWindowsTest, LanguageIdentifiersPackAndUnpack)
{
    // The sublanguage sits above the low ten bits: 0x01 << 10 is 0x0400, and with 0x07 that gives
    // 0x0407.
    constexpr Word german = MAKELANGID(0x07, 0x01);
    static_assert(german == 0x0407);
    static_assert(MAKELCID(german, 0) == 0x0407u);
    static_assert(MAKELCID(0x0409, 1) == 0x10409u);
    // The reverse way: 0x0C09 & 0x3FF leaves 0x09, and 0x0C09 >> 10 gives 3.
    static_assert(PRIMARYLANGID(0x0C09) == 0x09 && SUBLANGID(0x0C09) == 0x03);
    static_assert(LANGIDFROMLCID(0x10409) == 0x0409);
    EXPECT_EQ(PWideCharWithNil(u""), nullptr);
    EXPECT_EQ(PAnsiCharWithNil(""), nullptr);
    WideString text = u"x";
    // The result points into text itself, so it is good only while text lives unchanged.
    EXPECT_EQ(PWideCharWithNil(text), text.c_str());
    EXPECT_TRUE(Orv_Is_IntResource(reinterpret_cast<const WideChar*>(std::uintptr_t(17))));
    EXPECT_FALSE(Orv_Is_IntResource(text.c_str()));
}

TEST(OrvWindowsTest, CaseWrappersTakeATextOrOneCharacter)
{
    WideString text = u"stra\u00DFe \u00E9t\u00E9";
    // Comparing pointers shows that the text is changed in place and not copied.
    EXPECT_EQ(Orv_CharUpperW(text.data()), text.data());
    EXPECT_EQ(text, u"STRA\u00DFE \u00C9T\u00C9"); // sharp s has no one-unit capital
    // Packs one character into the low word of a pointer with the high bits 0, which the wrappers
    // take as a character and not as an address.
    auto asArgument = [](WideChar c) { return reinterpret_cast<WideChar*>(static_cast<std::uintptr_t>(c)); };
    EXPECT_EQ(Orv_CharLowerW(asArgument(u'\u00C9')), asArgument(u'\u00E9'));
    EXPECT_EQ(Orv_CharUpperW(asArgument(u'1')), asArgument(u'1'));
}

} // namespace

namespace {

TEST(OrvWindowsTest, DrawTextDrawsTheFirstCountCharactersOrAllForMinusOne)
{
    HDC dc = WidgetSet().CreateMeasureDC();
    const WideChar text[] = u"Straße und Weg";
    TRect prefix{0, 0, 1000, 100};
    TRect whole{0, 0, 1000, 100};
    TRect cut{0, 0, 1000, 100};
    // DT_CALCRECT measures into the rectangle without drawing, so the right edges can be compared
    // as text widths.
    const Cardinal flags = DT_CALCRECT | DT_SINGLELINE;
    EXPECT_GT(Orv_DrawTextW(dc, text, 6, &prefix, flags), 0);
    EXPECT_GT(Orv_DrawTextW(dc, text, -1, &whole, flags), 0);
    EXPECT_GT(WidgetSet().DrawText(dc, u"Straße", cut, flags), 0);
    // Six units cover the whole word, since the sharp s is a single UTF-16 unit; a count of UTF-8
    // bytes would have been 7.
    EXPECT_EQ(prefix.Right, cut.Right);
    EXPECT_GT(whole.Right, prefix.Right);
    WidgetSet().DeleteDC(dc);
}

} // namespace

TEST(OrvPictureTest, LoadsAJpegWhoseNameLiesOutsideTheAnsiCodePage)
{
    TTempFolder Folder;
    const WideString Name = Folder.WidePath() + u"/\u65E5\u672C\u0416.jpg";
    // The source path is relative, so the test depends on the working directory it is started in.
    ASSERT_TRUE(Orv_CopyFileW(u"../../testdata/pictures/orange-5x3.jpg", Name.c_str(), true));
    TOrvPicture Picture;
    Picture.LoadFromFile(Name);
    EXPECT_EQ(Picture.Width(), 5);
    EXPECT_EQ(Picture.Height(), 3);
    EXPECT_THROW(Picture.LoadFromFile(Folder.WidePath() + u"/\u65E5.jpg"), EFOpenError);
    // The failed load must leave the picture loaded before it in place.
    EXPECT_EQ(Picture.Width(), 5);
}

TEST(OrvShellBrowseTest, TheWrappersGiveTheScriptedFolder)
{
    TPromptHandler Previous =
        SetPromptHandler([](const TPromptRequest&) { return TPromptAnswer(IDOK, {u"/srv/\u0416"}); });
    WideChar DisplayName[MAX_PATH] = {};
    BROWSEINFOW Info;
    Info.pszDisplayName = DisplayName;
    PIDLIST_ABSOLUTE List = Orv_SHBrowseForFolderW(&Info);
    // The former handler goes back before the fatal assertion, which would otherwise leave the
    // scripted one installed for later tests.
    SetPromptHandler(std::move(Previous));
    ASSERT_NE(List, nullptr);
    WideChar Path[MAX_PATH] = {};
    EXPECT_TRUE(Orv_SHGetPathFromIDListW(List, Path));
    // Path holds its own copy of the text, so the list can be freed before the comparison.
    ILFree(List);
    EXPECT_EQ(WideString(Path), u"/srv/\u0416");
    // The display name is the last part of the path alone.
    EXPECT_EQ(WideString(DisplayName), u"\u0416");
}

namespace {

TEST(OrvWindowsTest, WinCheckFileHPassesAHandleAndRaisesTheSystemsErrorForAnInvalidOne)
{
    TTempFolder Folder;
    const WideString Missing = Folder.WideFile("missing.txt");
    try {
        WinCheckFileH(Orv_CreateFileW(Missing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, 0));
        // Reached only when WinCheckFileH lets the invalid handle through.
        FAIL();
    } catch (const EOSError& E) {
        EXPECT_EQ(E.ErrorCode(), static_cast<int>(ERROR_FILE_NOT_FOUND));
    }
    const WideString Name = Folder.WideFile("file.txt");
    const HANDLE File = Orv_CreateFileW(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, 0);
    EXPECT_EQ(WinCheckFileH(File), File);
    CloseHandle(File);
}

} // namespace

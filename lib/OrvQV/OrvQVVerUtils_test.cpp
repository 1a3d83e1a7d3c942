/*
 * Checks the version functions in three steps: parsing text, packing and formatting, and reading a
 * real block. For the last, the test builds a version resource, registers it for the running
 * program and then queries the program's own file name. Plain and missing files cover the paths
 * without version data. Expected values are mostly built with EncodeFullVer, so the literal in
 * VersionsPackAndFormat is what pins down the bit layout.
 */
#include "OrvQVVerUtils.h"

#include "OrvSysUtils.h"
#include "Resources.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "VersionResource.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TFullVersion V(Cardinal major, Cardinal minor, Cardinal release, Cardinal build)
{
    return EncodeFullVer(major, minor, release, build);
}

TEST(OrvQVVerUtilsTest, StrToFullVerReadsEveryForm)
{
    struct Case {
        WideString Text;
        TFullVersion Expected;
    } cases[] = {
        {u"1.6 r77", V(1, 6, 77, 0)},
        {u"  1.6.77.12 ", V(1, 6, 77, 12)},
        {u"1.6r77", V(1, 6, 77, 0)},
        {u"1.6 r 77.3", V(1, 6, 77, 3)},
        {u"1.6.77", V(1, 6, 77, 0)},
        {u"1.6.77.", V(1, 6, 77, 0)},
        {u"1.6", V(1, 6, 0, 0)},
        {u"2", V(2, 0, 0, 0)},
        {u"1.x.3", V(1, 0, 3, 0)},
        {u"no number", 0},
        {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFullVer(c.Text), c.Expected) << Utf16ToUtf8(c.Text);
    // 70000 is capped at 65536, still one too large for a part, so packing raises instead of
    // storing a wrong number.
    EXPECT_THROW(StrToFullVer(u"1.70000"), ERangeError);
}

TEST(OrvQVVerUtilsTest, VersionsPackAndFormat)
{
    const TFullVersion version = V(1, 6, 77, 12);
    // 77 is 0x4D and 12 is 0xC, each in its own group of four digits.
    EXPECT_EQ(version, 0x0001'0006'004D'000Cull);
    // The fifth entry is for style 4, which is unknown and falls back to the four-part form.
    const WideString expected[] = {u"1.6.77.12", u"1.6.77", u"1.6 r77", u"1.6", u"1.6.77.12"};
    for (int style = 0; style < 5; ++style)
        EXPECT_EQ(FullVerToStr(version, style), expected[style]) << "style " << style;
    EXPECT_EQ(AppVerToStr((1u << 16) | 6u), u"1.6");
    EXPECT_EQ(GetMajorVersion(version), 1);
    Word major, minor, release, build;
    // Full parts beside small ones would show bits leaking from one part into the next.
    DecodeFullVer(V(65535, 0, 1, 65535), major, minor, release, build);
    EXPECT_EQ(major, 65535);
    EXPECT_EQ(release, 1);
    EXPECT_EQ(build, 65535);
    EXPECT_THROW(EncodeFullVer(1, 65536, 0, 0), ERangeError);
}

TEST(OrvQVVerUtilsTest, TheProgramsVersionResource)
{
    TVersionResource resource;
    resource.FileVersion[0] = 1;
    resource.FileVersion[1] = 6;
    resource.FileVersion[2] = 77;
    resource.FileVersion[3] = 12;
    // A table key holds the language in its high word, while a translation entry holds it in the
    // low word: 0x040904B0 here and 0x04B00409 below name the same pair.
    resource.StringTables.push_back({0x040904B0, {{u"CompanyName", u"Orv"}}});
    resource.StringTables.push_back({0x040704E4, {{u"CompanyName", u"Orv GmbH"}}});
    resource.Translations = {0x04B00409};
    // Static, so the bytes stay alive after the test that registers them has returned.
    static const std::vector<Byte> block = BuildVersionResource(resource);
    RegisterResource(HInstance, RT_VERSION, Word(1), block);

    const WideString program = WideGetModuleFileName(nullptr);
    EXPECT_EQ(GetFullVer(program), V(1, 6, 77, 12));
    EXPECT_EQ(GetReleaseVer(program), V(1, 6, 77, 0));
    EXPECT_EQ(GetAppVer(program), (1u << 16) | 6u);
    EXPECT_EQ(GetFirstVersionLangCodePage(program), 0x04B00409u);
    EXPECT_EQ(GetVersionLanguageID(program) & 0xFFFF, 0x0409u);
    // Without a language the first translation entry picks the 0409 04B0 table; the next line
    // names the other table itself.
    EXPECT_EQ(GetVersionStringInfo(u"CompanyName", program), u"Orv");
    EXPECT_EQ(GetVersionStringInfo(u"CompanyName", program, 0x0407, 0x04E4), u"Orv GmbH");
    EXPECT_EQ(GetVersionStringInfo(u"ProductName", program), u"");
    EXPECT_EQ(GetVersionFixedFileInfo(program).dwSignature, 0xFEEF04BDu);

    TTempFolder folder;
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // queried.
    std::ofstream(folder.File("plain.txt")) << "x";
    EXPECT_EQ(GetVerBlock(folder.WideFile("plain.txt")), nullptr);
    EXPECT_EQ(GetFullVer(folder.WideFile("plain.txt")), 0u);
    EXPECT_EQ(GetVersionStringInfo(u"CompanyName", folder.WideFile("plain.txt")), u"");
    // Caught by hand because the message is checked as well as the type.
    try {
        GetVerBlock(folder.WideFile("gone.exe"));
        ADD_FAILURE() << "a missing file passed";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: File does not exist: " + folder.WideFile("gone.exe"));
    }
}

} // namespace

/*
 * Checks the language table, module naming, build identifiers and the metadata test against real
 * files. The language tests use the shipped locales or a copy extended with clashing entries. The
 * module tests work in a temporary folder, with links to the running program, small module files
 * written on the spot, or copies of /bin/true given extra sections by objcopy. Some tests
 * therefore need objcopy on the path and a test program that itself carries a name table and a
 * stamped identifier.
 */
#include "OrvVynUtils.h"

#include "OrvClasses.h"
#include "OrvJCLUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

TEST(OrvVynLangs, ExtensionsAndLanguagesOfTheShippedLocales)
{
    TOrvVynLangs& langs = VynLangs();
    // The leading dot and the lower case are deliberate: both must be ignored by the lookup. The
    // assertion stops the test before a -1 could be used as an index.
    const int german = langs.IndexOfExt(u".deu");
    ASSERT_GE(german, 0);
    EXPECT_EQ(langs.GetExt(german), u"DEU");
    EXPECT_EQ(langs.GetName(german), u"German (Germany)");
    EXPECT_EQ(langs.GetLangID(german), 0x0407);
    EXPECT_EQ(langs.ExtForLangID(0x0809), u"ENG");
    EXPECT_EQ(langs.LangIDForExt(u"Fra"), 0x040C);
    // A neutral entry only for a language with more than one locale.
    EXPECT_EQ(langs.LangIDForExt(u"DE"), 0);
    // 0x0009 is primary language 9 with sublanguage 0, the neutral form.
    EXPECT_EQ(langs.LangIDForExt(u"EN"), 0x0009);
    EXPECT_EQ(langs.GetName(langs.IndexOfExt(u"EN")), u"English");
    EXPECT_EQ(langs.ExtForLangID(0x0436), u"???");
    EXPECT_EQ(langs.LangIDForExt(u"XYZ"), 0);
    // The search for "DEUX" ends beside some other entry, so this fails if the extension found
    // there is not compared.
    EXPECT_EQ(langs.IndexOfExt(u"DEUX"), -1);
}

TEST(OrvVynLangs, ASecondLocaleWithTheSameAbbreviationGetsItsSublanguageInFront)
{
    // A copy is needed because the shipped table must stay unchanged for the other tests.
    auto locales = std::vector<TLocaleData>(LocaleTable().begin(), LocaleTable().end());
    TLocaleData clash = *FindLocale(0x0C0A);
    // (11 << 10) | 0x0A = 0x2C0A, so the primary language stays Spanish while the sublanguage
    // prefix becomes 0B.
    clash.Id = 0x2C0A; // sublanguage 11
    clash.EnglishCountryName = u"Argentina";
    // Appending puts the clash after the real ESN locale, which therefore keeps the plain
    // extension.
    locales.push_back(clash);
    TOrvVynLangs langs(locales);
    EXPECT_EQ(langs.ExtForLangID(0x2C0A), u"0B.ESN");
    EXPECT_EQ(langs.GetName(langs.IndexOfExt(u"0b.esn")), u"Spanish (Argentina)");

    // The id becomes 0x0423: primary language 0x23 and sublanguage 1. With DEU already taken and a
    // default sublanguage, the constructor has to raise.
    TLocaleData defaultClash = *FindLocale(0x0407);
    defaultClash.Id = 0x0413 + 0x10; // another primary language, default sublanguage, same abbreviation
    locales.push_back(defaultClash);
    // The braces matter: with parentheses the statement would declare a variable called locales
    // instead of building a table from the vector.
    EXPECT_THROW(TOrvVynLangs{locales}, EOrvInternalError);
}

TEST(OrvVynModules, ModuleNamesFollowTheProgramAndItsLanguage)
{
    const TTempFolder folder;
    const WideString exe = LinkToRunningProgram(folder, "OrvZel");
    // This holds only while the test program's version resource is in another language than
    // German; otherwise the program's own name would come back.
    EXPECT_EQ(GetModuleFileNameForLangID(exe, 0x0407), folder.WideFile("OrvZel.DEU"));
    EXPECT_EQ(GetModuleFileNameForLangID(exe, 0x0436), folder.WideFile("OrvZel.???"));
    EXPECT_EQ(GetLangIDForModuleFileName(exe, folder.WideFile("OrvZel.fra")), 0x040C);
    // The program file itself is in the language of its version resource.
    EXPECT_EQ(GetModuleFileNameForLangID(exe, static_cast<Word>(GetLangIDForModuleFileName(exe, exe))), exe);
}

TEST(OrvVynModules, TheProgramCarriesItsNameTableAndAStampedBuildIdentifier)
{
    const WideString exe = RunningProgramFileName();
    EXPECT_TRUE(ExeHasOrvVynMetadata(exe));
    const WideString guid = ExtractOrvGuid(exe);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_NE(guid, OrvVynNoGuid);
    // The identifier read from the file is the one the running program registered.
    EXPECT_EQ(GetRcText(HInstance, WideString(OrvVynGuidResName)), guid);
    // The search starts at "=", so the test does not depend on the number assigned to the string.
    EXPECT_NE(PE_GetSectionText(exe, u"ORV.DRC").find(u"=OrvQVConsts_SNoneLookup\r\n"), WideString::npos);
    EXPECT_TRUE(PE_GetSectionText(exe, u"NO.SUCH").empty());
    EXPECT_EQ(PE_CreateStreamFromSection(exe, u"NO.SUCH"), nullptr);
}

TEST(OrvVynModules, AProgramWhoseIdentifierIsThePlaceholderHasItsOlderOne)
{
    TTempFolder folder;
    // The text is written as bare UTF-16 units without a terminator, the form a section holds. The
    // temporary stream closes at the end of the statement, so objcopy finds a complete file.
    const auto writeText = [&](const std::string& name, const WideString& text) {
        std::ofstream(folder.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.size() * 2));
        return folder.File(name);
    };
    const std::string placeholder = writeText("placeholder", WideString(OrvVynNoGuid));
    const WideString older = u"{01234567-89AB-CDEF-0123-456789ABCDEF}";
    const std::string olderFile = writeText("older", older);
    // A small program file with the two sections.
    const std::string program = folder.File("Older");
    // Each call starts again from /bin/true and replaces the program file, so sections of an
    // earlier call do not pile up.
    const auto addSections = [&](const std::string& sections) {
        return std::system(("objcopy " + sections + " /bin/true '" + program + "'").c_str());
    };
    ASSERT_EQ(addSections("--add-section ORV_VYN_GUID='" + placeholder + "'"), 0);
    // A placeholder with no older identifier beside it counts as no identifier.
    EXPECT_EQ(ExtractOrvGuid(Utf8ToUtf16(program)), u"");
    ASSERT_EQ(addSections("--add-section ORV_VYN_GUID='" + placeholder + "' --add-section ORV.GUID='" + olderFile + "'"), 0);
    EXPECT_EQ(ExtractOrvGuid(Utf8ToUtf16(program)), older);
}

TEST(OrvVynModules, AModuleWithoutIdentifierOrNameTableHasNoMetadata)
{
    TTempFolder folder;
    const WideString module = folder.WideFile("OrvZel.DEU");
    // The name table is present here and the identifier is a placeholder, so the missing
    // identifier alone must make the test fail.
    WriteModule(module, {{u"ORV_VYN_GUID", WideString(OrvVynNoGuid)}, {u"ORV.DRC", u"2048=OrvQVConsts_SNoneLookup\r\n"}});
    EXPECT_EQ(ExtractOrvGuid(module), u"");
    EXPECT_FALSE(ExeHasOrvVynMetadata(module));
    try {
        VerifyExeHasOrvVynMetadata(module);
        // Reached only if nothing was raised.
        FAIL();
    } catch (const EOrvInternalError& error) {
        EXPECT_EQ(error.Message(), u"Internal Error: ORV.DRC or ORV_VYN_GUID resource not created.  (" + module + u")");
    }
    // The older identifier stands in for a placeholder.
    WriteModule(module, {{u"ORV_VYN_GUID", WideString(OrvVynNoGuid)},
                         {u"ORV.GUID", u"{01234567-89AB-CDEF-0123-456789ABCDEF}"},
                         {u"ORV.DRC", u"2048=OrvQVConsts_SNoneLookup\r\n"}});
    EXPECT_EQ(ExtractOrvGuid(module), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_TRUE(ExeHasOrvVynMetadata(module));
    // The opposite half: a real identifier without a name table is not enough either.
    WriteModule(module, {{u"ORV_VYN_GUID", u"{01234567-89AB-CDEF-0123-456789ABCDEF}"}});
    EXPECT_FALSE(ExeHasOrvVynMetadata(module));
}

} // namespace

namespace {

TEST(OrvVynLangs, NameForLangIDNamesNeutralAndUnknownLanguages)
{
    TOrvVynLangs& langs = VynLangs();
    EXPECT_EQ(langs.NameForLangID(0x0407), u"German (Germany)");
    EXPECT_EQ(langs.NameForLangID(0x0009), u"English");
    EXPECT_EQ(langs.NameForLangID(0), u"(Language Neutral)");
    EXPECT_EQ(langs.NameForLangID(0x0436), u"???");
}

TEST(OrvVynModules, OptionalTranslationsAreTheProgramsLanguageModules)
{
    const TTempFolder folder;
    const WideString exe = LinkToRunningProgram(folder, "OrvZel");
    // One byte of content is enough, as these files are judged by name alone. The names cover a
    // lower-case match, two extensions that are no language, and a module of another program.
    for (const char* name : {"OrvZel.DEU", "orvzel.fra", "OrvZel.txt", "OrvZel.manifest", "OrvSync.DEU"})
        std::ofstream(folder.File(name)) << "x";
    const auto listed = [&](bool IncludeSelf) {
        TOrvStringList list;
        GetOptionalTranslations(exe, &list, IncludeSelf);
        std::vector<std::string> names;
        for (int Index = 0; Index < list.Count(); ++Index)
            names.push_back(Utf16ToUtf8(WideExtractFileName(list.Get(Index))));
        // Sorting makes the result independent of folder order. The comparison goes by bytes, so
        // upper-case names come before "orvzel.fra".
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(listed(false), (std::vector<std::string>{"OrvZel.DEU", "orvzel.fra"}));
    EXPECT_EQ(listed(true), (std::vector<std::string>{"OrvZel", "OrvZel.DEU", "orvzel.fra"}));
}

} // namespace

/*
 * Checks the language lists against a linked copy of the running program with resource modules
 * made beside it, and against the framework's own table. The picker is tested through its form
 * directly, without a modal loop.
 */
#include "OrvTranslatorLangs.h"

#include "FormTestSupport.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "SelectLangForm.h"
#include "TempRegistry.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(OrvTranslatorLangs, AProgramListsItsOwnLanguageAndItsModulesOnly)
{
    TTempRegistry Registry;
    TTempFolder Folder;
    const WideString Exe = LinkToRunningProgram(Folder, "Translated");
    TOrvStringList Langs;
    // A value the function does not give, so the check below proves that it was set.
    int ProgramIndex = -2;
    GetOptionalLanguages(Exe, &Langs, ProgramIndex);
    ASSERT_EQ(Langs.Count(), 1) << "without modules only the program itself";
    EXPECT_EQ(ProgramIndex, 0);
    // Asked of the framework and not written as a number, because it depends on the program that
    // runs the test.
    const Word OwnLang = GetLangIDForModuleFileName(Exe, Exe);
    EXPECT_EQ(LangIDOfObject(Langs.Objects(0)), OwnLang);

    WideString German, French;
    CreateResourceDll(Exe, 0x0407, German);
    CreateResourceDll(Exe, 0x040C, French);
    // Named like the program, but its extension names no language.
    std::ofstream(Folder.File("Translated.txt")) << "notes";
    // The list still holds the entry from the first call; a count of 3 and not 4 shows that it was
    // cleared.
    GetOptionalLanguages(Exe, &Langs, ProgramIndex);
    ASSERT_EQ(Langs.Count(), 3);
    // Ordered by file name: Translated, Translated.DEU, Translated.FRA.
    EXPECT_EQ(ProgramIndex, 0);
    // The module made for 0x0407 has the extension DEU, which is turned back into the same
    // identifier.
    EXPECT_EQ(LangIDOfObject(Langs.Objects(1)), 0x0407);
    EXPECT_EQ(Langs.Strings(1), VynLangs().NameForLangID(0x0407));
    EXPECT_EQ(LangIDOfObject(Langs.Objects(2)), 0x040C);
}

TEST(OrvTranslatorLangs, AllLanguagesOfTheFrameworkAreListedWithTheirIdentifiers)
{
    TOrvStringList Langs;
    // Must be gone afterwards, or the counts would differ by one.
    Langs.Add(u"left over");
    GetAllLangsWithLangIDAsObject(&Langs);
    TOrvVynLangs& All = VynLangs();
    ASSERT_EQ(Langs.Count(), All.GetCount());
    // Keeps the loop below from passing on an empty or nearly empty table.
    ASSERT_GT(Langs.Count(), 10);
    for (int Index = 0; Index < Langs.Count(); ++Index) {
        EXPECT_EQ(Langs.Strings(Index), All.GetName(Index));
        EXPECT_EQ(LangIDOfObject(Langs.Objects(Index)), All.GetLangID(Index));
    }
}

TEST(OrvTranslatorLangs, ThePickerSortsItsLanguagesAndOffersOkOnlyForASelection)
{
    TSelectLangForm Form(nullptr);
    TOrvStringList Langs;
    Langs.AddObject(u"Swedish", LangIDAsObject(0x041D));
    Langs.AddObject(u"Danish", LangIDAsObject(0x0406));
    Langs.AddObject(u"German", LangIDAsObject(0x0407));
    Form.LangBox->Items()->Assign(&Langs);
    EXPECT_EQ(Form.LangBox->Items()->Strings(0), u"Danish");
    EXPECT_EQ(Form.LangBox->Items()->Strings(2), u"Swedish");
    // Swedish was added first and now stands last; its identifier has to move along with its name.
    EXPECT_EQ(LangIDOfObject(Form.LangBox->Items()->Objects(2)), 0x041D);
    EXPECT_FALSE(Form.OkBtn->Enabled());
    // The handler is called directly while no item is selected, as after a click on empty space.
    Form.LangBoxClick(nullptr);
    EXPECT_FALSE(Form.OkBtn->Enabled()) << "a click beside the items selects nothing";
    // Index 1 is German after sorting. The click handler is then called by hand, and the button
    // must be enabled once it has run.
    Form.LangBox->SetItemIndex(1);
    Form.LangBoxClick(nullptr);
    EXPECT_TRUE(Form.OkBtn->Enabled());
    ShowAndSaveTestArtifact(Form, "translator_language_picker");
}

} // namespace

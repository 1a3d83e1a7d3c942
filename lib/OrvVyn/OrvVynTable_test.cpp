/*
 * Takes the translation table through its whole life: opening the program read-only, making a
 * module, translating and saving it, rebuilding it for another build of the program, and importing
 * from a second table. Open fills a table for a file, MakeTranslatedModule edits and saves two
 * rows, MarkAsOlderBuild makes the stored build ID differ, and ExpectTranslationsKept reopens the
 * module to see what survived. The tests combine these steps on files in a temporary folder and
 * check both stored rows and texts shown by a form.
 */
#include "OrvVynTable.h"

#include "FormTestSupport.h"
#include "OrvJCLUtils.h"
#include "OrvQVConsts.h"
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestForm.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "TempRegistry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const WideString kCaptionID = u"VynTestForm.Caption";
const WideString kNoneID = u"OrvQVConsts_SNoneLookup";

// A program (a link to the running test program) in a folder of its own,
// where its modules are made.
class OrvVynModule : public ::testing::Test {
protected:
    // One test installs a module for the whole process; resetting it here keeps later tests in the
    // program's own language even if that test stops early.
    void TearDown() override { SetResourceModule(HInstance); }

    // The result is a table of the program itself when FileName is Exe, and an editable module
    // table otherwise.
    std::unique_ptr<TOrvTransTable> Open(const WideString& FileName)
    {
        auto table = std::make_unique<TOrvTransTable>(nullptr);
        table->Init(Exe, FileName);
        return table;
    }
    // Makes the German module with the form caption and one resource string translated.
    WideString MakeTranslatedModule()
    {
        WideString module;
        CreateResourceDll(Exe, 0x0407, module);
        auto table = Open(module);
        EXPECT_TRUE(table->FindTranID(kCaptionID));
        table->Edit();
        table->SetQTranValue(u"Spendeneingabe");
        table->SetQComment(u"Title of the gift window");
        table->SetQTranslated(true);
        table->Post();
        EXPECT_TRUE(table->FindTranID(kNoneID));
        table->Edit();
        table->SetQTranValue(u"<keine>");
        table->SetQTranslated(true);
        table->Post();
        // Posting the edits set the flag, and a successful Save must clear it.
        EXPECT_TRUE(table->Modified());
        table->Save(false);
        EXPECT_FALSE(table->Modified());
        return module;
    }
    // Makes the module look as if an older build of the program had made it.
    void MarkAsOlderBuild(const WideString& Module)
    {
        const WideString older = u"{00000000-1111-2222-3333-444444444444}";
        // Changes only the build ID; texts, comments and flags stay, so whatever a rebuild loses
        // is lost by the rebuild.
        TResourceUpdateScope update(Module, false);
        SaveRcText(update.Handle(), WideString(OrvVynGuidResName), older);
        update.Commit();
        ASSERT_FALSE(VynGuidVersionsAreEqual(Exe, Module));
    }
    // Reads the module from disk again, so it sees what was saved and not what an open table still
    // holds.
    void ExpectTranslationsKept(const WideString& Module)
    {
        auto table = Open(Module);
        ASSERT_TRUE(table->FindTranID(kCaptionID));
        EXPECT_EQ(table->GetQTranValue(), u"Spendeneingabe");
        EXPECT_EQ(table->GetQComment(), u"Title of the gift window");
        EXPECT_TRUE(table->GetQTranslated());
        ASSERT_TRUE(table->FindTranID(kNoneID));
        EXPECT_EQ(table->GetQTranValue(), u"<keine>");
        EXPECT_TRUE(table->GetQTranslated());
        // The untouched row is the control: a rebuild must neither translate nor flag it.
        ASSERT_TRUE(table->FindTranID(u"VynTestForm.OKBtn.Caption"));
        EXPECT_EQ(table->GetQTranValue(), u"OK");
        EXPECT_FALSE(table->GetQTranslated());
    }

    TTempRegistry Registry;
    TTempFolder Folder;
    // Not const: the test for another program points it at a copy before making a module, and the
    // helpers above follow.
    WideString Exe = LinkToRunningProgram(Folder, "OrvVynTests");
};

TEST_F(OrvVynModule, TheTableOfTheProgramListsTheTranslatablePropertiesAndNamedStringsReadOnly)
{
    auto table = Open(Exe);
    EXPECT_TRUE(table->IsExe());
    // Lower case on purpose: the exact comparison with the current row fails, and the search that
    // ignores case has to find it.
    ASSERT_TRUE(table->FindTranID(u"vyntestform.okbtn.hint"));
    EXPECT_EQ(table->GetQTranType(), u"Hint");
    EXPECT_EQ(table->GetQTranValue(), u"Stores the gift and closes the window");
    // Listed twice, one row; not listed, no row.
    int okCaptions = 0;
    // Counts by walking the rows, since FindTranID would stop at the first match and hide a second
    // one.
    for (table->First(); !table->Eof(); table->Next()) {
        okCaptions += table->GetQTranID() == u"VynTestForm.OKBtn.Caption";
        EXPECT_NE(table->GetQTranID(), u"VynTestForm.Box.Caption");
    }
    EXPECT_EQ(okCaptions, 1);
    ASSERT_TRUE(table->FindTranID(kNoneID));
    EXPECT_TRUE(table->IsResourceString());
    EXPECT_EQ(table->GetQTranValue(), u"<none>");
    EXPECT_EQ(table->GetQStringTableID(), FindResourceStringID(kNoneID));
    // The number in this row is a string ID, so reading it as a place in the property list must be
    // refused.
    EXPECT_THROW(table->GetQDfmProp(), EOrvInternalError);
    table->Edit();
    // Edit itself is allowed; it is the read-only TranValue field that rejects the new text.
    EXPECT_THROW(table->SetQTranValue(u"Keine"), Exception);
    table->Cancel();
    try {
        table->Save(false);
        FAIL();
    } catch (const EOrvInternalError& error) {
        EXPECT_EQ(error.Message(), u"You can not save changes directly to the application exe (" + Exe + u").");
    }
    // A missing name and a missing file raise different exception types, and both come before the
    // table is emptied.
    EXPECT_THROW(table->Init(Exe, u""), EOrvInternalError);
    try {
        table->Init(Exe, Folder.WideFile("missing"));
        FAIL();
    } catch (const EOrvGeneralError& error) {
        EXPECT_EQ(error.Message(), u"File " + Folder.WideFile("missing") + u" doesn't exist.");
    }
}

TEST_F(OrvVynModule, AModuleIsCreatedTranslatedRebuiltForANewerBuildAndShowsItsTexts)
{
    const WideString module = MakeTranslatedModule();
    EXPECT_EQ(module, Folder.WideFile("OrvVynTests.DEU"));
    EXPECT_TRUE(ExeHasOrvVynMetadata(module));
    EXPECT_TRUE(VynGuidVersionsAreEqual(Exe, module));
    try {
        // Creating the same language twice must fail, or the finished translation would be
        // overwritten.
        WideString again;
        CreateResourceDll(Exe, 0x0407, again);
        FAIL();
    } catch (const EOrvInternalError& error) {
        EXPECT_EQ(error.Message(), u"Internal Error: This translation already exists (" + module + u").");
    }

    MarkAsOlderBuild(module);
    UpdateResourceDLL_PreserveTranslation(Exe, module);
    EXPECT_TRUE(VynGuidVersionsAreEqual(Exe, module));
    // The rebuild makes its new module under this name, and nothing of it may be left over.
    EXPECT_FALSE(WideFileExists(module + u".new"));
    ExpectTranslationsKept(module);

    // Loaded as data only: its resources can be read while no code in it runs.
    SetResourceModule(LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    EXPECT_EQ(WideLoadResString(&SNoneLookup), u"<keine>");
    {
        // The form takes its texts while it is constructed, so it has to be created after the
        // module is set.
        TVynTestForm form(nullptr);
        EXPECT_EQ(form.Caption(), u"Spendeneingabe");
        EXPECT_EQ(form.OKBtn->Caption(), u"OK");
        form.Show();
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(form.Handle()));
        SaveTestArtifact(image, "OrvVynTranslatedForm");
    }
    SetResourceModule(HInstance);
    EXPECT_EQ(WideLoadResString(&SNoneLookup), u"<none>");
    // A form created after the switch back shows the program's own caption again.
    EXPECT_EQ(TVynTestForm(nullptr).Caption(), u"Gift entry");
}

// A program that is not running (a copy of this test program's file): its
// module is made from its file, and rebuilt when a newer build replaces it.
TEST_F(OrvVynModule, AnotherProgramsModuleIsMadeFromItsFileAndRebuiltForItsNewerBuild)
{
    // Replaced before the first helper call, as Open and MakeTranslatedModule read Exe each time.
    Exe = CopyOfProgram(Folder, RunningProgramFileName(), "OtherProgram");
    const WideString module = MakeTranslatedModule();
    EXPECT_EQ(module, Folder.WideFile("OtherProgram.DEU"));
    EXPECT_TRUE(ExeHasOrvVynMetadata(module));
    EXPECT_TRUE(VynGuidVersionsAreEqual(Exe, module));
    {
        const TDataModuleFile loaded(module);
        TOrvStringList forms;
        GetResourceDfms(loaded.Handle(), &forms);
        EXPECT_GE(forms.IndexOf(u"TVYNTESTFORM"), 0);
        // The module carries a copy of the program's string names, so its own table can name
        // strings without the program file.
        EXPECT_EQ(GetRcText(loaded.Handle(), WideString(OrvVynDrcName)),
                  PE_GetSectionText(Exe, WideString(OrvVynDrcName)));
    }

    // Stamping a new build ID into the program stands for a newer build; the module, still holding
    // the old one, no longer matches.
    ASSERT_TRUE(StampBuildId(Exe, u"{12345678-9ABC-4DEF-8123-456789ABCDEF}"));
    EXPECT_FALSE(VynGuidVersionsAreEqual(Exe, module));
    UpdateResourceDLL_PreserveTranslation(Exe, module);
    EXPECT_EQ(ExtractOrvGuid(module), u"{12345678-9ABC-4DEF-8123-456789ABCDEF}");
    ExpectTranslationsKept(module);
}

TEST_F(OrvVynModule, AFailedRebuildKeepsTheOldModuleAndItsTranslations)
{
    const WideString module = MakeTranslatedModule();
    MarkAsOlderBuild(module);
    // The new module cannot be written where it is made.
    ASSERT_TRUE(WideForceDirectories(module + u".new"));
    // A folder of that name stands where the new file should go, so the rebuild throws before the
    // old module is replaced.
    EXPECT_THROW(UpdateResourceDLL_PreserveTranslation(Exe, module), Exception);
    // Still the older build ID: the old module was left as it was and not half updated.
    EXPECT_FALSE(VynGuidVersionsAreEqual(Exe, module));
    ExpectTranslationsKept(module);
}

TEST_F(OrvVynModule, TranslatedFlagsCommentsAndImportsFollowTheirRules)
{
    WideString module;
    CreateResourceDll(Exe, 0x040C, module);
    {
        // A flag "false" leaves its row untranslated.
        TResourceUpdateScope update(module, false);
        // Writes the data resources directly, because Save lists only translated rows and would
        // never produce a "false" line.
        SaveRcText(update.Handle(), WideString(OrvVynTranslatedResName), kCaptionID + u"=false\r\n" + kNoneID + u"=TRUE\r\n");
        SaveRcText(update.Handle(), WideString(OrvVynCommentsResName), kCaptionID + u"=not yet\r\n");
        update.Commit();
    }
    auto source = Open(module);
    ASSERT_TRUE(source->FindTranID(kCaptionID));
    EXPECT_FALSE(source->GetQTranslated());
    EXPECT_EQ(source->GetQComment(), u"not yet");
    source->Edit();
    source->SetQTranValue(u"Saisie des dons");
    // Posted but not saved, which is enough: an import reads the open table, not the file.
    source->Post();
    ASSERT_TRUE(source->FindTranID(kNoneID));
    EXPECT_TRUE(source->GetQTranslated());

    // An untranslated row gives neither its text, its comment nor its flag.
    auto target = Open(Exe);
    WideString other;
    CreateResourceDll(Exe, 0x0410, other);
    target = Open(other);
    // The caption row is unflagged and no resource string, so neither branch of the import
    // applies. The string row is flagged, and true passes its flag on.
    target->ImportTranslation(source.get(), true);
    ASSERT_TRUE(target->FindTranID(kCaptionID));
    EXPECT_EQ(target->GetQTranValue(), u"Gift entry");
    EXPECT_EQ(target->GetQComment(), u"");
    EXPECT_FALSE(target->GetQTranslated());
    ASSERT_TRUE(target->FindTranID(kNoneID));
    EXPECT_TRUE(target->GetQTranslated());

    // A translation must keep its reference's format specifiers.
    ASSERT_TRUE(target->FindTranID(kNoneID));
    target->Edit();
    target->SetQRefValue(u"%s items");
    target->SetQTranValue(u"items");
    // The row is a resource string with a reference, so DoBeforePost compares the two texts and
    // throws over the lost %s.
    EXPECT_THROW(target->Post(), Exception);
    // The failed Post left the row in edit mode; this drops the unfinished texts.
    target->Cancel();
}

} // namespace

/*
 * Covers the start-up choice of a translation module: which file beside the program is picked, and
 * what CheckResourceDllVersionFor does with it. The language goes into the registry under the
 * program's name, module files go into a temporary folder, and the check then either leaves
 * HInstance as resource module or installs the one it found. Prompts are caught and recorded, so a
 * test can tell a silent start from one that shows a message.
 */
#include "OrvVynSysInit.h"

#include "OrvQVConsts.h"
#include "OrvQVUtils.h"
#include "OrvVynTable.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestForm.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "OrvWindows.h"
#include "TempRegistry.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {

// A program (a link to the running test program) with its German module,
// the messages the start-up shows, and the language chosen in the registry.
class OrvVynStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this and answers IDOK at once, so no prompt waits for a user. It
        // must not outlive the fixture, hence the reset in TearDown.
        SetPromptHandler([this](const TPromptRequest& Request) {
            Messages.push_back(Request.Text);
            Captions.push_back(Request.Caption);
            return TPromptAnswer(IDOK);
        });
    }
    void TearDown() override
    {
        SetPromptHandler({});
        // The resource module is global to the process; a module left set here would translate the
        // texts of later tests.
        SetResourceModule(HInstance);
    }
    void ChooseLanguage(const WideString& Ext)
    {
        TOrvRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(WideString(LocaleOverrideKey), true));
        registry.WriteString(Exe, Ext);
    }

    TTempRegistry Registry;
    TTempFolder Folder;
    // Built from Folder, which must therefore stay declared before it.
    WideString Exe = LinkToRunningProgram(Folder, "OrvVynTests");
    std::vector<WideString> Messages, Captions;
};

TEST_F(OrvVynStartUp, WithoutAModuleNothingHappens)
{
    ChooseLanguage(u"DEU");
    CheckResourceDllVersionFor(Exe);
    EXPECT_EQ(GetResourceModule(), HInstance);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(GetResourceDllName(), GetExeFileName());
}

TEST_F(OrvVynStartUp, AnOutdatedModuleIsRebuiltAndUsed)
{
    WideString module;
    CreateResourceDll(Exe, 0x0407, module);
    {
        auto table = std::make_unique<TOrvTransTable>(nullptr);
        table->Init(Exe, module);
        ASSERT_TRUE(table->FindTranID(u"VynTestForm.OKBtn.Caption"));
        table->Edit();
        table->SetQTranValue(u"Speichern");
        table->SetQTranslated(true);
        table->Post();
        table->Save(false);
        TResourceUpdateScope update(module, false);
        // Save is done with the module by now; a second update replaces its build ID with one that
        // differs from the program's, which makes it outdated.
        SaveRcText(update.Handle(), WideString(OrvVynGuidResName), u"{00000000-1111-2222-3333-444444444444}");
        update.Commit();
    }
    ChooseLanguage(u"deu");
    CheckResourceDllVersionFor(Exe);
    EXPECT_TRUE(Messages.empty());
    // Checked with ASSERT because with HInstance still set the texts below would come from the
    // program itself.
    ASSERT_NE(GetResourceModule(), HInstance);
    EXPECT_EQ(GetResourceDllName(), module);
    EXPECT_TRUE(VynGuidVersionsAreEqual(Exe, module));
    TVynTestForm form(nullptr);
    EXPECT_EQ(form.OKBtn->Caption(), u"Speichern");
}

TEST_F(OrvVynStartUp, AModuleWithoutTranslationDataIsDroppedWithAMessage)
{
    const WideString module = Folder.WideFile("OrvVynTests.FRA");
    // The module exists under the right name but holds only a broken form resource, so it is found
    // and then turned down.
    WriteModule(module, {{u"TVYNTESTFORM", u"not a form"}});
    ChooseLanguage(u"FRA");
    CheckResourceDllVersionFor(Exe);
    EXPECT_EQ(GetResourceModule(), HInstance);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], u"The translation resource was not properly prepared.  The application will run without a "
                           u"translation.");
    EXPECT_EQ(Captions[0], u"");
    EXPECT_EQ(WideLoadResString(&SNoneLookup), u"<none>");
}

TEST_F(OrvVynStartUp, TheLanguageIsChosenByTheOverrideElseByTheLocale)
{
    WriteModule(Folder.WideFile("OrvVynTests.ENU"), {});
    // With both present the three-letter name wins over the two-letter one.
    WriteModule(Folder.WideFile("OrvVynTests.EN"), {});
    // Tests run in English (United States).
    EXPECT_EQ(FindResourceModuleName(Exe), Folder.WideFile("OrvVynTests.ENU"));
    ChooseLanguage(u"EN");
    EXPECT_EQ(FindResourceModuleName(Exe), Folder.WideFile("OrvVynTests.EN"));
    ChooseLanguage(u"ITA"); // no such module: the locale decides
    EXPECT_EQ(FindResourceModuleName(Exe), Folder.WideFile("OrvVynTests.ENU"));
    ChooseLanguage(u"EXE"); // the program's own language
    EXPECT_EQ(FindResourceModuleName(Exe), Exe);
}

} // namespace

// OrvSync's start checks its translation module: a module made for an older
// build of the program is rebuilt for the program's file, translations kept.
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynSysInit.h"
#include "OrvVynTable.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "ScopedEnv.h"
#include "TempRegistry.h"

#include <fstream>
#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

TEST(OrvSyncProgram, StartingRebuildsAnOutdatedTranslationModuleKeepingItsTranslations)
{
    TTempRegistry Registry;
    TTempFolder Temp;
    TScopedEnv Data("XDG_DATA_HOME", Temp.File("data"));
    // A program of its own in the folder, so its module lands there.
    const WideString Program = CopyOfProgram(Temp, Utf8ToUtf16(ORV_SYNC_PROGRAM), "OrvSync");
    ASSERT_TRUE(ExeHasOrvVynMetadata(Program));
    WideString Module;
    CreateResourceDll(Program, 0x0407, Module);
    {
        TOrvTransTable Table(nullptr);
        Table.Init(Program, Module);
        ASSERT_TRUE(Table.FindTranID(u"OrvQVConsts_SNoneLookup"));
        Table.Edit();
        Table.SetQTranValue(u"<keine>");
        Table.SetQComment(u"Shown in empty lookups");
        Table.SetQTranslated(true);
        Table.Post();
        Table.Save(false);
    }
    ASSERT_TRUE(StampBuildId(Program, u"{0F0F0F0F-1234-4321-8765-0F0F0F0F0F0F}"));
    ASSERT_FALSE(VynGuidVersionsAreEqual(Program, Module));
    TOrvRegistry Locales;
    Locales.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Locales.OpenKey(WideString(LocaleOverrideKey), true));
    Locales.WriteString(Program, u"DEU");

    // A message box would wait for a user; the time limit ends such a run.
    const std::string Command = "ORV_SYNC_RUN_ALL_AND_EXIT=1 QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                Utf16ToUtf8(Program) + "' 2>'" + Temp.File("stderr") + "'";
    const int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << std::ifstream(Temp.File("stderr")).rdbuf();

    EXPECT_TRUE(VynGuidVersionsAreEqual(Program, Module));
    TOrvTransTable Table(nullptr);
    Table.Init(Program, Module);
    ASSERT_TRUE(Table.FindTranID(u"OrvQVConsts_SNoneLookup"));
    EXPECT_EQ(Table.GetQTranValue(), u"<keine>");
    EXPECT_EQ(Table.GetQComment(), u"Shown in empty lookups");
    EXPECT_TRUE(Table.GetQTranslated());
}

} // namespace

// A translation made with OrvTranslator is what another program of the suite
// shows: a module for OrvSync is created from the window, a text translated
// and saved, and OrvSync, started as a child process in that language, shows
// the translated caption.
#include "OpenForms.h"
#include "OrvTranslatorLangs.h"
#include "OrvVynSysInit.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "OrvWindows.h"
#include "QueuedCalls.h"
#include "ScopedEnv.h"
#include "SelectLangForm.h"
#include "TempRegistry.h"
#include "TranslatorMainForm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

constexpr Word German = 0x0407;
const WideString kCaptionID = u"MainSyncForm.Caption";

// Standard output of Command; Status is its exit status.
std::string OutputOf(const std::string& Command, int& Status)
{
    std::string Output;
    FILE* Pipe = popen(Command.c_str(), "r");
    if (Pipe == nullptr) {
        Status = -1;
        return Output;
    }
    char Buffer[512];
    while (size_t Read = std::fread(Buffer, 1, sizeof Buffer, Pipe))
        Output.append(Buffer, Read);
    Status = pclose(Pipe);
    return Output;
}

TEST(OrvTranslatorProgram, AModuleMadeForOrvSyncTranslatesItsCaptionWhenOrvSyncStarts)
{
    TTempRegistry Registry;
    TTempFolder Temp;
    TScopedEnv Data("XDG_DATA_HOME", Temp.File("data"));
    // A program of its own in the folder, so its module lands there.
    const WideString Program = CopyOfProgram(Temp, Utf8ToUtf16(ORV_SYNC_PROGRAM), "OrvSync");
    auto Window = std::make_unique<TTranslatorMainForm>(nullptr);
    Window->SetCoreAppName(Program);
    ASSERT_EQ(Window->CoreAppName(), Program);

    // "New Translation..." with German chosen in the picker.
    QueueCall([] {
        TSelectLangForm* Picker = FindOpenForm<TSelectLangForm>();
        ASSERT_NE(Picker, nullptr);
        TOrvStrings* Items = Picker->LangBox->Items();
        for (int Index = 0; Index < Items->Count(); ++Index)
            if (LangIDOfObject(Items->Objects(Index)) == German)
                Picker->LangBox->SetItemIndex(Index);
        Picker->LangBoxClick(nullptr);
        Picker->OkBtn->Click();
    });
    Window->FileNewActionExecute(nullptr);
    ASSERT_EQ(Window->CurrentLang(), German);
    EXPECT_NE(Window->Caption().find(u"[ OrvSync.DEU ]"), WideString::npos) << Utf16ToUtf8(Window->Caption());

    TOrvTransTable* Table = Window->TransTable();
    // Every window of OrvSync has its texts in the module, not only the main one.
    for (const char16_t* ID :
         {u"Synchronizer.OKBtn.Caption", u"DOSSynchronizer.LocalPathLabel.Caption",
          u"FileSynchronizer.SingleFileCheck.Caption", u"OrvZelSync.RemoteLabel.Caption", u"CopyProgressForm.Caption",
          u"OrvTableRecordViewForm.Caption", u"SyncPanelForm.SyncBtn.Caption", u"ReconcileGridForm.Skip1.Caption"})
        EXPECT_TRUE(Table->FindTranID(ID)) << Utf16ToUtf8(ID);
    ASSERT_TRUE(Table->FindTranID(kCaptionID));
    Table->Edit();
    Table->SetQTranValue(u"OrvSync – Abgleich");
    Window->FileSaveActionExecute(nullptr);
    EXPECT_FALSE(Window->SaveNeeded());
    Window.reset();

    TOrvRegistry Locales;
    Locales.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Locales.OpenKey(WideString(LocaleOverrideKey), true));
    Locales.WriteString(Program, u"DEU");
    // A message box would wait for a user; the time limit ends such a run.
    int Status = 0;
    const std::string Output = OutputOf("ORV_SYNC_RUN_ALL_AND_EXIT=1 QT_QPA_PLATFORM=offscreen timeout 60 '" +
                                            Utf16ToUtf8(Program) + "' 2>'" + Temp.File("stderr") + "'",
                                        Status);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_NE(Output.find("Caption: OrvSync – Abgleich\n"), std::string::npos) << Output;
}

} // namespace

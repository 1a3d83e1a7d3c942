// OrvSync: keeps the user's configured pairs of folders in step.
//
// It takes no options. With the environment variable ORV_SYNC_RUN_ALL_AND_EXIT
// set (as scripts and the program's own tests do) it runs every configured
// synchronizer once without review, writes its window's caption (in the
// user's language) to standard output and what each pair left alone to
// standard error, and ends: 0 after a run, 1 when a pair failed or something
// of it was left undone (the other pairs still run).
#include "FileSynchronizer.h"
#include "OrvZelSync.h"
#include "Forms.h"
#include "MainSyncForm.h"
#include "OrvJclExceptDlg.h"
#include "OrvVynSysInit.h"
#include "Synchronizer.h"
#include "SynchronizerList.h"
#include "SynchronizerListView.h"
#include "UnicodeText.h"

#include <cstdio>
#include <cstdlib>

namespace {

int RunAllAndExit(TMainSyncForm* Form)
{
    Form->ShowWarningsAfterRun = false;
    std::printf("Caption: %s\n", Utf16ToUtf8(Form->Caption()).c_str());
    std::fflush(stdout);
    Form->SyncroListView()->AutoSync = true;
    // Nobody is there to review: conflicts are left as they are and listed.
    Form->SyncroListView()->SyncMgrPanel = nullptr;
    int Result = 0;
    // One pair that fails does not keep the next from running.
    TSynchronizerList& List = Form->SyncroListView()->Synchronizers();
    for (int I = 0; I < List.Count(); ++I) {
        TSynchronizer* Synchronizer = List.GetSynchronizer(I);
        try {
            Synchronizer->Synchronize(true);
        } catch (const std::exception& E) {
            std::fprintf(stderr, "%s\n", E.what());
            Result = 1;
        }
        if (Synchronizer->RunFailed)
            Result = 1;
    }
    for (const WideString& Warning : Form->RunWarnings())
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(Warning).c_str());
    delete Form;
    return TMainSyncForm::SettingsTrouble ? 1 : Result;
}

} // namespace

int main()
{
    // Forms and texts come from the user's translation module, checked first.
    InitOrvVynSysInit();
    InstallExceptionDialog();
    SupportEmailAddress = SupportEmailSetting(u"\\Software\\Orv\\OrvSync");
    RegisterOrvZelSync();
    Application()->SetTitle(u"OrvSync");
    TMainSyncForm::Unattended = std::getenv("ORV_SYNC_RUN_ALL_AND_EXIT") != nullptr;
    TMainSyncForm* MainSyncForm = nullptr;
    Application()->CreateForm(MainSyncForm);
    if (TMainSyncForm::Unattended)
        return RunAllAndExit(MainSyncForm);
    Application()->Run();
    // The main form is freed at the end of Run; its save has been tried by now.
    return TMainSyncForm::SettingsTrouble ? 1 : 0;
}

// OrvZelSetup: installs the suite from the folder it lies in, upgrades an
// older installation, and with "/uninstall" removes it again.
//
// Command line:
//   "/uninstall"                 the uninstaller;
//   "/resume" "/parentpath=..."  goes on with an installation after a restart
//                                (the session's autostart entry starts it so);
//   "/elevated=<plan>"           carries out a plan of file steps, started by
//                                the setup itself with the administrator's
//                                rights (no window: the desktop is not ours).
#include "CommandLine.h"
#include "Forms.h"
#include "OrvJclExceptDlg.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvSetupElevation.h"
#include "OrvVynSysInit.h"
#include "OrvZelSetupForm.h"

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    if (WideString plan; GetParamValue(ElevatedPlanSwitch, plan))
        return PerformElevatedPlan(plan);
    InitOrvVynSysInit();
    InstallExceptionDialog();
    Application()->SetTitle(u"OrvZel Setup");
    TOrvZelSetupForm* Wizard = nullptr;
    try {
        Application()->CreateForm(Wizard);
    } catch (const EAbort&) {
        return 1;
    } catch (const Exception& E) {
        WideShowMessage(E.Message());
        return 1;
    }
    Application()->Run();
    return 0;
}

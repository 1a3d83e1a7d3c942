// OrvCrypt: signs and encrypts files for the people a user exchanges them
// with, and opens the files they send.
//
// Command line:
//   "/RegServer", "/UnregServer" ("/" or "-", any case): register or remove
//     the program as the automation server of OrvCryptApp, then end (1 when
//     that fails);
//   "-Embedding" or "-Automation": started by a client for automation; no
//     window of its own, every question its own task-bar button; the program
//     ends when the client lets go;
//   one ".orvcrypt" file: opens it, then lingers 60 seconds (the program the
//     extracted file was opened with may still read it from the temporary
//     folder, which goes when the program ends);
//   anything else: the main window.
#include "AutomationServer.h"
#include "CommandLine.h"
#include "Forms.h"
#include "OrvCryptAutomation.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDialogs.h"
#include "OrvCryptMainForm.h"
#include "OrvJclExceptDlg.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "OrvVynSysInit.h"
#include "UnicodeText.h"
#include "WidgetSet.h"

#include <cstdio>

namespace {

constexpr Cardinal OpenModeLingerMilliseconds = 60000;

enum class TStartMode { Window, Automation, RegServer, UnregServer };

TStartMode StartModeFromSwitches()
{
    TStartMode Mode = TStartMode::Window;
    for (Integer Index = 1; Index <= WideParamCount(); ++Index) {
        const WideString Parameter = WideParamStr(Index);
        if (Parameter.size() < 2 || (Parameter[0] != u'/' && Parameter[0] != u'-'))
            continue;
        const WideString Switch = Orv_WideUpperCase(Parameter.substr(1));
        if (Switch == u"REGSERVER")
            return TStartMode::RegServer;
        if (Switch == u"UNREGSERVER")
            return TStartMode::UnregServer;
        if (Switch == u"EMBEDDING" || Switch == u"AUTOMATION")
            Mode = TStartMode::Automation;
    }
    return Mode;
}

int ChangeRegistration(bool Register)
{
    try {
        if (Register)
            RegisterOrvCryptServer(GetExeFileName());
        else
            UnregisterOrvCryptServer(GetExeFileName());
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        Application()->ShowException(E);
        return 1;
    }
    return 0;
}

int ServeClient()
{
    const int Socket = TakeAutomationClientSocket();
    if (Socket < 0) {
        std::fprintf(stderr, "OrvCrypt: started for automation, but no client handed over its connection.\n");
        return 1;
    }
    ServeAutomationClient(Socket, DispatchOrvCryptApp, [] { Application()->Terminate(); });
    Application()->Run();
    return 0;
}

int OpenAndLinger(const WideString& FileName)
{
    try {
        OpenOrvCryptFile(FileName);
    } catch (const EAbort&) {
        // The user declined: nothing to show.
    } catch (const Exception& E) {
        Application()->ShowException(E);
        return 0;
    }
    WidgetSet().SetTimer(OpenModeLingerMilliseconds, [] { Application()->Terminate(); });
    Application()->Run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    // Forms and texts come from the user's translation module, checked first.
    InitOrvVynSysInit();
    InstallExceptionDialog();
    SupportEmailAddress = SupportEmailSetting(u"\\Software\\Orv\\OrvCrypt");
    Application()->SetTitle(u"OrvCrypt");
    switch (StartModeFromSwitches()) {
    case TStartMode::RegServer:
        return ChangeRegistration(true);
    case TStartMode::UnregServer:
        return ChangeRegistration(false);
    case TStartMode::Automation:
        InstallOrvCryptDialogs();
        return ServeClient();
    case TStartMode::Window:
        break;
    }
    InstallOrvCryptDialogs();
    if (const WideString FileName = FileToOpenFromCommandLine(); !FileName.empty())
        return OpenAndLinger(FileName);
    TOrvCryptMainForm* MainForm = nullptr;
    Application()->CreateForm(MainForm);
    // The application owns the main window and frees it when the loop ends.
    Application()->Run();
    return 0;
}

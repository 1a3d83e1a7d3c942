// OrvZel: the contact and gift database. The entry answers the switches that
// end the program at once, hands a data file to a running OrvZel, and starts
// the program: splash, data module (which opens the database), main window.
//
// Each reached stage adds a letter to StartupProgress, so an error that
// escapes the start tells how far it came.
//
// Exit codes: 99 when a linked-database switch finds no current database, 1
// when it fails otherwise, 0 in every other case.
#include "CommandLine.h"
#include "Forms.h"
#include "OrvJclExceptDlg.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVInet.h"
#include "OrvQVNeededComps.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSystem.h"
#include "OrvVynSysInit.h"
#include "OrvZelMainForm.h"
#include "OrvZelSplashForm.h"
#include "OrvZelUtils.h"
#include "UnicodeText.h"
#include "WinUser.h"
#include "ZelConnection.h"
#include "ZelData.h"
#include "ZelNewDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

ORV_RESOURCESTRING(OrvZel, SUsage1,
                   "OrvZel usage: \r\n\r\n  OrvZel.exe [  filename  |  /?  |  /linkdb:create=filename  |  "
                   "/linkdb:update = filename  ]\r\n\r\n     filename\t\t\t: Open (*.zel) database.\r\n");
ORV_RESOURCESTRING(OrvZel, SUsage2, "     /?\t\t\t\t: Show help.\r\n");
ORV_RESOURCESTRING(OrvZel, SUsage3,
                   "     /sync:edata=filename\t: Synchronize address/gifts file using current (*.zel) database.\r\n");
ORV_RESOURCESTRING(OrvZel, SUsage4,
                   "     /linkdb:create=filename\t: Create a linked database (*.mdb) using current (*.zel) database.\r\n");
ORV_RESOURCESTRING(OrvZel, SUsage5,
                   "     /linkdb:update=filename\t: Update a linked database (*.mdb) using current (*.zel) database.");
ORV_RESOURCESTRING(OrvZel, SProgress, "Progress: ");
ORV_RESOURCESTRING(OrvZel, SNoDisplay, "OrvZel's windows need a display, and none is set (DISPLAY or WAYLAND_DISPLAY).");

constexpr int ExitDone = 0;
constexpr int ExitNoCurrentDatabase = 99;
constexpr int ExitLinkedDatabaseFailed = 1;

WideString StartupProgress;

bool EnvironmentSet(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != 0;
}

// No display and no platform chosen: the toolkit would abort at its first
// window. The switches that end the program need none, so they run on the
// offscreen platform; a start that needs windows ends with an error.
bool DisplayMissing()
{
    return !EnvironmentSet("QT_QPA_PLATFORM") && !EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY");
}

bool GDisplayMissing = false;

// Without a display nobody can answer a message box: its text goes to
// standard output and it takes the answer that changes least (Cancel, No,
// or OK); file and folder dialogs are cancelled.
bool RunsWithoutDisplay()
{
    const char* Platform = std::getenv("QT_QPA_PLATFORM");
    return Platform != nullptr && (std::strncmp(Platform, "offscreen", 9) == 0 || std::strncmp(Platform, "minimal", 7) == 0);
}

TPromptAnswer AnswerWithoutDisplay(const TPromptRequest& Request)
{
    if (Request.Kind != TPromptKind::MessageBox)
        return TPromptAnswer(IDCANCEL);
    std::printf("%s\n", Utf16ToUtf8(Request.Text).c_str());
    std::fflush(stdout);
    if (!Request.Buttons.empty()) {
        const int Index = Request.CancelButton >= 0    ? Request.CancelButton
                          : Request.DefaultButton >= 0 ? Request.DefaultButton
                                                       : 0;
        return TPromptAnswer(Request.Buttons[static_cast<std::size_t>(Index)].Result);
    }
    switch (Request.Flags & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return TPromptAnswer(IDCANCEL);
    case MB_YESNO:
        return TPromptAnswer(IDNO);
    default:
        return TPromptAnswer(IDOK);
    }
}

WideString UsageText()
{
    return WideLoadResString(&SUsage1) + WideLoadResString(&SUsage2) + WideLoadResString(&SUsage3) +
           WideLoadResString(&SUsage4) + WideLoadResString(&SUsage5);
}

// Answers "/linkdb:create" and "/linkdb:update"; returns only when neither is given.
void HandleLinkedDatabaseSwitches()
{
    try {
        WideString QueryDatabase;
        if (GetParamValue(u"/linkdb:create", QueryDatabase)) {
            CreateLinkedMDB(QueryDatabase, DefaultZelDatabasePassword());
            std::_Exit(ExitDone);
        }
        if (GetParamValue(u"/linkdb:update", QueryDatabase)) {
            UpdateLinkedMDB(QueryDatabase, DefaultZelDatabasePassword());
            std::_Exit(ExitDone);
        }
    } catch (const ENoOrvZelDatabase& E) {
        WideShowMessage(E.Message());
        std::_Exit(ExitNoCurrentDatabase);
    } catch (const std::exception& E) {
        Application()->ShowException(E);
        std::_Exit(ExitLinkedDatabaseFailed);
    }
}

int RunOrvZel()
{
    StartupProgress = u"A";
    // The Unicode layer starts and the translation is settled before the
    // first text is shown; the library's own texts and download site follow.
    InitOrvVynSysInit();
    InitOrvZelUtils();
    if (!NeededComponentsExist(63))
        return 0;
    StartupProgress += u"B";
    WideString Value;
    if (GetParamValue(u"/?", Value)) {
        WideShowMessage(UsageText());
        return 0;
    }
    StartupProgress += u"C";
    HandleLinkedDatabaseSwitches();
    StartupProgress += u"D";
    if (GetParamValue(WideString(SyncDataSwitch), Value) && TellOtherOrvZelAppToSyncFile(Value))
        return 0;
    StartupProgress += u"E";
    SupportEmailAddress = SupportEmailSetting(WideString(ZelDataRegistryKey));
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    StartupProgress += u"F";
    if (GDisplayMissing)
        throw Exception(WideLoadResString(&SNoDisplay));
    Application()->SetTitle(u"OrvZel");
    // A new database begins with the owner's own contact, typed into the
    // contact editor; File New and the first-start question depend on it.
    SetAddFirstContactForm(AddFirstContactForm);
    ShowSplashForm();
    StartupProgress += u"G";
    Application()->CreateForm(ZelData);
    StartupProgress += u"H";
    Application()->CreateForm(OrvZelMainForm);
    StartupProgress += u"I";
    // Run ends by freeing the window first, as it listens to the data
    // module's connection; the data module then records which database was
    // open.
    Application()->Run();
    StartupProgress.clear();
    OrvZelMainForm = nullptr;
    ZelData = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    GDisplayMissing = DisplayMissing();
    if (GDisplayMissing)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (RunsWithoutDisplay())
        SetPromptHandler(AnswerWithoutDisplay);
    InstallExceptionDialog();
    try {
        return RunOrvZel();
    } catch (const Exception& E) {
        Exception Shown(WideLoadResString(&SProgress) + StartupProgress + u"\r\n" + E.Message());
        Application()->ShowException(Shown);
    }
    return 0;
}

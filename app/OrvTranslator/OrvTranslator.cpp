// OrvTranslator: edits the translation modules of the suite's programs. It
// takes no command-line options.
#include "CommandLine.h"
#include "Forms.h"
#include "OrvJclExceptDlg.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynSysInit.h"
#include "TranslatorMainForm.h"

int main(int argc, char** argv)
{
    SetProgramArguments(argc, argv);
    // Its own forms and texts come from its translation module too.
    InitOrvVynSysInit();
    InstallExceptionDialog();
    // The window's caption starts with the program file's root name.
    Application()->SetTitle(WideChangeFileExt(WideExtractFileName(GetExeFileName()), WideString()));
    TTranslatorMainForm* MainForm = nullptr;
    Application()->CreateForm(MainForm);
    Application()->Run();
    return 0;
}

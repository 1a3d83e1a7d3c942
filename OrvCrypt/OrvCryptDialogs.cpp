/*
 * Hands three window functions to the modules that call them; the previous dialogs that the
 * setters return are dropped.
 */
#include "OrvCryptDialogs.h"

#include "OrvCryptChooseMyCertForm.h"
#include "OrvCryptContainer.h"
#include "OrvCryptOptions.h"
#include "OrvCryptUnsentFilesForm.h"
#include "OrvFileOpenSaveAsForm.h"

void InstallOrvCryptDialogs()
{
    SetOpenOrSaveDialog(DisplayFileOpenSaveAsDialog);
    SetUnsentFilesDialog(ShowUnsentFilesFor);
    SetChooseMyCertificateDialog(ShowChooseMyCertificateDialog);
}

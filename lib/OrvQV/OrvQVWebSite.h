// The addresses of the product's web site and download site: settings of
// the user, kept under "Software\Orv\OrvZel\Web", that every program of the
// suite reads (the main program's pages, update check and usage log;
// OrvCrypt's mail footers and help pages), so one change moves them all.
#pragma once

#include "SysTypes.h"

WideString OrvWebServerUrl();      // "WebServer", else "https://www.orvzel.org"
WideString OrvDownloadFolderUrl(); // "DownloadFolder", else "https://www.orvzel.org/download/"
WideString OrvSetupProgramUrl();   // "SetupProgram", else OrvDownloadFolderUrl() + "SetupOrvZel.exe"

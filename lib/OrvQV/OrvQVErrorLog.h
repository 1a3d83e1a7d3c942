// The error log: texts of errors that could not be shown to the user go to
// the system log under the program's name, or, where that log cannot be
// reached, into numbered files "<root>_Error_0001.txt" in a private folder of
// the program's name under the temporary folder (UserTempFolder).
#pragma once

#include "SysTypes.h"

// Folder + Root + "_Error_" + the first four-digit number from 1 up whose
// file does not exist + ".txt". Folder ends with "/".
WideString NextErrorLogFileName(const WideString& Folder, const WideString& Root);
// Writes Text as a wide text file under the next free number into the
// existing Folder; the file is created new (never through a link, never over
// a file that is there) with mode 0600. Answers the file's name.
WideString LogErrorMessageToFile(const WideString& Folder, const WideString& Root, const WideString& Text);
// The system log when it can be reached, else a numbered file in
// UserTempFolder(the program's name).
void LogErrorMessage(const WideString& Text);

// The signing tool's automation object (OrvCryptApp, interface IOrvCryptApp):
// the four methods a client calls by dispatch identifier, run on the
// program's user-interface thread, and the program's registration as the
// class's local server.
//
// Decisions kept here: a file to send must be a regular file the user can
// read (no folder, device or link); an extraction writes only the file the
// container is named after, beside it (see ExtractFileBesideOrvCryptFile).
#pragma once

#include "AutomationWire.h"

// Runs one call; failures are exceptions (the server turns them into results).
Variant DispatchOrvCryptApp(const TAutomationCall& Call);

// "/RegServer" and "/UnregServer" for the program file Program.
void RegisterOrvCryptServer(const WideString& Program);
void UnregisterOrvCryptServer(const WideString& Program);

// Raises EOrvUserError unless FileName is a regular file the user can read,
// named directly (not through a link).
void CheckFileToSend(const WideString& FileName);

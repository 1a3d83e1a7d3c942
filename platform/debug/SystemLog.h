// The system log, where the programs record errors they could not show: one
// entry of priority "error" under the program's name.
#pragma once

#include "SysTypes.h"

// True when the system's log socket (/dev/log) takes messages; entries sent
// without it would be lost without a word.
bool SystemLogReachable();
// Writes Text (UTF-8) as one error entry under Identifier; false when the
// log cannot be reached.
bool WriteSystemLog(const UTF8String& Identifier, const UTF8String& Text);

// The process's command line as one UTF-16 text, as the system hands it to a
// program: the arguments, program name first, separated by spaces, each one
// that is empty or holds a space, a control character or a double quote
// enclosed in double quotes (inner quotes escaped with backslashes, the
// system's convention), so that a reader of that convention gets every
// argument back as it was, empty ones included.
//
// The line is built from the arguments main() received (SetProgramArguments);
// until a program records them, from the process's own argument list.
#pragma once

#include "SysTypes.h"

// Records the arguments of main() (UTF-8, as the system passes them).
void SetProgramArguments(int argc, const char* const* argv);
// Sets the line as a whole (tests, and programs started with a ready line).
void SetProgramCommandLine(WideStringView line);

// The line; valid until it is set again.
const WideChar* GetCommandLineW();

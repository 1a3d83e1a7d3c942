// Which program started the setup, and which running processes are a given
// program, read from /proc.
//
// Only the user's own processes are looked at: the system shows the program
// file of another user's process to nobody but that user, and the setup only
// ever asks the user's own programs to close.
#pragma once

#include "SysTypes.h"

#include <vector>

// The full path of the parent process's program file; the setup's own
// program file when that cannot be found.
WideString GetParentProcessFileName();
// The full path of the process's program file; empty when it cannot be found.
WideString ProcessFileName(int ProcessID);
// The user's processes, other than this one, whose program file is FileName
// (compared without regard to case), in process-id order.
std::vector<int> ProcessesOfProgram(const WideString& FileName);
// The same for several programs, the processes looked through once: for
// each file name in order, its processes.
std::vector<std::vector<int>> ProcessesOfPrograms(const std::vector<WideString>& FileNames);
// Whether the process still exists (and is not a finished child awaiting
// collection).
bool ProcessIsRunning(int ProcessID);

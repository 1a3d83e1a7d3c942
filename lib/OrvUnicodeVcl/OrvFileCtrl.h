// The folder browser with wide texts.
#pragma once

#include "SysTypes.h"

// Asks for a folder, titled Caption, opening on Directory when it names an
// existing folder (else Root, when given). True when a folder was chosen;
// Directory is then that folder. A Directory that names no existing folder
// is cleared first, so a cancel leaves it empty.
bool WideSelectDirectory(const WideString& Caption, const WideString& Root, WideString& Directory);

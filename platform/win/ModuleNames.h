// Hands a module's file name to a caller's buffer the way the system's
// module-name functions do.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

// Copies Name and its terminator into FileName (Size units). A name that does
// not fit is cut to Size - 1 units and terminated, the result is Size and the
// last error ERROR_INSUFFICIENT_BUFFER; otherwise the result is the name's length.
DWORD CopyModuleNameToBuffer(const WideString& Name, WideChar* FileName, DWORD Size);

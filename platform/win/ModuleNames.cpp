/*
 * Copies a module name into a caller's buffer, and reports a cut name or a missing buffer through
 * the last error.
 */
#include "ModuleNames.h"

#include <algorithm>

DWORD CopyModuleNameToBuffer(const WideString& Name, WideChar* FileName, DWORD Size)
{
    if (Size == 0 || !FileName) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs a unit too, so a name of exactly Size units is already cut.
    if (Name.size() >= Size) {
        std::copy_n(Name.data(), Size - 1, FileName);
        FileName[Size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return Size;
    }
    std::copy(Name.begin(), Name.end(), FileName);
    FileName[Name.size()] = 0;
    return static_cast<DWORD>(Name.size());
}

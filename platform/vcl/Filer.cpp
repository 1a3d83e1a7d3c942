/*
 * Stops at the first UTF-16 unit of 0x80 or above, so empty text passes.
 */
#include "Filer.h"

bool IsPlainAscii(WideStringView Text)
{
    for (WideChar C : Text)
        if (C >= 0x80)
            return false;
    return true;
}

#include "EngineVersion.h"

#include <sqlite3.h>

Int64 DatabaseEngineFullVersion()
{
    // The engine counts its version as major * 1000000 + minor * 1000 + patch.
    const int Number = sqlite3_libversion_number();
    return (static_cast<Int64>(Number / 1000000) << 48) | (static_cast<Int64>(Number / 1000 % 1000) << 32) |
           (static_cast<Int64>(Number % 1000) << 16);
}

// The version of the database engine beneath the data-access layer, as a
// full version (major, minor, release, build in 16 bits each).
#pragma once

#include "SysTypes.h"

Int64 DatabaseEngineFullVersion();

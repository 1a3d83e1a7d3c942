// The foundation library's resource strings: texts a user sees that the
// programs built on the library share. Load them with WideLoadResString.
#pragma once

#include "OrvSystem.h"

// The entry of a lookup list that stands for no choice.
ORV_RESOURCESTRING(OrvQVConsts, SNoneLookup, "<none>");

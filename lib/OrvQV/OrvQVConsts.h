// The foundation library's resource strings: texts a user sees that the
// programs built on the library share. Load them with WideLoadResString.
#pragma once

#include "OrvSystem.h"

#include <cstdint>

// The entry of a lookup list that stands for no choice.
inline const TResStringRec SNoneLookup{&HInstance, reinterpret_cast<std::uintptr_t>("<none>")};

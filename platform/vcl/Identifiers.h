// Names of components, properties, classes and methods.
//
// These names are Pascal-style identifiers in ASCII: a letter or underscore,
// then letters, digits and underscores. They compare without regard to case,
// and only ASCII letters have case here, so the comparison never depends on
// the locale.
#pragma once

#include "SysTypes.h"

bool IsValidIdent(WideStringView Name);
// Equal without regard to the case of ASCII letters.
bool SameName(WideStringView A, WideStringView B);

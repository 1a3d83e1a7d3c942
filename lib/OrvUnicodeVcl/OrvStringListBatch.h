// Filling a string list with many strings at once.
#pragma once

#include "OrvClasses.h"

#include <utility>
#include <vector>

// Gives List (a plain TOrvStringList, comparing as it does) what AddObject
// gives for each item in turn. A sorted list takes the items sorted first,
// equal ones in their given order, so that each lands at its end instead of
// moving every string after it; a list that refuses duplicates takes them as
// given, to stop where AddObject would.
void AddObjectsAtOnce(TOrvStringList& List, std::vector<std::pair<WideString, TObject*>> Items);

// The suite's lists carry a number in an item's object slot (the key of the
// row the item shows, or the value of a choice): the number is the slot's
// value, not an object.
#pragma once

#include "SysTypes.h"

#include <cstdint>

class TObject;

inline TObject* IDAsObject(Integer ID)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID));
}

inline Integer ObjectAsID(TObject* Object)
{
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object));
}

// Globally unique identifiers: the 16-byte value that names a class or an
// interface, and its registry text.
#pragma once

#include "SysTypes.h"

#include <cstdint>

struct TGUID {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};

    friend bool operator==(const TGUID&, const TGUID&) = default;
};

// A class identifier is a GUID naming a registered class.
using CLSID = TGUID;

// The text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal,
// the form the registry keys its classes by.
WideString GUIDToString(const TGUID& Guid);

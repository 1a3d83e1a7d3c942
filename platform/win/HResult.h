// Result codes of the system's object and automation functions.
#pragma once

#include "SysTypes.h"

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);

// The system's message for a result code ("Type mismatch."), empty for a code
// it has no message for.
WideString HResultMessage(HRESULT code);

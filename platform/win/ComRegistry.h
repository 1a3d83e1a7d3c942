// The class registrations of the object model, read from the registry store:
// HKEY_CLASSES_ROOT\CLSID\{class identifier} and the keys below it.
#pragma once

#include "Guid.h"
#include "HResult.h"

// The class has no registration (or no programmatic identifier).
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
// The registration exists but its value cannot be read as text.
inline constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150);

// The programmatic identifier ("Word.Application") registered for ClassID: the
// default value of HKEY_CLASSES_ROOT\CLSID\{...}\ProgID. S_OK and ProgID set,
// or REGDB_E_CLASSNOTREG when the key or its text is missing or empty, or
// REGDB_E_READREGDB when the value is not text; ProgID is left alone on
// failure.
HRESULT ProgIDFromCLSID(const CLSID& ClassID, WideString& ProgID);

// The system's character classification by its API name, over ICU's
// Unicode character properties.
//
// Only the CT_CTYPE1 word exists, and in it the bits the suite reads:
// C1_DIGIT (decimal digits), C1_SPACE (white space, line breaks included),
// C1_PUNCT (punctuation and symbols, so "+", "$" and "|" count, as they do in
// the C library's ispunct) and C1_ALPHA (letters). The classes do not depend
// on the locale; the locale is only checked to be one that is shipped.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

inline constexpr DWORD CT_CTYPE1 = 0x0001;

inline constexpr Word C1_DIGIT = 0x0004;
inline constexpr Word C1_SPACE = 0x0008;
inline constexpr Word C1_PUNCT = 0x0010;
inline constexpr Word C1_ALPHA = 0x0100;

// Writes the type word of each of Count units of SrcStr (Count -1: up to the
// terminator) into CharType. Fails, and writes nothing, with
// ERROR_INVALID_FLAGS for an InfoType other than CT_CTYPE1 and with
// ERROR_INVALID_PARAMETER for a locale that is not shipped or a Count of 0 or
// below -1.
bool GetStringTypeExW(LCID Locale, DWORD InfoType, const WideChar* SrcStr, int Count, Word* CharType);

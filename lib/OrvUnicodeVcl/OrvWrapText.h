// Word wrapping of UTF-16 text, the classic way: a line is broken at the
// last break character before it grows past the column limit, never inside
// a quoted phrase ('...' or "..."), and line breaks already in the text are
// kept rather than doubled.
#pragma once

#include "SysTypes.h"

#include <bitset>

// A set of 8-bit characters.
using TWideCharSet8 = std::bitset<256>;
TWideCharSet8 MakeCharSet8(std::string_view Characters);

// The character's code is at most 255 and in the set.
bool WideCharIn(WideChar C, const TWideCharSet8& Set);

WideString WideWrapText(const WideString& Line, const WideString& BreakStr, const TWideCharSet8& BreakChars,
                        int MaxCol);
// With BreakStr CR LF and the break characters tab, space and hyphen.
WideString WideWrapText(const WideString& Line, int MaxCol);

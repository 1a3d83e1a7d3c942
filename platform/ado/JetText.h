// Text comparison the Jet way: without regard to case, by Unicode simple case
// folding, then by code point. The engine's collation on every text column and
// the recordset's sorting, filtering and finding all use it, so a query and a
// client-side filter agree on what is equal.
#pragma once

#include "SysTypes.h"

// <0, 0 or >0.
int JetCompareText(WideStringView A, WideStringView B);
// The same on UTF-8 texts (the engine's own form).
int JetCompareUtf8(std::string_view A, std::string_view B);

// The Jet LIKE: * and % match any run of characters, ? and _ one character,
// [abc], [a-z] and [!a-z] one character of (or not of) a class; [*] and [-]
// stand for the character itself. Without regard to case.
bool JetLikeMatch(WideStringView Pattern, WideStringView Text);

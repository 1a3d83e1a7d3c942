// Whole numbers as text, and back.
#pragma once

#include "SysTypes.h"

WideString IntToStr(Int64 value);
// Upper-case hexadecimal with at least `digits` digits; a negative value is
// written as its 64-bit two's complement.
WideString IntToHex(Int64 value, int digits);

// Reads an optional sign and decimal digits, or "$" / "0x" and hexadecimal
// digits, after optional leading spaces; the value must fit in an Integer.
// StrToInt raises EConvertError "'%s' is not a valid integer value" where
// TryStrToInt returns false and StrToIntDef gives the default.
Integer StrToInt(const WideString& text);
Integer StrToIntDef(const WideString& text, Integer defaultValue);
bool TryStrToInt(const WideString& text, Integer& value);

// An optional sign and decimal digits after optional leading spaces, as a
// 64-bit value; StrToInt64 raises EConvertError as StrToInt does.
Int64 StrToInt64(const WideString& text);
bool TryStrToInt64(const WideString& text, Int64& value);

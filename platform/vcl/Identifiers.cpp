/*
 * Tests and compares ASCII identifiers one character at a time, stopping at the first character
 * that decides the answer.
 */
#include "Identifiers.h"

namespace {
bool IsIdentStart(WideChar C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

WideChar AsciiUpper(WideChar C)
{
    // Characters outside a to z pass through unchanged, so "é" and "É" remain different names.
    return C >= u'a' && C <= u'z' ? static_cast<WideChar>(C - u'a' + u'A') : C;
}
} // namespace

bool IsValidIdent(WideStringView Name)
{
    if (Name.empty() || !IsIdentStart(Name.front()))
        return false;
    for (WideChar C : Name)
        if (!IsIdentStart(C) && !(C >= u'0' && C <= u'9'))
            return false;
    return true;
}

bool SameName(WideStringView A, WideStringView B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (AsciiUpper(A[I]) != AsciiUpper(B[I]))
            return false;
    return true;
}

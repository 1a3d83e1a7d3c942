// A text as UTF-8, for comparing in the *_test.cpp files.
#pragma once

#include "UnicodeText.h"

#include <string>

inline std::string Utf8(const WideString& S)
{
    return Utf16ToUtf8(S);
}

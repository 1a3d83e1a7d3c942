// A string list's lines as one value, for the *_test.cpp files.
#pragma once

#include "OrvClasses.h"

#include <vector>

using Lines = std::vector<WideString>;

inline Lines LinesOf(TOrvStrings& list)
{
    Lines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

// The format settings of a locale as one value, for the *_test.cpp files.
#pragma once

#include "FormatSettings.h"

inline TFormatSettings Settings(LCID locale)
{
    TFormatSettings settings;
    GetLocaleFormatSettings(locale, settings);
    return settings;
}

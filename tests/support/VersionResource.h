// Builds a version-information block in the system's layout, for tests that
// give a program or a file its version resource.
#pragma once

#include "SysTypes.h"

#include <cstdint>
#include <utility>
#include <vector>

struct TVersionResource {
    // File version: major, minor, release, build.
    Word FileVersion[4] = {0, 0, 0, 0};
    // One string table per language and code page, keyed "LLLLCCCC" in
    // hexadecimal (for example 0x040904B0 gives "040904b0").
    struct TStringTable {
        std::uint32_t LanguageCodePage = 0;
        std::vector<std::pair<WideString, WideString>> Strings;
    };
    std::vector<TStringTable> StringTables;
    // "\VarFileInfo\Translation": each entry language (low word), code page (high word).
    std::vector<std::uint32_t> Translations;
};

std::vector<Byte> BuildVersionResource(const TVersionResource& resource);

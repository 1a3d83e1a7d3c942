// The tables of the single-byte Windows code pages, for CodePages.cpp and its tests.
//
// Bytes 0x00 to 0x7F are ASCII in every one of them; each table gives the
// characters of bytes 0x80 to 0xFF. Bytes a code page leaves undefined map as
// Windows maps them: to the C1 control of the same number or to a private-use
// character, so every byte has a character and no two bytes share one.
#pragma once

#include "SysTypes.h"

#include <span>

struct TSingleByteCodePage {
    Cardinal CodePage;
    WideChar Upper[128]; // the characters of bytes 0x80 to 0xFF
};

// Every single-byte code page with a table of its own.
std::span<const TSingleByteCodePage> SingleByteCodePages();

// The table of a code page, nullptr when it has none.
const TSingleByteCodePage* FindSingleByteCodePage(Cardinal codePage);

// Standard UTF-16 <-> UTF-8 conversion for the platform's own use (exception
// texts for what(), file names handed to POSIX, environment values).
//
// The suite's own UTF-8 and UTF-7 codecs are separate code with their own rules;
// this one follows the Unicode standard: four-byte sequences for supplementary
// characters; when decoding, one U+FFFD for each maximal subpart of an
// ill-formed sequence (the standard's recommended practice); when encoding,
// U+FFFD for a lone surrogate.
#pragma once

#include "SysTypes.h"

UTF8String Utf16ToUtf8(WideStringView text);
WideString Utf8ToUtf16(std::string_view text);

// Appends one code point (up to U+10FFFF) in its shortest UTF-8 form.
void AppendUtf8(UTF8String& out, char32_t c);

// Plain ASCII text to UTF-16, for literals and numbers built with the standard library.
WideString AsciiToWide(std::string_view text);

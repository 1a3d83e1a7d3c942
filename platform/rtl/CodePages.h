// Conversion between UTF-16 and the byte text of a Windows code page.
//
// The single-byte Windows code pages (874 and 1250 to 1258) come from our own
// tables, every one of their 256 bytes defined, so that decoding never loses a
// byte and encoding a decoded text gives the same bytes back. Every other code
// page (932, 936, 949, 950 and the rest) goes through ICU; UTF-8 and UTF-7
// follow their standards here (the suite's own UTF codecs live elsewhere).
//
// Invariants: decoding never fails for a code page that is supported; a byte
// sequence the code page cannot read becomes U+FFFD. Encoding writes the
// default character for every character the code page cannot hold (one per
// character, a surrogate pair counting as one) and says so.
#pragma once

#include "SysTypes.h"

#include <optional>

// Code page numbers with a meaning of their own.
constexpr Cardinal CP_ACP = 0;        // the system ("ANSI") code page
constexpr Cardinal CP_THREAD_ACP = 3; // the ANSI code page of the calling thread's locale
constexpr Cardinal CP_UTF7 = 65000;
constexpr Cardinal CP_UTF8 = 65001;

// The system code page: the environment variable ORV_ACP when it names a code
// page that can be converted, else 1252. Read once.
Cardinal SystemCodePage();
// The rule above applied to a given value of ORV_ACP (nullptr when unset).
Cardinal SystemCodePageFrom(const char* environmentValue);

// True when text can be converted to and from this code page (a real code page
// number, not CP_ACP or CP_THREAD_ACP).
bool IsCodePageSupported(Cardinal codePage);

// Bytes in a code page to UTF-16; nothing for an unsupported code page.
std::optional<WideString> DecodeCodePage(Cardinal codePage, std::string_view bytes);

struct TEncodedText {
    AnsiString Bytes;
    bool UsedDefaultChar = false; // some character could not be written
};

// UTF-16 to bytes in a code page, writing defaultChar for what the code page
// cannot hold (UTF-8 and UTF-7 hold everything and never use it); nothing for
// an unsupported code page.
std::optional<TEncodedText> EncodeCodePage(Cardinal codePage, WideStringView text, char defaultChar = '?');

// Byte strings of the system code page, the way the class library converts
// them: bytes the code page does not define read as nothing, characters it
// cannot hold are written as '?'.
WideString SystemBytesToWide(std::string_view bytes);
AnsiString WideToSystemBytes(WideStringView text);

// The system's code-page conversion functions, by their API names, over the
// code pages of platform/rtl.
//
// CP_ACP is the system code page (ORV_ACP, else 1252); CP_THREAD_ACP is the
// ANSI code page of the calling thread's locale. Both functions keep the
// API's length convention: a count of -1 means a zero-terminated source whose
// terminator is converted too; an output size of 0 asks for the size needed;
// an output buffer that is too small gives 0 and ERROR_INSUFFICIENT_BUFFER.
// Every failure returns 0 and sets the thread's last error.
#pragma once

#include "CodePages.h"
#include "LastError.h"

// The ANSI code pages have no glyph table, so this flag changes nothing for
// them; it is accepted because callers pass it for typed characters.
inline constexpr DWORD MB_USEGLYPHCHARS = 0x0004;

// Flags: 0 or MB_USEGLYPHCHARS (only 0 for CP_UTF7 and CP_UTF8).
int MultiByteToWideChar(Cardinal CodePage, DWORD Flags, const char* MultiByteStr, int MultiByteCount, WideChar* WideCharStr,
                        int WideCharCount);

// Flags: 0. DefaultChar (the first byte is used) replaces what the code page
// cannot hold, '?' when null; UsedDefaultChar, when given, tells whether that
// happened. CP_UTF7 and CP_UTF8 hold everything and take neither pointer.
int WideCharToMultiByte(Cardinal CodePage, DWORD Flags, const WideChar* WideCharStr, int WideCharCount, char* MultiByteStr,
                        int MultiByteCount, const char* DefaultChar, bool* UsedDefaultChar);

// The system ("ANSI") code page.
Cardinal GetACP();

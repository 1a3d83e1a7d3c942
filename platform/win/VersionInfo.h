// Version information of a program: the system's version-resource API over the
// RT_VERSION resource (name 1) of a resource container.
//
// The block has the system's layout: nodes of a 16-bit total length, a 16-bit
// value length (in characters for text values, in bytes otherwise), a 16-bit
// type (1 text, 0 binary), a zero-terminated UTF-16 key, padding to 32 bits,
// the value, padding, then the child nodes. The root "VS_VERSION_INFO" holds
// the fixed file information; its children "StringFileInfo" (string tables
// keyed by language and code page as eight hexadecimal digits) and
// "VarFileInfo" ("Translation": pairs of 16-bit language and code page).
//
// A file's version resource is the one of the program's own container when the
// file is the program, else the one read from the file: another program's
// resource records or a container file (ResourceFiles.h). Other files have none.
//
// Invariant: VerQueryValueW never reads outside the block's stated length; a
// malformed block finds nothing.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = 0; // 0xFEEF04BD
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the file's version block, 0 when it has none (last error
// ERROR_FILE_NOT_FOUND for a missing file, ERROR_RESOURCE_TYPE_NOT_FOUND
// otherwise). Handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeW(const WideChar* FileName, DWORD* Handle);
// Copies at most Len bytes of the block into Data.
bool GetFileVersionInfoW(const WideChar* FileName, DWORD Handle, DWORD Len, void* Data);

// SubBlock "\" gives the fixed file information (Len 52); "\VarFileInfo\Translation"
// the translation pairs (Len in bytes); "\StringFileInfo\040904b0\CompanyName"
// a string (Len in characters, its terminator included). Keys compare without
// regard to case. Buffer points into Block.
bool VerQueryValueW(const void* Block, const WideChar* SubBlock, const void** Buffer, unsigned* Len);

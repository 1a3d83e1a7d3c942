// Shared libraries by the system's API names, over the dynamic loader.
//
//  LoadLibraryW     opens a library by file name or path with every symbol
//                   resolved; a bare name that is not found is tried again
//                   as "lib" + name + ".so", the loader's own naming
//  LoadLibraryExW   the same; DONT_RESOLVE_DLL_REFERENCES resolves symbols
//                   only when they are used, so nothing of the library runs
//                   before it is asked for
//                   LOAD_LIBRARY_AS_DATAFILE loads a resource container
//                   file instead (ResourceFiles.h), running nothing
//  FreeLibrary      closes what LoadLibraryW or LoadLibraryExW opened
//  GetLibraryFileNameW  the full path the loader found for an open library
//
// A library handle is not a resource container: GetModuleFileNameW and the
// resource functions know only resource modules, so a library's path comes
// from GetLibraryFileNameW. Failures set ERROR_MOD_NOT_FOUND (or
// ERROR_INVALID_HANDLE, ERROR_INSUFFICIENT_BUFFER) as the last error.
#pragma once

#include "LastError.h"
#include "Resources.h"
#include "SysTypes.h"

inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;

// Null on failure.
HMODULE LoadLibraryW(const WideChar* LibFileName);
// File: reserved, must be null.
HMODULE LoadLibraryExW(const WideChar* LibFileName, void* File, DWORD Flags);
bool FreeLibrary(HMODULE Library);
// The buffer rules of GetModuleFileNameW: a path that does not fit is cut to
// Size - 1 units and a terminator (result Size, ERROR_INSUFFICIENT_BUFFER);
// otherwise the result is its length.
DWORD GetLibraryFileNameW(HMODULE Library, WideChar* FileName, DWORD Size);

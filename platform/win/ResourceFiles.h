// Resource containers as files: the format of translation modules, loading
// such a file as a data module, and the system's resource-update functions.
//
// File format (all numbers little-endian):
//   8 bytes   "ORVRSRC" and the format version 1
//   u32       number of resources
//   each resource:
//     type, name   an identifier each: u16 length, then for length 0 a u16
//                  integer, else that many UTF-16 units of an upper-case name
//     u16          language
//     u32          size in bytes, then the bytes
// Nothing may follow the last resource.
//
// Invariants: a file is read whole and checked before any resource of it is
// registered, so a truncated or forged file is refused (ERROR_BAD_FORMAT)
// and never read past its end; an update writes a new file beside the old
// one and renames it over the old one only when it is complete, so a failed
// or discarded update leaves the old file as it was.
#pragma once

#include "Resources.h"

#include <optional>

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

struct TResourceEntry {
    TResourceId Type;
    TResourceId Name;
    Word Language = 0;
    std::vector<Byte> Data;
};

// The bytes of a container file without resources: what a new module starts from.
std::vector<Byte> EmptyResourceModuleImage();
// Writes a container file without resources, replacing any file of that
// name; false with the last error set on failure.
bool CreateEmptyResourceModuleFile(const WideChar* FileName);
// The resources of a container file's bytes; nothing when the bytes are not
// a well-formed container.
std::optional<std::vector<TResourceEntry>> ParseResourceModuleImage(std::span<const Byte> Image);
std::vector<Byte> BuildResourceModuleImage(const std::vector<TResourceEntry>& Entries);

// Loads a file as a data module: the running program's own file gives its
// container (HInstance, which FreeLibrary leaves alone), a container file a
// new module holding copies of its resources. Null with the last error set
// when the file cannot be read (the file error) or is not a container
// (ERROR_BAD_FORMAT). LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE calls this.
HMODULE LoadResourceModuleFile(WideStringView FileName);

// An update of a container file: BeginUpdateResourceW reads the file (which
// must exist and be a container; with DeleteExistingResources its resources
// are dropped), UpdateResourceW adds, replaces or (with null Data) deletes
// one resource, EndUpdateResourceW writes the result unless Discard and
// ends the update either way. Failures return null or false with the last
// error set.
struct TResourceUpdate;
using HUPDATE = TResourceUpdate*;
HUPDATE BeginUpdateResourceW(const WideChar* FileName, bool DeleteExistingResources);
bool UpdateResourceW(HUPDATE Update, TResourceId Type, TResourceId Name, Word Language, const void* Data, DWORD Size);
bool EndUpdateResourceW(HUPDATE Update, bool Discard);

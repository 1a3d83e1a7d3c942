// Resource containers as files: the format of translation modules, the
// resources a program carries in its own file, loading either as a data
// module, and the system's resource-update functions.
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
// A program's file: every resource the program registers at start-up lives
// in its section ORV.RSRC as a record, "ORVR" followed by one resource in the
// layout above (type, name, language, size, bytes). The linker joins the
// records of the program's objects and may pad between them with zero bytes
// to align the next one; a record never starts with a zero byte. The build
// identifier, which the build stamps into the linked file, keeps a section
// of its own (ORV_VYN_GUID, the bytes of the data resource of that name). So
// another program reads a program's resources from its file without running it.
//
// Invariants: a file (or section) is read whole and checked before any resource of it is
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

inline constexpr char ProgramResourceSection[] = "ORV.RSRC";
inline constexpr char BuildIdSection[] = "ORV_VYN_GUID";
inline constexpr Byte ProgramResourceRecordMark[4] = {'O', 'R', 'V', 'R'};
// The resources of a program's section ORV.RSRC; nothing when a record is
// malformed or cut short.
std::optional<std::vector<TResourceEntry>> ParseProgramResourceSection(std::span<const Byte> Section);
// One record of that section, as the build writes it.
std::vector<Byte> BuildProgramResourceRecord(const TResourceEntry& Entry);

// The resources of a container file or of a program's file (its records and
// its build identifier; a program without records has none). Nothing with
// the last error set when the file cannot be read (the file error) or is
// neither (ERROR_BAD_FORMAT).
std::optional<std::vector<TResourceEntry>> ReadResourceFile(WideStringView FileName);

// Loads a file as a data module: the running program's own file gives its
// container (HInstance, which FreeLibrary leaves alone), a container file or
// another program's file a new module holding copies of its resources (see
// ReadResourceFile). Null with the last error set on failure. LoadLibraryExW
// with LOAD_LIBRARY_AS_DATAFILE calls this.
HMODULE LoadResourceModuleFile(WideStringView FileName);

// An update of a container file: BeginUpdateResourceW reads the file (which
// must exist and be a container, never a program; with DeleteExistingResources its resources
// are dropped), UpdateResourceW adds, replaces or (with null Data) deletes
// one resource, EndUpdateResourceW writes the result unless Discard and
// ends the update either way. Failures return null or false with the last
// error set.
struct TResourceUpdate;
using HUPDATE = TResourceUpdate*;
HUPDATE BeginUpdateResourceW(const WideChar* FileName, bool DeleteExistingResources);
bool UpdateResourceW(HUPDATE Update, TResourceId Type, TResourceId Name, Word Language, const void* Data, DWORD Size);
bool EndUpdateResourceW(HUPDATE Update, bool Discard);

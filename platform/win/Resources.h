// Modules and their resources: the containers from which programs load their
// forms, data, string tables and version information.
//
// A module is a resource container. The program's own container is HInstance;
// the resources of the program and of every library linked into it are
// registered there at start-up from bytes compiled in (orv_embed_resources in
// cmake/OrvResources.cmake generates that registration). Other containers can
// be created at run time, for example to hold a translation module.
//
// A resource is found by type and name, each an integer below 0x10000 or a
// name; names compare without regard to ASCII case, and "#123" means the
// integer 123, as the system's resource functions have it. String tables are
// RT_STRING resources laid out as the system lays them out: the string with
// identifier ID lives in block (ID >> 4) + 1, which holds 16 strings, each a
// 16-bit length followed by that many UTF-16 units.
//
// Invariants: registered data is not copied and must outlive its module
// (compiled-in bytes do); string-table blocks are owned by their module. A
// handle from FindResourceW and the pointer from LockResource stay valid until
// the same resource is registered again or its module is freed.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// The program's own container.
extern HINSTANCE const HInstance;

inline constexpr Word RT_BITMAP = 2;
inline constexpr Word RT_STRING = 6;
inline constexpr Word RT_RCDATA = 10;
inline constexpr Word RT_VERSION = 16;

// A resource type or name: an integer identifier or a name.
class TResourceId {
public:
    TResourceId(Word id) : FId(id) {}
    TResourceId(const WideChar* name) : TResourceId(WideStringView(name)) {}
    TResourceId(WideStringView name);

    bool IsInteger() const { return FName.empty(); }
    Word Id() const { return FId; }
    // The name in upper case; empty for an integer identifier.
    const WideString& Name() const { return FName; }

    auto operator<=>(const TResourceId&) const = default;

private:
    Word FId = 0;
    WideString FName;
};

// A null Module means HInstance. Failure: nullptr with ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND or, for an unknown module, ERROR_INVALID_HANDLE.
HRSRC FindResourceW(HMODULE Module, TResourceId Name, TResourceId Type);
HGLOBAL LoadResource(HMODULE Module, HRSRC ResInfo);
DWORD SizeofResource(HMODULE Module, HRSRC ResInfo);
const void* LockResource(HGLOBAL ResData);
// Resources need no freeing; always false, as on the system this mirrors.
bool FreeResource(HGLOBAL ResData);

// Copies string ID of the module's string tables into Buffer: at most
// BufferMax - 1 units and a terminator; returns the units copied. Without a
// buffer, or with BufferMax <= 0, returns the string's length. 0 when the
// string does not exist (or is empty).
int LoadStringW(HINSTANCE Instance, Cardinal ID, WideChar* Buffer, int BufferMax);

// The module's file name: the executable for HInstance (or a null Module), the
// name given at creation for other modules. The name is cut to Size - 1 units
// and a terminator when it does not fit (result Size, ERROR_INSUFFICIENT_BUFFER);
// otherwise the result is its length. 0 and ERROR_MOD_NOT_FOUND for a module
// without a file name.
DWORD GetModuleFileNameW(HMODULE Module, WideChar* FileName, DWORD Size);

// ---- building containers ----------------------------------------------------

// Adds a resource to a module, replacing one of the same type and name.
void RegisterResource(HINSTANCE Module, TResourceId Type, TResourceId Name, std::span<const Byte> Data);
// The same with a copy of Data that the module owns.
void RegisterResourceCopy(HINSTANCE Module, TResourceId Type, TResourceId Name, std::span<const Byte> Data);
// Every resource of a module as (type, name), ordered by type and then by
// name, the same order every time; empty for an unknown module.
std::vector<std::pair<TResourceId, TResourceId>> ListResources(HMODULE Module);
// True for the program's container and every container made at run time.
bool IsResourceModule(HMODULE Module);
// Registers Name as the name of string ID of the program's string tables
// (the build registers every resource string the code declares so, beside
// the string-table blocks that hold their texts).
void RegisterResourceStringName(Word ID, WideStringView Name);
// The identifier of a registered resource-string name; 0 when there is none.
Word FindResourceStringID(WideStringView Name);
// Sets string ID of the module's string tables.
void SetStringTableEntry(HINSTANCE Module, Word ID, WideStringView Text);

// A new, empty container (FileName may be empty), and its end.
HINSTANCE CreateResourceModule(WideStringView FileName);
void FreeResourceModule(HINSTANCE Module);

// The module whose resources stand in for Instance's: a module set with
// SetResourceHInstance (a translation module) or else Instance itself.
HINSTANCE FindResourceHInstance(HINSTANCE Instance);
// ResInstance null (or Instance itself) makes Instance its own resource source again.
void SetResourceHInstance(HINSTANCE Instance, HINSTANCE ResInstance);

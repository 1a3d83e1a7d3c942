// The registry, kept as a file store: one file per root key.
//
// HKEY_CURRENT_USER lives in "CurrentUser.reg" under $XDG_CONFIG_HOME/Orv/
// (~/.config/Orv/ when that is unset), HKEY_LOCAL_MACHINE in "LocalMachine.reg"
// and HKEY_CLASSES_ROOT in "ClassesRoot.reg" beside it. ORV_REGISTRY_DIR, when
// set, names the folder instead; it is read at every call, so tests point it at
// a temporary folder of their own.
//
// Invariants:
//  - Key and value names compare without regard to case; a name keeps the
//    spelling it was created with. Subkeys enumerate in name order, values in
//    the order they were first set.
//  - A value is a type and its bytes, stored exactly as written.
//  - Every change is read-modify-write under an exclusive lock of the root's
//    lock file, and the file is replaced atomically (temporary file, then
//    rename) with mode 0600, so programs running side by side never see half a
//    file or lose each other's changes. Readers take a shared lock.
//  - A file that cannot be parsed is never overwritten: every call on that root
//    fails with ERROR_REGISTRY_CORRUPT until the file is repaired.
//  - An open key is a path, not a copy: it sees changes made through other
//    handles and by other programs.
//
// The functions keep the contracts of the registry API the suite calls; the
// result is an error code (ERROR_SUCCESS on success), never an exception.
#pragma once

#include "LastError.h"
#include "SysTypes.h"

#include <cstdint>

using HKEY = std::uintptr_t;
using REGSAM = std::uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Access rights; a key opened without KEY_SET_VALUE or KEY_CREATE_SUB_KEY is
// read-only.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyExW's disposition.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below Key (SubKey empty or null: Key itself again).
DWORD RegOpenKeyExW(HKEY Key, const WideChar* SubKey, DWORD Options, REGSAM Access, HKEY* Result);
// Opens the key, creating it and its missing parents first.
DWORD RegCreateKeyExW(HKEY Key, const WideChar* SubKey, DWORD Options, REGSAM Access, HKEY* Result,
                     DWORD* Disposition);
DWORD RegCloseKey(HKEY Key);

// Without Data only Type and the size are given. With Data and a Size below the
// value's length, ERROR_MORE_DATA and the needed size. A null or empty Name is
// the key's default value.
DWORD RegQueryValueExW(HKEY Key, const WideChar* Name, DWORD* Reserved, DWORD* Type, Byte* Data, DWORD* Size);
DWORD RegSetValueExW(HKEY Key, const WideChar* Name, DWORD Reserved, DWORD Type, const Byte* Data, DWORD Size);
DWORD RegDeleteValueW(HKEY Key, const WideChar* Name);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
DWORD RegDeleteKeyW(HKEY Key, const WideChar* SubKey);

// Index-th subkey or value; ERROR_NO_MORE_ITEMS past the last. NameLength is
// the buffer's size in characters on entry and the name's length on return;
// a buffer without room for the name and its terminator gives ERROR_MORE_DATA
// and the size needed (length + 1).
DWORD RegEnumKeyExW(HKEY Key, DWORD Index, WideChar* Name, DWORD* NameLength);
DWORD RegEnumValueW(HKEY Key, DWORD Index, WideChar* Name, DWORD* NameLength, DWORD* Type, Byte* Data,
                   DWORD* DataSize);

// Makes the registry calls of this thread on one root one change: the root's
// file stays locked while the batch lives, the calls work on a copy, and
// Commit writes it in one step. Without Commit (an exception on the way) the
// file stays as it was, so a failure or a kill never leaves half a change.
// Calls of other threads on that root wait until the batch ends.
class TRegistryBatch {
public:
    explicit TRegistryBatch(HKEY Root);
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;
    // ERROR_SUCCESS, or why the file could not be read or written.
    DWORD Commit();

private:
    struct TState;
    TState* FState;
};

// The class library's registry object: one open key at a time under a root,
// with typed reads and writes that raise ERegistryException.
//
// CurrentPath is the open key's path below the root without a leading
// backslash ("" at the root). A key name that begins with a backslash is
// absolute (from the root); any other is relative to the open key.
#pragma once

#include "Object.h"
#include "SysUtils.h"
#include "WinReg.h"

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The class library's registry messages; "%s" stands for the value's name.
inline constexpr WideStringView SInvalidRegType = u"Invalid data type for '%s'";
inline constexpr WideStringView SRegGetDataFailed = u"Failed to get data for '%s'";
inline constexpr WideStringView SRegSetDataFailed = u"Failed to set data for '%s'";

// Raises ERegistryException with Message, its "%s" replaced by Name.
[[noreturn]] void RaiseRegistryError(WideStringView Message, WideStringView Name);

class TRegistry : public TObject {
public:
    explicit TRegistry(REGSAM Access = KEY_ALL_ACCESS);
    ~TRegistry() override;

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY Value);
    HKEY CurrentKey() const { return FCurrentKey; }
    const WideString& CurrentPath() const { return FCurrentPath; }

    bool OpenKey(const WideString& Key, bool CanCreate);
    bool OpenKeyReadOnly(const WideString& Key);
    void CloseKey();
    bool KeyExists(const WideString& Key);
    // Deletes the key with everything below it.
    bool DeleteKey(const WideString& Key);

    bool ValueExists(const WideString& Name);
    bool DeleteValue(const WideString& Name);
    // The value's size in bytes, -1 when it does not exist.
    int GetDataSize(const WideString& Name);

    // ReadInteger raises SInvalidRegType for a value that is not a 32-bit
    // number and SRegGetDataFailed for a missing one.
    Integer ReadInteger(const WideString& Name);
    void WriteInteger(const WideString& Name, Integer Value);
    bool ReadBool(const WideString& Name);
    void WriteBool(const WideString& Name, bool Value);
    // Reads a binary value into Buffer and returns its size; a value of
    // another type, or larger than BufSize, raises SInvalidRegType.
    int ReadBinaryData(const WideString& Name, void* Buffer, int BufSize);
    void WriteBinaryData(const WideString& Name, const void* Buffer, int BufSize);

protected:
    // The value's type and size; false when it does not exist.
    bool GetDataInfo(const WideString& Name, DWORD& Type, DWORD& Size);
    // Writes a value of any type, raising SRegSetDataFailed on failure.
    void PutData(const WideString& Name, const void* Buffer, DWORD Size, DWORD Type);

private:
    bool ChangeKey(const WideString& Key, bool CanCreate, REGSAM Access);
    HKEY BaseKey(bool Relative) const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = 0;
    WideString FCurrentPath;
    REGSAM FAccess;
};

#include "Registry.h"

#include <vector>

namespace {

// The system deletes only keys without subkeys: children go first.
bool DeleteTree(HKEY parent, const WideString& subKey)
{
    HKEY doomed = 0;
    if (RegOpenKeyExW(parent, subKey.c_str(), 0, KEY_ALL_ACCESS, &doomed) != ERROR_SUCCESS)
        return false;
    std::vector<WideString> children;
    WideChar name[1024];
    for (DWORD index = 0;; ++index) {
        DWORD length = 1024;
        if (RegEnumKeyExW(doomed, index, name, &length) != ERROR_SUCCESS)
            break;
        children.emplace_back(name, length);
    }
    for (const WideString& child : children)
        DeleteTree(doomed, child);
    RegCloseKey(doomed);
    return RegDeleteKeyW(parent, subKey.c_str()) == ERROR_SUCCESS;
}

} // namespace

void RaiseRegistryError(WideStringView Message, WideStringView Name)
{
    WideString text(Message);
    std::size_t at = text.find(u"%s");
    if (at != WideString::npos)
        text.replace(at, 2, Name);
    throw ERegistryException(std::move(text));
}

TRegistry::TRegistry(REGSAM Access) : FAccess(Access) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

void TRegistry::SetRootKey(HKEY Value)
{
    CloseKey();
    FRootKey = Value;
}

void TRegistry::CloseKey()
{
    if (FCurrentKey != 0)
        RegCloseKey(FCurrentKey);
    FCurrentKey = 0;
    FCurrentPath.clear();
}

HKEY TRegistry::BaseKey(bool Relative) const
{
    return FCurrentKey == 0 || !Relative ? FRootKey : FCurrentKey;
}

bool TRegistry::ChangeKey(const WideString& Key, bool CanCreate, REGSAM Access)
{
    bool relative = Key.empty() || Key.front() != u'\\';
    WideString subKey = relative ? Key : Key.substr(1);
    HKEY opened = 0;
    DWORD code = CanCreate ? RegCreateKeyExW(BaseKey(relative), subKey.c_str(), 0, Access, &opened, nullptr)
                           : RegOpenKeyExW(BaseKey(relative), subKey.c_str(), 0, Access, &opened);
    if (code != ERROR_SUCCESS)
        return false;
    WideString path = subKey;
    if (relative && FCurrentKey != 0)
        path = subKey.empty() ? FCurrentPath : FCurrentPath.empty() ? subKey : FCurrentPath + u"\\" + subKey;
    CloseKey();
    FCurrentKey = opened;
    FCurrentPath = std::move(path);
    return true;
}

bool TRegistry::OpenKey(const WideString& Key, bool CanCreate)
{
    return ChangeKey(Key, CanCreate, FAccess);
}

bool TRegistry::OpenKeyReadOnly(const WideString& Key)
{
    return ChangeKey(Key, false, KEY_READ);
}

bool TRegistry::KeyExists(const WideString& Key)
{
    bool relative = Key.empty() || Key.front() != u'\\';
    WideString subKey = relative ? Key : Key.substr(1);
    HKEY probe = 0;
    if (RegOpenKeyExW(BaseKey(relative), subKey.c_str(), 0, KEY_READ, &probe) != ERROR_SUCCESS)
        return false;
    RegCloseKey(probe);
    return true;
}

bool TRegistry::DeleteKey(const WideString& Key)
{
    bool relative = Key.empty() || Key.front() != u'\\';
    return DeleteTree(BaseKey(relative), relative ? Key : Key.substr(1));
}

bool TRegistry::GetDataInfo(const WideString& Name, DWORD& Type, DWORD& Size)
{
    Type = REG_NONE;
    Size = 0;
    return RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const WideString& Name)
{
    DWORD type, size;
    return GetDataInfo(Name, type, size);
}

bool TRegistry::DeleteValue(const WideString& Name)
{
    return RegDeleteValueW(FCurrentKey, Name.c_str()) == ERROR_SUCCESS;
}

int TRegistry::GetDataSize(const WideString& Name)
{
    DWORD type, size;
    return GetDataInfo(Name, type, size) ? static_cast<int>(size) : -1;
}

void TRegistry::PutData(const WideString& Name, const void* Buffer, DWORD Size, DWORD Type)
{
    if (RegSetValueExW(FCurrentKey, Name.c_str(), 0, Type, static_cast<const Byte*>(Buffer), Size) != ERROR_SUCCESS)
        RaiseRegistryError(SRegSetDataFailed, Name);
}

Integer TRegistry::ReadInteger(const WideString& Name)
{
    DWORD type = REG_NONE;
    Integer value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &type, reinterpret_cast<Byte*>(&value), &size) !=
        ERROR_SUCCESS) {
        if (type != REG_NONE && type != REG_DWORD)
            RaiseRegistryError(SInvalidRegType, Name);
        RaiseRegistryError(SRegGetDataFailed, Name);
    }
    if (type != REG_DWORD || size != sizeof value)
        RaiseRegistryError(SInvalidRegType, Name);
    return value;
}

void TRegistry::WriteInteger(const WideString& Name, Integer Value)
{
    PutData(Name, &Value, sizeof Value, REG_DWORD);
}

bool TRegistry::ReadBool(const WideString& Name)
{
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const WideString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

int TRegistry::ReadBinaryData(const WideString& Name, void* Buffer, int BufSize)
{
    DWORD type, size;
    if (!GetDataInfo(Name, type, size))
        RaiseRegistryError(SRegGetDataFailed, Name);
    if ((type != REG_BINARY && type != REG_NONE) || BufSize < 0 || size > static_cast<DWORD>(BufSize))
        RaiseRegistryError(SInvalidRegType, Name);
    if (RegQueryValueExW(FCurrentKey, Name.c_str(), nullptr, &type, static_cast<Byte*>(Buffer), &size) !=
        ERROR_SUCCESS)
        RaiseRegistryError(SRegGetDataFailed, Name);
    return static_cast<int>(size);
}

void TRegistry::WriteBinaryData(const WideString& Name, const void* Buffer, int BufSize)
{
    PutData(Name, Buffer, static_cast<DWORD>(BufSize), REG_BINARY);
}

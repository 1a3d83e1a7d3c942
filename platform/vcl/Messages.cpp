/*
 * Numbers message names in order of arrival, keyed by their upper-case form in one process-wide
 * map.
 */
#include "Messages.h"

#include <cwctype>
#include <map>

namespace {
WideString Folded(WideStringView Name)
{
    WideString R(Name);
    for (WideChar& C : R)
        C = static_cast<WideChar>(std::towupper(C));
    return R;
}
} // namespace

Cardinal RegisterWindowMessageW(WideStringView Name)
{
    static std::map<WideString, Cardinal> Registered;
    if (Name.empty())
        return 0;
    const WideString Key = Folded(Name);
    auto It = Registered.find(Key);
    if (It != Registered.end())
        return It->second;
    // Entries are never removed, so the size is the next free offset: the third name gets 0xC002.
    const auto Number = static_cast<Cardinal>(0xC000 + Registered.size());
    if (Number > 0xFFFF)
        return 0;
    Registered.emplace(Key, Number);
    return Number;
}

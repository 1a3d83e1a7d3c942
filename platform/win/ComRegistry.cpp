/*
 * Looks up the text stored for a class in two steps: the first query learns the value's type and
 * size, the second fetches its bytes. What comes back is cut at the first null, and the caller's
 * string is assigned only once some text is left.
 */
#include "ComRegistry.h"

#include "WinReg.h"

namespace {

// Closes the key however the caller leaves.
class TOpenKey {
public:
    explicit TOpenKey(HKEY Key) : FKey(Key) {}
    ~TOpenKey() { RegCloseKey(FKey); }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;

private:
    HKEY FKey;
};

} // namespace

HRESULT ProgIDFromCLSID(const CLSID& ClassID, WideString& ProgID)
{
    const WideString path = u"CLSID\\" + GUIDToString(ClassID) + u"\\ProgID";
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    TOpenKey closer(key);

    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return REGDB_E_READREGDB;
    // The stored text may carry its terminator, or an odd trailing byte.
    WideString text((size + 1) / sizeof(WideChar), u'\0');
    // Seven stored bytes give (7 + 1) / 2 = 4 units, so the second query is offered 8 bytes and
    // the odd one still fits.
    DWORD got = static_cast<DWORD>(text.size() * sizeof(WideChar));
    if (got > 0 &&
        RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<Byte*>(text.data()), &got) != ERROR_SUCCESS)
        return REGDB_E_READREGDB;
    // The query has set got to the bytes it delivered; the division drops an odd last one.
    text.resize(got / sizeof(WideChar));
    if (const auto end = text.find(u'\0'); end != WideString::npos)
        text.resize(end);
    if (text.empty())
        return REGDB_E_CLASSNOTREG;
    ProgID = std::move(text);
    return S_OK;
}

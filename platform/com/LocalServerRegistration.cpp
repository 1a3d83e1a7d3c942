/*
 * Writes, removes and reads the registry entries that lead from a class to its server program.
 * Registering and unregistering build the same key paths through KeysOf, open a TRegistryBatch,
 * change the keys one at a time and commit at the end; an error raised for a key comes before that
 * commit. LocalServerProgram reads back the quoted path that RegisterLocalServer stored.
 */
#include "LocalServerRegistration.h"

#include "LastError.h"
#include "SysUtils.h"
#include "WinReg.h"

namespace {

void SetDefaultText(const WideString& KeyPath, const WideString& Text)
{
    HKEY Key = 0;
    DWORD Result = RegCreateKeyExW(HKEY_CLASSES_ROOT, KeyPath.c_str(), 0, KEY_ALL_ACCESS, &Key, nullptr);
    if (Result == ERROR_SUCCESS) {
        // A null value name means the key's default value. The size is in bytes and counts the
        // terminating null: "1.0" gives (3 + 1) * 2 = 8.
        Result = RegSetValueExW(Key, nullptr, 0, REG_SZ, reinterpret_cast<const Byte*>(Text.c_str()),
                                DWORD((Text.size() + 1) * sizeof(WideChar)));
        RegCloseKey(Key);
    }
    if (Result != ERROR_SUCCESS)
        throw EOSError(u"The registration key \"HKEY_CLASSES_ROOT\\" + KeyPath + u"\" could not be written.",
                       int(Result));
}

WideString DefaultText(const WideString& KeyPath)
{
    HKEY Key = 0;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, KeyPath.c_str(), 0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS)
        return {};
    DWORD Type = REG_NONE, Size = 0;
    WideString Text;
    // The first query asks only for type and size, the second fetches the text. A missing key or
    // value, or a type other than REG_SZ, gives an empty text.
    if (RegQueryValueExW(Key, nullptr, nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS && Type == REG_SZ) {
        // An odd Size is rounded up to whole units. A Size of 8 gives 4 units, and the loop below
        // then strips the terminator.
        Text.assign((Size + 1) / sizeof(WideChar), u'\0');
        DWORD Got = DWORD(Text.size() * sizeof(WideChar));
        if (RegQueryValueExW(Key, nullptr, nullptr, &Type, reinterpret_cast<Byte*>(Text.data()), &Got) != ERROR_SUCCESS)
            Text.clear();
        while (!Text.empty() && Text.back() == u'\0')
            Text.pop_back();
    }
    RegCloseKey(Key);
    return Text;
}

struct TKeys {
    WideString Class, ProgID, Library, Version;
};

TKeys KeysOf(const TLocalServerRegistration& Registration)
{
    TKeys Keys;
    Keys.Class = u"CLSID\\" + GUIDToString(Registration.ClassID);
    Keys.ProgID = Registration.ProgID;
    // Library gets no value of its own; its path is kept so that removal can delete it after
    // Version.
    Keys.Library = u"TypeLib\\" + GUIDToString(Registration.TypeLibID);
    Keys.Version = Keys.Library + u"\\" + Registration.TypeLibVersion;
    return Keys;
}

// The registration's keys are one change of the store: a program stopped on
// the way leaves the old registration or the new one, and the store's file
// is written (and flushed) once rather than once a key. A store this user
// may not change is as good as written for a removal, as each key's is.
void CommitRegistration(TRegistryBatch& Batch, bool Removal)
{
    const DWORD Result = Batch.Commit();
    if (Result != ERROR_SUCCESS && !(Removal && Result == ERROR_ACCESS_DENIED))
        throw EOSError(u"The registration in HKEY_CLASSES_ROOT could not be saved.", int(Result));
}

} // namespace

void RegisterLocalServer(const TLocalServerRegistration& Registration)
{
    const TKeys Keys = KeysOf(Registration);
    TRegistryBatch Batch(HKEY_CLASSES_ROOT);
    SetDefaultText(Keys.Class, Registration.Description);
    // Quoted because the path may hold blanks; the linux key below takes the bare path.
    SetDefaultText(Keys.Class + u"\\LocalServer32", u"\"" + Registration.Program + u"\"");
    SetDefaultText(Keys.Class + u"\\ProgID", Registration.ProgID);
    SetDefaultText(Keys.Class + u"\\TypeLib", GUIDToString(Registration.TypeLibID));
    SetDefaultText(Keys.ProgID, Registration.Description);
    SetDefaultText(Keys.ProgID + u"\\CLSID", GUIDToString(Registration.ClassID));
    SetDefaultText(Keys.Version, Registration.TypeLibHelp);
    SetDefaultText(Keys.Version + u"\\0\\linux", Registration.Program);
    CommitRegistration(Batch, false);
}

void UnregisterLocalServer(const TLocalServerRegistration& Registration)
{
    const TKeys Keys = KeysOf(Registration);
    TRegistryBatch Batch(HKEY_CLASSES_ROOT);
    // Leaves first: a key is removed only once it has no subkeys.
    for (const WideString& Key :
         {Keys.Class + u"\\LocalServer32", Keys.Class + u"\\ProgID", Keys.Class + u"\\TypeLib", Keys.Class,
          Keys.ProgID + u"\\CLSID", Keys.ProgID, Keys.Version + u"\\0\\linux", Keys.Version + u"\\0", Keys.Version,
          Keys.Library}) {
        // Keys already gone are passed over, so unregistering twice works; so are keys for which
        // access is denied.
        const DWORD Result = RegDeleteKeyW(HKEY_CLASSES_ROOT, Key.c_str());
        if (Result != ERROR_SUCCESS && Result != ERROR_FILE_NOT_FOUND && Result != ERROR_ACCESS_DENIED)
            throw EOSError(u"The registration key \"HKEY_CLASSES_ROOT\\" + Key + u"\" could not be removed.",
                           int(Result));
    }
    CommitRegistration(Batch, true);
}

WideString LocalServerProgram(const CLSID& ClassID)
{
    WideString Command = DefaultText(u"CLSID\\" + GUIDToString(ClassID) + u"\\LocalServer32");
    if (!Command.empty() && Command.front() == u'"') {
        // For a stored "/opt/my programs/Sample", Close is 24 and the 23 characters between the
        // quotes are returned. A missing closing quote gives an empty result.
        const std::size_t Close = Command.find(u'"', 1);
        return Close == WideString::npos ? WideString() : Command.substr(1, Close - 1);
    }
    // Without a blank, find gives npos and substr keeps the whole text; an empty Command stays
    // empty.
    return Command.substr(0, Command.find(u' '));
}

// Whether an object class can be created here: registered with a
// programmatic identifier and served by a file that is present.
#include "OrvClasses.h"

#include "ComRegistry.h"
#include "OrvSysUtils.h"
#include "OrvWindows.h"

bool ClassIsRegistered(const CLSID& ClassID)
{
    WideString progID;
    if (ProgIDFromCLSID(ClassID, progID) != S_OK)
        return false;

    const WideString classKey = u"\\SOFTWARE\\Classes\\CLSID\\" + GUIDToString(ClassID);
    TOrvRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    const auto defaultValueOf = [&](const WideChar* subKey) {
        return registry.OpenKeyReadOnly(classKey + u"\\" + subKey) ? registry.ReadString(u"") : WideString();
    };
    WideString server = defaultValueOf(u"InProcServer32");
    if (server.empty())
        server = defaultValueOf(u"InProcServer");
    return !server.empty() && WideFileExists(server);
}

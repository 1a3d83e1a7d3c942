/*
 * Looks up each web address in the current user's registry on every call and falls back to a
 * built-in one.
 */
#include "OrvQVWebSite.h"

#include "OrvQVRegistry.h"

namespace {
const WideString WebKey = u"\\Software\\Orv\\OrvZel\\Web";

WideString WebSetting(const WideString& Name, const WideString& Default)
{
    TOrvRegistryQV Registry(KEY_READ);
    Registry.SetRootKey(HKEY_CURRENT_USER);
    if (!Registry.OpenKeyReadOnly(WebKey))
        return Default;
    return Registry.ReadStringDef(Name, Default);
}
} // namespace

WideString OrvWebServerUrl()
{
    return WebSetting(u"WebServer", u"https://www.orvzel.org");
}

WideString OrvDownloadFolderUrl()
{
    return WebSetting(u"DownloadFolder", u"https://www.orvzel.org/download/");
}

WideString OrvSetupProgramUrl()
{
    // The name is appended as it stands, so a "DownloadFolder" setting needs its closing slash.
    return WebSetting(u"SetupProgram", OrvDownloadFolderUrl() + u"SetupOrvZel.exe");
}

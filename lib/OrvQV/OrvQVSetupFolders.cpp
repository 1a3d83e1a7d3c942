/*
 * Works out where a setup puts its files and which files count as programs. Apart from the
 * desktop, the folders come from EnvFolder, which prefers a set environment variable to its
 * default. GetProgramFilesDir also creates its folder, while the other functions just return a
 * path.
 */
#include "OrvQVSetupFolders.h"
#include "OrvSystem.h"

#include "KnownFolders.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <unistd.h>

#include <cstdlib>

namespace {

WideString Home()
{
    const char* home = std::getenv("HOME");
    return Utf8ToUtf16(home != nullptr ? home : "");
}

WideString EnvFolder(const char* Name, const WideString& Default)
{
    const char* value = std::getenv(Name);
    // A variable set to an empty text counts as unset. MakeDir cuts a trailing "/", so callers can
    // append "/applications" directly.
    return value != nullptr && *value != 0 ? MakeDir(Utf8ToUtf16(value)) : Default;
}

} // namespace

WideString GetProgramFilesDir()
{
    const WideString folder = EnvFolder("XDG_DATA_HOME", Home() + u"/.local/share");
    OrvForceDirectories(folder);
    return folder;
}

WideString GetDesktopDir()
{
    return GetSpecialDir(CSIDL_DESKTOPDIRECTORY);
}

WideString GetStartMenuProgramsDir()
{
    return EnvFolder("XDG_DATA_HOME", Home() + u"/.local/share") + u"/applications";
}

WideString GetSystemPrefixDir()
{
    return EnvFolder("ORV_SYSTEM_PREFIX", u"/usr/local");
}

WideString GetCommonDesktopDir()
{
    return GetDesktopDir();
}

WideString GetCommonStartMenuProgramsDir()
{
    const WideString share = GetSystemPrefixDir() + u"/share";
    // The prefix's share folder decides; "applications" below it may still be missing when its
    // path is returned.
    return WideDirectoryExists(share) ? share + u"/applications" : GetStartMenuProgramsDir();
}

WideString GetUserConfigDir()
{
    return EnvFolder("XDG_CONFIG_HOME", Home() + u"/.config");
}

bool FileIsExecutable(const WideString& FileName)
{
    const WideString ext = WideExtractFileExt(FileName);
    // A name without extension is judged by the file on disk, one with an extension by the name
    // alone.
    if (ext.empty())
        return WideFileExists(FileName) && access(Utf16ToUtf8(FileName).c_str(), X_OK) == 0;
    for (const char16_t* program : {u".exe", u".scr", u".bpl", u".dll"})
        if (WideSameText(ext, program))
            return true;
    return false;
}

// Shared libraries over dlopen. Handles are the loader's own; the loader
// counts opens, so every successful load needs its FreeLibrary.
#include "Libraries.h"

#include "ModuleNames.h"
#include "ResourceFiles.h"
#include "UnicodeText.h"

#include <algorithm>
#include <dlfcn.h>
#include <link.h>

namespace {

// Tries the name as given first, so a full file name such as "libfoo.so.1" is not decorated. Only
// a name without a slash gets the second try, where "foo" becomes "libfoo.so"; dlopen takes a name
// with a slash as a path and does not search for it.
void* OpenLibrary(const WideString& Name, int Mode)
{
    const std::string name = Utf16ToUtf8(Name);
    void* handle = dlopen(name.c_str(), Mode);
    if (!handle && name.find('/') == std::string::npos)
        handle = dlopen(("lib" + name + ".so").c_str(), Mode);
    return handle;
}

} // namespace

HMODULE LoadLibraryExW(const WideChar* LibFileName, void* File, DWORD Flags)
{
    if (!LibFileName || !*LibFileName || File) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Tested before the other flag, so dlopen is not reached and DONT_RESOLVE_DLL_REFERENCES has
    // no effect here.
    if (Flags & LOAD_LIBRARY_AS_DATAFILE)
        return LoadResourceModuleFile(LibFileName);
    const int mode = (Flags & DONT_RESOLVE_DLL_REFERENCES) ? RTLD_LAZY : RTLD_NOW;
    // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
    void* handle = OpenLibrary(LibFileName, mode | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HMODULE>(handle);
}

HMODULE LoadLibraryW(const WideChar* LibFileName)
{
    return LoadLibraryExW(LibFileName, nullptr, 0);
}

bool FreeLibrary(HMODULE Library)
{
    // A resource module is not a dlopen handle, so it must be told apart before dlclose gets it.
    if (Library && IsResourceModule(Library)) {
        FreeResourceModule(Library);
        return true;
    }
    if (!Library || dlclose(Library) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

DWORD GetLibraryFileNameW(HMODULE Library, WideChar* FileName, DWORD Size)
{
    link_map* map = nullptr;
    // An empty name in the link map, as the main program has, gives no path to report and counts
    // as an invalid handle.
    if (!Library || dlinfo(Library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const WideString name = Utf8ToUtf16(map->l_name);
    return CopyModuleNameToBuffer(name, FileName, Size);
}

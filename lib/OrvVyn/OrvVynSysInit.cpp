/*
 * Chooses the resource source at start-up and keeps its module in step with the program. The
 * override from the registry is tried first, then the locale's abbreviation and its first two
 * letters; the chosen file is loaded and handed to SetResourceModule, which owns it from then on.
 * The check then keeps the module, drops it or rebuilds it. When the module is dropped or the
 * rebuild fails, the program continues with its own resources.
 */
#include "OrvVynSysInit.h"

#include "Libraries.h"
#include "Locales.h"
#include "OrvForms.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynUtils.h"
#include "OrvWindows.h"
#include "WinUser.h"

namespace {

// Opened tells a missing key from a key without a value; both return empty text, but only the
// first lets the caller try the next key.
WideString ReadOverrideUnder(HKEY Root, WideStringView Key, const WideString& ValueName, bool& Opened)
{
    TOrvRegistry registry(KEY_READ);
    registry.SetRootKey(Root);
    Opened = registry.OpenKeyReadOnly(WideString(Key));
    if (!Opened)
        return {};
    WideString value = registry.ReadString(ValueName);
    if (value.empty())
        value = registry.ReadString(u"");
    return value;
}

// Empty for an unknown locale, which makes the caller skip both locale attempts.
WideString ThreadLanguageAbbreviation()
{
    const TLocaleData* locale = FindLocale(GetThreadLocale());
    return locale ? WideString(locale->AbbrevLanguageName) : WideString();
}

WideString ModuleFileOf(HMODULE Module)
{
    return WideGetModuleFileName(Module);
}

void ShowPlainMessage(const WideString& Text)
{
    MessageBoxW(nullptr, Text, WideString(), MB_OK);
}

} // namespace

WideString ReadLanguageOverride(const WideString& ExeName)
{
    const WideString valueName = WideExpandFileName(ExeName);
    const std::pair<HKEY, WideStringView> keys[] = {
        {HKEY_CURRENT_USER, LocaleOverrideKey},
        {HKEY_LOCAL_MACHINE, LocaleOverrideKey},
        {HKEY_CURRENT_USER, OldLocaleOverrideKey},
    };
    for (const auto& [root, key] : keys) {
        bool opened = false;
        WideString value = ReadOverrideUnder(root, key, valueName, opened);
        // An opened key ends the search even when its value is empty: if the current user's key
        // exists without an entry for this program, the local machine's key is not read.
        if (opened)
            return value;
    }
    return {};
}

WideString FindResourceModuleName(const WideString& ExeName)
{
    const WideString over = ReadLanguageOverride(ExeName);
    WideString found;
    if (!over.empty()) {
        // The setup program stores the program's own extension for its built-in language.
        WideString ownExt = WideExtractFileExt(ExeName);
        if (!ownExt.empty() && ownExt[0] == u'.')
            ownExt.erase(0, 1);
        // For Zel.exe an override of EXE, in either case, means the built-in language. Returning
        // here keeps the locale from choosing a module against that choice. A program file without
        // an extension accepts EXE as well.
        if (WideSameText(over, ownExt) || (ownExt.empty() && WideSameText(over, u"EXE")))
            return ExeName;
        // An override whose module is missing or does not load leaves this empty, and the locale
        // is tried next.
        found = TestForResModule(ExeName, over);
    }
    const WideString abbreviation = ThreadLanguageAbbreviation();
    if (found.empty() && !abbreviation.empty())
        found = TestForResModule(ExeName, abbreviation);
    // The wider match comes last, so with DEU a module named .DEU wins over one named .DE.
    if (found.empty() && abbreviation.size() >= 2)
        found = TestForResModule(ExeName, abbreviation.substr(0, 2));
    return found;
}

WideString GetResourceDllName()
{
    const HMODULE source = GetResourceModule();
    if (source == HInstance)
        return GetExeFileName();
    const WideString name = ModuleFileOf(source);
    if (name.empty())
        throw EOrvInternalError(u"Internal Error: Can not determine resource module.");
    return name;
}

void CheckResourceDllVersionFor(const WideString& ExeName)
{
    // A module that is already the source is not chosen again and goes straight to the checks.
    if (GetResourceModule() == HInstance) {
        const WideString chosen = FindResourceModuleName(ExeName);
        if (chosen.empty() || WideSameText(chosen, ExeName))
            return;
        const HMODULE module = LoadLibraryExW(chosen.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            return;
        SetResourceModule(module);
    }
    // Kept as text because the module is released before the rebuild, after which its name can no
    // longer be asked for.
    const WideString moduleName = ModuleFileOf(GetResourceModule());
    if (moduleName.empty())
        throw EOrvInternalError(u"Internal Error: Can not determine resource module.");

    if (!ExeHasOrvVynMetadata(moduleName)) {
        ShowPlainMessage(u"The translation resource was not properly prepared.  The application will run without a "
                         u"translation.");
        SetResourceModule(HInstance);
        return;
    }
    WarnForIncompatibleCodePage(GetLangIDForModuleFileName(ExeName, moduleName));
    if (VynGuidVersionsAreEqual(ExeName, moduleName))
        return;
    // Releases the old module before its file is replaced, and leaves the program on its own
    // resources if the rebuild raises.
    SetResourceModule(HInstance);
    try {
        UpdateResourceDLL_PreserveTranslation(ExeName, moduleName);
    } catch (const Exception& error) {
        ShowPlainMessage(error.Message());
        return;
    }
    // If the rebuilt file does not load, the program's own resources remain the source.
    if (const HMODULE rebuilt = LoadLibraryExW(moduleName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
        SetResourceModule(rebuilt);
}

void CheckResourceDllVersion()
{
    CheckResourceDllVersionFor(GetExeFileName());
}

void InitOrvVynSysInit()
{
    InitOrvEnvironment();
    CheckResourceDllVersion();
}

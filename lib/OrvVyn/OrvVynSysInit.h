// The start-up of a program's translation: which translation module is
// chosen, and the check that runs once, before any form is made.
//
// The module is chosen by the per-program language override (a language
// extension stored under the locale keys of the registry, named by the
// program's full path; the setup program writes it), else by the user's
// locale: its three-letter abbreviation, then its first two letters. When a
// module is chosen, forms and resource strings come from it.
//
// The check drops a module without translation data, with the message
// "The translation resource was not properly prepared.  The application will
// run without a translation."; rebuilds a module made for another build of
// the program from the program's own resources, keeping its translations;
// and otherwise uses it as it is.
#pragma once

#include "SysTypes.h"

// The registry keys of the per-program language override, looked up in
// this order under the current user, the local machine and the current user.
inline constexpr WideStringView LocaleOverrideKey = u"Software\\Orv\\Locales";
inline constexpr WideStringView OldLocaleOverrideKey = u"Software\\Orv\\Classes\\Locales";

// The override of the program ExeName: the value named by its expanded path
// in the first locale key that opens (its default value when that is
// empty); empty when there is none.
WideString ReadLanguageOverride(const WideString& ExeName);
// The module chosen for ExeName: the program itself when the override names
// its own extension; empty when no module is found.
WideString FindResourceModuleName(const WideString& ExeName);
// The file of the current resource source: the program's own file when that
// is the source, else the chosen module's. Raises "Internal Error: Can not
// determine resource module." when none can be found.
WideString GetResourceDllName();

// Loads the module chosen for the program (when there is one) as its
// resource source, then checks it (see above).
void CheckResourceDllVersion();
// The same for the program ExeName (the running program, possibly reached
// through another path to its file).
void CheckResourceDllVersionFor(const WideString& ExeName);

// The program's start: the Unicode layer, then the check.
void InitOrvVynSysInit();

// The shell's "open": hands a web or mail address, or a file the user chose, to
// the desktop's opener (xdg-open), started directly, never through a shell.
//
// Only http:, https: and mailto: addresses and existing files or folders are
// opened; any other scheme is refused, and so are parameters, which the
// opener has no way to pass on. The opener runs on its own; its end is
// collected in the background.
#pragma once

#include "SysTypes.h"

#include <cstdint>

// Show commands, as callers pass them; the desktop decides how a window shows.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Results up to 32 are errors.
inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_PNF = 3;
inline constexpr std::intptr_t SE_ERR_ACCESSDENIED = 5;
inline constexpr std::intptr_t SE_ERR_OOM = 8;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// Operation: empty, "open" or "explore" (any case); any other, such as
// "print", has no handler here (SE_ERR_NOASSOC). A relative File is taken in
// Directory. Returns a value above 32 once the opener has started.
std::intptr_t ShellExecuteW(const WideChar* Operation, const WideChar* File, const WideChar* Parameters,
                            const WideChar* Directory, int ShowCmd);

// Whether the desktop's associations name an installed program for MimeType
// (a MIME type or "x-scheme-handler/<scheme>").
bool DesktopHasDefaultProgram(const char* MimeType);

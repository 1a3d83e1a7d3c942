// The folders a setup installs into, found the XDG way, and which files are
// programs.
//
//  program files          the user's data folder ($XDG_DATA_HOME, else
//                         ~/.local/share): a user's own programs live there
//  desktop                the user's desktop folder
//  Start-menu programs    the user's menu entries ($XDG_DATA_HOME/applications)
//  all-users menu         the system prefix's share/applications; the system
//                         prefix is ORV_SYSTEM_PREFIX when set, else /usr/local
//  all-users desktop      none on this system: the user's
//
// An all-users folder falls back to the user's when the system has none.
#pragma once

#include "SysTypes.h"

// Created when missing. Every folder is returned without a trailing "/".
WideString GetProgramFilesDir();
// Empty when the system has none.
WideString GetDesktopDir();
WideString GetStartMenuProgramsDir();
// The prefix under which programs are set up for every user.
WideString GetSystemPrefixDir();
WideString GetCommonDesktopDir();
WideString GetCommonStartMenuProgramsDir();
// The user's settings folder ($XDG_CONFIG_HOME, else ~/.config).
WideString GetUserConfigDir();

// True for the extensions ".exe", ".scr", ".bpl" and ".dll" (any case), and
// for a file without extension that the system would run (a program here
// has no extension).
bool FileIsExecutable(const WideString& FileName);

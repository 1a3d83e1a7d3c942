// The shell's special folders, found the XDG way.
//
//  CSIDL_PERSONAL          XDG_DOCUMENTS_DIR of user-dirs.dirs; none when unset
//  CSIDL_DESKTOPDIRECTORY  XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop
//  CSIDL_APPDATA           $XDG_DATA_HOME, else ~/.local/share
//
// user-dirs.dirs is read from $XDG_CONFIG_HOME (else ~/.config) at every call,
// so a change made by the desktop is seen at once.
#pragma once

#include "SysTypes.h"

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001A;

// The folder's path without a trailing slash; false when the folder is
// unknown, or when Create is set and it cannot be created.
bool SHGetSpecialFolderPathW(WideString& Path, int Folder, bool Create);

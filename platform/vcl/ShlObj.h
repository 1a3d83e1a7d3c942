// The shell's browse-for-folder dialog, by its API names.
//
// The answer comes from the prompt service (WinUser.h: a folder request
// whose Caption is the title), so tests script it. An item
// identifier list is a folder's path here; every answer is a file-system
// folder.
#pragma once

#include "Files.h"
#include "WidgetSet.h"

struct ITEMIDLIST {
    WideString Path;
};
using PIDLIST_ABSOLUTE = ITEMIDLIST*;

struct BROWSEINFOW {
    HWND hwndOwner = nullptr;
    // Receives the chosen folder's display name (its last component); room
    // for MAX_PATH characters.
    WideChar* pszDisplayName = nullptr;
    const WideChar* lpszTitle = nullptr;
    Cardinal ulFlags = 0;
    int iImage = 0;
    // The folder chosen when the dialog opens (what the callback's
    // BFFM_SETSELECTIONW gives on the platform); empty: none.
    WideString InitialSelection;
};

// The chosen folder (free it with ILFree), or nullptr when the user cancels.
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* Info);
// Copies the folder's path into Path (room for MAX_PATH characters); false,
// with Path empty, for no list or a path that does not fit.
bool SHGetPathFromIDListW(PIDLIST_ABSOLUTE List, WideChar* Path);
void ILFree(PIDLIST_ABSOLUTE List);

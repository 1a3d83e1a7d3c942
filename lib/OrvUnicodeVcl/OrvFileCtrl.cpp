/*
 * Runs the shell's folder browser and turns the item list it returns into a path, which reaches
 * Directory only when both steps succeed.
 */
#include "OrvFileCtrl.h"

#include "Forms.h"
#include "LastError.h"
#include "OrvSysUtils.h"
#include "OrvWindows.h"

bool WideSelectDirectory(const WideString& Caption, const WideString& Root, WideString& Directory)
{
    if (!WideDirectoryExists(Directory))
        Directory.clear();
    WideChar Name[MAX_PATH] = {0};
    BROWSEINFOW Info;
    // Asking for Handle would create a window for a form that has none yet, hence the test first.
    if (TCustomForm* Form = Screen()->ActiveForm(); Form != nullptr && Form->HandleAllocated())
        Info.hwndOwner = Form->Handle();
    Info.pszDisplayName = Name;
    Info.lpszTitle = Caption.c_str();
    Info.InitialSelection = !Directory.empty() ? Directory : Root;
    PIDLIST_ABSOLUTE List = Orv_SHBrowseForFolderW(&Info);
    if (List == nullptr)
        return false;
    WideChar Path[MAX_PATH] = {0};
    const bool Found = Orv_SHGetPathFromIDListW(List, Path);
    // Freed before the error is raised, so a failed conversion does not leak the list.
    ILFree(List);
    if (!Found)
        RaiseLastOSError(static_cast<int>(ERROR_FILENAME_EXCED_RANGE)); // a path too long for the buffer
    Directory = Path;
    return true;
}

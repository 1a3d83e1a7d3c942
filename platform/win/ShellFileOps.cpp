/*
 * Deletes the listed paths one after another and stops at the first error, so items ahead of the
 * failing one are already gone.
 */
#include "ShellFileOps.h"

#include "UnicodeText.h"

#include <filesystem>
#include <string>

int SHFileOperationW(SHFILEOPSTRUCTW* FileOp)
{
    if (!FileOp || FileOp->wFunc != FO_DELETE || (FileOp->fFlags & FOF_ALLOWUNDO) || !FileOp->pFrom)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    FileOp->fAnyOperationsAborted = false;
    // The step skips a name and its terminator; an empty name ends the list.
    for (const WideChar* item = FileOp->pFrom; *item; item += WideStringView(item).size() + 1) {
        std::filesystem::path path(Utf16ToUtf8(item));
        // The file library reports errno values; a missing item is ENOENT.
        std::error_code error;
        // symlink_status looks at a link itself, so a dangling link is still removed.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
            std::filesystem::remove_all(path, error);
        if (error)
            return static_cast<int>(WinErrorFromErrno(error.value()));
    }
    return 0;
}

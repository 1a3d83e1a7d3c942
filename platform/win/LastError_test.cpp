/*
 * Checks that a code stays within its thread, that errno values map to the expected codes, and
 * that the listed codes have a message text. The last two tests run through tables written by
 * hand, so a new mapping or code is covered only once it gets a row here.
 */
#include "LastError.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(LastErrorTest, EachThreadKeepsItsOwnCode)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts as something other than ERROR_SUCCESS, so the check below passes only if the other
    // thread has run and read its own fresh code.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        // Written after the main thread's code, so a shared variable would show up as
        // ERROR_INVALID_PARAMETER in the last check.
        SetLastError(ERROR_INVALID_PARAMETER);
    });
    // Joining makes the other thread's write to seenByOther visible here; reading it earlier would
    // be a data race.
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastErrorTest, CLibraryFailuresBecomeTheSystemsCodes)
{
    // EIO has no case of its own in WinErrorFromErrno, so its row exercises the default.
    const struct {
        int Errno;
        DWORD Code;
    } cases[] = {
        {ENOENT, ERROR_FILE_NOT_FOUND},        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},         {EPERM, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_ACCESS_DENIED},          {EISDIR, ERROR_ACCESS_DENIED},
        {EBADF, ERROR_INVALID_HANDLE},         {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EXDEV, ERROR_NOT_SAME_DEVICE},        {EBUSY, ERROR_SHARING_VIOLATION},
        {EEXIST, ERROR_ALREADY_EXISTS},        {ENOSPC, ERROR_DISK_FULL},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EINVAL, ERROR_INVALID_PARAMETER},     {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},   {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {ETXTBSY, ERROR_SHARING_VIOLATION},    {EDQUOT, ERROR_DISK_FULL},
        {EIO, ERROR_GEN_FAILURE},              {0, ERROR_SUCCESS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinErrorFromErrno(c.Errno), c.Code) << "errno " << c.Errno;
}

// RaiseLastOSError finds its text in the run-time's own table; a code set here
// without a text there would raise the bare "A call to an OS function failed".
TEST(LastErrorTest, EveryCodeHasTheSystemsMessage)
{
    const DWORD codes[] = {
        ERROR_SUCCESS,          ERROR_FILE_NOT_FOUND,          ERROR_PATH_NOT_FOUND,
        ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED,        ERROR_INVALID_HANDLE,
        ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_SAME_DEVICE,        ERROR_NO_MORE_FILES,
        ERROR_WRITE_FAULT,      ERROR_GEN_FAILURE,             ERROR_SHARING_VIOLATION,
        ERROR_LOCK_VIOLATION,   ERROR_FILE_EXISTS,             ERROR_INVALID_PARAMETER,
        ERROR_DISK_FULL,        ERROR_INSUFFICIENT_BUFFER,     ERROR_MOD_NOT_FOUND,
        ERROR_NEGATIVE_SEEK,    ERROR_DIR_NOT_EMPTY,           ERROR_ALREADY_EXISTS,
        ERROR_FILENAME_EXCED_RANGE, ERROR_MORE_DATA,           ERROR_NO_MORE_ITEMS,
        ERROR_DIRECTORY,        ERROR_INVALID_FLAGS,           ERROR_REGISTRY_CORRUPT,
        ERROR_KEY_DELETED,      ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND,
        ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_CANT_RESOLVE_FILENAME,
    };
    // The code goes into the failure text, since the loop would otherwise not show which one lacks
    // a message.
    for (const DWORD code : codes)
        EXPECT_FALSE(SysErrorMessage(static_cast<int>(code)).empty()) << "code " << code;
}

} // namespace

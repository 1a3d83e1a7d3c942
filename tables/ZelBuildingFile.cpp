/*
 * Reserves a private file name beside a target, guards it with an flock on a companion lock file
 * and moves the finished file into place. The constructor clears abandoned builds from the folder,
 * then creates and locks its own lock file; the destructor removes what was not moved. An flock
 * ends with the process that held it, so a lock that can be taken marks an abandoned build.
 */
#include "ZelBuildingFile.h"

#include "AdoErrors.h"
#include "Files.h"
#include "LastError.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr char16_t BuildPrefix[] = u"~OrvZelNew";
constexpr char16_t LockExt[] = u".tmp";
constexpr char16_t BuildingExt[] = u".zel";

WideString BuildingNameOf(const WideString& LockName)
{
    // LockName must end in ".tmp": "~OrvZelNew-7.tmp" loses its last 4 characters and becomes
    // "~OrvZelNew-7.zel".
    return LockName.substr(0, LockName.size() - WideString(LockExt).size()) + BuildingExt;
}

// The lock file opened and locked; -1 when another process holds it or it
// cannot be opened.
int LockBuild(const WideString& LockName)
{
    // Without O_CREAT a lock file that has vanished gives -1 and is not made anew. O_NOFOLLOW
    // refuses a symbolic link, and O_CLOEXEC keeps the lock from passing to a program started by
    // exec.
    const int handle = ::open(Utf16ToUtf8(LockName).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

void RemoveBuild(const WideString& LockName)
{
    const WideString building = BuildingNameOf(LockName);
    WideDeleteFile(building);
    WideDeleteFile(building + u"-journal");
    // The lock file goes last: if the process ends midway, it still leads the next cleanup to the
    // rest.
    WideDeleteFile(LockName);
}

} // namespace

void RemoveStaleBuildingFiles(const WideString& Folder)
{
    // With ec, a folder that cannot be opened gives an empty loop instead of an exception.
    std::error_code ec;
    const std::string prefix = Utf16ToUtf8(BuildPrefix) + "-", ext = Utf16ToUtf8(LockExt);
    for (const auto& entry : std::filesystem::directory_iterator(Utf16ToUtf8(MakePath(Folder)), ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix with its dash takes 11 characters and the extension 4, so a name needs at
        // least 16, one of them between the two.
        if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const WideString lockName = Utf8ToUtf16(entry.path().string());
        const int handle = LockBuild(lockName);
        if (handle < 0)
            continue; // a build in progress
        // Removed while the lock is still held; closing the handle then releases it.
        RemoveBuild(lockName);
        ::close(handle);
    }
}

TZelBuildingFile::TZelBuildingFile(const WideString& Target) : FTarget(WideExpandFileName(Target))
{
    const WideString folder = WideExtractFilePath(FTarget);
    RemoveStaleBuildingFiles(folder);
    FLock = GetTempFileWithExt(LockExt, folder, BuildPrefix);
    FLockHandle = LockBuild(FLock);
    // A constructor that throws gets no destructor call, so the lock file is removed here.
    if (FLockHandle < 0) {
        WideDeleteFile(FLock);
        throw EOleException(u"Could not use '" + FLock + u"'; file already in use.");
    }
    FBuilding = BuildingNameOf(FLock);
}

TZelBuildingFile::~TZelBuildingFile()
{
    if (!FMoved) {
        WideDeleteFile(FBuilding);
        WideDeleteFile(FBuilding + u"-journal");
    }
    WideDeleteFile(FLock);
    ::close(FLockHandle);
}

void TZelBuildingFile::MoveToTarget(bool Replace)
{
    if (Replace ? MoveFileExW(FBuilding.c_str(), FTarget.c_str(), MOVEFILE_REPLACE_EXISTING)
                : WideRenameFile(FBuilding, FTarget)) {
        // Set only after a successful move; after a failed one the destructor still removes the
        // building file.
        FMoved = true;
        return;
    }
    if (!Replace && GetLastError() == ERROR_ALREADY_EXISTS)
        throw EOleException(u"Database already exists.");
    RaiseLastOSError(static_cast<int>(GetLastError()));
}

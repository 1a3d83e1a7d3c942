/*
 * Collects file changes meant for a shared folder without touching it, and hands them over later
 * as the steps of an elevated plan. Writes go to numbered files in a private folder, and a map
 * from target to staged file answers later reads as if the changes were already made. Callers find
 * the innermost open stage through For, and AddTo turns the collected state into placements,
 * deletions, folder removals and cache rebuilds. The staged files must still exist when the plan
 * is carried out, so the stage has to outlive that step.
 */
#include "OrvSetupStage.h"
#include "OrvSystem.h"

#include "IntegerText.h"
#include "OrvQVUtils.h"
#include "OrvSetupElevation.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The innermost open stage. Stages form a stack through FPrevious, so they must be closed in the
// reverse order of opening.
TSystemFileStage* GOpenStage = nullptr;

std::string ReadWholeFile(const WideString& File)
{
    std::ifstream in(Utf16ToUtf8(File), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// lstat does not follow links, so a link to an identical file counts as different, and so does the
// same text under another mode, such as 0600 instead of 0644.
bool SameFileInPlace(const WideString& File, const std::string& Text, mode_t Mode)
{
    struct stat info{};
    return lstat(Utf16ToUtf8(File).c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 07777) == Mode &&
           ReadWholeFile(File) == Text;
}

} // namespace

TSystemFileStage::TSystemFileStage(const WideString& Root)
    : FRoot(MakePath(Root)), FFolder(CreateGarbageCollectedTempPath()), FPrevious(GOpenStage)
{
    GOpenStage = this;
}

TSystemFileStage::~TSystemFileStage()
{
    GOpenStage = FPrevious;
    DeleteGarbageCollectedFolder(FFolder);
}

TSystemFileStage* TSystemFileStage::For(const WideString& Path)
{
    return GOpenStage != nullptr && Path.starts_with(GOpenStage->FRoot) ? GOpenStage : nullptr;
}

bool TSystemFileStage::FileExists(const WideString& File) const
{
    const auto staged = FFiles.find(File);
    // An entry in the map decides before the disk does: an empty name means the file is to be
    // deleted and counts as gone even while it is still in place.
    return staged != FFiles.end() ? !staged->second.empty() : WideFileExists(File);
}

std::string TSystemFileStage::ReadFile(const WideString& File) const
{
    const auto staged = FFiles.find(File);
    if (staged == FFiles.end())
        return ReadWholeFile(File);
    return staged->second.empty() ? std::string() : ReadWholeFile(staged->second);
}

void TSystemFileStage::WriteFile(const WideString& File, const std::string& Text, mode_t Mode)
{
    if (SameFileInPlace(File, Text, Mode)) {
        // An earlier staged change or deletion is dropped too, because the file in place already
        // is the wanted result.
        FFiles.erase(File);
        return;
    }
    WideString& staged = FFiles[File];
    // Empty for a new entry and for one noted as a deletion; a target staged before keeps its name
    // and is overwritten.
    if (staged.empty())
        staged = FFolder + u"staged-" + IntToStr(++FStaged);
    const std::string name = Utf16ToUtf8(staged);
    const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    // fchmod sets the exact mode, which the umask could have narrowed had it been passed to open.
    bool written = file >= 0 && fchmod(file, Mode) == 0;
    for (std::size_t done = 0; written && done < Text.size();) {
        const ssize_t wrote = write(file, Text.data() + done, Text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        done += written ? static_cast<std::size_t>(wrote) : 0;
    }
    if (file >= 0 && close(file) != 0)
        written = false;
    if (!written)
        throw EOrvGeneralError(u"Could not write " + staged);
}

void TSystemFileStage::DeleteFile(const WideString& File)
{
    if (WideFileExists(File))
        FFiles[File].clear();
    else
        FFiles.erase(File);
}

bool TSystemFileStage::RemoveFolderIfEmpty(const WideString& Folder)
{
    const WideString folder = MakeDir(Folder);
    if (!WideDirectoryExists(folder))
        return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Utf16ToUtf8(folder), error)) {
        const auto staged = FFiles.find(Utf8ToUtf16(entry.path().string()));
        // An entry on disk does not count only if its deletion is staged; subfolders have no map
        // entry and so keep the folder.
        if (staged == FFiles.end() || !staged->second.empty())
            return false;
    }
    // Files still to be placed directly in the folder keep it as well, though the disk does not
    // show them yet.
    for (const auto& [target, staged] : FFiles)
        if (!staged.empty() && MakeDir(WideExtractFilePath(target)) == folder)
            return false;
    if (error)
        return false;
    FEmptyFolders.insert(folder);
    return true;
}

void TSystemFileStage::RebuildMimeDatabase(const WideString& Folder)
{
    FMimeDatabases.insert(MakeDir(Folder));
}

void TSystemFileStage::RebuildDesktopDatabase(const WideString& Folder)
{
    FDesktopDatabases.insert(MakeDir(Folder));
}

void TSystemFileStage::AddTo(TElevatedPlan& Plan) const
{
    for (const auto& [target, staged] : FFiles) {
        if (staged.empty())
            Plan.Deletes.push_back(target);
        else
            Plan.Placements.emplace_back(staged, target);
    }
    Plan.EmptyFolders.insert(Plan.EmptyFolders.end(), FEmptyFolders.begin(), FEmptyFolders.end());
    Plan.MimeDatabases.insert(Plan.MimeDatabases.end(), FMimeDatabases.begin(), FMimeDatabases.end());
    Plan.DesktopDatabases.insert(Plan.DesktopDatabases.end(), FDesktopDatabases.begin(), FDesktopDatabases.end());
}

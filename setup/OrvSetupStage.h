// An install for every user by a user who may not write the system's shared
// folders. While a stage is open, the setup's desktop routines
// (OrvQVSetupUtils.h) write each menu entry, document type and icon that
// belongs under the stage's root into the stage's private folder instead,
// and note each deletion there, reading the shared folders as they will be
// once the stage is carried out. The stage's steps are then done with the
// administrator's rights (OrvSetupElevation.h), which put the staged files
// in place and rebuild the desktop's caches.
#pragma once

#include "SysTypes.h"

#include <sys/types.h>

#include <map>
#include <set>
#include <string>

struct TElevatedPlan;

class TSystemFileStage {
public:
    // Opens the stage for the files under Root, in a new folder only this
    // user can enter.
    explicit TSystemFileStage(const WideString& Root);
    // Closes the stage and deletes its folder.
    ~TSystemFileStage();
    TSystemFileStage(const TSystemFileStage&) = delete;
    TSystemFileStage& operator=(const TSystemFileStage&) = delete;

    // The open stage when Path lies under its root, else nullptr.
    static TSystemFileStage* For(const WideString& Path);

    // The folder of the staged files, which the plan must be written into.
    WideString Folder() const { return FFolder; }

    bool FileExists(const WideString& File) const;
    std::string ReadFile(const WideString& File) const;
    // A file the same as the one in place, mode and all, needs no step.
    void WriteFile(const WideString& File, const std::string& Text, mode_t Mode);
    // A file that is not there is no error.
    void DeleteFile(const WideString& File);
    // Whether Folder is there and holds nothing once the stage is carried
    // out; it is then removed.
    bool RemoveFolderIfEmpty(const WideString& Folder);
    void RebuildMimeDatabase(const WideString& Folder);
    void RebuildDesktopDatabase(const WideString& Folder);

    // Adds the stage's steps to Plan.
    void AddTo(TElevatedPlan& Plan) const;

private:
    WideString FRoot;
    WideString FFolder;
    // By target: the staged file, or empty for a deletion.
    std::map<WideString, WideString> FFiles;
    std::set<WideString> FEmptyFolders;
    std::set<WideString> FMimeDatabases;
    std::set<WideString> FDesktopDatabases;
    int FStaged = 0;
    TSystemFileStage* FPrevious = nullptr;
};

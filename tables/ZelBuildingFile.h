// A partner database under construction. It is built under a name of its own
// beside its target and moved to the target only when it is complete, so no
// one ever finds a half-made database under the target's name, however the
// process ends.
//
// Invariants: the building file is "~OrvZelNew-<n>.zel" in the target's
// folder, beside its lock file "~OrvZelNew-<n>.tmp", which the building
// process holds locked (flock) from before the building file exists until
// after it has been moved or removed. A lock file nobody holds therefore
// belongs to a build whose process ended: the next build in that folder
// removes it with its building file and journal. A name that is taken is
// someone's data and is never touched.
#pragma once

#include "SysTypes.h"

class TZelBuildingFile {
public:
    // Removes the stale builds of the target's folder and reserves a new one.
    explicit TZelBuildingFile(const WideString& Target);
    // Without MoveToTarget, the building file and its journal go.
    ~TZelBuildingFile();
    TZelBuildingFile(const TZelBuildingFile&) = delete;
    TZelBuildingFile& operator=(const TZelBuildingFile&) = delete;

    // Where to build; nothing is there yet.
    const WideString& FileName() const { return FBuilding; }
    // Moves the complete file to the target. Without Replace, a target that
    // exists raises "Database already exists.".
    void MoveToTarget(bool Replace);

private:
    WideString FTarget;
    WideString FLock;
    WideString FBuilding;
    int FLockHandle = -1;
    bool FMoved = false;
};

// Removes the files of builds in Folder that no process holds any more.
void RemoveStaleBuildingFiles(const WideString& Folder);

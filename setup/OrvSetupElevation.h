// Installing for every user writes under the system prefix, which only the
// administrator may change. The setup then writes what it means to do into
// a plan (a file only this user can read, in a folder only this user can
// enter) and runs its own program again with the administrator's rights,
// asked through the desktop (pkexec), to carry the plan out.
#pragma once

#include "SysTypes.h"

#include <string>
#include <vector>

// The steps run in this order: copies, placements, deletions, folders,
// databases.
struct TElevatedPlan {
    // Each file copied, From to To, creating To's folder.
    std::vector<std::pair<WideString, WideString>> Copies;
    // Each file the setup wrote into the plan's own folder (a staged file),
    // put in place at To; a staged file anywhere else refuses the plan.
    std::vector<std::pair<WideString, WideString>> Placements;
    // Each file removed where it exists; never a folder holding anything.
    std::vector<WideString> Deletes;
    // Each folder removed once empty.
    std::vector<WideString> EmptyFolders;
    // Each MIME database folder rebuilt from its packages
    // (update-mime-database), once the files are in place.
    std::vector<WideString> MimeDatabases;
    // Each folder of desktop entries whose cache of document types is
    // rebuilt (update-desktop-database).
    std::vector<WideString> DesktopDatabases;

    bool Empty() const;
};

// The command-line switch that carries the plan's file name.
constexpr const char16_t* ElevatedPlanSwitch = u"/elevated";

// The program asking for the rights when the settings name none.
constexpr const char16_t* DefaultElevationProgram = u"/usr/bin/pkexec";

// Whether Folder (or the nearest folder above it that exists) cannot be
// written by this user.
bool FolderNeedsElevation(const WideString& Folder);

// Writes Plan into PlanFolder (private to this user, and the folder of the
// plan's staged files), runs ElevationProgram with SetupProgram and
// the plan's switch as separate arguments (no shell), waits, and removes the
// plan again. Raises EOrvGeneralError with a clear text when the rights were
// refused or the program could not be started, and when the step failed.
void RunElevatedPlan(const WideString& ElevationProgram, const WideString& SetupProgram, const WideString& PlanFolder,
                     const TElevatedPlan& Plan);

// In the program started with the rights: reads the plan file and carries it
// out. The plan and its folder must be the asking user's (PKEXEC_UID) and
// closed to others, and every staged file a file of the user's own in that
// folder; otherwise nothing is done. The exit code for the program: 0 when
// every step was done.
int PerformElevatedPlan(const WideString& PlanFile);

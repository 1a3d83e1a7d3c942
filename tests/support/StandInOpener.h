// A stand-in for the desktop's opener (xdg-open), first on PATH while the
// object lives: it writes down each argument it is started with, so a test
// sees what would have been opened without opening anything.
#pragma once

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class TStandInOpener {
public:
    TStandInOpener();

    // From now on the desktop's associations are the stand-in's own: Handler
    // (a program's desktop file name) is the installed program for the office
    // documents and telephone numbers, or there is none when Handler is empty.
    void SetDefaultProgram(const std::string& Handler);

    // The argument of the next start, waiting up to Wait for it; "" when none came.
    std::string Next(std::chrono::milliseconds Wait = std::chrono::seconds(5));

private:
    TTempFolder FFolder;
    TScopedEnv FPath;
    std::vector<std::unique_ptr<TScopedEnv>> FDesktopFolders;
};

// A fresh, uniquely named temporary folder for one test, removed with all its
// contents when the fixture goes away.
#pragma once

#include "SysTypes.h"

#include <string>

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The folder without a trailing slash.
    const std::string& Path() const { return FPath; }
    WideString WidePath() const;
    // Path() + "/" + name.
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    WideString WideFile(const std::string& name) const;

private:
    std::string FPath;
};

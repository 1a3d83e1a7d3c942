// Points the registry file store at a fresh temporary folder for the life of
// one test, so that tests never read or change the user's settings.
#pragma once

#include "ScopedEnv.h"
#include "TempFolder.h"

class TTempRegistry {
public:
    TTempRegistry() : FEnv("ORV_REGISTRY_DIR", FFolder.Path()) {}
    const TTempFolder& Folder() const { return FFolder; }

private:
    TTempFolder FFolder;
    TScopedEnv FEnv;
};

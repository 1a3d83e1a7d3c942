// Points the registry file store at a fresh temporary folder for the life of
// one test, so that tests never read or change the user's settings.
#pragma once

#include "ScopedEnv.h"
#include "TempFolder.h"

#include <cstdlib>
#include <optional>

class TTempRegistry {
public:
    TTempRegistry() : FEnv("ORV_REGISTRY_DIR", FFolder.Path()) {}
    const TTempFolder& Folder() const { return FFolder; }

private:
    TTempFolder FFolder;
    TScopedEnv FEnv;
};

// The settings of a test whose death test runs in the thread-safe style: the
// child process runs the whole test again, and takes the parent's folder
// rather than a fresh one, so that what the child saves the parent reads.
// (The fast style forks a process whose toolkit threads are gone, and a
// drawing that waits on them never ends.)
class TDeathTestRegistry {
public:
    TDeathTestRegistry()
    {
        if (const char* Parent = std::getenv(SharedVariable)) {
            FInherited.emplace("ORV_REGISTRY_DIR", Parent);
            return;
        }
        FOwn.emplace();
        FShared.emplace(SharedVariable, FOwn->Folder().Path());
    }

private:
    static constexpr const char* SharedVariable = "ORV_DEATH_TEST_REGISTRY_DIR";
    std::optional<TTempRegistry> FOwn;
    std::optional<TScopedEnv> FShared;
    std::optional<TScopedEnv> FInherited;
};

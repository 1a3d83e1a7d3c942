// The user's configured synchronizers, the types they can be made of, and
// their settings in the registry.
//
// Saved under a key path as the integer "Count" and one subkey "Syncro_<n>"
// per synchronizer (n from 0, in list order) holding "ClassName" and what the
// synchronizer writes itself. Saving rewrites the whole key.
#pragma once

#include "SysTypes.h"
#include "WinReg.h"

#include <memory>
#include <vector>

class TClassInfo;
class TSynchronizer;

// Appends a type to the process-wide registry; the order is that of the "Add" menus.
void RegisterSynchronizerClass(const WideString& DisplayName, const TClassInfo& SynchronizerClass);
// The registered class of that exact class name, or nullptr.
const TClassInfo* SyncroClassByName(const WideString& ClassName);

class TSynchronizerList {
public:
    TSynchronizerList();
    ~TSynchronizerList();
    TSynchronizerList(const TSynchronizerList&) = delete;
    TSynchronizerList& operator=(const TSynchronizerList&) = delete;

    static std::vector<WideString> GetSynchronizerNames();

    int Count() const { return static_cast<int>(FItems.size()); }
    TSynchronizer* GetSynchronizer(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    int IndexOf(const TSynchronizer* Synchronizer) const;
    // Takes ownership.
    int Add(TSynchronizer* Synchronizer);
    // Creates one of the registered type at Index and shows its settings; a
    // cancelled dialog discards it with its state file. Other indexes do nothing.
    void AddSynchronizerByNameIndex(int Index);
    void Delete(int Index);
    void Exchange(int I, int J);
    void Clear();

    // Saved entries of types this build does not register keep their places
    // and contents; the list's synchronizers fill the other places in order.
    void SaveSyncroListToRegistry(HKEY RootKey, const WideString& Path);
    void LoadSyncroListFromRegistry(HKEY RootKey, const WideString& Path);

private:
    std::vector<std::unique_ptr<TSynchronizer>> FItems;
    // Places of the saved entries whose type is not registered, ascending.
    std::vector<int> FForeignPlaces;
    // What the registry holds, as last loaded or saved; empty when unknown.
    WideString FSavedFingerprint;
    WideString Fingerprint();
};

// Every pair of files the synchronizers of each list holding Synchronizer manage.
void GetAllManagedFilePairs(TSynchronizer* Synchronizer, std::vector<WideString>& LocalFiles,
                            std::vector<WideString>& RemoteFiles);

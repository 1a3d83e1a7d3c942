// A synchronizer made of one child synchronizer per sync type (a small range
// of integers its subclass defines). A run runs the children one after the
// other, each with its own items, state file and review; the composite holds
// what they share while the run lasts (LockReplStore / UnlockReplStore). The
// composite is one entry of the synchronizer list; its children never are.
//
// Invariants: Synchronizers() has LastSyncType() + 1 entries; those from
// FirstSyncType() on are the children, owned by the composite, the others
// nullptr. After a load from the registry no two of the composite's and its
// children's state file names are equal.
#pragma once

#include "Synchronizer.h"

#include <vector>

class TMultiSyncro : public TSynchronizer {
public:
    explicit TMultiSyncro(TComponent* AOwner) : TSynchronizer(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const std::vector<TSynchronizer*>& Synchronizers() const { return FSynchronizers; }

    virtual int FirstSyncType() const = 0;
    virtual int LastSyncType() const = 0;
    // The registry subkey of that type's child.
    virtual WideString GetSyncTypeRegistryName(int Type) const = 0;
    virtual const TClassInfo& GetSyncClass(int Type) const = 0;
    // Whether that type takes part in a run.
    virtual bool DoSyncForType(int) const { return true; }

    bool StartReplicationLife(bool Quiet) override;
    void StopReplicationLife() override;
    void LoadFromRegistry(TOrvRegistryQV& Registry) override;
    void SaveToRegistry(TOrvRegistryQV& Registry) override;
    WideString SettingsFingerprint() override;

    WideString GetItemName(int) override { return WideString(); }
    WideString GetLocalPath(int) override { return WideString(); }
    WideString GetRemotePath(int) override { return WideString(); }

protected:
    // Makes the children; a concrete subclass calls it from its constructor,
    // when its type range can be asked.
    void CreateSynchronizers();
    // Readies a child for its run: it reports to and is reviewed by whoever
    // listens to the composite.
    virtual void PrepareSynchronizer(TSynchronizer* Child, int Type);
    void InternalSynchronize(bool AutoSync) override;
    void UpdateAllTimeStamps() override {}
    void DoActionFor(int) override {}

private:
    std::vector<TSynchronizer*> FSynchronizers;
};

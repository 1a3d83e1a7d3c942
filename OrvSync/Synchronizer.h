// The base of every synchronizer: one configured pair of a local and a remote
// store, the dialog that edits it, and the run that keeps the pair in step.
//
// A run loads the pair's sync state file, scans both stores, proposes the
// default actions, lets a reviewer change them, carries them out and saves
// the state file again, also after a failure, so the stamps of the actions
// already done are kept.
//
// The state file has no room for anything but its records, so a check file
// beside it (the state file's name + ".check") records which pair the state
// belongs to and a checksum of its bytes. A state file that belongs to another
// pair, or that does not match its check, is set aside and the run treated as
// a first run: nothing is deleted, and differences are shown as conflicts.
#pragma once

#include "ISynchronizer.h"
#include "OrvQVClasses.h"
#include "OrvVynForms.h"
#include "OrvStdCtrls.h"
#include "SyncItemList.h"

#include <array>
#include <functional>
#include <string>
#include <memory>
#include <vector>

class TOrvRegistryQV;
class TSynchronizer;

using TYieldToUserEvent = std::function<bool(ISynchronizer* Synchronizer, bool AutoSync)>;

class TSynchronizer : public TOrvVynForm, public ISynchronizer {
public:
    explicit TSynchronizer(TComponent* AOwner);
    ~TSynchronizer() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TSyncItemList* SyncItemList() const { return FSyncItemList.get(); }
    WideString SyncItemListFileName;
    TBeginBarEvent OnBeginBar;
    TStepBarEvent OnStepBar;
    TEndBarEvent OnEndBar;
    TYieldToUserEvent OnYieldToUser;
    // What the last run left alone and why; a reviewer shows them.
    std::vector<WideString> Warnings;
    // Whether something of the last run failed and was left for the next one.
    bool RunFailed = false;

    void Synchronize(bool AutoSync);
    // While set, a run leaves its state file as it was and an owner that
    // commits the run's changes writes it (SaveStateFile) or, when it undoes
    // them, forgets the run (ForgetRun).
    bool DeferStateSave = false;
    void SaveStateFile() { SaveState(); }
    // The items of the run as the state file holds them: a next run starts
    // from the file, or from nothing when there is none.
    void ForgetRun() { FSyncItemList->Clear(); }
    // The settings dialog; its modal result.
    int EditProperties();
    void CreateSyncFile();
    virtual bool StartReplicationLife(bool Quiet);
    virtual void StopReplicationLife();
    virtual void LoadFromRegistry(TOrvRegistryQV& Registry);
    virtual void SaveToRegistry(TOrvRegistryQV& Registry);
    // Everything SaveToRegistry writes, as one text; empty when a type cannot tell.
    virtual WideString SettingsFingerprint() { return WideString(); }
    // 0 the type, 1 the local store, 2 the remote store, 3 the specific detail.
    virtual WideString GetDisplayText(int Kind);
    virtual void GetManagedFilePairs(std::vector<WideString>& LocalFiles, std::vector<WideString>& RemoteFiles);

    void BeginBar(const WideString& Caption, Integer Count)
    {
        if (OnBeginBar)
            OnBeginBar(Caption, Count);
    }
    void StepBar()
    {
        if (OnStepBar)
            OnStepBar();
    }
    void EndBar()
    {
        if (OnEndBar)
            OnEndBar();
    }

    void OKBtnClick(TObject*);
    void ApplyBtnClick(TObject*);

    // ISynchronizer
    TSyncItemList* GetSyncItemList() override { return FSyncItemList.get(); }
    TOrvIntegerList* GetReconIDs() override { return &FReconIDs; }
    TOrvIntegerList* GetConflictReconIDs() override { return &FConflictReconIDs; }
    WideString GetItemName(int Index) override = 0;
    WideString GetLocalPath(int Index) override = 0;
    WideString GetRemotePath(int Index) override = 0;
    void DisplayItem(int Index) override;
    // Why the conflicting item at Index is left as it is, for the run's messages.
    virtual WideString DescribeConflict(int Index);

protected:
    // Loads the dialog of the most derived class; each class that can be
    // made calls it once its own members exist.
    void LoadDialog();
    virtual void ReadValues() {}
    virtual void ApplyValues() {}
    virtual void InternalSynchronize(bool AutoSync);
    virtual void InternalPreviewActions() {}
    // May change an item's default action before items changed alike are
    // brought up to date and items absent on both sides dropped.
    virtual void RefineDefaultAction(TSyncItem&) {}
    // What identifies each store (local, remote) beyond its name, so that
    // another folder mounted at the same place is told apart; empty when
    // there is nothing to tell.
    virtual std::array<std::string, 2> StoreIdentities() { return {}; }
    // Whether the store of a side is not the one the state file recorded.
    bool StoreUnproven(TSyncSide Side) const { return FStoreUnproven[Side]; }
    // Compares the stores' identities with those the state file recorded; a
    // subclass calls it once its stores are known to exist.
    void CheckStores();
    virtual void LockReplStore() {}
    virtual void UnlockReplStore() {}
    virtual void DoActions();
    virtual void UpdateAllTimeStamps() = 0;
    virtual void DoActionFor(int Index) = 0;

    void UpdateReconIDs();
    bool YieldToUser(bool AutoSync);
    // Whether the last state file loaded held any item.
    bool StateHadItems() const { return FStateHadItems; }

private:
    void LoadState();
    void SaveState();
    WideString StateIdentity();

    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* ApplyBtn = nullptr;
    std::unique_ptr<TSyncItemList> FSyncItemList;
    TOrvIntegerList FReconIDs;
    TOrvIntegerList FConflictReconIDs;
    bool FStateHadItems = false;
    std::array<bool, 2> FStoreUnproven{};
    std::array<std::string, 2> FRecordedStores;
    bool FReviewed = false;
};

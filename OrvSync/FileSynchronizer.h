// The "Files and Folders" synchronizer: two folder trees (or one file of their
// roots) kept equal both ways, then their folder structure by a quiet pass.
//
// TDOSSynchronizer holds the pair, scans it, and carries renames by letter
// case and read-only attributes across; TDirSynchronizer is the folder pass;
// TFileSynchronizer the registered type.
//
// Guards that keep a run from losing data:
//  - a side whose scan was incomplete (an unreadable folder, names that differ
//    only in letter case, an empty root whose state file knew items) deletes
//    nothing on the other side: the item is left as it is and the user told;
//  - a target is replaced or deleted only when it is still as the scan found
//    it; otherwise the item is left alone as a conflict for the next run;
//  - symbolic links are not followed: an item that is a link on either side,
//    or lies beyond one, is left alone and the user told; so is an entry that
//    is no regular file (a pipe, a socket, a device) and one whose full name
//    is longer than the system allows;
//  - a run that would delete more than half of what one side held at the last
//    run, or every file of a folder, or that meets a root other than the one
//    the state file knows, holds those deletions: they are shown as conflicts
//    for the user to choose, and unattended runs do not make them;
//  - equal times with different sizes are a conflict; times a whole number of
//    hours apart count as one only when the contents are the same or the
//    whole tree shifted alike; times are compared at the grain of the
//    coarser side (whole or two seconds on such file systems).
#pragma once

#include "CopiesAhead.h"
#include "FolderScan.h"
#include "OrvDialogs.h"
#include "OrvStdCtrls.h"
#include "Pictures.h"
#include "Synchronizer.h"
#include "VerifiedCopy.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class TDOSSynchronizer : public TSynchronizer {
public:
    explicit TDOSSynchronizer(TComponent* AOwner) : TSynchronizer(AOwner) {}
    // Why the item at Index waits for the user, for the run's messages.
    WideString DescribeConflict(int Index) override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& LocalPath() const { return FLocalPath; }
    const WideString& RemotePath() const { return FRemotePath; }
    void SetLocalPath(const WideString& Value);
    void SetRemotePath(const WideString& Value);
    WideString SingleFileName;

    void LoadFromRegistry(TOrvRegistryQV& Registry) override;
    void SaveToRegistry(TOrvRegistryQV& Registry) override;
    WideString SettingsFingerprint() override;
    WideString GetDisplayText(int Kind) override;
    WideString GetItemName(int Index) override;
    WideString GetLocalPath(int Index) override;
    WideString GetRemotePath(int Index) override;
    // The desktop's icon for the item's kind of file, from the local file
    // when it exists, else from the remote one.
    TGraphic* GetIcon(int Index) override;

    void LocalPathBtnClick(TObject*);
    void RemotePathBtnClick(TObject*);

protected:
    void ReadValues() override;
    void ApplyValues() override;
    virtual bool DoDirectories() = 0;

    TOrvEdit* LocalPathEdit = nullptr;
    TOrvEdit* RemotePathEdit = nullptr;
    void LockReplStore() override;
    void UnlockReplStore() override;
    void UpdateAllTimeStamps() override;
    void InternalPreviewActions() override;
    void RefineDefaultAction(TSyncItem& Item) override;
    std::array<std::string, 2> StoreIdentities() override;
    void DoActions() override;

    // One side of the last scan, looked up by upper-case relative name.
    struct TScannedSide {
        TFileScan Scan;
        std::unordered_map<WideString, std::size_t> ByKey;
        // Links, entries that are no regular files and names too long.
        std::unordered_set<WideString> LeftAloneKeys;
        const TTimeStampReport* Find(const WideString& Key) const;
        // Whether the upper-case relative name is left alone or lies beyond such an entry.
        bool LeftAlone(const WideString& Key) const;
    };
    TScannedSide& Side(TSyncSide S) { return S == sdLocal ? FLocal : FRemote; }
    WideString Root(TSyncSide S) const { return S == sdLocal ? FLocalPath : FRemotePath; }
    // The full name of an item on one side, spelled as the scan found it there.
    WideString FullName(TSyncSide S, const TSyncItem& Item);
    // The scan's view of an item on one side, for the check before a change.
    TCopyTargetState ScannedState(TSyncSide S, const TSyncItem& Item);
    // Leaves the item as it was for the next run, with the reason told.
    void LeaveForNextRun(TSyncItem& Item, const WideString& Reason);
    // Whether the entry at Name is still as the scan found it.
    bool UnchangedSinceScan(TSyncSide S, const TSyncItem& Item, const WideString& Name);

private:
    // Both entries of the item as the scan spelled them, when both still
    // exist as files (folders in the folder pass).
    bool BothSidesExist(const TSyncItem& Item, const TTimeStampReport*& Local, const TTimeStampReport*& Remote,
                        WideString& LFull, WideString& RFull);
    // Items only shifted by whole hours that count as unchanged (see above).
    void JudgeWholeHourShifts();
    // Deletions that would empty too much of a side wait for a user.
    void HoldMassDeletions();
    void RemoveStaleTemps(TSyncSide S);
    void InvestigateNameChangeOnSyncItem(TSyncItem& Item);
    void InvestigateAttribChangeOnSyncItem(TSyncItem& Item);

    WideString FLocalPath = u"/";
    WideString FRemotePath = u"/";
    // Reused for every item: the grid draws it at once.
    std::unique_ptr<TBitmapImage> FIcon = std::make_unique<TBitmapImage>();
    TScannedSide FLocal;
    TScannedSide FRemote;
    // The grain of each side's file times (days); 0 when exact.
    std::array<TDateTime, 2> FGrain{};
    // Upper-case keys of the items whose deletion HoldMassDeletions held.
    std::unordered_set<WideString> FHeldKeys;
};

class TDirSynchronizer : public TDOSSynchronizer {
public:
    explicit TDirSynchronizer(TComponent* AOwner) : TDOSSynchronizer(AOwner) { LoadDialog(); }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    bool DoDirectories() override { return true; }
    void UpdateAllTimeStamps() override;
    void DoActionFor(int Index) override;
};

class TFileSynchronizer : public TDOSSynchronizer {
public:
    explicit TFileSynchronizer(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDirSynchronizer* DirSynchronizer() const { return FDirSynchronizer; }
    // Shows the progress of each copy; by default a dialog that appears when
    // a copy takes more than a second.
    TCopyProgress* CopyProgress = nullptr;
    bool StartReplicationLife(bool Quiet) override;
    void StopReplicationLife() override;
    void LoadFromRegistry(TOrvRegistryQV& Registry) override;
    void SaveToRegistry(TOrvRegistryQV& Registry) override;
    WideString SettingsFingerprint() override;

    void SingleFileCheckClick(TObject*);
    void SingleFileBtnClick(TObject*);

protected:
    void ReadValues() override;
    void ApplyValues() override;
    bool DoDirectories() override { return false; }
    void InternalPreviewActions() override;
    void DoActionFor(int Index) override;
    void DoActions() override;

private:
    void ShowSingleFile();
    // The copy the item's action makes; false when it makes none.
    bool PlannedCopy(const TSyncItem& Item, TCopyJob& Job);
    // Hands the run's copies to workers, unless a caller watches each copy
    // through CopyProgress.
    void StartCopiesAhead();

    TDirSynchronizer* FDirSynchronizer;
    // The copies running ahead during DoActions, and each copying item's place among them.
    std::unique_ptr<TCopiesAhead> FCopiesAhead;
    std::unordered_map<int, std::size_t> FCopyOfItem;
    TOrvCheckBox* SingleFileCheck = nullptr;
    TOrvEdit* SingleFileEdit = nullptr;
    TOrvButton* SingleFileBtn = nullptr;
    TOrvOpenDialog* OpenDialog1 = nullptr;
};

// EOrvGeneralError when one folder lies inside the other (links resolved).
void CheckFoldersApart(const WideString& LocalFolder, const WideString& RemoteFolder);

// Registers "Files and Folders" (once), the first of the types OrvSync offers.
void RegisterFileSynchronizer();

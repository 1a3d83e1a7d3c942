// Keeping one kind of partner-database record in step with one folder of the
// address book and calendar store, on the two-sided synchronisation model:
// the database is the local side (stamps: LastEdit), the store the remote
// side (stamps: the item file's modification time).
//
// The link between an item and its record and the last-sync stamps live in
// four user properties inside each item, named with the database's id, so
// several databases can share one store and no state file is kept. Items
// without a link are matched to records by their content.
//
// Invariants:
//  - The analysis (UpdateSyncList) changes nothing in the store or the
//    database: the ids and refusals it finds are written by DoActions, when
//    the user goes on, so cancelling the review leaves both as they were.
//  - Every item a run writes carries LastSyncRemote within 0.08 second of its
//    own modification time whenever the store's clock lets the loop of
//    RememberSyncAndSaveOutlookItem converge.
#pragma once

#include "Components.h"
#include "DBDataSet.h"
#include "ISynchronizer.h"
#include "MapiItem.h"
#include "OrvQVClasses.h"
#include "SyncItemList.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TOrvZelTable;

class TMatchObject {
public:
    virtual ~TMatchObject() = default;
    Integer LocalID = 0;
    WideString EntryID;
    TDateTime Stamp = 0;
    WideString NotIDs;
    WideString NewNotIDs;
    WideString DisplayName;
    WideString Categories;
};

class TEasyOutlookSync : public TComponent, public ISynchronizer {
public:
    explicit TEasyOutlookSync(TComponent* AOwner);
    ~TEasyOutlookSync() override;

    TDateTime ClockOffset = 0;
    TOrvZelTable* Table = nullptr;
    WideString FolderPath;
    std::vector<Integer> RestrictIDs;
    TBeginBarEvent BeginBarEvent;
    TStepBarEvent StepBarEvent;
    TEndBarEvent EndBarEvent;
    WideString IDPropName, LastSyncLocalPropName, LastSyncRemotePropName, NotIDsPropName;
    // Rich-text notes travel (the "Use MAPI Enhancements" setting).
    bool WithRTF = true;

    // Binds the engine to a table and a folder of the store; IDs limit a run to
    // those records (a contact group sent), empty for all. Raises
    // EOrvGeneralError when the folder is missing or holds another kind of item.
    void PrepareSettings(TOrvZelTable* ATable, const std::vector<TMapiRoot>& Roots, const WideString& AFolderPath,
                         const std::vector<Integer>& IDs);
    // The analysis; raises on failure, EAbort when cancelled.
    void UpdateSyncList();
    void UpdateReconIDs(bool IncludeCreates);
    // Writes what the analysis found, then performs every real action of the
    // review list; OnItem gets each item's description first.
    void DoActions(const std::function<void(const WideString&)>& OnItem = {});
    void DoActionFor(int Index);
    // Stamps LastSyncLocal and LastSyncRemote and saves until the item's time
    // agrees with the expected one; returns the number of saves.
    int RememberSyncAndSaveOutlookItem(TMapiItem& Item);

    const TMapiFolder& Folder() const { return FFolder; }
    const std::vector<WideString>& UnopenableItems() const { return FUnopenableItems; }
    bool OrvIDIsMatched(Integer ID) const { return FMatchedIDs.IndexOf(ID) >= 0; }

    // ---- ISynchronizer ----
    TSyncItemList* GetSyncItemList() override { return FSyncItemList.get(); }
    TOrvIntegerList* GetReconIDs() override { return FReconIDs.get(); }
    TOrvIntegerList* GetConflictReconIDs() override { return FConflictReconIDs.get(); }
    WideString GetItemName(int Index) override;
    WideString GetLocalPath(int Index) override;
    WideString GetRemotePath(int Index) override;
    void DisplayItem(int Index) override;

protected:
    virtual TMapiItemKind ItemKind() const = 0;
    virtual WideString MsgClass() const = 0;
    virtual std::unique_ptr<TMapiItem> OpenItem(const WideString& FileName) = 0;
    // The item as a listing of the folder found it.
    virtual std::unique_ptr<TMapiItem> OpenListedItem(const TMapiItemFile& File) = 0;
    virtual std::unique_ptr<TMapiItem> NewItem() = 0;
    virtual std::unique_ptr<TMatchObject> CreateMatchObject(const TMapiItem& Item) = 0;
    virtual void TryToMatchRemainingItems() = 0;
    virtual void GenerateDisplayNamesForMatchObjects() = 0;
    virtual void CopyOrvTableToOutlook(TMapiItem& Item) = 0;
    virtual void CopyOutlookToOrvTable(const TMapiItem& Item) = 0;

    bool UpdateSyncListByOrvID(Integer ID, const WideString& EntryID, TDateTime Stamp, TDateTime LastSyncLocal,
                               TDateTime LastSyncRemote);
    // Links a match object to a record; the id goes into the item when the user goes on.
    bool UpdateSyncListByMatchObject(TMatchObject* Match, Integer LocalID);
    std::unique_ptr<TMapiItem> OpenItemByEntryID(const WideString& EntryID);

    TOrvIntegerList FMatchedIDs;
    std::vector<std::unique_ptr<TMatchObject>> FMatchObjects;

private:
    struct TPendingWrite {
        WideString EntryID;
        Integer LocalID;
        WideString NotIDs;
    };
    void WritePendingProperties();
    // Moves the table to the record; by the bookmarks DoActions gathers when it has them.
    void GotoRecord(Integer ID);

    std::unique_ptr<TSyncItemList> FSyncItemList;
    std::unique_ptr<TOrvIntegerList> FConflictReconIDs;
    std::unique_ptr<TOrvIntegerList> FReconIDs;
    std::vector<WideString> FUnopenableItems;
    std::vector<TPendingWrite> FPendingWrites;
    std::unordered_map<Integer, TBookmark> FRecordBookmarks;
    TMapiFolder FFolder;
};

// Keeps one table of two partner databases in step record by record: records
// are matched by their key (the first field), changes found by their LastEdit
// stamps, and the actions create, overwrite or delete whole records. Before
// the default actions, records created apart on both sides that describe the
// same thing (equal merge fields) are merged under the remote key, and
// records equal but for LastEdit get equal stamps, so that neither shows as a
// change. A child of the database synchronizer, one per table; its tables are
// set by the composite for each run and not owned.
#pragma once

#include "Pictures.h"
#include "Synchronizer.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TOrvSyncableTable;

class TOrvTableSync : public TSynchronizer {
public:
    explicit TOrvTableSync(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvSyncableTable* LocalTable = nullptr;
    TOrvSyncableTable* RemoteTable = nullptr;
    // The tables of the records' parents (the contacts of gifts), or nullptr.
    TOrvSyncableTable* LocalParentTable = nullptr;
    TOrvSyncableTable* RemoteParentTable = nullptr;

    // "Table"; the local and the remote database file, which make the state
    // file's owner known.
    WideString GetDisplayText(int Kind) override;
    WideString GetItemName(int Index) override;
    WideString GetLocalPath(int Index) override;
    WideString GetRemotePath(int Index) override;
    // The table's picture, the same for every record.
    TGraphic* GetIcon(int Index) override;
    void DisplayItem(int Index) override;

protected:
    void UpdateAllTimeStamps() override;
    void DoActions() override;
    void DoActionFor(int Index) override;

private:
    // Pairs of (local key, remote key) of new records to merge.
    using TKeyPairs = std::vector<std::pair<Integer, Integer>>;
    void MatchAndMergeCloseNewRecords();
    TKeyPairs CheckForMerge(const std::vector<Integer>& LocalKeys, const std::vector<Integer>& RemoteKeys,
                            TDateTime LastRun);
    void ReIndex(const TKeyPairs& Pairs);
    void MergeIdenticalRecords();
    // Moves Table to its record ID by the bookmark found in one walk over
    // the table, so that a run does not search the table for every record.
    // A key it does not know is left to the record routines, which search.
    void Position(TOrvSyncableTable* Table, Integer ID);
    void Remember(TOrvSyncableTable* Table, Integer ID);
    void Forget(TOrvSyncableTable* Table, Integer ID);

    std::map<TOrvSyncableTable*, std::unordered_map<Integer, AnsiString>> FBookmarks;
    std::unique_ptr<TBitmapImage> FIcon;
};

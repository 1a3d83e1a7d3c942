/*
 * Finds and carries out the record changes between the two sides of one table. UpdateAllTimeStamps
 * reads both tables' stamps into the sync item list, joins new records that match and evens out
 * the stamps of equal ones; DoActionFor later performs one item's action. A stamp of 0 stands for
 * a record that side does not have. The steps share FBookmarks, which Position fills at its first
 * call for a table, so code that creates, re-keys or deletes a record must report it through
 * Remember or Forget.
 */
#include "OrvTableSync.h"

#include "ADODataSet.h"
#include "OrvADOConnection.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"
#include "OrvTable.h"
#include "OrvTableRecordViewForm.h"
#include "OrvTableSyncUtil.h"

#include <algorithm>
#include <deque>
#include <map>

TOrvTableSync::TOrvTableSync(TComponent* AOwner) : TSynchronizer(AOwner)
{
    // LastEdit stamps are read as written: a shift of whole hours is a change.
    SyncItemList()->WholeHourShifts = false;
    LoadDialog();
}

const TClassInfo& TOrvTableSync::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTableSync>(u"TOrvTableSync", &TSynchronizer::StaticClassInfo()).Build();
    return Info;
}

namespace {

// A null table gives an empty text, so names and paths can also be asked for outside a run, when
// the table pointers are not set.
WideString DatabaseOf(TOrvSyncableTable* Table)
{
    if (Table == nullptr)
        return WideString();
    if (auto* Connection = dynamic_cast<TOrvMdbConnection*>(Table->Connection()))
        return Connection->MdbFileName();
    return WideString();
}

} // namespace

WideString TOrvTableSync::GetDisplayText(int Kind)
{
    switch (Kind) {
    case 0:
        return u"Table";
    case 1:
        return DatabaseOf(LocalTable);
    case 2:
        return DatabaseOf(RemoteTable);
    default:
        return TSynchronizer::GetDisplayText(Kind);
    }
}

WideString TOrvTableSync::GetItemName(int Index)
{
    const WideString Type = LocalTable ? LocalTable->GetTableTypeStr(true) : WideString();
    return Type + u" : " + SyncItemList()->GetSyncItem(Index)->Description;
}

TGraphic* TOrvTableSync::GetIcon(int)
{
    if (!FIcon) {
        FIcon = std::make_unique<TBitmapImage>();
        FIcon->Bitmap().LoadFromResourceName(HInstance, u"ORVSYNC_TABLE");
    }
    return FIcon.get();
}

WideString TOrvTableSync::GetLocalPath(int) { return DatabaseOf(LocalTable); }
WideString TOrvTableSync::GetRemotePath(int) { return DatabaseOf(RemoteTable); }

void TOrvTableSync::DisplayItem(int Index)
{
    ShowRecord(LocalTable, LocalParentTable, RemoteTable, SyncItemList()->GetSyncItem(Index), RemoteParentTable);
}

// The first call for a table walks it once and files a bookmark per key; later calls are a hash
// lookup. An unknown ID leaves the cursor where it was, or past the last record after that first
// walk, so callers hand the ID on to the next routine as well.
void TOrvTableSync::Position(TOrvSyncableTable* Table, Integer ID)
{
    auto Known = FBookmarks.find(Table);
    if (Known == FBookmarks.end()) {
        Known = FBookmarks.emplace(Table, std::unordered_map<Integer, AnsiString>()).first;
        TField* Key = Table->Fields()[0];
        for (Table->First(); !Table->Eof(); Table->Next())
            Known->second.emplace(Key->GetAsInteger(), Table->GetBookmark());
    }
    if (const auto Found = Known->second.find(ID); Found != Known->second.end())
        Table->GotoBookmark(Found->second);
}

// Files the table's current record under ID, so the cursor must still stand on the record just
// created or re-keyed. A table without a map is passed over: its first walk will meet the record
// anyway.
void TOrvTableSync::Remember(TOrvSyncableTable* Table, Integer ID)
{
    if (const auto Known = FBookmarks.find(Table); Known != FBookmarks.end())
        Known->second[ID] = Table->GetBookmark();
}

void TOrvTableSync::Forget(TOrvSyncableTable* Table, Integer ID)
{
    if (const auto Known = FBookmarks.find(Table); Known != FBookmarks.end())
        Known->second.erase(ID);
}

void TOrvTableSync::UpdateAllTimeStamps()
{
    // The map is keyed by table pointers, and the tables are made anew for a run. An old entry
    // could match a new table at the same address and offer it bookmarks of a deleted one.
    FBookmarks.clear();
    VerifyMatchingFields(LocalTable, RemoteTable);
    UpdateSyncroFromOrvTable(SyncItemList(), sdLocal, u"Local", LocalTable);
    UpdateSyncroFromOrvTable(SyncItemList(), sdRemote, u"Remote", RemoteTable);
    // The pairing below relies on this order. MergeIdenticalRecords sets the default actions, so
    // it comes last and sees the stamps and the list as the pairing leaves them.
    SyncItemList()->SortByNumberID();
    MatchAndMergeCloseNewRecords();
    MergeIdenticalRecords();
}

// Joins a new local record with a new remote one under the remote key. If local 57 matches remote
// 80, the local record is re-keyed to 80, item 57 is dropped, the records are merged and item 80
// gets a remote stamp of 0. Without merge fields all records would share one empty key, so such
// tables are passed over.
void TOrvTableSync::MatchAndMergeCloseNewRecords()
{
    if (LocalTable->GetMergeFields()->Count() == 0)
        return;
    TSyncItemList& List = *SyncItemList();
    std::vector<Integer> LocalKeys, RemoteKeys;
    // The latest moment the state knows both sides were alike; 0 before a first run.
    TDateTime LastRun = 0;
    for (int I = 0; I < List.Count(); ++I) {
        const TSyncItem& Item = *List.GetSyncItem(I);
        LastRun = std::max({LastRun, Item.GetLastSync(sdLocal), Item.GetLastSync(sdRemote)});
        // An item synced before that is now on one side alone means a deletion on the other side,
        // not a new record.
        if (Item.WasPreviouslySynced())
            continue;
        const bool Local = Item.GetTimeStamp(sdLocal) != 0, Remote = Item.GetTimeStamp(sdRemote) != 0;
        if (Local && !Remote)
            LocalKeys.push_back(Item.NumberID());
        else if (Remote && !Local)
            RemoteKeys.push_back(Item.NumberID());
    }
    // The list is sorted with the largest keys first; pairing goes in table-key order.
    std::reverse(LocalKeys.begin(), LocalKeys.end());
    std::reverse(RemoteKeys.begin(), RemoteKeys.end());
    const TKeyPairs Pairs = CheckForMerge(LocalKeys, RemoteKeys, LastRun);
    if (Pairs.empty())
        return;
    BeginBar(u"Reindexing...", 0);
    try {
        // Every pair is re-keyed before the first is merged, so that the loop below finds both
        // records of a pair under RemoteKey.
        ReIndex(Pairs);
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
    BeginBar(u"Merging records...", static_cast<Integer>(Pairs.size()));
    try {
        for (const auto& [LocalKey, RemoteKey] : Pairs) {
            StepBar();
            if (LocalKey != RemoteKey)
                if (const int Old = List.IndexOfNumberID(LocalKey); Old >= 0)
                    List.Delete(Old);
            Position(LocalTable, RemoteKey);
            Position(RemoteTable, RemoteKey);
            MergeRecordFavorLocal(LocalTable, RemoteTable, RemoteKey);
            // Present on the remote side only until now: with both stamps 0
            // the item leaves this run, and the next finds two equal records.
            TSyncItem* Item = List.GetSyncItem(List.IndexOfNumberID(RemoteKey));
            Item->SetTimeStampExact(sdRemote, Item->GetTimeStamp(sdLocal));
        }
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
}

namespace {

// The merge fields' texts of the table's current record, as one key.
WideString MergeKey(TOrvSyncableTable* Table)
{
    WideString Key;
    TOrvStringList* Fields = Table->GetMergeFields();
    for (int I = 0; I < Fields->Count(); ++I) {
        Key += Table->FieldByName(Fields->Get(I))->GetAsString();
        // Closing each text with a separator keeps neighbouring fields apart: "ab", "c" and "a",
        // "bc" would otherwise give the same key.
        Key += u'\x1F';
    }
    return Key;
}

} // namespace

// Files the remote records by merge key, then lets the local ones, in key order, take the first
// candidate whose stamp allows it. With equal records local 10, 11 and remote 20, 21 on a first
// run, the pairs are (10, 20) and (11, 21); a third equal local record would stay unpaired.
TOrvTableSync::TKeyPairs TOrvTableSync::CheckForMerge(const std::vector<Integer>& LocalKeys,
                                                     const std::vector<Integer>& RemoteKeys, TDateTime LastRun)
{
    TKeyPairs Pairs;
    if (LocalKeys.empty() || RemoteKeys.empty())
        return Pairs;
    // Records created apart on both sides since the last run are two things
    // that happen to look alike (two equal gifts are two gifts); only a
    // record that one side held already can be the other's copy.
    auto MayMerge = [LastRun](TDateTime LocalStamp, TDateTime RemoteStamp) {
        // With a LastRun of 45420, stamps 45425 and 45410 may merge, because one record is older
        // than that run; 45425 and 45430 may not. A LastRun of 0 lets any two stamps through.
        return LastRun == 0 || std::min(LocalStamp, RemoteStamp) <= LastRun;
    };
    BeginBar(u"Checking for merge [" + LocalTable->GetTableTypeStr(true) + u"]",
             static_cast<Integer>(LocalKeys.size() + RemoteKeys.size()));
    try {
        // Remote keys by their merge values, in key order; each is taken once.
        std::map<WideString, std::deque<std::pair<Integer, TDateTime>>> Remote;
        for (Integer Key : RemoteKeys) {
            StepBar();
            Position(RemoteTable, Key);
            RemoteTable->ForceID(Key);
            Remote[MergeKey(RemoteTable)].emplace_back(Key, RemoteTable->GetQLastEdit());
        }
        for (Integer Key : LocalKeys) {
            StepBar();
            Position(LocalTable, Key);
            LocalTable->ForceID(Key);
            const auto Found = Remote.find(MergeKey(LocalTable));
            if (Found == Remote.end())
                continue;
            const TDateTime Stamp = LocalTable->GetQLastEdit();
            auto& Candidates = Found->second;
            const auto Match = std::find_if(Candidates.begin(), Candidates.end(),
                                            [&](const auto& Candidate) { return MayMerge(Stamp, Candidate.second); });
            if (Match == Candidates.end())
                continue;
            Pairs.emplace_back(Key, Match->first);
            Candidates.erase(Match);
        }
    } catch (const EAbort&) {
        // Cancelled: the pairs found so far are merged.
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
    return Pairs;
}

// Changes keys in the local table only. Remember has to follow ReKeyRecord, as it reads the
// bookmark from the cursor; without it Position would not know the record under its new key when
// the merge asks for it.
void TOrvTableSync::ReIndex(const TKeyPairs& Pairs)
{
    for (const auto& [LocalKey, RemoteKey] : Pairs)
        if (LocalKey != RemoteKey) {
            Position(LocalTable, LocalKey);
            ReKeyRecord(LocalTable, LocalKey, RemoteKey);
            Forget(LocalTable, LocalKey);
            Remember(LocalTable, RemoteKey);
        }
}

void TOrvTableSync::MergeIdenticalRecords()
{
    TSyncItemList& List = *SyncItemList();
    // The filter below and the choice of the side to restamp both read Action, so the defaults
    // must be set first.
    List.SetDefaultActions();
    std::vector<Integer> Keys;
    for (int I = 0; I < List.Count(); ++I) {
        const TSyncItem& Item = *List.GetSyncItem(I);
        if (Item.GetTimeStamp(sdLocal) != 0 && Item.GetTimeStamp(sdRemote) != 0 &&
            (Item.Action == saSkip || Item.Action == saReplaceLocal || Item.Action == saReplaceRemote))
            Keys.push_back(Item.NumberID());
    }
    BeginBar(u"Checking for unchanged records...", static_cast<Integer>(Keys.size()));
    try {
        for (Integer Key : Keys) {
            StepBar();
            Position(LocalTable, Key);
            Position(RemoteTable, Key);
            if (!RecordIsIdentical(LocalTable, RemoteTable, Key))
                continue;
            TSyncItem* Item = List.GetSyncItem(List.IndexOfNumberID(Key));
            const TDateTime LocalStamp = LocalTable->GetQLastEdit(), RemoteStamp = RemoteTable->GetQLastEdit();
            // The later stamp becomes the earlier one.
            TOrvSyncableTable* Later = RemoteTable;
            TSyncSide Side = sdRemote;
            TDateTime Earlier = LocalStamp;
            // With a replace action, the side that would be copied from gives up its stamp. A skip
            // leaves the choice to the stamps: with local 45432 and remote 45430, the local record
            // goes back to 45430.
            if (Item->Action == saReplaceRemote || (Item->Action == saSkip && LocalStamp > RemoteStamp)) {
                Later = LocalTable;
                Side = sdLocal;
                Earlier = RemoteStamp;
            }
            Later->Edit();
            PostChange(Later, [&] { Later->SetQLastEdit(Earlier); });
            // Read back from the table, so that the item holds the stamp as the table returns it,
            // not as it was handed in.
            Item->SetTimeStampExact(Side, Later->GetQLastEdit());
        }
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
}

void TOrvTableSync::DoActions()
{
    // Each lock has its own try: if locking the remote table fails, the local one alone is
    // unlocked. Otherwise both are released in reverse order, on success and on failure.
    LocalTable->LockUpdate();
    try {
        RemoteTable->LockUpdate();
        try {
            TSynchronizer::DoActions();
        } catch (...) {
            RemoteTable->UnlockUpdate();
            throw;
        }
        RemoteTable->UnlockUpdate();
    } catch (...) {
        LocalTable->UnlockUpdate();
        throw;
    }
    LocalTable->UnlockUpdate();
}

// Moves to the record on the sides that have it, performs the action, then gives the written side
// the stamp of its source. After a local record stamped 45430 is copied, both stamps read 45430,
// so the copy does not count as a change.
void TOrvTableSync::DoActionFor(int Index)
{
    TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const Integer ID = Item.NumberID();
    if (Item.GetTimeStamp(sdLocal) != 0)
        Position(LocalTable, ID);
    if (Item.GetTimeStamp(sdRemote) != 0)
        Position(RemoteTable, ID);
    switch (Item.Action) {
    case saCreateRemote:
        CreateRecord(LocalTable, RemoteTable, ID);
        Remember(RemoteTable, ID);
        Item.SetTimeStampExact(sdRemote, Item.GetTimeStamp(sdLocal));
        break;
    case saReplaceRemote:
        CopyRecord(LocalTable, RemoteTable, ID);
        Item.SetTimeStampExact(sdRemote, Item.GetTimeStamp(sdLocal));
        break;
    case saCreateLocal:
        CreateRecord(RemoteTable, LocalTable, ID);
        Remember(LocalTable, ID);
        Item.SetTimeStampExact(sdLocal, Item.GetTimeStamp(sdRemote));
        break;
    case saReplaceLocal:
        CopyRecord(RemoteTable, LocalTable, ID);
        Item.SetTimeStampExact(sdLocal, Item.GetTimeStamp(sdRemote));
        break;
    case saDeleteLocal:
        DeleteRecord(LocalTable, ID);
        Forget(LocalTable, ID);
        Item.SetTimeStampExact(sdLocal, 0);
        break;
    case saDeleteRemote:
        DeleteRecord(RemoteTable, ID);
        Forget(RemoteTable, ID);
        Item.SetTimeStampExact(sdRemote, 0);
        break;
    // A skipped item leaves both tables and both stamps as they are.
    default:
        break;
    }
}

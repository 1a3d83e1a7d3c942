// The address-book synchronisation engine (see EasyOutlookSync.h).
#include "EasyOutlookSync.h"

#include "Clock.h"
#include "IntegerText.h"
#include "DateTimeText.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvTableSyncUtil.h"
#include "OrvOutlookSyncUtil.h"
#include "UnicodeText.h"
#include "ZelConnection.h"
#include "ZelTable.h"

#include <cmath>

namespace {

// One microsecond expressed in days, since a day has 86400000000 of them.
constexpr TDateTime LocalTolerance = 1.0 / 86400000000.0;
// A tenth of a second in days: 86400 / 864000 = 0.1.
constexpr TDateTime RemoteTolerance = 1.0 / 864000.0;
// This is 0.08 second in days. Keep it below RemoteTolerance, so that an item whose save settled
// within it also lies within the remote tolerance of its recorded stamp.
constexpr TDateTime SettledDifference = 0.08 / 86400.0;

// Reads a record id kept as text. Text such as "12.0" gives 12; empty or non-numeric text makes
// std::stod throw and comes back as 0, which UpdateSyncListByOrvID takes as no link.
Integer IntOf(const WideString& Text)
{
    try {
        return static_cast<Integer>(std::llround(std::stod(Utf16ToUtf8(Text))));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TEasyOutlookSync::TEasyOutlookSync(TComponent* AOwner)
    : TComponent(AOwner), FSyncItemList(std::make_unique<TSyncItemList>()),
      FConflictReconIDs(std::make_unique<TOrvIntegerList>()), FReconIDs(std::make_unique<TOrvIntegerList>())
{
    FSyncItemList->SetTolerance(sdLocal, LocalTolerance);
    FSyncItemList->SetTolerance(sdRemote, RemoteTolerance);
    FMatchedIDs.SetSorted(true);
}

TEasyOutlookSync::~TEasyOutlookSync() = default;

// Must run before UpdateSyncList, because it resolves the folder and builds the property names the
// analysis reads. Matches and pending writes left from an earlier run are dropped here, so they
// cannot reach the newly chosen folder.
void TEasyOutlookSync::PrepareSettings(TOrvZelTable* ATable, const std::vector<TMapiRoot>& Roots,
                                       const WideString& AFolderPath, const std::vector<Integer>& IDs)
{
    Table = ATable;
    FolderPath = AFolderPath;
    RestrictIDs = IDs;
    FSyncItemList->Clear();
    // The three forwarders look up the engine's own events at the time of each call. A handler may
    // therefore be set, replaced or cleared after this method has run, and an empty one is
    // skipped.
    FSyncItemList->BeginBarEvent = [this](const WideString& Caption, Integer Count) {
        if (BeginBarEvent)
            BeginBarEvent(Caption, Count);
    };
    FSyncItemList->StepBarEvent = [this] {
        if (StepBarEvent)
            StepBarEvent();
    };
    FSyncItemList->EndBarEvent = [this] {
        if (EndBarEvent)
            EndBarEvent();
    };
    FMatchedIDs.Clear();
    FMatchObjects.clear();
    FPendingWrites.clear();
    try {
        FFolder = FolderFromPath(Roots, FolderPath);
    } catch (const EMapiStoreError&) {
        throw EOrvGeneralError(u"Could not find Outlook folder: " + FolderPath);
    }
    if (FolderItemKind(FFolder, ItemKind()) != ItemKind())
        throw EOrvGeneralError(u"Outlook folder \"" + FolderPath + u"\" contains wrong type of items.");
    // The database id goes into the property names, so these four must be rebuilt whenever the
    // table belongs to another database.
    const Integer DBID = Table->GetConnection()->GetDBID();
    IDPropName = GetUserPropNameFor_OrvID(DBID);
    LastSyncLocalPropName = GetUserPropNameFor_LastSyncLocal(DBID);
    LastSyncRemotePropName = GetUserPropNameFor_LastSyncRemote(DBID);
    NotIDsPropName = GetUserPropNameFor_NotIDs(DBID);
}

// Attaches a store item to the list entry of its record. It returns false, with nothing changed,
// for id 0, for an id already taken by an earlier item and for a record absent from the list. Of
// two items carrying the same id the first one listed wins, and the second goes on to matching by
// content.
bool TEasyOutlookSync::UpdateSyncListByOrvID(Integer ID, const WideString& EntryID, TDateTime Stamp,
                                             TDateTime LastSyncLocal, TDateTime LastSyncRemote)
{
    if (ID == 0 || FMatchedIDs.IndexOf(ID) >= 0)
        return false;
    const int Index = FSyncItemList->IndexOfNumberID(ID);
    if (Index < 0)
        return false;
    TSyncItem* Item = FSyncItemList->GetSyncItem(Index);
    Item->UpdateStringID(EntryID);
    // The two stamps only mean something as a pair. If one is missing, as with a local stamp of
    // 45000.5 and a remote one of 0, both become 0 and the pair counts as never synchronised.
    if (LastSyncLocal == 0 || LastSyncRemote == 0)
        LastSyncLocal = LastSyncRemote = 0;
    Item->UpdateLastSync(LastSyncLocal, LastSyncRemote);
    FSyncItemList->UpdateTimeStampForNumberID(sdRemote, ID, Stamp);
    FMatchedIDs.Add(ID);
    return true;
}

// On success the match object is destroyed, so the caller must not use Match afterwards, and a
// loop over FMatchObjects must allow for the removal. On false the object stays in the list, with
// LocalID already set.
bool TEasyOutlookSync::UpdateSyncListByMatchObject(TMatchObject* Match, Integer LocalID)
{
    Match->LocalID = LocalID;
    if (!UpdateSyncListByOrvID(LocalID, Match->EntryID, Match->Stamp, 0, 0))
        return false;
    // Queue the write before the erase below, which frees the strings copied here.
    FPendingWrites.push_back({Match->EntryID, LocalID, Match->NewNotIDs});
    std::erase_if(FMatchObjects, [Match](const std::unique_ptr<TMatchObject>& M) { return M.get() == Match; });
    return true;
}

void TEasyOutlookSync::UpdateSyncList()
{
    // Local pass.
    UpdateSyncroFromOrvTable(FSyncItemList.get(), sdLocal, u"OrvZel", Table);
    // The remote pass looks records up by their number, so the list is put in that order first.
    FSyncItemList->SortByNumberID();

    // Remote pass.
    const std::vector<TMapiItemFile> Files = ListItemFiles(FFolder);
    FSyncItemList->DoBeginBar(u"Analyzing Outlook Folder...", static_cast<Integer>(Files.size()));
    for (const TMapiItemFile& File : Files) {
        // The step stays outside the try block. An abort raised by the progress handler then ends
        // the whole analysis instead of being recorded as a file that could not be opened.
        FSyncItemList->DoStepBar();
        std::unique_ptr<TMapiItem> Item;
        try {
            Item = OpenListedItem(File);
        } catch (const Exception& E) {
            // A damaged file is named to the user and left as it is.
            FUnopenableItems.push_back(File.FileName + u" (" + E.Message() + u")");
            continue;
        }
        // Items of another message class are passed over entirely: they are neither linked nor
        // offered for import.
        if (!MsgClassMatches(MsgClass(), Item->Get(u"MessageClass")))
            continue;
        const Integer ID = IntOf(Item->GetUserProperty(IDPropName));
        const TDateTime LastSyncLocal = OutlookStrToDateTime(Item->GetUserProperty(LastSyncLocalPropName));
        const TDateTime LastSyncRemote = OutlookStrToDateTime(Item->GetUserProperty(LastSyncRemotePropName));
        // An item without a usable link is kept as a match object, with what the later steps need
        // copied out of it, because the item itself is closed at the end of each turn.
        if (!UpdateSyncListByOrvID(ID, Item->EntryID(), Item->LastModificationTime(), LastSyncLocal, LastSyncRemote)) {
            std::unique_ptr<TMatchObject> Match = CreateMatchObject(*Item);
            Match->EntryID = Item->EntryID();
            Match->Stamp = Item->LastModificationTime();
            Match->NotIDs = Item->GetUserProperty(NotIDsPropName);
            Match->Categories = Item->Get(u"Categories");
            FMatchObjects.push_back(std::move(Match));
        }
    }
    FSyncItemList->DoEndBar();

    if (!FUnopenableItems.empty()) {
        WideString Text = u"The following items could not be opened.  Please open Outlook and manually check them.";
        Text += u"\r\n\r\n";
        for (const WideString& Name : FUnopenableItems)
            Text += CleanCaption(Name) + u"\r\n";
        WideShowMessage(Text);
    }

    // Successful matches leave FMatchObjects through UpdateSyncListByMatchObject, which is why
    // emptiness is tested again below.
    if (!FMatchObjects.empty())
        TryToMatchRemainingItems();

    if (!FMatchObjects.empty()) {
        GenerateDisplayNamesForMatchObjects();
        FSyncItemList->SortByStringID();
        for (auto It = FMatchObjects.rbegin(); It != FMatchObjects.rend(); ++It) {
            TMatchObject& Match = **It;
            // A LocalID of 0 tells WritePendingProperties to store only the refusals and leave the
            // item's id property alone.
            if (!Match.NewNotIDs.empty())
                FPendingWrites.push_back({Match.EntryID, 0, Match.NewNotIDs});
            const int Index = FSyncItemList->UpdateTimeStampForStringID(sdRemote, Match.EntryID, Match.Stamp);
            TSyncItem* Item = FSyncItemList->GetSyncItem(Index);
            Item->Description = Match.DisplayName;
            Item->RemoteCategories = Match.Categories;
        }
    }

    // Default actions depend on the stamps of both sides, so this has to follow both passes and
    // the matching.
    FSyncItemList->SetDefaultActions();

    // With a restricted run, entries outside the given ids lose their action after the defaults
    // are set; doing it earlier would let SetDefaultActions run over the result.
    if (!RestrictIDs.empty()) {
        for (int I = 0; I < FSyncItemList->Count(); ++I) {
            TSyncItem* Item = FSyncItemList->GetSyncItem(I);
            if (std::find(RestrictIDs.begin(), RestrictIDs.end(), Item->NumberID()) == RestrictIDs.end()) {
                Item->Action = saNone;
                continue;
            }
            // An address-book edit since the last sync is never overwritten
            // unseen: it stays (or becomes) a conflict for the review.
            if (Item->GetTimeStampSet() == (SyncSideBit(sdLocal) | SyncSideBit(sdRemote)) &&
                Item->Action == saReplaceLocal)
                Item->Action = saSkip;
        }
    }
    // Creations are left out here because the wizard offers them on pages of their own; DoActions
    // rebuilds the lists with them included.
    UpdateReconIDs(false);
}

// Collects positions in FSyncItemList, not record ids, so sorting the list makes both results
// stale. For the actions saSkip, saCreateLocal, saReplaceRemote, saNone at positions 0 to 3,
// FReconIDs gets 0 and 2, or 0, 1 and 2 with IncludeCreates, and FConflictReconIDs gets 0.
void TEasyOutlookSync::UpdateReconIDs(bool IncludeCreates)
{
    FReconIDs->Clear();
    FConflictReconIDs->Clear();
    for (int I = 0; I < FSyncItemList->Count(); ++I) {
        switch (FSyncItemList->GetSyncItem(I)->Action) {
        case saSkip:
            FReconIDs->Add(I);
            FConflictReconIDs->Add(I);
            break;
        case saCreateLocal:
        case saCreateRemote:
            if (IncludeCreates)
                FReconIDs->Add(I);
            break;
        case saReplaceLocal:
        case saReplaceRemote:
            FReconIDs->Add(I);
            break;
        default:
            break;
        }
    }
}

std::unique_ptr<TMapiItem> TEasyOutlookSync::OpenItemByEntryID(const WideString& EntryID)
{
    try {
        return OpenItem(EntryIDToFileName(EntryID));
    } catch (const EMapiStoreError&) {
        throw EOrvInternalError(u"Outlook Item not found.");
    }
}

// Runs ahead of the per-item error handling in DoActions, so a failure here ends the run before
// any record has been copied. The queue is emptied only once every write has succeeded.
void TEasyOutlookSync::WritePendingProperties()
{
    for (const TPendingWrite& Write : FPendingWrites) {
        std::unique_ptr<TMapiItem> Item = OpenItemByEntryID(Write.EntryID);
        if (Write.LocalID != 0)
            Item->SetUserProperty(IDPropName, olUserNumber, IntToStr(Write.LocalID));
        if (!Write.NotIDs.empty())
            Item->SetUserProperty(NotIDsPropName, olUserText, Write.NotIDs);
        Item->Save();
        // The item's new time is the store's own doing, not a change to review.
        const int Index = FSyncItemList->IndexOfStringID(Write.EntryID);
        if (Index >= 0)
            FSyncItemList->GetSyncItem(Index)->SetTimeStampExact(sdRemote, Item->LastModificationTime());
    }
    FPendingWrites.clear();
}

int TEasyOutlookSync::RememberSyncAndSaveOutlookItem(TMapiItem& Item)
{
    // The stamp comes from the table's current record, so the caller must already have moved the
    // table to the record being synchronised.
    Item.SetUserProperty(LastSyncLocalPropName, olUserText, DateTimeToOutlookStr(Table->GetQLastEdit()));
    int Saves = 0;
    // The stamp lies inside the item, so it must be written before the save that decides the
    // modification time. Each round guesses that time and corrects ClockOffset by the error. If
    // the store runs 2 seconds ahead, the first Diff is 2 seconds, the second guess lands close
    // and the loop ends after two saves. The offset is kept for the next item, and after ten tries
    // the last save stands without an error.
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        const TDateTime Expected = Now() + ClockOffset;
        Item.SetUserProperty(LastSyncRemotePropName, olUserText, DateTimeToOutlookStr(Expected));
        Item.Save();
        ++Saves;
        const TDateTime Diff = Item.LastModificationTime() - Expected;
        ClockOffset += Diff;
        if (std::fabs(Diff) < SettledDifference)
            break;
    }
    return Saves;
}

void TEasyOutlookSync::DoActions(const std::function<void(const WideString&)>& OnItem)
{
    // The order matters: the sort moves entries, so the positions in FReconIDs are rebuilt only
    // after it.
    FSyncItemList->SortByStringID();
    WritePendingProperties();
    UpdateReconIDs(true);
    FSyncItemList->DoBeginBar(u"Synchronizing...", FReconIDs->Count());
    TOrvZelConnection* Connection = Table->GetConnection();
    const TZelChannel Channel = Table->GetZelDataChangeType();
    Connection->LockUpdate(Channel);
    // A search by key walks the table; one walk here finds every record at once.
    FRecordBookmarks.clear();
    // If an id occurs twice, emplace keeps the bookmark of the first record met.
    for (Table->First(); !Table->Eof(); Table->Next())
        FRecordBookmarks.emplace(Table->GetQID(), Table->Bookmark());
    try {
        for (int R = 0; R < FReconIDs->Count(); ++R) {
            FSyncItemList->DoStepBar();
            const int Index = FReconIDs->Get(R);
            TSyncItem* Item = FSyncItemList->GetSyncItem(Index);
            // Conflicts left at saSkip are also in FReconIDs; they advance the bar but do nothing.
            if (!Item->IsRealSyncAction())
                continue;
            if (OnItem)
                OnItem(Item->Description);
            try {
                DoActionFor(Index);
            } catch (const EAbort&) {
                // Cancelling must pass straight through; the handler below would turn it into a
                // question about skipping one item.
                throw;
            } catch (const Exception& E) {
                // A record left half edited has to be dropped before the table moves on to the
                // next item.
                if (Table->State() == dsEdit || Table->State() == dsInsert)
                    Table->Cancel();
                const WideString Question = u"Error with: " + Item->Description + u"\r\n\r\n" + E.Message() +
                                            u"\r\n\r\nWould you like to skip this item and continue?";
                if (WideMessageDlg(Question, mtError, mbYesNo, 0) != mrYes)
                    Abort();
            }
        }
    } catch (...) {
        // The bar and the update lock are released on this path as well, whether the cause is a
        // cancel or a refusal to continue.
        FSyncItemList->DoEndBar();
        Connection->UnlockUpdate(Channel, nullptr);
        throw;
    }
    FSyncItemList->DoEndBar();
    Connection->UnlockUpdate(Channel, nullptr);
}

void TEasyOutlookSync::DoActionFor(int Index)
{
    TSyncItem* SyncItem = FSyncItemList->GetSyncItem(Index);
    switch (SyncItem->Action) {
    case saCreateRemote:
    case saReplaceRemote: {
        std::unique_ptr<TMapiItem> Item =
            SyncItem->Action == saCreateRemote ? NewItem() : OpenItemByEntryID(SyncItem->StringID());
        // A new item has no link yet; a replaced one got its id in an earlier run or from
        // WritePendingProperties.
        if (SyncItem->Action == saCreateRemote)
            Item->SetUserProperty(IDPropName, olUserNumber, IntToStr(SyncItem->NumberID()));
        // Both calls below read the table's current record, so the move comes first.
        GotoRecord(SyncItem->NumberID());
        CopyOrvTableToOutlook(*Item);
        RememberSyncAndSaveOutlookItem(*Item);
        break;
    }
    case saCreateLocal:
    case saReplaceLocal: {
        // The item is opened before the table enters insert or edit state, so a missing item
        // leaves no record half changed.
        std::unique_ptr<TMapiItem> Item = OpenItemByEntryID(SyncItem->StringID());
        if (SyncItem->Action == saCreateLocal) {
            Table->Append();
            Item->SetUserProperty(IDPropName, olUserNumber, IntToStr(Table->GetQID()));
        } else {
            GotoRecord(SyncItem->NumberID());
            Table->Edit();
        }
        CopyOutlookToOrvTable(*Item);
        // Saving before Post means that a failed save raises while the record is still being
        // edited, and DoActions can cancel it.
        RememberSyncAndSaveOutlookItem(*Item);
        Table->Post();
        break;
    }
    default:
        break;
    }
}

// Ids without a bookmark, as when DoActionFor is called before DoActions has gathered them, fall
// back to ForceID. A bookmark's result is checked too, since it may no longer lead to the same
// record.
void TEasyOutlookSync::GotoRecord(Integer ID)
{
    const auto Found = FRecordBookmarks.find(ID);
    if (Found == FRecordBookmarks.end()) {
        Table->ForceID(ID);
        return;
    }
    Table->GotoBookmark(Found->second);
    if (Table->GetQID() != ID)
        Table->ForceID(ID);
}

WideString TEasyOutlookSync::GetItemName(int Index)
{
    const WideString& Description = FSyncItemList->GetSyncItem(Index)->Description;
    return Description.empty() ? WideString(u"???") : Description;
}

WideString TEasyOutlookSync::GetLocalPath(int)
{
    return u"OrvZel";
}

WideString TEasyOutlookSync::GetRemotePath(int)
{
    return u"Outlook";
}

void TEasyOutlookSync::DisplayItem(int Index)
{
    const TSyncItem* Item = FSyncItemList->GetSyncItem(Index);
    const TDateTime Stamp = Item->GetTimeStamp(sdRemote), LastSync = Item->GetLastSync(sdRemote);
    // Stamps are in days, so the factor 86400000 gives milliseconds; the sign is dropped. For an
    // item never synchronised LastSync is 0 and the figure is the whole stamp.
    WideShowMessage(u"Outlook TimeStamp: " + DateTimeToStr(Stamp) + u"\r\n\r\nOutlook LastSync: " +
                    DateTimeToStr(LastSync) + u"\r\n\r\nMilliseconds Diff: " +
                    IntToStr(std::llround(std::fabs(Stamp - LastSync) * 86400000.0)));
}

// The folder synchronizers.
#include "FileSynchronizer.h"

#include "CopyProgressForm.h"

#include "OrvQVRegistry.h"
#include "OrvWindows.h"
#include "ShlObj.h"
#include "OrvQVUtils.h"
#include "OrvSyncUtils.h"
#include "OrvSysUtils.h"
#include "SynchronizerList.h"
#include "SyncFiles.h"
#include "UnicodeText.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>

#include <algorithm>

// ---- TDOSSynchronizer ---------------------------------------------------------------------

const TClassInfo& TDOSSynchronizer::StaticClassInfo()
{
    // Built on the first call and shared by later ones. It starts from the parent's class info, so
    // the entries listed here add to the inherited ones.
    static const TClassInfo Info =
        TClassInfoBuilder<TDOSSynchronizer>(u"TDOSSynchronizer", &TSynchronizer::StaticClassInfo())
            .Field(u"LocalPathEdit", &TDOSSynchronizer::LocalPathEdit)
            .Field(u"RemotePathEdit", &TDOSSynchronizer::RemotePathEdit)
            .Method(u"LocalPathBtnClick", &TDOSSynchronizer::LocalPathBtnClick)
            .Method(u"RemotePathBtnClick", &TDOSSynchronizer::RemotePathBtnClick)
            .Build();
    return Info;
}

void TDOSSynchronizer::ReadValues()
{
    LocalPathEdit->SetText(FLocalPath);
    RemotePathEdit->SetText(FRemotePath);
}

// Both folders are checked before either is stored, so an exception leaves FLocalPath and
// FRemotePath exactly as they were and the dialog's text is not half applied.
void TDOSSynchronizer::ApplyValues()
{
    for (TOrvEdit* Edit : {LocalPathEdit, RemotePathEdit})
        if (!WideDirectoryExists(Edit->Text()))
            throw EOrvGeneralError(Edit->Text() + u" doesn't exist.");
    CheckFoldersApart(LocalPathEdit->Text(), RemotePathEdit->Text());
    SetLocalPath(LocalPathEdit->Text());
    SetRemotePath(RemotePathEdit->Text());
}

namespace {

// Lets the user pick a folder and writes its path into Edit. Cancelling, or choosing an entry that
// has no file system path, leaves the text untouched.
void BrowseInto(TOrvEdit* Edit, const WideString& Title)
{
    BROWSEINFOW Info;
    Info.lpszTitle = Title.c_str();
    const PIDLIST_ABSOLUTE Chosen = Orv_SHBrowseForFolderW(&Info);
    if (!Chosen)
        return;
    WideChar Path[MAX_PATH] = {};
    if (Orv_SHGetPathFromIDListW(Chosen, Path))
        Edit->SetText(Path);
    // The shell hands over ownership of the ID list, so it is freed here whether or not it could
    // be turned into a path.
    ILFree(Chosen);
}

} // namespace

void TDOSSynchronizer::LocalPathBtnClick(TObject*) { BrowseInto(LocalPathEdit, u"Select Local Path"); }
void TDOSSynchronizer::RemotePathBtnClick(TObject*) { BrowseInto(RemotePathEdit, u"Select Remote Path"); }

// The dialog, the registry and the file synchronizer's folder pass all store their paths through
// these two setters, so every root has been through MakePath before BuildPath joins names to it.
void TDOSSynchronizer::SetLocalPath(const WideString& Value) { FLocalPath = MakePath(Value); }
void TDOSSynchronizer::SetRemotePath(const WideString& Value) { FRemotePath = MakePath(Value); }

void TDOSSynchronizer::LoadFromRegistry(TOrvRegistryQV& Registry)
{
    TSynchronizer::LoadFromRegistry(Registry);
    SetLocalPath(Registry.ReadString(u"LocalPath"));
    SetRemotePath(Registry.ReadString(u"RemotePath"));
}

void TDOSSynchronizer::SaveToRegistry(TOrvRegistryQV& Registry)
{
    TSynchronizer::SaveToRegistry(Registry);
    Registry.WriteString(u"LocalPath", FLocalPath);
    Registry.WriteString(u"RemotePath", FRemotePath);
}

// Joins the settings that decide what a run compares. The line break after each part keeps the
// boundaries visible: folders "ab" and "c" give a different text from "a" and "bc".
WideString TDOSSynchronizer::SettingsFingerprint()
{
    return ClassInfo().Name() + u'\n' + SyncItemListFileName + u'\n' + FLocalPath + u'\n' + FRemotePath + u'\n';
}

// Kind selects the text: 0 the type of item, 1 the local root, 2 the remote root, 3 the single
// file's name, which is empty when whole folders are synchronized. Other numbers give an empty
// string.
WideString TDOSSynchronizer::GetDisplayText(int Kind)
{
    switch (Kind) {
    case 0:
        return u"Files";
    case 1:
        return FLocalPath;
    case 2:
        return FRemotePath;
    case 3:
        return SingleFileName;
    default:
        return WideString();
    }
}

// A string ID is a path relative to the root, so it may name subfolders. For "Docs/a.txt" this
// gives "a.txt", while GetLocalPath and GetRemotePath give the folder part under their own root.
WideString TDOSSynchronizer::GetItemName(int Index)
{
    return WideExtractFileName(BuildPath(FLocalPath, SyncItemList()->GetSyncItem(Index)->StringID()));
}

WideString TDOSSynchronizer::GetLocalPath(int Index)
{
    return WideExtractFilePath(BuildPath(FLocalPath, SyncItemList()->GetSyncItem(Index)->StringID()));
}

WideString TDOSSynchronizer::GetRemotePath(int Index)
{
    return WideExtractFilePath(BuildPath(FRemotePath, SyncItemList()->GetSyncItem(Index)->StringID()));
}

// Takes the icon from the local file when there is one, otherwise from the remote one. The result
// is the synchronizer's own FIcon, reused by the next call: the caller must neither free it nor
// expect it to keep its picture.
TGraphic* TDOSSynchronizer::GetIcon(int Index)
{
    const TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const WideString Root = Item.GetTimeStamp(sdLocal) != 0 ? FLocalPath
                            : Item.GetTimeStamp(sdRemote) != 0 ? FRemotePath
                                                                : WideString();
    if (!Root.empty()) {
        Word IconIndex = 0;
        if (HBITMAP Icon = Orv_ExtractAssociatedIconW(HInstance, BuildPath(Root, Item.StringID()), IconIndex))
            FIcon->Bitmap().SetHandle(Icon);
    }
    return FIcon->Bitmap().Empty() ? nullptr : FIcon.get();
}

// Looks the key up in ByKey, which holds positions in Scan.Reports. The pointer leads into that
// vector, so it dies when the scan is changed or when LockReplStore or UnlockReplStore replaces
// the side.
const TTimeStampReport* TDOSSynchronizer::TScannedSide::Find(const WideString& Key) const
{
    const auto Found = ByKey.find(Key);
    return Found == ByKey.end() ? nullptr : &Scan.Reports[Found->second];
}

// True when the entry itself or a folder above it was left alone by the scan. For "A/B/C.TXT" the
// loop tries "A" and "A/B", and the last line tries the whole key. Key must be in upper case, as
// the stored keys are.
bool TDOSSynchronizer::TScannedSide::LeftAlone(const WideString& Key) const
{
    if (LeftAloneKeys.empty())
        return false;
    for (std::size_t Slash = Key.find(u'/'); Slash != WideString::npos; Slash = Key.find(u'/', Slash + 1))
        if (LeftAloneKeys.contains(Key.substr(0, Slash)))
            return true;
    return LeftAloneKeys.contains(Key);
}

// Starts from empty scans. UpdateAllTimeStamps relies on this, because it adds to ByKey and
// LeftAloneKeys without clearing them first.
void TDOSSynchronizer::LockReplStore()
{
    FLocal = TScannedSide();
    FRemote = TScannedSide();
    FHeldKeys.clear();
    FGrain = {};
}

// Drops the scans, which may be large, but keeps FHeldKeys, so DescribeConflict can still tell a
// held deletion from another conflict until the next lock.
void TDOSSynchronizer::UnlockReplStore()
{
    FLocal = TScannedSide();
    FRemote = TScannedSide();
}

namespace {

// The folder itself, its links resolved, with a trailing "/"; empty when it cannot be resolved.
std::string ResolvedFolder(const WideString& Folder)
{
    // Given a null buffer, realpath allocates the result itself, and it has to be released with
    // free.
    char* Resolved = ::realpath(WideToFileName(Folder).c_str(), nullptr);
    if (!Resolved)
        return {};
    std::string Result = Resolved;
    std::free(Resolved);
    // The trailing "/" makes the prefix test in CheckFoldersApart work on whole names: "/a/b/" is
    // no prefix of "/a/bc/", though "/a/b" is one of "/a/bc".
    return Result.ends_with('/') ? Result : Result + "/";
}

} // namespace

// Throws when one folder contains the other or both are the same folder, since equal paths are
// prefixes of each other. Links are resolved first, so a link into the other tree is caught too.
void CheckFoldersApart(const WideString& LocalFolder, const WideString& RemoteFolder)
{
    const std::string Local = ResolvedFolder(LocalFolder), Remote = ResolvedFolder(RemoteFolder);
    // A folder that cannot be resolved is not judged here; both callers in this unit test first
    // that the folders exist.
    if (Local.empty() || Remote.empty())
        return;
    // Each run would copy the inner folder into itself once more.
    if (Remote.starts_with(Local))
        throw EOrvGeneralError(
            WideFormat(u"%s lies inside %s: the two folders of a pair must lie apart.", {RemoteFolder, LocalFolder}));
    if (Local.starts_with(Remote))
        throw EOrvGeneralError(
            WideFormat(u"%s lies inside %s: the two folders of a pair must lie apart.", {LocalFolder, RemoteFolder}));
}

// Names each root by its device and inode numbers, as "device:inode". The path alone would not
// show that another folder has been mounted or created in its place. A root that cannot be
// examined keeps an empty string.
std::array<std::string, 2> TDOSSynchronizer::StoreIdentities()
{
    std::array<std::string, 2> Identities;
    for (TSyncSide S : {sdLocal, sdRemote}) {
        struct stat Info;
        if (::stat(WideToFileName(Root(S)).c_str(), &Info) == 0)
            Identities[S] = std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino);
    }
    return Identities;
}

// The result of unlink is not looked at: a temporary file that cannot be removed simply stays and
// does not stop the run.
void TDOSSynchronizer::RemoveStaleTemps(TSyncSide S)
{
    // A copy killed part-way leaves its temporary file; it is nobody's file.
    for (const WideString& Temp : Side(S).Scan.StaleTemps)
        ::unlink(WideToFileName(BuildPath(Root(S), Temp)).c_str());
}

// Scans both folders, prepares the lookups and time grains of each side, and then brings the item
// list up to date. The list comes last because its tolerances depend on the grains, and those can
// be known only from the finished scans.
void TDOSSynchronizer::UpdateAllTimeStamps()
{
    if (!WideDirectoryExists(FLocalPath))
        throw EOrvGeneralError(FLocalPath + u" does not exist.");
    if (!WideDirectoryExists(FRemotePath))
        throw EOrvGeneralError(FRemotePath + u" is not available at this time.");
    // ApplyValues made the same check, but paths loaded from the registry did not pass through it,
    // and links may have been redirected since.
    CheckFoldersApart(FLocalPath, FRemotePath);
    CheckStores();
    GetABFileLists(
        FLocal.Scan, FLocalPath, FRemote.Scan, FRemotePath, DoDirectories(), SingleFileName,
        [this](const WideString& Caption, Integer Count) { BeginBar(Caption, Count); }, [this] { EndBar(); });
    for (TSyncSide S : {sdLocal, sdRemote}) {
        TScannedSide& Scanned = Side(S);
        // Folders all get the same stamp, so they compare by presence alone. Their real times
        // change whenever an entry is added or removed and would make nearly every folder look
        // modified.
        if (DoDirectories())
            for (TTimeStampReport& Report : Scanned.Scan.Reports)
                Report.SetTimeStamp(1.0);
        // An empty root where the last run saw items is more likely an
        // unmounted or replaced folder than one the user emptied.
        if (Scanned.Scan.Reports.empty() && Scanned.Scan.Complete && StateHadItems()) {
            // Marking the scan incomplete makes InternalPreviewActions drop the deletions this
            // emptiness would cause on the other side; the problem text added below becomes a
            // warning there.
            Scanned.Scan.Complete = false;
            Scanned.Scan.Problems.push_back(
                WideFormat(u"%s is empty, though it was not at the last run.", {Root(S)}));
        }
        // The index stores positions rather than pointers. Should two reports share a key, emplace
        // keeps the first, and Find returns that one.
        Scanned.ByKey.reserve(Scanned.Scan.Reports.size());
        for (std::size_t I = 0; I < Scanned.Scan.Reports.size(); ++I)
            Scanned.ByKey.emplace(Scanned.Scan.Reports[I].Key, I);
        // Links, special files and overlong names have no report, so without this set they would
        // look like deleted items. The names are put in upper case because LeftAlone compares them
        // with item keys.
        for (const auto* Names : {&Scanned.Scan.Links, &Scanned.Scan.Others, &Scanned.Scan.TooLong})
            for (const WideString& Name : *Names)
                Scanned.LeftAloneKeys.insert(Orv_WideUpperCase(Name));
        RemoveStaleTemps(S);
        // File systems that keep whole or two-second times show it in every file.
        bool Whole = !DoDirectories() && !Scanned.Scan.Reports.empty(), Even = Whole;
        // One file with a fraction of a second clears Whole, and one odd second clears Even. Whole
        // times at seconds 10 and 12 mean a two-second grain; 10 and 11 mean one second.
        for (const TTimeStampReport& Report : Scanned.Scan.Reports) {
            Whole = Whole && Report.MTimeNsec == 0;
            Even = Even && Whole && Report.MTimeSec % 2 == 0;
        }
        // Times are counted in days, so a second is 1/86400. Zero means that no coarse grain was
        // seen, which is also the result for folders and for an empty scan.
        FGrain[S] = Even ? 2.0 / 86400 : Whole ? 1.0 / 86400 : 0;
    }
    TSyncItemList& List = *SyncItemList();
    // The list must report whole-hour shifts as changes, because JudgeWholeHourShifts looks for
    // them among the changed items and decides itself which ones to forgive.
    List.WholeHourShifts = false;
    // A side is compared with its own last synchronisation at its own grain.
    const TDateTime Finest = TSyncItemList().Tolerances[sdLocal];
    // Finest is read from a newly made list, so a tolerance widened for an earlier run does not
    // carry over. A side with two-second times gets at least two seconds, while the other keeps
    // its own finer value.
    for (TSyncSide S : {sdLocal, sdRemote})
        List.SetTolerance(S, std::max(Finest, FGrain[S]));
    UpdateTimeStampReportByStringID(List, sdLocal, FLocal.Scan.Reports, FLocalPath);
    UpdateTimeStampReportByStringID(List, sdRemote, FRemote.Scan.Reports, FRemotePath);
    // Runs after both sides are in the list, since a shift on one side is judged by the state of
    // the other. Folders have constant stamps and cannot shift.
    if (!DoDirectories())
        JudgeWholeHourShifts();
}

namespace {

// Compares the files block by block. A file that cannot be opened or read counts as different, so
// the callers then keep treating the item as changed or in conflict.
bool SameContents(const WideString& A, const WideString& B)
{
    std::ifstream First(WideToFileName(A), std::ios::binary), Second(WideToFileName(B), std::ios::binary);
    if (!First || !Second)
        return false;
    std::vector<char> BufferA(CopyBlockSize), BufferB(CopyBlockSize);
    for (;;) {
        First.read(BufferA.data(), static_cast<std::streamsize>(BufferA.size()));
        Second.read(BufferB.data(), static_cast<std::streamsize>(BufferB.size()));
        // The count is compared as well as the bytes, so files of different length part at the
        // first short block, and the unused rest of the buffers is not compared.
        if (First.gcount() != Second.gcount() ||
            !std::equal(BufferA.begin(), BufferA.begin() + First.gcount(), BufferB.begin()))
            return false;
        // An empty read ends the loop, but a read error also delivers nothing. Only when both
        // streams have reached their end are the files known to be equal.
        if (First.gcount() == 0)
            return First.eof() && Second.eof();
    }
}

} // namespace

// Tells time zone or daylight saving shifts from real edits. The first pass forgives a shift
// common to most of a side; the second compares contents for the shifted items that remain.
// Forgiving means setting the stamp back to that of the last synchronisation.
void TDOSSynchronizer::JudgeWholeHourShifts()
{
    TSyncItemList& List = *SyncItemList();
    // Per side, the items only shifted by whole hours, by the hours.
    std::array<std::map<long, std::vector<TSyncItem*>>, 2> Shifted;
    for (TSyncSide S : {sdLocal, sdRemote}) {
        int SyncedHere = 0, Unchanged = 0;
        for (int I = 0; I < List.Count(); ++I) {
            TSyncItem& Item = *List.GetSyncItem(I);
            const TDateTime Last = Item.GetLastSync(S), Now = Item.GetTimeStamp(S);
            // Without a previous stamp there is nothing to have shifted from, and without a
            // present one the file is gone. Neither says anything about the clock, so both stay
            // out of the count.
            if (Last == 0 || Now == 0)
                continue;
            // Changed files that are not off by whole hours count here but in neither group below,
            // so they weigh against the majority. Shifted ones are grouped by signed hours: a file
            // 1/24 day later goes under 1, one an hour earlier under -1.
            ++SyncedHere;
            if (!Item.ItemChanged(S))
                ++Unchanged;
            else if (HasDifferenceFromTimeZone(Now, Last, Item.GetTolerance(S)))
                Shifted[S][std::lround((Now - Last) * 24)].push_back(&Item);
        }
        // Every file moved by the same hours: the file system or its time zone did, not the user.
        if (Unchanged == 0 && Shifted[S].size() == 1 && Shifted[S].begin()->second.size() * 2 > std::size_t(SyncedHere)) {
            // Reached when no file kept its time, there is a single shift, and it covers more than
            // half of the files. Of 10 files, 6 moved by one hour pass (12 > 10) and 5 do not (10
            // > 10 is false). The other files keep their changes.
            for (TSyncItem* Item : Shifted[S].begin()->second)
                Item->SetTimeStampExact(S, Item->GetLastSync(S));
            // These items are settled; leaving them in would make the second pass read their
            // contents for nothing.
            Shifted[S].clear();
        }
    }
    // Otherwise a shifted file is unchanged only when it still equals its unchanged twin.
    for (TSyncSide S : {sdLocal, sdRemote}) {
        // This pass starts only after both sides have had their common shift forgiven, so a
        // counterpart forgiven there already counts as unchanged here.
        const TSyncSide O = S == sdLocal ? sdRemote : sdLocal;
        for (auto& [Hours, Items] : Shifted[S])
            for (TSyncItem* Item : Items) {
                // Contents can prove a file unchanged only against a counterpart that is present
                // and has itself stayed as it was at the last synchronisation.
                if (Item->GetTimeStamp(O) == 0 || Item->ItemChanged(O))
                    continue;
                // The sizes from the scan are compared before the contents, which spares reading
                // files that cannot be equal.
                const TTimeStampReport* Here = Side(S).Find(Item->StringIDKey());
                const TTimeStampReport* There = Side(O).Find(Item->StringIDKey());
                if (Here && There && Here->Size == There->Size &&
                    SameContents(BuildPath(Root(S), Here->Name), BuildPath(Root(O), There->Name)))
                    Item->SetTimeStampExact(S, Item->GetLastSync(S));
            }
    }
}

// Looks again at items present on both sides that were judged a same change or a conflict. Other
// actions, folders, and items lacking a report on either side keep the action they have.
void TDOSSynchronizer::RefineDefaultAction(TSyncItem& Item)
{
    if (DoDirectories() || Item.GetTimeStamp(sdLocal) == 0 || Item.GetTimeStamp(sdRemote) == 0 ||
        (Item.Action != saSameChange && Item.Action != saSkip))
        return;
    const TTimeStampReport* Local = FLocal.Find(Item.StringIDKey());
    const TTimeStampReport* Remote = FRemote.Find(Item.StringIDKey());
    if (!Local || !Remote)
        return;
    // Two versions with the same time may still differ.
    if (Local->Size != Remote->Size) {
        // Different sizes prove different contents, so even equal times cannot make this the same
        // change; the item is left as a conflict.
        Item.Action = saSkip;
        return;
    }
    const TDateTime Apart = std::fabs(Item.GetTimeStamp(sdLocal) - Item.GetTimeStamp(sdRemote));
    if (Apart == 0)
        return;
    // The coarser grain decides, because a copy's time may be rounded by the file system that
    // holds it. With a two-second grain, stamps 1.5 seconds apart are the same change. Beyond the
    // grain an existing conflict stays one, and a same change must be proved by the contents.
    if (Apart <= std::max(FGrain[sdLocal], FGrain[sdRemote]))
        Item.Action = saSameChange;
    else if (Item.Action == saSameChange)
        // Hours apart: the same change only when it is the same file.
        Item.Action = SameContents(BuildPath(FLocalPath, Local->Name), BuildPath(FRemotePath, Remote->Name))
                          ? saSameChange
                          : saSkip;
}

// Turns deletions into skips when they look like a lost or replaced folder rather than the user's
// work. Each direction is judged separately: entries missing on one side are what would be deleted
// on the other.
void TDOSSynchronizer::HoldMassDeletions()
{
    // The folder pass removes only folders already empty: it cannot lose a file.
    if (DoDirectories())
        return;
    TSyncItemList& List = *SyncItemList();
    for (TSyncSide Missing : {sdLocal, sdRemote}) {
        const TSyncSide Deleted = Missing == sdLocal ? sdRemote : sdLocal;
        const TSyncAction Delete = Deleted == sdLocal ? saDeleteLocal : saDeleteRemote;
        int Held = 0, Deleting = 0;
        // Per folder: items synchronised before, and those about to be deleted.
        std::unordered_map<WideString, std::pair<int, int>> Folders;
        for (int I = 0; I < List.Count(); ++I) {
            const TSyncItem& Item = *List.GetSyncItem(I);
            // New items were not there at the last run, so they must not enlarge the total against
            // which the deletions are measured.
            if (!Item.WasPreviouslySynced())
                continue;
            ++Held;
            const WideString& Key = Item.StringIDKey();
            const std::size_t Slash = Key.rfind(u'/');
            // Counts belong to the immediate parent: "A/B/C.TXT" goes under "A/B" and not also
            // under "A". Entries directly in the root share the empty key.
            auto& Folder = Folders[Slash == WideString::npos ? WideString() : Key.substr(0, Slash)];
            ++Folder.first;
            if (Item.Action == Delete) {
                ++Deleting;
                ++Folder.second;
            }
        }
        if (Deleting == 0)
            continue;
        bool FolderEmptied = false;
        // A folder counts as emptied when all its earlier entries would go and there was more than
        // one. Deleting the single file of a folder is too ordinary to hold a run for.
        for (const auto& [Folder, Counts] : Folders)
            FolderEmptied = FolderEmptied || (Counts.first > 1 && Counts.second == Counts.first);
        // Deletions go ahead when the folder is the known one, no folder is emptied, and at most
        // half the entries go. Of 10 entries, 5 deletions pass (10 <= 10) and 6 are held.
        if (!StoreUnproven(Missing) && Deleting * 2 <= Held && !FolderEmptied)
            continue;
        // All deletions in this direction are held, not just those above the limit. Their keys are
        // remembered so that DescribeConflict can give the true reason.
        for (int I = 0; I < List.Count(); ++I) {
            TSyncItem& Item = *List.GetSyncItem(I);
            if (Item.Action == Delete) {
                Item.Action = saSkip;
                FHeldKeys.insert(Item.StringIDKey());
            }
        }
        const WideString Why =
            StoreUnproven(Missing)
                ? WideFormat(u"%s is not the folder that was synchronised at the last run.", {Root(Missing)})
                : WideFormat(u"%s lacks %d of the %d entries it held at the last run%s.",
                             {Root(Missing), Deleting, Held,
                              WideString(FolderEmptied ? u", all of a folder's among them" : u"")});
        Warnings.push_back(Why + WideFormat(u" The %d deletions this would make in %s are held: nothing is deleted "
                                            u"there unless you choose so in the review.",
                                            {Deleting, Root(Deleted)}));
    }
}

// Held deletions are tested first. They too lack one side, and would otherwise be described as
// deleted here and changed there, which is not why they were skipped.
WideString TDOSSynchronizer::DescribeConflict(int Index)
{
    const TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const WideString Name = GetLocalPath(Index) + GetItemName(Index);
    if (FHeldKeys.contains(Item.StringIDKey())) {
        const TSyncSide Missing = Item.GetTimeStamp(sdLocal) == 0 ? sdLocal : sdRemote;
        const TSyncSide Kept = Missing == sdLocal ? sdRemote : sdLocal;
        return WideFormat(u"%s is missing from %s and was not deleted from %s.",
                          {Item.StringID(), Root(Missing), Root(Kept)});
    }
    if (Item.GetTimeStamp(sdLocal) == 0 || Item.GetTimeStamp(sdRemote) == 0) {
        const TSyncSide Missing = Item.GetTimeStamp(sdLocal) == 0 ? sdLocal : sdRemote;
        const TSyncSide Kept = Missing == sdLocal ? sdRemote : sdLocal;
        return WideFormat(u"%s was deleted in %s and changed in %s, and is left as it is.",
                          {Item.StringID(), Root(Missing), Root(Kept)});
    }
    return TSynchronizer::DescribeConflict(Index);
}

// Withdraws the actions that the scans do not support and explains each case in a warning. An item
// absent from a scan may have been passed over or unreadable, and that must not be taken for a
// deletion.
void TDOSSynchronizer::InternalPreviewActions()
{
    // The link is the user's to keep; what it leads to is another tree.
    for (TSyncSide S : {sdLocal, sdRemote}) {
        for (const WideString& Link : Side(S).Scan.Links)
            Warnings.push_back(WideFormat(u"%s is a symbolic link; it and what it leads to are left alone.",
                                          {BuildPath(Root(S), Link)}));
        for (const WideString& Other : Side(S).Scan.Others)
            Warnings.push_back(WideFormat(u"%s is not a regular file (a pipe, socket or device); it is left alone.",
                                          {BuildPath(Root(S), Other)}));
        for (const WideString& Long : Side(S).Scan.TooLong)
            Warnings.push_back(WideFormat(u"%s is longer than the system allows; it and what lies in it are left alone.",
                                          {BuildPath(Root(S), Long)}));
    }
    // A name left alone on either side rules out action on both. If the remote "DATA" is a link, a
    // local "DATA/X.TXT" is not copied through it.
    if (!FLocal.LeftAloneKeys.empty() || !FRemote.LeftAloneKeys.empty()) {
        TSyncItemList& List = *SyncItemList();
        for (int I = 0; I < List.Count(); ++I) {
            TSyncItem& Item = *List.GetSyncItem(I);
            if (FLocal.LeftAlone(Item.StringIDKey()) || FRemote.LeftAlone(Item.StringIDKey()))
                Item.Action = saNone;
        }
    }
    for (TSyncSide S : {sdLocal, sdRemote}) {
        const TFileScan& Scan = Side(S).Scan;
        if (Scan.Complete)
            continue;
        // An item missing from an incomplete scan may be there after all.
        const TSyncAction Unsafe = S == sdLocal ? saDeleteRemote : saDeleteLocal;
        TSyncItemList& List = *SyncItemList();
        // Deletions on the other side are withdrawn, because they rest on items being missing
        // here. Copies keep their action.
        for (int I = 0; I < List.Count(); ++I)
            if (List.GetSyncItem(I)->Action == Unsafe)
                List.GetSyncItem(I)->Action = saNone;
        for (const WideString& Problem : Scan.Problems)
            Warnings.push_back(Problem);
        Warnings.push_back(WideFormat(u"Because %s could not be read completely, nothing is deleted in %s.",
                                      {Root(S), Root(S == sdLocal ? sdRemote : sdLocal)}));
    }
    // Comes after the steps above, so deletions already withdrawn are neither counted as pending
    // nor marked as held.
    HoldMassDeletions();
}

// Uses the spelling found on that side, which may differ in letter case from the string ID and
// matters where the file system distinguishes case. A side without the item falls back on the ID.
WideString TDOSSynchronizer::FullName(TSyncSide S, const TSyncItem& Item)
{
    const TTimeStampReport* Report = Side(S).Find(Item.StringIDKey());
    return BuildPath(Root(S), Report ? Report->Name : Item.StringID());
}

// Describes the file as the comparison saw it. Copies and deletions check this against the disk
// before they touch anything; without a report the state keeps its defaults.
TCopyTargetState TDOSSynchronizer::ScannedState(TSyncSide S, const TSyncItem& Item)
{
    TCopyTargetState State;
    if (const TTimeStampReport* Report = Side(S).Find(Item.StringIDKey())) {
        State.Exists = true;
        State.TimeStamp = Report->TimeStamp;
        State.Size = Report->Size;
    }
    return State;
}

// Time and size must match exactly, without the tolerance used between runs, as both readings come
// from the same file. A file absent at both moments counts as unchanged.
bool TDOSSynchronizer::UnchangedSinceScan(TSyncSide S, const TSyncItem& Item, const WideString& Name)
{
    const TCopyTargetState Scanned = ScannedState(S, Item);
    const TCopyTargetState Now = CurrentTargetState(Name);
    return Scanned.Exists == Now.Exists &&
           (!Now.Exists || (Scanned.TimeStamp == Now.TimeStamp && Scanned.Size == Now.Size));
}

// Puts both sides back to the local stamp of the last synchronisation, so the list does not record
// an action that did not happen. For an item not synchronized before, that stamp is 0, which
// stands for absent.
void TDOSSynchronizer::LeaveForNextRun(TSyncItem& Item, const WideString& Reason)
{
    const TDateTime Stamp = Item.GetLastSync(sdLocal);
    Item.SetTimeStampExact(sdLocal, Stamp);
    Item.SetTimeStampExact(sdRemote, Stamp);
    Warnings.push_back(Reason);
}

void TDOSSynchronizer::DoActions()
{
    TSynchronizer::DoActions();
    BeginBar(u"Sorting string ids...", 0);
    // Sorting moves the items, so it has to wait until the actions are done: the reconcile IDs and
    // FCopyOfItem refer to items by their position in the list.
    SyncItemList()->SortByStringID();
    EndBar();
    TSyncItemList& List = *SyncItemList();
    // After the contents, letter case and attributes are brought into line. The loop follows the
    // local scan, so an item that existed only remotely at the comparison is not visited.
    for (const TTimeStampReport& Local : FLocal.Scan.Reports) {
        const WideString& Key = Local.Key;
        const int Index = List.IndexOfStringID(Local.Name);
        if (Index == -1)
            continue;
        TSyncItem& Item = *List.GetSyncItem(Index);
        const TTimeStampReport* Remote = FRemote.Find(Key);
        const WideString LocalName = WideExtractFileName(Local.Name);
        if ((Remote && WideExtractFileName(Remote->Name) != LocalName) ||
            WideExtractFileName(Item.StringID()) != LocalName)
            InvestigateNameChangeOnSyncItem(Item);
        // NumberID holds the attributes agreed at the last synchronisation. A difference from it,
        // or between the two sides, means there is something to carry over or record.
        if ((Remote && Remote->Attributes != Local.Attributes) || Item.NumberID() != Local.Attributes)
            InvestigateAttribChangeOnSyncItem(Item);
    }
}

namespace {

// The kind has to match as well: a file that has taken a folder's place does not count as the
// entry looked for.
bool ExistsAs(const WideString& Name, bool Folder)
{
    TFileStat Stat;
    return StatEntry(Name, Stat) && Stat.Kind == (Folder ? TEntryKind::Folder : TEntryKind::File);
}

DWORD AttributesOf(const WideString& Name)
{
    TFileStat Stat;
    if (!StatEntry(Name, Stat))
        return INVALID_FILE_ATTRIBUTES;
    // The separator is removed first, since a folder path ending in one would give an empty last
    // name and the leading dot, the sign of a hidden entry, would be missed.
    const WideString Last = WideExtractFileName(WideExcludeTrailingBackslash(Name));
    return EntryAttributes(Stat.Kind == TEntryKind::Folder, !Stat.ReadOnly(), !Last.empty() && Last[0] == u'.');
}

} // namespace

// Both entries must have been scanned and still be on disk, since the actions have run in between.
// Local and Remote are set even when the result is false and may then be null; the full names are
// filled once both reports are found.
bool TDOSSynchronizer::BothSidesExist(const TSyncItem& Item, const TTimeStampReport*& Local,
                                      const TTimeStampReport*& Remote, WideString& LFull, WideString& RFull)
{
    Local = FLocal.Find(Item.StringIDKey());
    Remote = FRemote.Find(Item.StringIDKey());
    if (!Local || !Remote)
        return false;
    LFull = BuildPath(FLocalPath, Local->Name);
    RFull = BuildPath(FRemotePath, Remote->Name);
    return ExistsAs(LFull, DoDirectories()) && ExistsAs(RFull, DoDirectories());
}

// A three-way comparison of the last names, with the string ID as the common ancestor. The side
// that departed from it wins, and the other side is renamed to match.
void TDOSSynchronizer::InvestigateNameChangeOnSyncItem(TSyncItem& Item)
{
    const TTimeStampReport* Local;
    const TTimeStampReport* Remote;
    WideString LFull, RFull;
    if (!BothSidesExist(Item, Local, Remote, LFull, RFull))
        return;
    const WideString S = WideExtractFileName(Item.StringID());
    const WideString LN = WideExtractFileName(Local->Name);
    const WideString RN = WideExtractFileName(Remote->Name);
    if (S == LN && LN == RN)
        return;
    if (LN == RN)
        Item.UpdateStringID(Local->Name);
    else if (LN != S) {
        // Local was renamed. With ID "a.txt", local "A.txt" and remote "a.txt", the remote file
        // becomes "A.txt". If both sides were renamed differently, local wins here as well.
        ForceRenameFile(RFull, WideExtractFilePath(RFull) + LN);
        Item.UpdateStringID(Local->Name);
    } else {
        // Local still has the old name, so the new one is remote's and is carried to the local
        // file.
        ForceRenameFile(LFull, WideExtractFilePath(LFull) + RN);
        Item.UpdateStringID(Remote->Name);
    }
}

// The same three-way scheme as for names, with NumberID as the common ancestor.
void TDOSSynchronizer::InvestigateAttribChangeOnSyncItem(TSyncItem& Item)
{
    // Where the scan found both sides alike, only the list learns their
    // attributes: nothing on disk changes, so nothing is looked at again.
    const TTimeStampReport* ScannedLocal = FLocal.Find(Item.StringIDKey());
    const TTimeStampReport* ScannedRemote = FRemote.Find(Item.StringIDKey());
    if (!ScannedLocal || !ScannedRemote)
        return;
    if (ScannedLocal->Attributes == ScannedRemote->Attributes) {
        Item.UpdateNumberID(ScannedLocal->Attributes);
        return;
    }
    const TTimeStampReport* Local;
    const TTimeStampReport* Remote;
    WideString LFull, RFull;
    if (!BothSidesExist(Item, Local, Remote, LFull, RFull))
        return;
    // A is the agreed state, B the local and C the remote one. B and C are read from the disk
    // again, because the actions may have changed the files since the scan.
    const auto A = static_cast<DWORD>(Item.NumberID());
    const DWORD B = AttributesOf(LFull);
    const DWORD C = AttributesOf(RFull);
    // Of the attributes, the read-only flag alone is written to disk.
    auto Take = [](const WideString& Name, DWORD Attributes) {
        SetSyncReadOnly(Name, Attributes & FILE_ATTRIBUTE_READONLY);
    };
    if (A == B && B == C)
        return;
    if (B == C)
        Item.UpdateNumberID(static_cast<Integer>(B));
    else if (A == B) {
        // Local is as it was, so the change is remote's: if just the remote file became read-only,
        // the local one becomes so now.
        Take(LFull, C);
        Item.UpdateNumberID(static_cast<Integer>(C));
    } else {
        // Local changed, or both did in different ways; local wins in either case.
        Take(RFull, B);
        Item.UpdateNumberID(static_cast<Integer>(B));
    }
}

// ---- TDirSynchronizer ------------------------------------------------------------------------

const TClassInfo& TDirSynchronizer::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDirSynchronizer>(u"TDirSynchronizer", &TDOSSynchronizer::StaticClassInfo()).Build();
    return Info;
}

void TDirSynchronizer::UpdateAllTimeStamps()
{
    TDOSSynchronizer::UpdateAllTimeStamps();
    BeginBar(u"Reverse sorting directory list...", 0);
    // A folder's name sorts before the names below it, so the reverse order puts "A/B" before "A".
    // A parent is then tried for removal after its subfolders have gone.
    SyncItemList()->SortByStringIDReverse();
    EndBar();
}

void TDirSynchronizer::DoActionFor(int Index)
{
    TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const WideString L = FullName(sdLocal, Item);
    const WideString R = FullName(sdRemote, Item);
    // Makes the folder and passes on the read-only flag. If the source cannot be examined, the
    // target stays as it was created.
    auto Create = [](const WideString& Source, const WideString& Target) {
        ForceSyncFolders(Target);
        TFileStat Stat;
        if (StatEntry(Source, Stat))
            SetSyncReadOnly(Target, Stat.ReadOnly());
    };
    // A removed folder gets stamp 0 on its side, meaning absent. One that cannot be removed is
    // recorded as present on both sides, so the list agrees with the disk.
    auto Remove = [&](const WideString& Folder, TSyncSide Removed) {
        if (RemoveSyncFolder(WideExcludeTrailingBackslash(Folder)))
            Item.SetTimeStamp(Removed, 0);
        else {
            // Not empty or in use: it stays on both sides and counts as in step.
            Item.SetTimeStamp(sdLocal, 1.0);
            Item.SetTimeStamp(sdRemote, 1.0);
        }
    };
    // Replacing a folder is the same work as creating one: there are no contents to carry, just
    // its existence and its read-only flag. The stamp 1.0 is the one UpdateAllTimeStamps gives to
    // every scanned folder.
    switch (Item.Action) {
    case saCreateRemote:
    case saReplaceRemote:
        Create(L, R);
        Item.SetTimeStamp(sdRemote, 1.0);
        break;
    case saCreateLocal:
    case saReplaceLocal:
        Create(R, L);
        Item.SetTimeStamp(sdLocal, 1.0);
        break;
    case saDeleteLocal:
        Remove(L, sdLocal);
        break;
    case saDeleteRemote:
        Remove(R, sdRemote);
        break;
    default:
        break;
    }
}

// ---- TFileSynchronizer -----------------------------------------------------------------------

TFileSynchronizer::TFileSynchronizer(TComponent* AOwner)
    : TDOSSynchronizer(AOwner), FDirSynchronizer(new TDirSynchronizer(this))
{
    LoadDialog();
    // The folder pass has no progress display of its own here; its bar calls are passed on to this
    // synchronizer's bar.
    FDirSynchronizer->OnBeginBar = [this](const WideString& Caption, Integer Count) { BeginBar(Caption, Count); };
    FDirSynchronizer->OnStepBar = [this] { StepBar(); };
    FDirSynchronizer->OnEndBar = [this] { EndBar(); };
}

const TClassInfo& TFileSynchronizer::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TFileSynchronizer>(u"TFileSynchronizer", &TDOSSynchronizer::StaticClassInfo())
            .Field(u"SingleFileCheck", &TFileSynchronizer::SingleFileCheck)
            .Field(u"SingleFileEdit", &TFileSynchronizer::SingleFileEdit)
            .Field(u"SingleFileBtn", &TFileSynchronizer::SingleFileBtn)
            .Field(u"OpenDialog1", &TFileSynchronizer::OpenDialog1)
            .Method(u"SingleFileCheckClick", &TFileSynchronizer::SingleFileCheckClick)
            .Method(u"SingleFileBtnClick", &TFileSynchronizer::SingleFileBtnClick)
            .Build();
    return Info;
}

void TFileSynchronizer::ReadValues()
{
    TDOSSynchronizer::ReadValues();
    SingleFileEdit->SetText(SingleFileName);
    SingleFileCheck->SetChecked(!SingleFileName.empty());
    ShowSingleFile();
}

// The folders are applied first, so if they are refused the single file stays as it was. An
// unticked box is stored as an empty name, and ReadValues derives the tick from that.
void TFileSynchronizer::ApplyValues()
{
    TDOSSynchronizer::ApplyValues();
    SingleFileName = SingleFileCheck->Checked() ? SingleFileEdit->Text() : WideString();
}

void TFileSynchronizer::ShowSingleFile()
{
    SingleFileEdit->SetVisible(SingleFileCheck->Checked());
    SingleFileBtn->SetVisible(SingleFileCheck->Checked());
}

void TFileSynchronizer::SingleFileCheckClick(TObject*) { ShowSingleFile(); }

// Only the last part of the chosen name is kept, because the file is looked for under both roots.
// The folder it was picked from is not remembered.
void TFileSynchronizer::SingleFileBtnClick(TObject*)
{
    OpenDialog1->SetInitialDir(LocalPathEdit->Text());
    if (OpenDialog1->Execute())
        SingleFileEdit->SetText(WideExtractFileName(OpenDialog1->FileName()));
}

// Starts the folder pass together with the file pass, quietly whatever Quiet says. The result is
// that of the file pass.
bool TFileSynchronizer::StartReplicationLife(bool Quiet)
{
    const bool Result = TDOSSynchronizer::StartReplicationLife(Quiet);
    FDirSynchronizer->StartReplicationLife(true);
    return Result;
}

void TFileSynchronizer::StopReplicationLife()
{
    TDOSSynchronizer::StopReplicationLife();
    FDirSynchronizer->StopReplicationLife();
}

void TFileSynchronizer::LoadFromRegistry(TOrvRegistryQV& Registry)
{
    TDOSSynchronizer::LoadFromRegistry(Registry);
    SingleFileName = Registry.ReadString(u"SingleFileName");
    // Settings without a "Dir" branch leave the folder pass as it is. Each Descend needs its
    // Ascend, or later reads would look in the wrong key.
    if (Registry.CanDescend(u"Dir")) {
        Registry.Descend(u"Dir", false);
        FDirSynchronizer->LoadFromRegistry(Registry);
        Registry.Ascend();
    }
}

void TFileSynchronizer::SaveToRegistry(TOrvRegistryQV& Registry)
{
    TDOSSynchronizer::SaveToRegistry(Registry);
    Registry.WriteString(u"SingleFileName", SingleFileName);
    // The folder pass writes values of the same names, such as "LocalPath", so it needs a branch
    // of its own to keep from overwriting these.
    Registry.Descend(u"Dir", true);
    FDirSynchronizer->SaveToRegistry(Registry);
    Registry.Ascend();
}

WideString TFileSynchronizer::SettingsFingerprint()
{
    return TDOSSynchronizer::SettingsFingerprint() + SingleFileName + u'\n' + FDirSynchronizer->SettingsFingerprint();
}

// After the general checks, withdraws the action for items whose two files are already listed
// together as a managed pair, so that they are not carried here as well.
void TFileSynchronizer::InternalPreviewActions()
{
    TDOSSynchronizer::InternalPreviewActions();
    std::vector<WideString> LocalFiles, RemoteFiles;
    GetAllManagedFilePairs(this, LocalFiles, RemoteFiles);
    if (LocalFiles.empty())
        return;
    auto IndexOf = [](const std::vector<WideString>& List, const WideString& Name) {
        const WideString Key = Orv_WideUpperCase(Name);
        for (std::size_t I = 0; I < List.size(); ++I)
            if (Orv_WideUpperCase(List[I]) == Key)
                return static_cast<int>(I);
        return -1;
    };
    // Both names must be found at the same position, that is, belong to one pair. Two files that
    // are managed but belong to different pairs do not match.
    auto PairMatches = [&](const WideString& A, const WideString& B) {
        const int I = IndexOf(LocalFiles, A);
        return I != -1 && I == IndexOf(RemoteFiles, B);
    };
    TSyncItemList& List = *SyncItemList();
    for (int I = 0; I < List.Count(); ++I) {
        TSyncItem& Item = *List.GetSyncItem(I);
        if (Item.Action == saNone)
            continue;
        const WideString L = BuildPath(LocalPath(), Item.StringID());
        const WideString R = BuildPath(RemotePath(), Item.StringID());
        // Tried in both directions, because a pair may have the local and remote roles the other
        // way round.
        if (PairMatches(L, R) || PairMatches(R, L))
            Item.Action = saNone;
    }
}

// Works out source, target and expected target state for a copying action. It returns false for
// other actions and leaves Job alone. StartCopiesAhead and DoActionFor both use it, so a copy made
// ahead is the one DoActionFor would make.
bool TFileSynchronizer::PlannedCopy(const TSyncItem& Item, TCopyJob& Job)
{
    const bool ToRemote = Item.Action == saCreateRemote || Item.Action == saReplaceRemote;
    const bool ToLocal = Item.Action == saCreateLocal || Item.Action == saReplaceLocal;
    if (!ToRemote && !ToLocal)
        return false;
    const TSyncSide From = ToRemote ? sdLocal : sdRemote;
    const TSyncSide To = ToRemote ? sdRemote : sdLocal;
    Job.Source = FullName(From, Item);
    // An existing target keeps its own spelling (a change of letter case
    // is carried as a rename afterwards); a new one takes the source's.
    Job.Target = Side(To).Find(Item.StringIDKey())
                     ? FullName(To, Item)
                     : WideExtractFilePath(FullName(To, Item)) + WideExtractFileName(Job.Source);
    // What the scan saw at the target goes along with the job. A target that has changed since
    // then raises ETargetChanged instead of being overwritten.
    Job.Expected = ScannedState(To, Item);
    return true;
}

// Gathers the copies of this run in the order of the reconcile IDs and hands them to TCopiesAhead.
// DoActionFor later collects each one by its number.
void TFileSynchronizer::StartCopiesAhead()
{
    FCopyOfItem.clear();
    // With a progress form supplied, DoActionFor makes each copy itself and reports to that form,
    // so nothing is prepared.
    if (CopyProgress)
        return;
    std::vector<TCopyJob> Jobs;
    TSyncItemList& List = *SyncItemList();
    const TOrvIntegerList& Reconciled = *GetReconIDs();
    for (int I = 0; I < Reconciled.Count(); ++I) {
        const TSyncItem& Item = *List.GetSyncItem(Reconciled[I]);
        TCopyJob Job;
        if (!Item.IsRealSyncAction() || !PlannedCopy(Item, Job))
            continue;
        // The job's number is the size of the vector before the job is added, so this line has to
        // stay ahead of the push.
        FCopyOfItem.emplace(Reconciled[I], Jobs.size());
        Jobs.push_back(std::move(Job));
    }
    // One copy gains nothing from a worker.
    if (Jobs.size() < 2)
        FCopyOfItem.clear();
    else
        FCopiesAhead = std::make_unique<TCopiesAhead>(std::move(Jobs));
}

// Carries out one item's action. Failures of a single file are turned into warnings and the item
// is left for the next run, so the remaining files are still handled; a cancel by the user is
// passed on.
void TFileSynchronizer::DoActionFor(int Index)
{
    TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const TSyncAction Action = Item.Action;
    TCopyJob Copy;
    if (PlannedCopy(Item, Copy)) {
        const TSyncSide To = Action == saCreateRemote || Action == saReplaceRemote ? sdRemote : sdLocal;
        const TSyncSide From = To == sdRemote ? sdLocal : sdRemote;
        const WideString& Source = Copy.Source;
        try {
            // An entry here means the copy was handed out by StartCopiesAhead and is collected.
            // Otherwise it is made now, either in the given progress form or in a dialog of its
            // own.
            const auto Ahead = FCopyOfItem.find(Index);
            if (Ahead != FCopyOfItem.end())
                FCopiesAhead->Take(Ahead->second, *NewDelayedCopyDialog(WideExtractFileName(Source)));
            else if (CopyProgress)
                CopyFileWithProgressBarEx(Source, Copy.Target, false, CopyProgress, &Copy.Expected);
            else
                CopyFileWithProgressDlgEx(Source, Copy.Target, false, WideString(), &Copy.Expected);
            // The target takes over the source's stamp, so both sides agree in the list. This is
            // reached only when the copy did not throw.
            Item.SetTimeStampExact(To, Item.GetTimeStamp(From));
            // The copy carries the source's attributes: both sides now agree.
            if (const TTimeStampReport* Scanned = Side(From).Find(Item.StringIDKey()))
                Item.UpdateNumberID(Scanned->Attributes);
        } catch (const EAbort&) {
            // Must be caught ahead of the general handler below, which would otherwise turn a
            // cancel into a failed copy and go on with the next file.
            throw;
        } catch (const ETargetChanged& E) {
            // A changed target is an expected event rather than a failure, so RunFailed is not
            // set.
            LeaveForNextRun(Item, E.Message() + u" It is shown as a conflict at the next run.");
        } catch (const std::exception& E) {
            // The library's own exceptions carry a wide message; others have just what(), which is
            // read as UTF-8.
            const auto* Error = dynamic_cast<const Exception*>(&E);
            RunFailed = true;
            LeaveForNextRun(Item, WideFormat(u"\"%s\" was not copied to %s: %s",
                                             {Source, Root(To), Error ? Error->Message() : Utf8ToUtf16(E.what())}));
        }
        return;
    }
    if (Action == saDeleteLocal || Action == saDeleteRemote) {
        const TSyncSide Deleted = Action == saDeleteLocal ? sdLocal : sdRemote;
        const WideString Name = FullName(Deleted, Item);
        // The deletion was decided from the scan. A file edited or replaced since then may hold
        // new work, so its time and size are checked once more immediately before it goes.
        if (!UnchangedSinceScan(Deleted, Item, Name)) {
            LeaveForNextRun(Item, WideFormat(u"\"%s\" has changed since it was compared; it is not deleted.", {Name}));
            return;
        }
        try {
            DeleteSyncFile(Name);
        } catch (const Exception& E) {
            // One file that cannot go does not keep the others from being carried.
            RunFailed = true;
            LeaveForNextRun(Item, E.Message() + u" It is tried again at the next run.");
            return;
        }
        // Stamp 0 records the file as absent on this side, matching the side where it was already
        // missing.
        Item.SetTimeStampExact(Deleted, 0);
    }
}

// Files go first and folders second: a folder can be removed only once it is empty, and the file
// pass is what empties it.
void TFileSynchronizer::DoActions()
{
    StartCopiesAhead();
    try {
        TDOSSynchronizer::DoActions();
    } catch (...) {
        // The map is cleared along with the prepared copies, because DoActionFor uses FCopiesAhead
        // without a test whenever it finds an item in the map.
        FCopiesAhead.reset();
        FCopyOfItem.clear();
        throw;
    }
    FCopiesAhead.reset();
    FCopyOfItem.clear();
    // The folder pass follows the current roots, whatever paths it was loaded with.
    FDirSynchronizer->SetLocalPath(LocalPath());
    FDirSynchronizer->SetRemotePath(RemotePath());
    // The folder pass meets the same links and unreadable folders: each is told once.
    auto TakeWarnings = [this] {
        RunFailed = RunFailed || FDirSynchronizer->RunFailed;
        for (const WideString& Warning : FDirSynchronizer->Warnings)
            if (std::find(Warnings.begin(), Warnings.end(), Warning) == Warnings.end())
                Warnings.push_back(Warning);
    };
    BeginBar(u"Synchronizing directory structure...", 0);
    try {
        FDirSynchronizer->Synchronize(true);
    } catch (...) {
        // The bar is closed and the warnings are taken over on this way out too, so what the
        // folder pass had found before it failed is not lost.
        EndBar();
        TakeWarnings();
        throw;
    }
    EndBar();
    TakeWarnings();
}

void RegisterFileSynchronizer()
{
    // The comma expression turns the registration into the initial value of a static, so it runs
    // once however often the function is called.
    static const bool Registered =
        (RegisterSynchronizerClass(u"Files and Folders", TFileSynchronizer::StaticClassInfo()), true);
    (void)Registered;
}

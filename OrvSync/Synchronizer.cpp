// The run of a synchronizer and its sync state file.
#include "Synchronizer.h"

#include "Forms.h"
#include "OrvDialogs.h"
#include "OrvExtCtrls.h"
#include "OrvMsgDialogs.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSyncUtils.h"
#include "OrvSysUtils.h"
#include "PrivateFiles.h"
#include "UnicodeText.h"

#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <sstream>

// The item list reports its progress through the synchronizer's own bar methods. The lambdas may
// hold this because the list is owned here and cannot outlive it. The dialog is not built at this
// point; LoadDialog does that.
TSynchronizer::TSynchronizer(TComponent* AOwner)
    : TOrvVynForm(AOwner), FSyncItemList(std::make_unique<TSyncItemList>())
{
    FSyncItemList->BeginBarEvent = [this](const WideString& Caption, Integer Count) { BeginBar(Caption, Count); };
    FSyncItemList->StepBarEvent = [this] { StepBar(); };
    FSyncItemList->EndBarEvent = [this] { EndBar(); };
}

TSynchronizer::~TSynchronizer() = default;

const TClassInfo& TSynchronizer::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TSynchronizer>(u"TSynchronizer", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"OKBtn", &TSynchronizer::OKBtn)
                                       .Field(u"CancelBtn", &TSynchronizer::CancelBtn)
                                       .Field(u"ApplyBtn", &TSynchronizer::ApplyBtn)
                                       .Method(u"OKBtnClick", &TSynchronizer::OKBtnClick)
                                       .Method(u"ApplyBtnClick", &TSynchronizer::ApplyBtnClick)
                                       .Build();
    return Info;
}

void TSynchronizer::LoadDialog()
{
    // The classes the dialogs' resources hold.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvDialogClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

void TSynchronizer::OKBtnClick(TObject*)
{
    try {
        ApplyValues();
        SetModalResult(mrOk);
    } catch (const std::exception& E) {
        // ApplyValues reports bad input by throwing. mrNone then keeps the dialog open with the
        // message shown, so the user can correct the values.
        SetModalResult(mrNone);
        Application()->ShowException(E);
    }
}

void TSynchronizer::ApplyBtnClick(TObject*)
{
    try {
        ApplyValues();
    } catch (const std::exception& E) {
        Application()->ShowException(E);
    }
}

void TSynchronizer::CreateSyncFile()
{
    const WideString Folder = GetAppDataDir() + u"Orv/OrvSync/";
    OrvForceDirectories(Folder);
    // The state files list every name the user synchronises.
    ::chmod(Utf16ToUtf8(Folder).c_str(), 0700);
    // Creates an empty file to claim a unique name. LoadState recognises an empty state without a
    // check file as a new pair.
    SyncItemListFileName = GetTempFileWithExt(u".snc", Folder, u"SNC");
}

int TSynchronizer::EditProperties()
{
    ReadValues();
    return ShowModal();
}

// The state file exists before the dialog opens. False means the user did not confirm; removing
// the file is then the job of StopReplicationLife.
bool TSynchronizer::StartReplicationLife(bool Quiet)
{
    CreateSyncFile();
    return Quiet || EditProperties() == mrOk;
}

void TSynchronizer::StopReplicationLife()
{
    // With an empty name the second delete below would aim at a file called ".check" in the
    // working folder.
    if (SyncItemListFileName.empty())
        return;
    DeleteFileW(SyncItemListFileName.c_str());
    DeleteFileW((SyncItemListFileName + u".check").c_str());
}

void TSynchronizer::LoadFromRegistry(TOrvRegistryQV& Registry)
{
    SyncItemListFileName = Registry.ReadString(u"SyncItemListFileName");
}

void TSynchronizer::SaveToRegistry(TOrvRegistryQV& Registry)
{
    Registry.WriteString(u"SyncItemListFileName", SyncItemListFileName);
}

WideString TSynchronizer::GetDisplayText(int)
{
    return u"?";
}

void TSynchronizer::GetManagedFilePairs(std::vector<WideString>&, std::vector<WideString>&) {}

WideString TSynchronizer::DescribeConflict(int Index)
{
    const TSyncItem& Item = *FSyncItemList->GetSyncItem(Index);
    const WideString Name = GetLocalPath(Index) + GetItemName(Index);
    // A stamp of 0 means the item does not exist on that side. The local path names it in both
    // messages, even if the local copy is the missing one.
    if (Item.GetTimeStamp(sdLocal) == 0 || Item.GetTimeStamp(sdRemote) == 0)
        return WideFormat(u"%s was deleted on one side and changed on the other, and is left as it is.", {Name});
    return WideFormat(u"%s was changed on both sides and is left as it is.", {Name});
}

void TSynchronizer::DisplayItem(int)
{
    WideShowMessage(u"The ability to display this item is not implemented yet.");
}

void TSynchronizer::Synchronize(bool AutoSync)
{
    Warnings.clear();
    RunFailed = false;
    FReviewed = false;
    if (SyncItemListFileName.empty())
        CreateSyncFile();
    // Stands outside the try: if loading throws, SaveState is not reached, and the saved state is
    // not overwritten by a list that was never filled.
    LoadState();
    try {
        LockReplStore();
        try {
            InternalSynchronize(AutoSync);
        } catch (...) {
            // The store is unlocked before the state is saved, on success and on failure alike.
            UnlockReplStore();
            throw;
        }
        UnlockReplStore();
    } catch (...) {
        // Saves after a failed or cancelled run too. Items finished before the failure already
        // have new last-sync stamps, and losing those would make the next run judge them by
        // outdated ones. With DeferStateSave set, saving is left to the caller.
        if (!DeferStateSave)
            SaveState();
        throw;
    }
    if (!DeferStateSave)
        SaveState();
}

void TSynchronizer::InternalSynchronize(bool AutoSync)
{
    BeginBar(u"Preparing to synchronize " + GetDisplayText(0) + u"...", 0);
    try {
        UpdateAllTimeStamps();
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
    // The order matters from here on: default actions come from the fresh stamps, the index lists
    // from the actions, and the review and DoActions both work from those lists.
    FSyncItemList->SetDefaultActions([this](TSyncItem& Item) { RefineDefaultAction(Item); });
    InternalPreviewActions();
    UpdateReconIDs();
    if (YieldToUser(AutoSync))
        DoActions();
}

// Collects indexes into the item list, not items. With the actions none, create local and skip,
// FReconIDs becomes 1, 2 and FConflictReconIDs becomes 2. A later change of action in the review
// does not alter the lists, so DoActions looks at each item's action again.
void TSynchronizer::UpdateReconIDs()
{
    FReconIDs.Clear();
    FConflictReconIDs.Clear();
    for (int I = 0; I < FSyncItemList->Count(); ++I) {
        const TSyncAction Action = FSyncItemList->GetSyncItem(I)->Action;
        if (Action == saNone)
            continue;
        FReconIDs.Add(I);
        if (Action == saSkip)
            FConflictReconIDs.Add(I);
    }
}

bool TSynchronizer::YieldToUser(bool AutoSync)
{
    // Without a handler the run goes ahead, but FReviewed stays false, which SaveState takes into
    // account for stores that are unproven.
    if (!OnYieldToUser)
        return true;
    FReviewed = OnYieldToUser(this, AutoSync);
    return FReviewed;
}

void TSynchronizer::DoActions()
{
    BeginBar(u"Synchronizing...", FReconIDs.Count());
    try {
        for (int I = 0; I < FReconIDs.Count(); ++I) {
            // Steps for every listed item, skipped ones included, so the bar reaches its full
            // count. It comes before the action, so a cancel raised here leaves the item
            // untouched.
            StepBar();
            const int Index = FReconIDs[I];
            TSyncItem* Item = FSyncItemList->GetSyncItem(Index);
            if (!Item->IsRealSyncAction())
                continue;
            DoActionFor(Index);
            // After a successful action both sides must have the same stamp. Only then is it
            // recorded as the last sync; an item that fails keeps its old record and is considered
            // again in the next run.
            if (Item->GetTimeStamp(sdLocal) != Item->GetTimeStamp(sdRemote))
                throw EOrvInternalError(u"Local time and Remote time differ.");
            Item->UpdateLastSyncTimeStamps();
        }
    } catch (...) {
        EndBar();
        throw;
    }
    EndBar();
}

// ---- the state file and its check ----------------------------------------------------

namespace {

// This is 64-bit FNV-1a: XOR first, then multiply, wrapping modulo 2^64. The unsigned char keeps
// bytes above 127 from being sign-extended. Changing the order or a constant would make existing
// check files stop matching.
std::uint64_t Fnv64(std::string_view Bytes)
{
    std::uint64_t Hash = 14695981039346656037ull;
    for (unsigned char C : Bytes)
        Hash = (Hash ^ C) * 1099511628211ull;
    return Hash;
}

constexpr std::string_view CheckMagic = "OrvSync state check 1";

// The check file: what the state belongs to and a checksum of its bytes,
// then lines of their own: the checksum of the state it replaces (a kill
// between writing the check and the state leaves that one in place) and the
// identities of the two stores.
std::string CheckText(const std::string& Identity, const std::string& State)
{
    // Sums are written in hex, the size in decimal. The newline after the size matters because
    // CheckBelongs compares only the beginning: without it, a size of 24 would also match 240.
    std::ostringstream Text;
    Text << CheckMagic << '\n' << std::hex << Fnv64(Identity) << '\n' << Fnv64(State) << '\n' << std::dec
         << State.size() << '\n';
    return Text.str();
}

std::string StateSum(const std::string& State)
{
    std::ostringstream Text;
    Text << std::hex << Fnv64(State) << ' ' << std::dec << State.size();
    return Text.str();
}

std::string CheckLine(const std::string& Check, std::string_view Key);

// Accepts two situations: the check describes this very state, or it was written for a newer state
// that never arrived. In the second, the file still holds the old state, whose sum stands in the
// check's "previous" line.
bool CheckBelongs(const std::string& Check, const std::string& Identity, const std::string& State)
{
    if (Check.starts_with(CheckText(Identity, State)))
        return true;
    // The header of this pair, with the sum of another state: the one this state replaces?
    const std::string Header = CheckText(Identity, std::string());
    // Length of the first two lines, which do not depend on the state. CheckMagic has 21
    // characters, so its newline is at index 21 and the search from 22 finds the end of the
    // identity line.
    const std::size_t IdentityEnd = Header.find('\n', CheckMagic.size() + 1) + 1;
    return Check.compare(0, IdentityEnd, Header, 0, IdentityEnd) == 0 &&
           CheckLine(Check, "previous") == StateSum(State);
}

// The words of the check file's line that begins with Key, after the key.
std::string CheckLine(const std::string& Check, std::string_view Key)
{
    std::istringstream Lines(Check);
    std::string Line;
    // The space after the key is required, so a longer word that merely begins with the key does
    // not match. The first match counts. No match gives an empty string, which can never equal a
    // StateSum.
    while (std::getline(Lines, Line))
        if (Line.starts_with(Key) && Line.size() > Key.size() && Line[Key.size()] == ' ')
            return Line.substr(Key.size() + 1);
    return {};
}

} // namespace

// Each text ends in a newline so that "a", "bc" and "ab", "c" give different identities. If one of
// the three texts changes, the saved state no longer belongs to the pair and LoadState sets it
// aside.
WideString TSynchronizer::StateIdentity()
{
    WideString Identity;
    for (int Kind = 0; Kind <= 2; ++Kind)
        Identity += GetDisplayText(Kind) + u'\n';
    return Identity;
}

void TSynchronizer::LoadState()
{
    // Cleared first, because several paths below return early and must not leave values from an
    // earlier run.
    FStateHadItems = false;
    FStoreUnproven = {};
    FRecordedStores = {};
    TPrivateFileRead State = ReadPrivateFile(SyncItemListFileName);
    if (State.Missing)
        return;
    const TPrivateFileRead Check = ReadPrivateFile(SyncItemListFileName + u".check");
    // A new pair's state file is made empty, with no check beside it.
    if (!State.Folder && State.Bytes.empty() && Check.Missing)
        return;
    // The size test rejects a state cut off within a record before anything is parsed.
    const bool Belongs = !State.Folder && !Check.Missing && State.Bytes.size() % SyncStateRecordSize == 0 &&
                         CheckBelongs(Check.Bytes, Utf16ToUtf8(StateIdentity()), State.Bytes);
    if (Belongs) {
        try {
            FSyncItemList->LoadFromFile(SyncItemListFileName);
            FStateHadItems = FSyncItemList->Count() > 0;
            // Without a "stores" line both strings stay empty, which CheckStores takes as nothing
            // to compare with.
            std::istringstream Stores(CheckLine(Check.Bytes, "stores"));
            Stores >> FRecordedStores[sdLocal] >> FRecordedStores[sdRemote];
            return;
        } catch (const EOrvInternalError&) {
            // A record with one last-sync stamp only: damaged.
        }
    }
    const WideString SetAside = SyncItemListFileName + u".set-aside";
    const std::string SetAsideBytes = Utf16ToUtf8(SetAside);
    std::error_code Ignored;
    // Removes what an earlier run set aside, since a rename cannot replace a folder that has
    // content. Only the latest is kept. Errors are ignored so that the run can still go on as a
    // first one.
    std::filesystem::remove_all(SetAsideBytes, Ignored);
    std::filesystem::rename(Utf16ToUtf8(SyncItemListFileName), SetAsideBytes, Ignored);
    // Drops whatever a failed load may have left in the list.
    FSyncItemList->Clear();
    Warnings.push_back(WideFormat(u"The saved state of this pair did not belong to these folders or was damaged. "
                                  u"It was set aside as %s, and this run is taken as the first: nothing is "
                                  u"deleted, and files that differ are shown as conflicts.",
                                  {SetAside}));
}

void TSynchronizer::CheckStores()
{
    const std::array<std::string, 2> Now = StoreIdentities();
    // A store is unproven only if both identities are known and differ. Recorded "A" and now "B"
    // gives true; if either is empty, nothing can be concluded and the result is false. LoadState
    // must have run before, as it fills FRecordedStores.
    for (TSyncSide Side : {sdLocal, sdRemote})
        FStoreUnproven[Side] = !FRecordedStores[Side].empty() && !Now[Side].empty() && Now[Side] != FRecordedStores[Side];
}

void TSynchronizer::SaveState()
{
    // The bytes are taken once, so the check is computed from exactly what is written below.
    std::string State = FSyncItemList->SavedBytes();
    std::array<std::string, 2> Stores = StoreIdentities();
    // A store that could not prove itself keeps the identity recorded until
    // a user has seen what its run would do.
    for (TSyncSide Side : {sdLocal, sdRemote})
        if (FStoreUnproven[Side] && !FReviewed)
            Stores[Side] = FRecordedStores[Side];
    std::string Check = CheckText(Utf16ToUtf8(StateIdentity()), State);
    // Read before anything is written: this is the state about to be replaced, and its sum is what
    // keeps it acceptable if the run is killed between the two writes.
    const TPrivateFileRead Previous = ReadPrivateFile(SyncItemListFileName);
    if (!Previous.Missing && !Previous.Folder)
        Check += "previous " + StateSum(Previous.Bytes) + "\n";
    // Both identities or none: LoadState reads them by position, so a lone remote one would be
    // taken for the local one.
    if (!Stores[sdLocal].empty() && !Stores[sdRemote].empty())
        Check += "stores " + Stores[sdLocal] + " " + Stores[sdRemote] + "\n";
    // The check first: a kill before the state is renamed leaves the old state, which it still accepts.
    WritePrivateFile(SyncItemListFileName + u".check", Check);
    WritePrivateFile(SyncItemListFileName, State);
}

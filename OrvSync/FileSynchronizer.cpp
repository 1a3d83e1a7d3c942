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
#include "UnicodeText.h"

#include <algorithm>

// ---- TDOSSynchronizer ---------------------------------------------------------------------

const TClassInfo& TDOSSynchronizer::StaticClassInfo()
{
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

void TDOSSynchronizer::ApplyValues()
{
    for (TOrvEdit* Edit : {LocalPathEdit, RemotePathEdit})
        if (!WideDirectoryExists(Edit->Text()))
            throw EOrvGeneralError(Edit->Text() + u" doesn't exist.");
    SetLocalPath(LocalPathEdit->Text());
    SetRemotePath(RemotePathEdit->Text());
}

namespace {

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
    ILFree(Chosen);
}

} // namespace

void TDOSSynchronizer::LocalPathBtnClick(TObject*) { BrowseInto(LocalPathEdit, u"Select Local Path"); }
void TDOSSynchronizer::RemotePathBtnClick(TObject*) { BrowseInto(RemotePathEdit, u"Select Remote Path"); }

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

const TTimeStampReport* TDOSSynchronizer::TScannedSide::Find(const WideString& Key) const
{
    const auto Found = ByKey.find(Key);
    return Found == ByKey.end() ? nullptr : &Scan.Reports[Found->second];
}

bool TDOSSynchronizer::TScannedSide::ThroughLink(const WideString& Key) const
{
    if (LinkKeys.empty())
        return false;
    for (std::size_t Slash = Key.find(u'/'); Slash != WideString::npos; Slash = Key.find(u'/', Slash + 1))
        if (LinkKeys.contains(Key.substr(0, Slash)))
            return true;
    return LinkKeys.contains(Key);
}

void TDOSSynchronizer::LockReplStore()
{
    FLocal = TScannedSide();
    FRemote = TScannedSide();
}

void TDOSSynchronizer::UnlockReplStore()
{
    FLocal = TScannedSide();
    FRemote = TScannedSide();
}

void TDOSSynchronizer::UpdateAllTimeStamps()
{
    if (!WideDirectoryExists(FLocalPath))
        throw EOrvGeneralError(FLocalPath + u" does not exist.");
    if (!WideDirectoryExists(FRemotePath))
        throw EOrvGeneralError(FRemotePath + u" is not available at this time.");
    GetABFileLists(
        FLocal.Scan, FLocalPath, FRemote.Scan, FRemotePath, DoDirectories(), SingleFileName,
        [this](const WideString& Caption, Integer Count) { BeginBar(Caption, Count); }, [this] { EndBar(); });
    for (TSyncSide S : {sdLocal, sdRemote}) {
        TScannedSide& Scanned = Side(S);
        if (DoDirectories())
            for (TTimeStampReport& Report : Scanned.Scan.Reports)
                Report.SetTimeStamp(1.0);
        // An empty root where the last run saw items is more likely an
        // unmounted or replaced folder than one the user emptied.
        if (Scanned.Scan.Reports.empty() && Scanned.Scan.Complete && StateHadItems()) {
            Scanned.Scan.Complete = false;
            Scanned.Scan.Problems.push_back(
                WideFormat(u"%s is empty, though it was not at the last run.", {Root(S)}));
        }
        for (std::size_t I = 0; I < Scanned.Scan.Reports.size(); ++I)
            Scanned.ByKey.emplace(Orv_WideUpperCase(Scanned.Scan.Reports[I].Name), I);
        for (const WideString& Link : Scanned.Scan.Links)
            Scanned.LinkKeys.insert(Orv_WideUpperCase(Link));
    }
    UpdateTimeStampReportByStringID(*SyncItemList(), sdLocal, FLocal.Scan.Reports, FLocalPath);
    UpdateTimeStampReportByStringID(*SyncItemList(), sdRemote, FRemote.Scan.Reports, FRemotePath);
}

void TDOSSynchronizer::InternalPreviewActions()
{
    // The link is the user's to keep; what it leads to is another tree.
    for (TSyncSide S : {sdLocal, sdRemote})
        for (const WideString& Link : Side(S).Scan.Links)
            Warnings.push_back(WideFormat(u"%s is a symbolic link; it and what it leads to are left alone.",
                                          {BuildPath(Root(S), Link)}));
    if (!FLocal.LinkKeys.empty() || !FRemote.LinkKeys.empty()) {
        TSyncItemList& List = *SyncItemList();
        for (int I = 0; I < List.Count(); ++I) {
            TSyncItem& Item = *List.GetSyncItem(I);
            if (FLocal.ThroughLink(Item.StringIDKey()) || FRemote.ThroughLink(Item.StringIDKey()))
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
        for (int I = 0; I < List.Count(); ++I)
            if (List.GetSyncItem(I)->Action == Unsafe)
                List.GetSyncItem(I)->Action = saNone;
        for (const WideString& Problem : Scan.Problems)
            Warnings.push_back(Problem);
        Warnings.push_back(WideFormat(u"Because %s could not be read completely, nothing is deleted in %s.",
                                      {Root(S), Root(S == sdLocal ? sdRemote : sdLocal)}));
    }
}

WideString TDOSSynchronizer::FullName(TSyncSide S, const TSyncItem& Item)
{
    const TTimeStampReport* Report = Side(S).Find(Item.StringIDKey());
    return BuildPath(Root(S), Report ? Report->Name : Item.StringID());
}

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

bool TDOSSynchronizer::UnchangedSinceScan(TSyncSide S, const TSyncItem& Item, const WideString& Name)
{
    const TCopyTargetState Scanned = ScannedState(S, Item);
    const TCopyTargetState Now = CurrentTargetState(Name);
    return Scanned.Exists == Now.Exists &&
           (!Now.Exists || (Scanned.TimeStamp == Now.TimeStamp && Scanned.Size == Now.Size));
}

void TDOSSynchronizer::LeaveForNextRun(TSyncItem& Item, const WideString& Reason)
{
    const TDateTime Stamp = Item.GetLastSync(sdLocal);
    Item.SetTimeStamp(sdLocal, Stamp);
    Item.SetTimeStamp(sdRemote, Stamp);
    Warnings.push_back(Reason);
}

void TDOSSynchronizer::DoActions()
{
    TSynchronizer::DoActions();
    BeginBar(u"Sorting string ids...", 0);
    SyncItemList()->SortByStringID();
    EndBar();
    TSyncItemList& List = *SyncItemList();
    for (const TTimeStampReport& Local : FLocal.Scan.Reports) {
        const WideString Key = Orv_WideUpperCase(Local.Name);
        const int Index = List.IndexOfStringID(Local.Name);
        if (Index == -1)
            continue;
        TSyncItem& Item = *List.GetSyncItem(Index);
        const TTimeStampReport* Remote = FRemote.Find(Key);
        const WideString LocalName = WideExtractFileName(Local.Name);
        if ((Remote && WideExtractFileName(Remote->Name) != LocalName) ||
            WideExtractFileName(Item.StringID()) != LocalName)
            InvestigateNameChangeOnSyncItem(Item);
        if ((Remote && Remote->Attributes != Local.Attributes) || Item.NumberID() != Local.Attributes)
            InvestigateAttribChangeOnSyncItem(Item);
    }
}

namespace {

bool ExistsAs(const WideString& Name, bool Folder)
{
    return Folder ? WideDirectoryExists(Name) : WideFileExists(Name);
}

} // namespace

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
        ForceRenameFile(RFull, WideExtractFilePath(RFull) + LN);
        Item.UpdateStringID(Local->Name);
    } else {
        ForceRenameFile(LFull, WideExtractFilePath(LFull) + RN);
        Item.UpdateStringID(Remote->Name);
    }
}

void TDOSSynchronizer::InvestigateAttribChangeOnSyncItem(TSyncItem& Item)
{
    const TTimeStampReport* Local;
    const TTimeStampReport* Remote;
    WideString LFull, RFull;
    if (!BothSidesExist(Item, Local, Remote, LFull, RFull))
        return;
    const auto A = static_cast<DWORD>(Item.NumberID());
    const DWORD B = GetFileAttributesW(LFull.c_str());
    const DWORD C = GetFileAttributesW(RFull.c_str());
    auto Take = [](const WideString& Name, DWORD Attributes) {
        if (!SetFileAttributesW(Name.c_str(), Attributes))
            RaiseLastOSError(static_cast<int>(GetLastError()));
    };
    if (A == B && B == C)
        return;
    if (B == C)
        Item.UpdateNumberID(static_cast<Integer>(B));
    else if (A == B) {
        Take(LFull, C);
        Item.UpdateNumberID(static_cast<Integer>(C));
    } else {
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
    SyncItemList()->SortByStringIDReverse();
    EndBar();
}

void TDirSynchronizer::DoActionFor(int Index)
{
    TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const WideString L = FullName(sdLocal, Item);
    const WideString R = FullName(sdRemote, Item);
    auto Create = [](const WideString& Source, const WideString& Target) {
        OrvForceDirectories(Target);
        const DWORD Attributes = GetFileAttributesW(Source.c_str());
        if (Attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesW(Target.c_str(), Attributes);
    };
    auto Remove = [&](const WideString& Folder, TSyncSide Removed) {
        UndoReadOnlyIfExists(Folder);
        if (RemoveDirectoryW(WideExcludeTrailingBackslash(Folder).c_str()))
            Item.SetTimeStamp(Removed, 0);
        else {
            // Not empty or in use: it stays on both sides and counts as in step.
            Item.SetTimeStamp(sdLocal, 1.0);
            Item.SetTimeStamp(sdRemote, 1.0);
        }
    };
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

void TFileSynchronizer::SingleFileBtnClick(TObject*)
{
    OpenDialog1->SetInitialDir(LocalPathEdit->Text());
    if (OpenDialog1->Execute())
        SingleFileEdit->SetText(WideExtractFileName(OpenDialog1->FileName()));
}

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
    Registry.Descend(u"Dir", true);
    FDirSynchronizer->SaveToRegistry(Registry);
    Registry.Ascend();
}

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
        if (PairMatches(L, R) || PairMatches(R, L))
            Item.Action = saNone;
    }
}

void TFileSynchronizer::DoActionFor(int Index)
{
    TSyncItem& Item = *SyncItemList()->GetSyncItem(Index);
    const TSyncAction Action = Item.Action;
    const bool ToRemote = Action == saCreateRemote || Action == saReplaceRemote;
    const bool ToLocal = Action == saCreateLocal || Action == saReplaceLocal;
    if (ToRemote || ToLocal) {
        const TSyncSide From = ToRemote ? sdLocal : sdRemote;
        const TSyncSide To = ToRemote ? sdRemote : sdLocal;
        const WideString Source = FullName(From, Item);
        // An existing target keeps its own spelling (a change of letter case
        // is carried as a rename afterwards); a new one takes the source's.
        const WideString Target = Side(To).Find(Item.StringIDKey())
                                      ? FullName(To, Item)
                                      : WideExtractFilePath(FullName(To, Item)) + WideExtractFileName(Source);
        try {
            OrvForceDirectories(WideExtractFilePath(Target));
            const TCopyTargetState Expected = ScannedState(To, Item);
            if (CopyProgress)
                CopyFileWithProgressBarEx(Source, Target, false, CopyProgress, &Expected);
            else
                CopyFileWithProgressDlgEx(Source, Target, false, WideString(), &Expected);
            Item.SetTimeStamp(To, Item.GetTimeStamp(From));
            // The copy carries the source's attributes: both sides now agree.
            if (const TTimeStampReport* Scanned = Side(From).Find(Item.StringIDKey()))
                Item.UpdateNumberID(Scanned->Attributes);
        } catch (const EAbort&) {
            throw;
        } catch (const ETargetChanged& E) {
            LeaveForNextRun(Item, E.Message() + u" It is shown as a conflict at the next run.");
        } catch (const std::exception& E) {
            const auto* Error = dynamic_cast<const Exception*>(&E);
            LeaveForNextRun(Item, Error ? Error->Message() : Utf8ToUtf16(E.what()));
        }
        return;
    }
    if (Action == saDeleteLocal || Action == saDeleteRemote) {
        const TSyncSide Deleted = Action == saDeleteLocal ? sdLocal : sdRemote;
        const WideString Name = FullName(Deleted, Item);
        if (!UnchangedSinceScan(Deleted, Item, Name)) {
            LeaveForNextRun(Item, WideFormat(u"\"%s\" has changed since it was compared; it is not deleted.", {Name}));
            return;
        }
        ForceDeleteFile(Name);
        Item.SetTimeStamp(Deleted, 0);
    }
}

void TFileSynchronizer::DoActions()
{
    TDOSSynchronizer::DoActions();
    FDirSynchronizer->SetLocalPath(LocalPath());
    FDirSynchronizer->SetRemotePath(RemotePath());
    // The folder pass meets the same links and unreadable folders: each is told once.
    auto TakeWarnings = [this] {
        for (const WideString& Warning : FDirSynchronizer->Warnings)
            if (std::find(Warnings.begin(), Warnings.end(), Warning) == Warnings.end())
                Warnings.push_back(Warning);
    };
    BeginBar(u"Synchronizing directory structure...", 0);
    try {
        FDirSynchronizer->Synchronize(true);
    } catch (...) {
        EndBar();
        TakeWarnings();
        throw;
    }
    EndBar();
    TakeWarnings();
}

void RegisterFileSynchronizer()
{
    static const bool Registered =
        (RegisterSynchronizerClass(u"Files and Folders", TFileSynchronizer::StaticClassInfo()), true);
    (void)Registered;
}

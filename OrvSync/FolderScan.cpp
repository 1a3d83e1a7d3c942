// The two-thread folder scan.
#include "FolderScan.h"

#include "OrvQVUtils.h"
#include "OrvSyncUtils.h"
#include "OrvSysUtils.h"
#include "SyncItemList.h"
#include "UnicodeText.h"

#include <latch>
#include <thread>
#include <unordered_map>

WideString BuildPath(const WideString& Folder, const WideString& Name) { return MakePath(Folder) + Name; }

namespace {

void GetFilesInToList(const WideString& Folder, TFileScan& Scan, std::size_t PrefixLength, bool FoldersOnly,
                      const WideString& SingleName)
{
    TSearchRecW Search;
    const Integer Found = WideFindFirst(BuildPath(Folder, u"*.*"), faAnyFile, Search);
    if (Found != 0) {
        // "*.*" always lists "." of a folder that can be read.
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"The folder %s could not be read: %s", {Folder, SysErrorMessage(Found)}));
        return;
    }
    Integer Next = 0;
    for (; Next == 0; Next = WideFindNext(Search)) {
        const WideString& Name = Search.Name;
        const bool IsFolder = (Search.Attr & faDirectory) != 0;
        const bool DotName = !Name.empty() && Name[0] == u'.';
        if (IsFolder && DotName)
            continue;
        const WideString FullName = MakePath(Folder) + Name;
        const WideString Relative = FullName.substr(PrefixLength);
        if (Search.Attr & FILE_ATTRIBUTE_REPARSE_POINT) {
            Scan.Links.push_back(Relative);
            continue;
        }
        const bool Wanted = FoldersOnly ? IsFolder : !IsFolder;
        if (Wanted && (SingleName.empty() || Orv_WideUpperCase(Relative) == Orv_WideUpperCase(SingleName))) {
            TTimeStampReport Report;
            Report.Name = Relative;
            Report.TimeStamp = FileTimeToSyncStamp(Search.FindData.ftLastWriteTime);
            Report.Attributes = Search.Attr;
            Report.Size = Search.Size;
            Scan.Reports.push_back(std::move(Report));
        }
        if (IsFolder && SingleName.empty())
            GetFilesInToList(FullName, Scan, PrefixLength, FoldersOnly, SingleName);
    }
    WideFindClose(Search);
    if (Next != ERROR_NO_MORE_FILES) {
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"The folder %s could not be read: %s", {Folder, SysErrorMessage(Next)}));
    }
}

} // namespace

void GetFileList(const WideString& Root, TFileScan& Scan, bool FoldersOnly, const WideString& SingleName)
{
    Scan = TFileScan();
    const WideString Folder = MakePath(Root);
    try {
        GetFilesInToList(Folder, Scan, Folder.size(), FoldersOnly, SingleName);
    } catch (const std::exception& E) {
        Scan.Complete = false;
        Scan.Problems.push_back(Utf8ToUtf16(E.what()));
    }
    // Names that differ only in letter case cannot be told apart by the
    // synchronisation's keys; both are left out and the scan marked
    // incomplete, so neither is deleted or overwritten on the other's account.
    std::unordered_map<WideString, std::size_t> SeenKeys;
    std::vector<bool> Dropped(Scan.Reports.size());
    for (std::size_t I = 0; I < Scan.Reports.size(); ++I) {
        const auto [Seen, Inserted] = SeenKeys.emplace(Orv_WideUpperCase(Scan.Reports[I].Name), I);
        if (Inserted)
            continue;
        Scan.Complete = false;
        Scan.Problems.push_back(WideFormat(u"%s and %s differ only in letter case and were left alone.",
                                           {Scan.Reports[Seen->second].Name, Scan.Reports[I].Name}));
        Dropped[Seen->second] = Dropped[I] = true;
    }
    for (std::size_t I = 0; I < Scan.Reports.size(); ++I)
        if (Dropped[I])
            Scan.Reports[I].Name.clear();
    std::erase_if(Scan.Reports, [](const TTimeStampReport& Report) { return Report.Name.empty(); });
}

void GetABFileLists(TFileScan& LocalScan, const WideString& LocalRoot, TFileScan& RemoteScan,
                    const WideString& RemoteRoot, bool FoldersOnly, const WideString& SingleName,
                    const std::function<void(const WideString&, Integer)>& BeginBar,
                    const std::function<void()>& EndBar)
{
    // Both threads wait on the latch so that they start together.
    std::latch Start(1);
    std::thread Local([&] {
        Start.wait();
        GetFileList(LocalRoot, LocalScan, FoldersOnly, SingleName);
    });
    std::thread Remote([&] {
        Start.wait();
        GetFileList(RemoteRoot, RemoteScan, FoldersOnly, SingleName);
    });
    BeginBar(u"Performing directory scans...", 0);
    Start.count_down();
    Local.join();
    EndBar();
    BeginBar(u"Waiting for remote directory scan...", 0);
    Remote.join();
    EndBar();
}

void UpdateTimeStampReportByStringID(TSyncItemList& List, TSyncSide Side, const std::vector<TTimeStampReport>& Reports,
                                     const WideString& RootText)
{
    List.DoBeginBar(u"Analyzing " + RootText, static_cast<Integer>(Reports.size()));
    try {
        std::vector<WideString> Names;
        Names.reserve(Reports.size());
        for (const TTimeStampReport& Report : Reports)
            Names.push_back(Report.Name);
        List.ResolveStoredNames(Names);
        for (const TTimeStampReport& Report : Reports) {
            List.DoStepBar();
            List.UpdateTimeStampForStringID(Side, Report.Name, Report.TimeStamp);
        }
    } catch (...) {
        List.DoEndBar();
        throw;
    }
    List.DoEndBar();
}

// Listing the two folder trees of a pair, each on a worker thread of its own.
// Symbolic links are listed apart and never followed.
//
// Each thread fills only its own list and reads only its own root; the
// calling thread touches neither until both have ended, so nothing is locked.
// A scan that could not read everything says so (Complete false, with the
// reasons): an entry missing from an incomplete list may exist after all, and
// the synchronizers never delete its twin on that evidence.
#pragma once

#include "SysTypes.h"

#include <functional>
#include <vector>

class TSyncItemList;
enum TSyncSide : Byte;

struct TTimeStampReport {
    Integer NumberID = 0;
    WideString Name; // relative to the scanned root, as found on disk
    TDateTime TimeStamp = 0;
    Integer Attributes = 0;
    Int64 Size = 0;
    void SetTimeStamp(TDateTime Value) { TimeStamp = Value; }
};

struct TFileScan {
    std::vector<TTimeStampReport> Reports;
    bool Complete = true;
    std::vector<WideString> Problems; // why the scan is incomplete
    // Symbolic links met, relative to the root: neither they nor what they
    // lead to are reported, so a link to a folder above cannot make the scan
    // go round, and nothing is copied into or deleted through a link.
    std::vector<WideString> Links;
};

// MakePath(Folder) + Name.
WideString BuildPath(const WideString& Folder, const WideString& Name);
void GetFileList(const WideString& Root, TFileScan& Scan, bool FoldersOnly, const WideString& SingleName);
void GetABFileLists(TFileScan& LocalScan, const WideString& LocalRoot, TFileScan& RemoteScan,
                    const WideString& RemoteRoot, bool FoldersOnly, const WideString& SingleName,
                    const std::function<void(const WideString&, Integer)>& BeginBar,
                    const std::function<void()>& EndBar);
// Enters the reports as the stamps of one side of the list.
void UpdateTimeStampReportByStringID(TSyncItemList& List, TSyncSide Side, const std::vector<TTimeStampReport>& Reports,
                                     const WideString& RootText);

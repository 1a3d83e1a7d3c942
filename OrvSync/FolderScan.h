// Listing the two folder trees of a pair, each on a worker thread of its own.
// Symbolic links are listed apart and never followed; only regular files and
// folders are reported, everything else (pipes, sockets, devices) is listed
// apart, as are the copy's own temporary files. Each entry is read once.
//
// Each thread fills only its own list and reads only its own root; the
// calling thread touches neither until both have ended, so nothing is locked.
// A scan that could not read everything says so (Complete false, with the
// reasons): an entry missing from an incomplete list may exist after all, and
// the synchronizers never delete its twin on that evidence.
#pragma once

#include "SysTypes.h"

#include <functional>
#include <stop_token>
#include <string_view>
#include <vector>

class TSyncItemList;
enum TSyncSide : Byte;

struct TTimeStampReport {
    Integer NumberID = 0;
    WideString Name; // relative to the scanned root, as found on disk
    WideString Key;  // Name in upper case, made on the scan's thread
    TDateTime TimeStamp = 0;
    Integer Attributes = 0;
    Int64 Size = 0;
    // The last write exactly as the file system holds it.
    Int64 MTimeSec = 0;
    long MTimeNsec = 0;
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
    // Entries that are neither regular files nor folders, relative to the root.
    std::vector<WideString> Others;
    // Temporary files a killed copy left, relative to the root.
    std::vector<WideString> StaleTemps;
    // Entries whose full name is longer than the system allows, relative to
    // the root: they and what lies below them are left alone.
    std::vector<WideString> TooLong;
};

// The attribute word of an entry: folder or file, read-only when its owner
// may not write it, hidden when its name begins with a dot.
Integer EntryAttributes(bool IsFolder, bool OwnerMayWrite, bool DotName);
// Whether a file name is one the copy gives its temporary files.
bool IsCopyTempName(std::string_view Name);

// MakePath(Folder) + Name.
WideString BuildPath(const WideString& Folder, const WideString& Name);
// LongestRoot: the length in bytes of the longer root of the pair, so that
// a name too long under either root is left alone on both sides.
void GetFileList(const WideString& Root, TFileScan& Scan, bool FoldersOnly, const WideString& SingleName,
                 std::stop_token Stop = {}, std::size_t LongestRoot = 0);
void GetABFileLists(TFileScan& LocalScan, const WideString& LocalRoot, TFileScan& RemoteScan,
                    const WideString& RemoteRoot, bool FoldersOnly, const WideString& SingleName,
                    const std::function<void(const WideString&, Integer)>& BeginBar,
                    const std::function<void()>& EndBar);
// Enters the reports as the stamps of one side of the list.
void UpdateTimeStampReportByStringID(TSyncItemList& List, TSyncSide Side, const std::vector<TTimeStampReport>& Reports,
                                     const WideString& RootText);

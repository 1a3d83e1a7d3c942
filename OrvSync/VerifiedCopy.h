// The copy every synchronised file goes through.
//
// It never writes into the target: it writes a temporary file in the target's
// folder, made with the source's permission bits, checks its size, gives it
// the source's last write time and read-only attribute, and renames it over
// the target in one step. A failure
// or a cancel therefore leaves the old target whole, and the temporary file
// is deleted. A copy that must not replace anything is written, where the
// file system allows, to a file without a name, which is named at the end
// only while the name is free: even a kill leaves nothing of it behind. The source must keep its size and last write while it is read;
// a source that grows or shrinks ends the copy with an error, never a loop.
// With an expectation, the target must still be as the scan found it when it
// is about to be replaced (ETargetChanged otherwise).
#pragma once

#include "SysUtils.h"

// What shows the progress of one copy; every member may be left as it is.
class TCopyProgress {
public:
    virtual ~TCopyProgress() = default;
    // Once, when the copy has run for more than a second.
    virtual void Show() {}
    // Handles pending window messages.
    virtual void ProcessMessages() {}
    virtual bool Cancelled() { return false; }
    // 0..100
    virtual void SetPosition(int /*Percent*/) {}
    // Whether Show does anything (without it messages are handled at every block).
    virtual bool HasShow() const { return false; }
};

// A target that must not be overwritten.
class EDestExists : public Exception {
public:
    using Exception::Exception;
};

// The target changed after the scan; the item is to be left as a conflict.
class ETargetChanged : public Exception {
public:
    using Exception::Exception;
};

// The target as the scan found it.
struct TCopyTargetState {
    bool Exists = false;
    TDateTime TimeStamp = 0;
    Int64 Size = 0;
};

void CopyFileWithProgressBarEx(const WideString& Source, const WideString& Dest, bool FailIfExists,
                               TCopyProgress* Progress, const TCopyTargetState* Expected = nullptr);

// The target's state now, as a scan would find it.
TCopyTargetState CurrentTargetState(const WideString& Dest);

inline constexpr Cardinal CopyBlockSize = 262144;

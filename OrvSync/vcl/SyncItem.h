// One thing kept in step between a local and a remote side.
//
// Time stamps are date-time values (days since 30 December 1899). A current
// stamp of 0 means the item is absent on that side; a last-sync stamp of 0
// means it was never synchronised.
//
// Invariant: the two last-sync stamps are both 0 or both non-zero, so the
// local one alone tells whether the item was synchronised before.
#pragma once

#include "Object.h"
#include "SysTypes.h"

#include <array>
#include <cstdint>

enum TSyncSide : Byte { sdLocal = 0, sdRemote = 1 };
// Bit 0 local, bit 1 remote.
using TSyncSides = Byte;
inline constexpr TSyncSides SyncSideBit(TSyncSide Side) { return static_cast<TSyncSides>(1u << Side); }

enum TSyncAction : Byte {
    saNone = 0,
    saSkip = 1,
    saAbsentBoth = 2,
    saSameChange = 3,
    saCreateLocal = 4,
    saCreateRemote = 5,
    saReplaceLocal = 6,
    saReplaceRemote = 7,
    saDeleteLocal = 8,
    saDeleteRemote = 9,
};

using TSyncStamps = std::array<TDateTime, 2>;

class TSyncItem : public TObject {
public:
    explicit TSyncItem(const TSyncStamps& Tolerances);
    TSyncItem(const TSyncStamps& Tolerances, Integer NumberID, const WideString& StringID);
    TSyncItem(const TSyncStamps& Tolerances, Integer NumberID, const WideString& StringID, TDateTime LastSyncLocal,
              TDateTime LastSyncRemote);

    TSyncAction Action = saNone;
    const WideString& StringIDKey() const { return FStringIDKey; }
    Integer NumberID() const { return FNumberID; }
    const WideString& StringID() const { return FStringID; }
    WideString Description;
    WideString RemoteCategories;

    TDateTime GetTimeStamp(TSyncSide Side) const { return FTimeStamp[Side]; }
    TDateTime GetLastSync(TSyncSide Side) const { return FLastSync[Side]; }
    TDateTime GetTolerance(TSyncSide Side) const { return FTolerance[Side]; }
    // Stores the stamp; a stamp only shifted by whole hours from the last
    // synchronisation is taken as unchanged.
    void SetTimeStamp(TSyncSide Side, TDateTime Stamp);
    // Stores the stamp as it is, for owners that judge shifts themselves.
    void SetTimeStampExact(TSyncSide Side, TDateTime Stamp) { FTimeStamp[Side] = Stamp; }
    void SetTolerance(TSyncSide Side, TDateTime Tolerance) { FTolerance[Side] = Tolerance; }
    TSyncSides GetTimeStampSet() const;
    bool ItemChanged(TSyncSide Side) const;
    WideString GetSyncStatus(TSyncSide Side) const;
    void SetDefaultAction();

    void UpdateStringID(const WideString& Text);
    void UpdateNumberID(Integer ID) { FNumberID = ID; }
    // Raises EOrvInternalError when exactly one stamp is 0.
    void UpdateLastSync(TDateTime Local, TDateTime Remote);
    void UpdateLastSyncTimeStamps() { UpdateLastSync(FTimeStamp[sdLocal], FTimeStamp[sdRemote]); }
    bool IsRealSyncAction() const { return Action >= saCreateLocal && Action <= saDeleteRemote; }
    bool WasPreviouslySynced() const { return FLastSync[sdLocal] != 0; }

    // A state file holds string ids cut to what its record can carry; such an
    // item keeps the hash of the full id it was saved from, so that the next
    // scan can give it its full id back (see TSyncItemList).
    std::uint32_t StoredNameHash = 0;
    bool StringIDIsStoredForm = false;

private:
    WideString FStringIDKey;
    Integer FNumberID = 0;
    WideString FStringID;
    TSyncStamps FTimeStamp{};
    TSyncStamps FLastSync{};
    TSyncStamps FTolerance{};
};

// Two stamps a whole number of hours apart (1 to 23, either way), within
// Tolerance, are the same moment seen through another time-zone offset.
bool HasDifferenceFromTimeZone(TDateTime StampA, TDateTime StampB, TDateTime Tolerance);
// "Skip", "Create", "Replace" or "Delete"; other actions raise EOrvInternalError.
WideString GetCaptionForAction(TSyncAction Action);

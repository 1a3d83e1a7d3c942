// The stamps of one synchronised item and the action they propose.
#include "SyncItem.h"

#include "OrvSysUtils.h"

#include <cmath>

// Keeps the current and last-sync stamps of one item for both sides and derives from them what a
// synchronisation should do. The last-sync stamps must be in place before SetTimeStamp is called,
// because it compares against them. SetDefaultAction then reads both pairs and sets Action, and
// UpdateLastSyncTimeStamps makes the current stamps the base for the next comparison.
TSyncItem::TSyncItem(const TSyncStamps& Tolerances) : FTolerance(Tolerances) {}

TSyncItem::TSyncItem(const TSyncStamps& Tolerances, Integer NumberID, const WideString& StringID)
    : TSyncItem(Tolerances)
{
    UpdateNumberID(NumberID);
    UpdateStringID(StringID);
}

TSyncItem::TSyncItem(const TSyncStamps& Tolerances, Integer NumberID, const WideString& StringID,
                     TDateTime LastSyncLocal, TDateTime LastSyncRemote)
    : TSyncItem(Tolerances, NumberID, StringID)
{
    UpdateLastSync(LastSyncLocal, LastSyncRemote);
}

void TSyncItem::SetTimeStamp(TSyncSide Side, TDateTime Stamp)
{
    FTimeStamp[Side] = Stamp;
    // With a last sync of 45000.5, a stamp one hour later (about 45000.5417) is stored as 45000.5,
    // so ItemChanged says no. A stamp of 0 stays 0, as it lies far more than 23 hours away.
    if (HasDifferenceFromTimeZone(FTimeStamp[Side], FLastSync[Side], FTolerance[Side]))
        FTimeStamp[Side] = FLastSync[Side];
}

TSyncSides TSyncItem::GetTimeStampSet() const
{
    TSyncSides Result = 0;
    if (FTimeStamp[sdLocal] != 0)
        Result |= SyncSideBit(sdLocal);
    if (FTimeStamp[sdRemote] != 0)
        Result |= SyncSideBit(sdRemote);
    return Result;
}

bool TSyncItem::ItemChanged(TSyncSide Side) const
{
    // A difference of exactly the tolerance still counts as unchanged.
    return std::fabs(FLastSync[Side] - FTimeStamp[Side]) > FTolerance[Side];
}

WideString TSyncItem::GetSyncStatus(TSyncSide Side) const
{
    const bool Synced = FLastSync[Side] != 0;
    const bool Exists = FTimeStamp[Side] != 0;
    if (Synced && Exists)
        return ItemChanged(Side) ? u"Modified" : u"Unmodified";
    if (Synced)
        return u"Deleted";
    return Exists ? u"New" : u"Does not exist";
}

void TSyncItem::SetDefaultAction()
{
    const bool LocalExists = FTimeStamp[sdLocal] != 0;
    const bool RemoteExists = FTimeStamp[sdRemote] != 0;
    auto BothChanged = [this] {
        // Equal stamps must match exactly here, since the time-zone test answers false for stamps
        // less than half an hour apart. Anything else is a conflict and is left to the user as
        // saSkip.
        if (FTimeStamp[sdLocal] == FTimeStamp[sdRemote] ||
            HasDifferenceFromTimeZone(FTimeStamp[sdLocal], FTimeStamp[sdRemote], FTolerance[sdRemote]))
            return saSameChange;
        return saSkip;
    };
    // saNone remains when a synchronised item exists on both sides and neither has changed. If one
    // side is gone, the survivor is deleted only when unchanged; a changed one becomes saSkip.
    Action = saNone;
    if (WasPreviouslySynced()) {
        if (LocalExists && RemoteExists) {
            const bool LocalChanged = ItemChanged(sdLocal);
            const bool RemoteChanged = ItemChanged(sdRemote);
            if (LocalChanged && RemoteChanged)
                Action = BothChanged();
            else if (LocalChanged)
                Action = saReplaceRemote;
            else if (RemoteChanged)
                Action = saReplaceLocal;
        } else if (!LocalExists && !RemoteExists)
            Action = saAbsentBoth;
        else if (LocalExists)
            Action = ItemChanged(sdLocal) ? saSkip : saDeleteLocal;
        else
            Action = ItemChanged(sdRemote) ? saSkip : saDeleteRemote;
    } else {
        if (!LocalExists && !RemoteExists)
            Action = saAbsentBoth;
        else if (!RemoteExists)
            Action = saCreateRemote;
        else if (!LocalExists)
            Action = saCreateLocal;
        else
            Action = BothChanged();
    }
}

void TSyncItem::UpdateStringID(const WideString& Text)
{
    FStringID = Text;
    FStringIDKey = Orv_WideUpperCase(Text);
    // The text given here counts as the full id; a caller storing a cut one must set the flag
    // afterwards.
    StringIDIsStoredForm = false;
}

void TSyncItem::UpdateLastSync(TDateTime Local, TDateTime Remote)
{
    // Checked before anything is stored, so a refused pair leaves the old stamps intact.
    if ((Local == 0) != (Remote == 0))
        throw EOrvInternalError(u"Internal error in UpdateLastSync.");
    FLastSync[sdLocal] = Local;
    FLastSync[sdRemote] = Remote;
}

bool HasDifferenceFromTimeZone(TDateTime StampA, TDateTime StampB, TDateTime Tolerance)
{
    constexpr long double OneHour = 1.0L / 24.0L;
    // Stamps 0.125 days apart give 3 hours and match. At 90 minutes the value 1.5 rounds to 2, and
    // the remaining half hour exceeds a tolerance of a few seconds.
    const long double Hours = std::nearbyint(static_cast<long double>(StampA - StampB) / OneHour);
    if (Hours == 0 || std::fabs(Hours) >= 24)
        return false;
    return std::fabs(static_cast<long double>(StampB) + Hours * OneHour - StampA) <= Tolerance;
}

WideString GetCaptionForAction(TSyncAction Action)
{
    // The side is not named in the text; in the grid the glyph's direction tells it for creating
    // and replacing.
    switch (Action) {
    case saSkip:
        return u"Skip";
    case saCreateLocal:
    case saCreateRemote:
        return u"Create";
    case saReplaceLocal:
    case saReplaceRemote:
        return u"Replace";
    case saDeleteLocal:
    case saDeleteRemote:
        return u"Delete";
    default:
        throw EOrvInternalError(u"Action is not valid in GetCaptionForAction.");
    }
}

/*
 * Checks how a single item judges its two stamps against the last synchronisation and turns them
 * into an action. Each case builds an item with its last-sync pair, enters the current stamps and
 * only then asks for a status or default action, since both depend on what was entered before. A
 * stamp of 0 stands for an absent side. The last test covers the rules for last-sync pairs, the
 * captions and the key derived from a string id.
 */
#include "SyncItem.h"

#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

constexpr TDateTime Micro = 1.0 / 86400000000.0;
constexpr TDateTime Hour = 1.0 / 24;
constexpr TDateTime Second = 1.0 / 86400;
const TSyncStamps Tol{Micro, Micro};
constexpr TDateTime Base = 46000.5;

TEST(SyncItem, WholeHourShiftsCountAsUnchanged)
{
    // Shifts of 0.5 and 1 microsecond are within tolerance, and so is 0.5 beyond two whole hours.
    // 2.5 hours is no whole number of hours, and a full 24 hours counts as a change.
    struct Case {
        TDateTime Shift;
        const char16_t* Status;
    } Cases[] = {{2 * Hour + 0.5 * Micro, u"Unmodified"},
                 {24 * Hour, u"Modified"},
                 {2.5 * Hour, u"Modified"},
                 {0.5 * Micro, u"Unmodified"},
                 {Micro, u"Unmodified"},
                 {3 * Micro, u"Modified"}};
    for (const Case& C : Cases) {
        // A small base keeps a tolerance of one microsecond exact in a double.
        constexpr TDateTime Small = 2.0;
        TSyncItem Item(Tol, 0, u"a", Small, Small);
        Item.SetTimeStamp(sdLocal, Small + C.Shift);
        EXPECT_EQ(Item.GetSyncStatus(sdLocal), WideString(C.Status)) << C.Shift;
    }
}

TEST(SyncItem, DefaultActions)
{
    // Without a last sync, stamps three hours apart count as the same, but 0.05 seconds apart
    // leads to a skip even with the remote tolerance at 0.1 seconds. With one, a missing side
    // leads to deletion only if the other is unchanged; otherwise the item is skipped.
    const TSyncStamps OutlookTol{Micro, 0.1 * Second};
    struct Case {
        TDateTime LastSync, Local, Remote;
        TSyncAction Expected;
    } Cases[] = {
        {0, Base, Base + 3 * Hour, saSameChange},
        {0, Base, Base + 3 * Hour + Second, saSkip},
        {0, Base, Base + 0.05 * Second, saSkip},
        {0, Base, 0, saCreateRemote},
        {0, 0, Base, saCreateLocal},
        {0, 0, 0, saAbsentBoth},
        {Base, Base, 0, saDeleteLocal},
        {Base, Base + 1, 0, saSkip},
        {Base, 0, Base, saDeleteRemote},
        {Base, 0, Base + 1, saSkip},
        {Base, Base + 1, Base, saReplaceRemote},
        {Base, Base, Base + 1, saReplaceLocal},
        {Base, Base + 1, Base + 2, saSkip},
        {Base, Base + 1, Base + 1, saSameChange},
        {Base, Base, Base, saNone},
        {Base, 0, 0, saAbsentBoth},
    };
    for (const Case& C : Cases) {
        TSyncItem Item(OutlookTol, 0, u"x", C.LastSync, C.LastSync);
        Item.SetTimeStamp(sdLocal, C.Local);
        Item.SetTimeStamp(sdRemote, C.Remote);
        Item.SetDefaultAction();
        EXPECT_EQ(Item.Action, C.Expected) << C.LastSync << " " << C.Local << " " << C.Remote;
    }
}

TEST(SyncItem, LastSyncPairsAndCaptions)
{
    TSyncItem Item(Tol, 0, u"x", 0, 0);
    // A pair with zero for local alone is refused, by the constructor as well as by
    // UpdateLastSync.
    EXPECT_THROW(TSyncItem(Tol, 0, u"x", 0, 5.5), EOrvInternalError);
    Item.UpdateLastSync(3, 4);
    EXPECT_THROW(Item.UpdateLastSync(0, 4), EOrvInternalError);
    EXPECT_EQ(Item.GetLastSync(sdRemote), 4);
    Item.SetTimeStamp(sdRemote, Base);
    // Only the remote stamp is set here, which gives 2.
    EXPECT_EQ(Item.GetTimeStampSet(), 2);
    EXPECT_EQ(GetCaptionForAction(saCreateLocal), u"Create");
    EXPECT_EQ(GetCaptionForAction(saDeleteRemote), u"Delete");
    // The item list turns this action into saNone itself, and it has no caption.
    EXPECT_THROW(GetCaptionForAction(saSameChange), EOrvInternalError);
    Item.UpdateStringID(u"Sub/File.txt");
    // The key must follow the new id, because sorting and searching compare keys.
    EXPECT_EQ(Item.StringIDKey(), u"SUB/FILE.TXT");
}

} // namespace

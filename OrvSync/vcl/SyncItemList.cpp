// Entering stamps and proposing actions.
#include "SyncItemList.h"

#include "CodePages.h"
#include "OrvSysUtils.h"

#include <map>
#include <utility>

int TSyncItemList::UpdateTimeStamp(int Index, TSyncSide Side, Integer NumberID, const WideString& StringID,
                                   TDateTime Stamp)
{
    // A new item goes behind the range covered by the last sort, so the id searches miss it until
    // the list is sorted again. For an existing Index the two ids passed in are not used.
    if (Index == -1)
        Index = Add(new TSyncItem(Tolerances, NumberID, StringID));
    if (WholeHourShifts)
        GetSyncItem(Index)->SetTimeStamp(Side, Stamp);
    else
        GetSyncItem(Index)->SetTimeStampExact(Side, Stamp);
    return Index;
}

int TSyncItemList::UpdateTimeStampForNumberID(TSyncSide Side, Integer NumberID, TDateTime Stamp)
{
    // The search runs first and raises EOrvInternalError unless the list was last sorted by number
    // id, in which case nothing is added.
    return UpdateTimeStamp(IndexOfNumberID(NumberID), Side, NumberID, WideString(), Stamp);
}

int TSyncItemList::UpdateTimeStampForStringID(TSyncSide Side, const WideString& StringID, TDateTime Stamp)
{
    return UpdateTimeStamp(IndexOfStringID(StringID), Side, 0, StringID, Stamp);
}

void TSyncItemList::SetDefaultActions(const std::function<void(TSyncItem&)>& Refine)
{
    // Runs from the end because Delete shifts later items down; those have been handled by then.
    for (int I = Count() - 1; I >= 0; --I) {
        TSyncItem* Item = GetSyncItem(I);
        Item->SetDefaultAction();
        if (Refine)
            Refine(*Item);
        // The action is read again after Refine, so a changed choice decides whether the item is
        // settled, dropped or kept.
        if (Item->Action == saSameChange) {
            Item->UpdateLastSyncTimeStamps();
            Item->Action = saNone;
        } else if (Item->Action == saAbsentBoth)
            Delete(I);
    }
}

void TSyncItemList::SetTolerance(TSyncSide Side, TDateTime Tolerance)
{
    // Items added later are built from the list's Tolerances; those already present are set one by
    // one.
    Tolerances[Side] = Tolerance;
    for (int I = 0; I < Count(); ++I)
        GetSyncItem(I)->SetTolerance(Side, Tolerance);
}

void TSyncItemList::ResolveStoredNames(const std::vector<WideString>& ScannedNames)
{
    // (upper-case stored form, hash of the full name) -> items still waiting
    std::map<std::pair<WideString, std::uint32_t>, std::vector<TSyncItem*>> Waiting;
    for (int I = 0; I < Count(); ++I) {
        TSyncItem* Item = GetSyncItem(I);
        if (Item->StringIDIsStoredForm)
            Waiting[{Item->StringIDKey(), Item->StoredNameHash}].push_back(Item);
    }
    if (Waiting.empty()) {
        // Even with nothing to rename the list must end up sorted by string id, but a sort that
        // already covers the last item is not repeated.
        if (SortKey() != sbStringID || SortedHigh() != Count() - 1)
            SortByStringID();
        return;
    }
    SortByStringID();
    // Renaming changes keys, so the searches all run before the first rename.
    std::vector<std::pair<TSyncItem*, WideString>> Renames;
    for (const WideString& Name : ScannedNames) {
        if (IndexOfStringID(Name) != -1)
            continue;
        // Builds the key the way a save and load would. Two names that share their first 255
        // single-byte characters give the same stored form, and the hash tells them apart.
        const auto Found = Waiting.find(
            {Orv_WideUpperCase(SystemBytesToWide(SyncStateStoredName(Name))), StoredNameHash(Name)});
        if (Found == Waiting.end() || Found->second.empty())
            continue;
        Renames.emplace_back(Found->second.back(), Name);
        // Taking the item off the waiting list keeps a second matching name from renaming it
        // again.
        Found->second.pop_back();
    }
    for (auto& [Item, Name] : Renames)
        Item->UpdateStringID(Name);
    // New names have new keys, so the old order no longer holds for a binary search.
    if (!Renames.empty())
        SortByStringID();
}

// The item list of a run: stamps entered per side, default actions, and the
// progress it reports through three events.
#pragma once

#include "SyncItemListSorted.h"

#include <functional>
#include <vector>

using TBeginBarEvent = std::function<void(const WideString& Caption, Integer Count)>;
using TStepBarEvent = std::function<void()>;
using TEndBarEvent = std::function<void()>;

class TSyncItemList : public TSyncItemListSorted {
public:
    TBeginBarEvent BeginBarEvent;
    TStepBarEvent StepBarEvent;
    TEndBarEvent EndBarEvent;
    // Whether entered stamps only shifted by whole hours from the last
    // synchronisation count as unchanged (see TSyncItem::SetTimeStamp); an
    // owner that can look at the contents judges such shifts itself.
    bool WholeHourShifts = true;

    // Index -1 appends a new item; returns the index of the item stamped.
    int UpdateTimeStamp(int Index, TSyncSide Side, Integer NumberID, const WideString& StringID, TDateTime Stamp);
    int UpdateTimeStampForNumberID(TSyncSide Side, Integer NumberID, TDateTime Stamp);
    int UpdateTimeStampForStringID(TSyncSide Side, const WideString& StringID, TDateTime Stamp);
    // Default action of every item; items changed alike are brought up to
    // date, items absent on both sides dropped.
    // Refine, when given, may change each item's default action before it is acted on here.
    void SetDefaultActions(const std::function<void(TSyncItem&)>& Refine = {});
    // The tolerance of one side, for the list and every item in it.
    void SetTolerance(TSyncSide Side, TDateTime Tolerance);
    // Gives the items whose ids a state file could only hold cut or with
    // replaced characters their full ids back, from the names a scan found.
    // Leaves the list sorted by string id.
    void ResolveStoredNames(const std::vector<WideString>& ScannedNames);

    void DoBeginBar(const WideString& Caption, Integer Count)
    {
        if (BeginBarEvent)
            BeginBarEvent(Caption, Count);
    }
    void DoStepBar()
    {
        if (StepBarEvent)
            StepBarEvent();
    }
    void DoEndBar()
    {
        if (EndBarEvent)
            EndBarEvent();
    }
};

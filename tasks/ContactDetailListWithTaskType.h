// The base of the task and history lists: the contact detail list with the
// task-type filter, the date-range filter, the pop-up menu they share (with
// one "New ..." entry per task type), the host window's menu of task types,
// and the keyboard and mouse commands.
//
// Invariants:
//  - The pop-up and the host menu hold exactly one entry per task type, each
//    carrying its type's description as hint.
//  - An empty choice of task types filters nothing.
#pragma once

#include "ContactDetailList.h"
#include "DetailListRules.h"

#include <utility>
#include <vector>

class TMenuItem;
class TOrvMenuItem;
class TOrvMonthCalendar;
class TOrvPopupMenu;
class TOrvStrings;
class TOrvTableLink;
class TOrvTaskTypeTable;

class TContactDetailListWithTaskType : public TContactDetailList {
public:
    explicit TContactDetailListWithTaskType(TComponent* AOwner);
    ~TContactDetailListWithTaskType() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvTaskTypeTable* TaskTypeTable() const { return FTaskTypeTable; }
    void SetTaskTypeTable(TOrvTaskTypeTable* Value);
    TMenuItem* MainMenuItem() const { return FMainMenuItem; }
    void SetMainMenuItem(TMenuItem* Value);
    bool WantFilterMenuItems() const { return FWantFilterMenuItems; }
    void SetWantFilterMenuItems(bool Value) { FWantFilterMenuItems = Value; }
    TOrvDate FromDate() const { return FFromDate; }
    void SetFromDate(TOrvDate Value);
    TOrvDate ToDate() const { return FToDate; }
    void SetToDate(TOrvDate Value);
    void FilterDate(TOrvDate From, TOrvDate To);
    void PickAllDates() { FilterDate(0, 0); }
    // The caption of the range, as of the last view update.
    const WideString& DateRangeText() const { return FDateRangeText; }

    // The chosen task types (descriptions); empty: every type.
    const std::vector<WideString>& ChosenTaskTypes() const { return FChosenTaskTypes; }
    void SetChosenTaskTypes(const std::vector<WideString>& Value);
    // Whether a row of the type passes the type filter.
    bool TaskTypeChosen(const WideString& TaskTypeStr) const;
    // The ticked texts of a check list become the choice.
    void TaskTypeCheckBoxClick(TOrvStrings* Checked);
    // The calendar's selected days become the range.
    void HandleCalClick(TOrvMonthCalendar* Calendar);

    // ---- menu commands ----
    void AllCatsMnuClick(TObject* Sender);
    void PickCatsMnuClick(TObject* Sender);
    void PickDateRange(TObject* Sender);
    void PickAllDatesClick(TObject*) { PickAllDates(); }

    TOrvPopupMenu* ListMenu() const { return FPopup; }
    TOrvMenuItem* EditItem() const { return FEditItem; }
    TOrvMenuItem* DeleteItem() const { return FDeleteItem; }
    TOrvMenuItem* LookupItem() const { return FLookupItem; }
    const std::vector<TOrvMenuItem*>& NewItems() const { return FNewItems; }
    // The filter entries: pick types, all types, pick range, all dates.
    std::vector<TOrvMenuItem*> FilterItems() const;

    // The states of the pop-up's entries for the current selection and mode.
    virtual void UpdateMenuItems();
    virtual void TaskTypeMenuClick_Internal(const WideString& TaskTypeDesc) = 0;
    virtual bool MultiEditCapable() = 0;
    virtual void DoFilterBy() = 0;
    virtual void DoEditItems() = 0;
    virtual void DoClearRows() = 0;

protected:
    void UpdateView_Internal() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Appends a subclass's own entry at the end of the pop-up.
    TOrvMenuItem* AddMenuEntry(const WideString& Caption, const TNotifyEvent& OnClick);

private:
    void TaskTypesChanged();
    void TaskTypeMenuClick(TObject* Sender);
    // The task types' descriptions with their ids; none while the table is closed.
    std::vector<std::pair<WideString, Integer>> TaskTypeList() const;

    TOrvTaskTypeTable* FTaskTypeTable = nullptr;
    TOrvTableLink* FTaskTypeLink = nullptr;
    TMenuItem* FMainMenuItem = nullptr;
    bool FWantFilterMenuItems = true;
    TOrvDate FFromDate = 0;
    TOrvDate FToDate = 0;
    WideString FDateRangeText;
    std::vector<WideString> FChosenTaskTypes;
    TOrvPopupMenu* FPopup = nullptr;
    TOrvMenuItem* FEditItem = nullptr;
    TOrvMenuItem* FDeleteItem = nullptr;
    TOrvMenuItem* FNewSeparator = nullptr;
    TOrvMenuItem* FLookupItem = nullptr;
    TOrvMenuItem* FPickCatsItem = nullptr;
    TOrvMenuItem* FAllCatsItem = nullptr;
    TOrvMenuItem* FPickRangeItem = nullptr;
    TOrvMenuItem* FAllDatesItem = nullptr;
    std::vector<TOrvMenuItem*> FNewItems;
    std::vector<TMenuItem*> FHostItems;
};

// The list of logged history entries: the current contact's, the current
// group's or everyone's, newest first, filtered by date range and type, with
// the history commands (log, edit, delete, set an appeal, lookup of the
// listed contacts).
//
// Invariants:
//  - Every list item points at an entry of the loaded list, which outlives
//    it: the items are removed before the entries are reloaded.
//  - In the current contact's mode the entries are reloaded for each contact
//    the contact table moves to.
#pragma once

#include "ContactDetailListWithTaskType.h"
#include "HistoryLink.h"

class TOrvHistoryTable;

class THistoryList : public TContactDetailListWithTaskType {
public:
    explicit THistoryList(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvHistoryTable* HistoryTable() const;
    void SetHistoryTable(TOrvHistoryTable* Value);
    const THistoryItemList& Entries() const { return FEntries; }
    // The entry of a list item.
    THistoryItem* EntryOf(int Index) const;

    // ---- commands ----
    void UpdateMenuItems() override;
    void TaskTypeMenuClick_Internal(const WideString& TaskTypeDesc) override;
    bool MultiEditCapable() override { return false; }
    void DoFilterBy() override;
    void DoEditItems() override;
    void DoClearRows() override;
    void SetAppealToSelected();

    TOrvMenuItem* SetAppealItem() const { return FSetAppealItem; }

    TNotifyEvent AfterLookupContacts;

protected:
    void UpdateObjectList_Internal() override;
    void UpdateView_Internal() override;
    int MaxColumnWidth(int Index) const override;

private:
    std::vector<Integer> SelectedIDs() const;

    TOrvMenuItem* FSetAppealItem = nullptr;
    THistoryItemList FEntries;
};

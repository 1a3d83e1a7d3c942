// The base of the lists of rows that belong to contacts (tasks, history): a
// report-style list view that follows the current group's contact table and
// decides whose rows it lists: everyone's, the current group's or the
// current contact's.
//
// Invariants:
//  - Nothing is loaded or rebuilt while the list is being read from its form
//    description; Loaded refreshes it once.
//  - The last column always takes the width left over by the others.
#pragma once

#include "NotifyEvent.h"
#include "OrvListViews.h"

class TOrvFilteredContactLink;
class TOrvFilteredContactTable;
class TOrvLinkedTable;
class TOrvTableLink;
class TOrvZelDatabase;

enum TOrvListMode : Byte { tmAllContacts = 0, tmGroup = 1, tmCurrent = 2 };

class TContactDetailList : public TOrvCustomListView {
public:
    explicit TContactDetailList(TComponent* AOwner);
    ~TContactDetailList() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvZelDatabase* ZelDB() const { return FZelDB; }
    void SetZelDB(TOrvZelDatabase* Value);
    TOrvFilteredContactTable* ContactTable() const { return FContactTable; }
    void SetContactTable(TOrvFilteredContactTable* Value);
    TOrvListMode ListMode() const { return FListMode; }
    virtual void SetListMode(TOrvListMode Value);

    // Reloads the rows, then rebuilds the items.
    void RefreshAll();
    // Rebuilds the items from the rows loaded.
    void UpdateView();
    // Set, the columns are sized to their contents only while the list is
    // in sight within its window (a list on a page behind another is not):
    // out of sight they wait for SizeColumnsIfStale, which the owner calls
    // when the list comes into sight.
    void SetSizeColumnsOnlyInSight(bool Value) { FSizeColumnsOnlyInSight = Value; }
    void SizeColumnsIfStale();

    TNotifyEvent AfterUpdateView;

protected:
    virtual void UpdateObjectList_Internal() = 0;
    virtual void UpdateView_Internal() = 0;
    // The window shows the rebuilt rows; nothing here.
    virtual void ItemsShown() {}
    // The widest a column may become when sized to its contents; 0: no cap.
    virtual int MaxColumnWidth(int Index) const;

    bool ContactTableOpen() const;
    // The table of the rows listed (tasks, history): its every data and
    // active change refreshes the list.
    TOrvLinkedTable* DetailTable() const { return FDetailTable; }
    void SetDetailTable(TOrvLinkedTable* Value);
    // Makes Field refer to Value, which tells the list when it is freed;
    // false when it referred to Value already.
    template <class T>
    bool Refer(T*& Field, T* Value)
    {
        if (Field == Value)
            return false;
        if (Field != nullptr)
            Field->RemoveFreeNotification(this);
        Field = Value;
        if (Field != nullptr)
            Field->FreeNotification(this);
        return true;
    }
    bool IsLoading() const { return (ComponentState() & csLoading) != 0; }
    // Columns sized to their contents (capped), then the last stretched.
    void SizeColumns();

    void Loaded() override;
    void Resize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void StretchLastColumn();

    TOrvZelDatabase* FZelDB = nullptr;
    TOrvFilteredContactTable* FContactTable = nullptr;
    TOrvFilteredContactLink* FContactLink = nullptr;
    TOrvLinkedTable* FDetailTable = nullptr;
    TOrvTableLink* FDetailLink = nullptr;
    TOrvListMode FListMode = tmAllContacts;
    bool FSizeColumnsOnlyInSight = false;
    bool FColumnsStale = false;
};

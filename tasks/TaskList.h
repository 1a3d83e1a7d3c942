// The list of open tasks: the current contact's, the current group's or
// everyone's, filtered by date range, task type and a text in the
// description, in order of due time, with check boxes to clear tasks and the
// task commands (plan, edit, clear, log an attempt, lookup of the listed
// contacts).
//
// The list is virtual: it holds the loaded rows and the order of those in
// view, and the window asks for the texts of the rows it shows. The rows are
// read in the order of their dates: the first days at once, for the first
// screen, and the rest a moment later, so even a list of every contact's
// tasks is on the screen at once.
//
// Invariants:
//  - Row i of the window is ListedTask(i); a rebuild keeps the ticks and the
//    selection of the tasks that stay in view.
//  - A tick lives only until the clearing it starts has run.
#pragma once

#include "ContactDetailListWithTaskType.h"
#include "QueuedCalls.h"
#include "TaskLink.h"

#include <memory>
#include <unordered_set>

class TOrvTaskTable;

class TTaskList : public TContactDetailListWithTaskType {
public:
    explicit TTaskList(TComponent* AOwner);
    ~TTaskList() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& TaskFilter() const { return FTaskFilter; }
    void SetTaskFilter(const WideString& Value);
    TOrvTaskTable* TaskTable() const;
    void SetTaskTable(TOrvTaskTable* Value);

    // Reads the rows not read yet and shows them; nothing when all are read.
    void LoadAll();
    bool Loading() const { return FReader != nullptr; }
    // The tasks listed, in the list's order.
    int ListedCount() const { return static_cast<int>(FListed.size()); }
    const TTaskInfo& ListedTask(int Row) const { return FListed.at(static_cast<std::size_t>(Row))->Info; }
    bool Ticked(int Row) const { return FTicked.count(ListedTask(Row).TaskID) != 0; }
    // The rows the window has selected, in order.
    std::vector<int> SelectedRows();

    // ---- commands ----
    void UpdateMenuItems() override;
    void TaskTypeMenuClick_Internal(const WideString& TaskTypeDesc) override;
    bool MultiEditCapable() override { return true; }
    void DoFilterBy() override;
    void DoFilterBySelected();
    void DoEditItems() override;
    void DoClearRows() override;
    void LogAttemptClick(TObject* Sender);

    TOrvMenuItem* LogAttemptItem() const { return FLogAttemptItem; }

    TNotifyEvent AfterLookupContacts;

protected:
    void UpdateObjectList_Internal() override;
    void UpdateView_Internal() override;
    void ItemsShown() override;
    int MaxColumnWidth(int Index) const override;
    bool OwnerDataFetch(TListItem* Item, Cardinal Request) override;
    Cardinal RowState(const TListItem* Item) const override;
    bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override;
    bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage) override;
    void ItemChanged(const NMLISTVIEW& Change) override;

private:
    bool InView(const TTaskInfo& Info, Integer CurrentContactID) const;
    std::vector<WideString> TaskIDs(bool TickedOnly);
    // Reads up to Count rows more and moves the end of the whole days read.
    void ReadMore(int Count);
    void StopLoading();
    void LookupContacts(bool SelectedOnly, const WideString& Description);
    void ClearTicks();

    WideString FTaskFilter;
    TOrvMenuItem* FLogAttemptItem = nullptr;
    // The rows read, in the order of their dates; the first FComplete of
    // them are every row of their days.
    TTaskItemList FRows;
    int FComplete = 0;
    std::unique_ptr<TTaskRowReader> FReader;
    Cardinal FLoadTimer = 0;
    // The rows in view, in the list's order.
    std::vector<const TTaskItem*> FListed;
    std::unordered_set<Integer> FTicked;
    // The selected tasks to select again once a rebuilt list is shown.
    std::vector<Integer> FReselect;
    // The clearing a tick asked for, until it runs.
    TQueuedCallId FClearCall = 0;
};

// The task views' read of the task table: one read-only query over tasks,
// their contacts, task types and appeals into plain in-memory items, and the
// list of appointment occurrences of a date range that the day and week
// views draw, with every recurring appointment expanded into one item per
// occurrence.
//
// Invariants:
//  - After SyncMtgList the list holds exactly one item per appointment
//    occurrence of the range; an item whose occurrence stays keeps its memo.
//  - Loading a range ends for every pattern: a series whose pattern cannot
//    advance (an unknown type, a regenerating pattern, an interval of 0)
//    yields its first date only.
#pragma once

#include "OrvQVUtils.h"
#include "OrvRecurrence.h"

#include <cstdint>
#include <memory>
#include <vector>

class TControl;
class TOrvZelConnection;

// The values of one task row as the views need them.
struct TTaskInfo {
    Integer ContactID = 0;
    WideString FileAs;
    Integer TaskID = 0;
    // 0 when the row has none.
    TOrvDate WhenDate = 0;
    // Day fraction; -1 when the row has none (any time).
    double WhenTime = -1;
    // Minutes; 30 when the row has none.
    std::int16_t ApptLength = 30;
    WideString TaskTypeStr;
    WideString AppealStr;
    WideString TaskDesc;
    Integer PercentComplete = 0;
    bool IsRecurring = false;
    TRecurrencePattern Pattern{};
    // Empty for a row that does not recur.
    WideString RecurDescription;
    Integer HistoryTypeID = 0;
};

class TTaskItem {
public:
    virtual ~TTaskItem() = default;
    TTaskInfo Info;
};

// Owns its items.
class TTaskItemList {
public:
    virtual ~TTaskItemList() = default;
    int Count() const { return static_cast<int>(FItems.size()); }
    TTaskItem* GetItem(int Index) const { return FItems.at(Index).get(); }
    void Add(std::unique_ptr<TTaskItem> Item) { FItems.push_back(std::move(Item)); }
    // An item leaves the list before it is freed, so that whatever its
    // freeing sets off sees a consistent list.
    void Delete(int Index)
    {
        const std::unique_ptr<TTaskItem> item = std::move(FItems.at(Index));
        FItems.erase(FItems.begin() + Index);
    }
    void Clear()
    {
        const std::vector<std::unique_ptr<TTaskItem>> items = std::move(FItems);
        FItems.clear();
    }

private:
    std::vector<std::unique_ptr<TTaskItem>> FItems;
};

// One occurrence of an appointment, with the day view's memo of it.
class TApptItem : public TTaskItem {
public:
    ~TApptItem() override;
    // Owned: freed with the item.
    TControl* Memo = nullptr;
    bool Seen = false;
};

class TApptItemList : public TTaskItemList {
public:
    TApptItem* GetItem(int Index) const { return static_cast<TApptItem*>(TTaskItemList::GetItem(Index)); }
};

// The task query, with "Where " and the condition: B alone, A alone, or
// "(B) AND (A)"; no condition, no Where line.
void MakeTaskSql(const WideString& ConditionA, const WideString& ConditionB, WideString& SQL);

// Reads the rows of the task query a part at a time; with ByDate in the
// order of their dates, so that the rows read so far hold every row of each
// day but the last one read.
class TTaskRowReader {
public:
    TTaskRowReader(TOrvZelConnection* Connection, const WideString& ConditionB, const WideString& ConditionA,
                   bool ByDate);
    ~TTaskRowReader();
    TTaskRowReader(const TTaskRowReader&) = delete;
    TTaskRowReader& operator=(const TTaskRowReader&) = delete;
    // Appends up to MaxRows items; true while rows remain.
    bool Read(TTaskItemList& List, int MaxRows);

private:
    struct TRows;
    std::unique_ptr<TRows> FRows;
};

// Appends one item per row of the query, in the database's order.
void MakeTaskList(TOrvZelConnection* Connection, TTaskItemList& List, const WideString& ConditionB,
                  const WideString& ConditionA);

// Brings List to the appointment occurrences of the days FirstDate to
// FirstDate + NumDays - 1.
void SyncMtgList(TOrvZelConnection* Connection, TApptItemList& List, TOrvDate FirstDate, int NumDays);

// The task list's order: the earlier moment first (ListSortMoment), ties by
// type and caption. <0, 0, >0.
int CompareTaskRows(const TTaskInfo& A, const WideString& CaptionA, const TTaskInfo& B, const WideString& CaptionB);
// The same with the time of day an untimed row counts as due (TimeOfDayNow).
int CompareTaskRows(const TTaskInfo& A, const WideString& CaptionA, const TTaskInfo& B, const WideString& CaptionB,
                    double TimeOfDay);

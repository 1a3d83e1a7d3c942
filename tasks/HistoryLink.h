// The history lists' read: one read-only query over history entries, their
// contacts, task types, results and appeals into plain in-memory items.
#pragma once

#include "OrvQVUtils.h"

#include <memory>
#include <vector>

class TOrvZelConnection;
class TOrvZelDatabase;

struct THistoryItem {
    Integer HistoryID = 0;
    Integer ContactID = 0;
    WideString FileAs;
    // 0 when the entry has no date.
    TOrvDate WhenDate = 0;
    // Day fraction; -1 when none.
    double WhenTime = -1;
    // The history type of the entry's task type: the icon's key.
    Integer HistoryTypeID = 0;
    WideString TaskTypeStr;
    WideString HistoryResultStr;
    WideString AppealStr;
    WideString TaskDesc;
};

// Owns its items.
class THistoryItemList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    THistoryItem* GetItem(int Index) const { return FItems.at(Index).get(); }
    void Add(std::unique_ptr<THistoryItem> Item) { FItems.push_back(std::move(Item)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<THistoryItem>> FItems;
};

// The history query, with a "Where " line only when Condition is given.
void MakeHistorySql(const WideString& Condition, WideString& SQL);

// Appends one item per row of the query. A time of day within 0.001 day
// (about a minute and a half) of midnight counts as none.
void MakeHistoryList(TOrvZelConnection* Connection, THistoryItemList& List, const WideString& Condition);

// Appends the entries of one contact. Here a time of day above midnight is
// kept: the contact's own list shows an entry logged at 00:01 with its time.
// Reads nothing unless the contact, history, result and task-type tables of
// the database are open.
void MakeHistoryListForContactID(TOrvZelDatabase* Database, THistoryItemList& List, Integer ContactID);

// The history list's order: the later moment first (ListSortMoment), ties by
// type and caption ascending. <0, 0, >0.
int CompareHistoryRows(const THistoryItem& A, const WideString& CaptionA, const THistoryItem& B,
                       const WideString& CaptionB);

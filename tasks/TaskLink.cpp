#include "TaskLink.h"

#include "AdoRecordset.h"
#include "ContactDetailListWithTaskType.h"
#include "Controls.h"
#include "IntegerText.h"
#include "ZelConnection.h"

#include <map>
#include <utility>

namespace {

// Task type 1 is the appointment.
constexpr Integer ApptTaskType = 1;

const char16_t* const TaskSqlLines[] = {
    u"SELECT ",
    u"  Task.TaskID, Task.ContactID, Task.WhenTime, Task.ApptLength, Task.WhenDate,",
    u"  Task.TaskDesc, Task.IsRecurring, Task.RecurrenceType, Task.[Interval],",
    u"  Task.DayOfWeekMask, Task.Instance, Task.DayOfMonth, Task.MonthOfYear,",
    u"  Task.PercentComplete, Task.Regenerate, Task.NoEndDate, Task.Occurrences,",
    u"  Contact.FileAs,",
    u"  TaskType.HistoryTypeID, TaskType.Description As TaskTypeStr,",
    u"  Appeal.Description AS AppealStr",
    u"  FROM (TaskType",
    u"    INNER JOIN (Task",
    u"      INNER JOIN Contact",
    u"      ON Task.ContactID = Contact.ContactID)",
    u"    ON TaskType.TaskTypeID = Task.TaskTypeID)",
    u"  LEFT JOIN Appeal",
    u"    ON Task.AppealID = Appeal.AppealID",
};

Integer IntOr(const Variant& Value, Integer Default) { return Value.IsNull() ? Default : Value.AsInteger(); }

WideString TextOf(const Variant& Value) { return Value.IsNull() ? WideString() : Value.AsWideString(); }

TTaskInfo ReadTaskInfo(const TAdoRecordset& Rows)
{
    TTaskInfo info;
    info.ContactID = IntOr(Rows.Value(u"ContactID"), 0);
    info.FileAs = TextOf(Rows.Value(u"FileAs"));
    info.HistoryTypeID = IntOr(Rows.Value(u"HistoryTypeID"), 0);
    info.TaskID = IntOr(Rows.Value(u"TaskID"), 0);
    const Variant when = Rows.Value(u"WhenDate");
    info.WhenDate = when.IsNull() ? 0 : GetOrvDate(when.AsDateTime());
    const Variant time = Rows.Value(u"WhenTime");
    info.WhenTime = time.IsNull() ? -1 : time.AsDateTime() - static_cast<Integer>(time.AsDateTime());
    const Integer length = IntOr(Rows.Value(u"ApptLength"), 0);
    info.ApptLength = static_cast<std::int16_t>(length == 0 ? 30 : length);
    info.TaskTypeStr = TextOf(Rows.Value(u"TaskTypeStr"));
    info.AppealStr = TextOf(Rows.Value(u"AppealStr"));
    info.PercentComplete = IntOr(Rows.Value(u"PercentComplete"), 0);
    info.TaskDesc = TextOf(Rows.Value(u"TaskDesc"));
    const Variant recurring = Rows.Value(u"IsRecurring");
    info.IsRecurring = !recurring.IsNull() && recurring.AsBoolean();
    if (info.IsRecurring) {
        const auto flag = [&Rows](WideStringView Name) {
            const Variant value = Rows.Value(Name);
            return !value.IsNull() && value.AsBoolean();
        };
        info.Pattern = MakePattern(IntOr(Rows.Value(u"RecurrenceType"), 0), IntOr(Rows.Value(u"Interval"), 0),
                                   IntOr(Rows.Value(u"DayOfWeekMask"), 0), IntOr(Rows.Value(u"Instance"), 0),
                                   IntOr(Rows.Value(u"DayOfMonth"), 0), IntOr(Rows.Value(u"MonthOfYear"), 0),
                                   flag(u"Regenerate"), flag(u"NoEndDate"), IntOr(Rows.Value(u"Occurrences"), 0));
        info.RecurDescription = GetRecurDescription(info.WhenDate, info.Pattern);
    }
    return info;
}

// A loaded appointment row walked forward through the days of a range.
struct TSeriesWalk {
    TTaskInfo Info;
    TOrvDate Date = 0;
    Integer Advances = 0;
    bool Ended = false;

    // Moves to the first occurrence that is not before Day, unless the
    // series ends first.
    void AdvanceTo(TOrvDate Day)
    {
        const TRecurrencePattern& pattern = Info.Pattern;
        while (Info.IsRecurring && !Ended && Date < Day) {
            if (!pattern.NoEndDate && Advances >= pattern.Occurrences - 1) {
                Ended = true;
                break;
            }
            // A regenerating pattern plans nothing ahead: its next date is
            // known only once the current one is done.
            const TOrvDate next = pattern.Regenerate ? Date : GetNextOccurrence(Date, pattern);
            if (next <= Date) {
                Ended = true;
                break;
            }
            Date = next;
            ++Advances;
        }
    }
};

} // namespace

TApptItem::~TApptItem()
{
    delete Memo;
}

void MakeTaskSql(const WideString& ConditionA, const WideString& ConditionB, WideString& SQL)
{
    SQL.clear();
    for (const char16_t* line : TaskSqlLines) {
        if (!SQL.empty())
            SQL += u"\r\n";
        SQL += line;
    }
    WideString condition;
    if (!ConditionA.empty() && !ConditionB.empty())
        condition = u"(" + ConditionB + u") AND (" + ConditionA + u")";
    else
        condition = ConditionB.empty() ? ConditionA : ConditionB;
    if (!condition.empty())
        SQL += u"\r\nWhere " + condition;
}

void MakeTaskList(TOrvZelConnection* Connection, TTaskItemList& List, const WideString& ConditionB,
                  const WideString& ConditionA)
{
    WideString sql;
    MakeTaskSql(ConditionA, ConditionB, sql);
    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctKeyset;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(), sql, cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        auto item = std::make_unique<TTaskItem>();
        item->Info = ReadTaskInfo(rows);
        List.Add(std::move(item));
    }
}

void SyncMtgList(TOrvZelConnection* Connection, TApptItemList& List, TOrvDate FirstDate, int NumDays)
{
    const TOrvDate lastDate = FirstDate + NumDays - 1;
    for (int i = List.Count() - 1; i >= 0; --i) {
        const TOrvDate when = List.GetItem(i)->Info.WhenDate;
        if (when < FirstDate || when > lastDate)
            List.Delete(i);
    }

    const WideString first = Connection->DateToSQL(FirstDate);
    const WideString last = Connection->DateToSQL(lastDate);
    TTaskItemList rows;
    MakeTaskList(Connection, rows,
                 u"(    ((IsRecurring) and (WhenDate < " + first + u"))\r\n  or ((WhenDate >= " + first +
                     u") and (WhenDate <= " + last + u"))\r\n   ) and (Task.TaskTypeID = " + IntToStr(ApptTaskType) +
                     u")",
                 {});

    std::map<std::pair<Integer, TOrvDate>, TApptItem*> existing;
    for (int i = 0; i < List.Count(); ++i) {
        TApptItem* item = List.GetItem(i);
        item->Seen = false;
        existing[{item->Info.TaskID, item->Info.WhenDate}] = item;
    }

    std::vector<TSeriesWalk> walks;
    walks.reserve(rows.Count());
    for (int i = 0; i < rows.Count(); ++i)
        walks.push_back({rows.GetItem(i)->Info, rows.GetItem(i)->Info.WhenDate});

    for (TOrvDate day = FirstDate; day <= lastDate; ++day) {
        for (TSeriesWalk& walk : walks) {
            walk.AdvanceTo(day);
            if (walk.Date != day)
                continue;
            TApptItem*& item = existing[{walk.Info.TaskID, day}];
            if (!item) {
                auto created = std::make_unique<TApptItem>();
                item = created.get();
                List.Add(std::move(created));
            }
            item->Info = walk.Info;
            item->Info.WhenDate = day;
            item->Seen = true;
        }
    }

    for (int i = List.Count() - 1; i >= 0; --i)
        if (!List.GetItem(i)->Seen)
            List.Delete(i);
}

int CompareTaskRows(const TTaskInfo& A, const WideString& CaptionA, const TTaskInfo& B, const WideString& CaptionB)
{
    const double a = ListSortMoment(A.WhenDate, A.WhenTime);
    const double b = ListSortMoment(B.WhenDate, B.WhenTime);
    if (a != b)
        return a < b ? -1 : 1;
    return CompareTypeThenCaption(A.TaskTypeStr, CaptionA, B.TaskTypeStr, CaptionB);
}

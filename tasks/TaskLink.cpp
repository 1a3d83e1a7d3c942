/*
 * Reads tasks with their contact, type and appeal into plain items and works out which
 * appointments fall on which days. MakeTaskSql builds the query, TTaskRowReader runs it and turns
 * rows into TTaskInfo, and MakeTaskList reads it to the end in one go. SyncMtgList feeds such rows
 * to one TSeriesWalk per appointment and matches the dates found against the items already in the
 * list, so that surviving items keep their memo. CompareTaskRows gives the sort order of the task
 * list.
 */
#include "TaskLink.h"

#include "AdoRecordset.h"
#include "DetailListRules.h"
#include "Controls.h"
#include "IntegerText.h"
#include "OrvTaskTable.h"
#include "ZelConnection.h"

#include <limits>
#include <map>
#include <utility>

namespace {

// Task type 1 is the appointment.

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

// A task without an appeal has Null in AppealStr because of the LEFT JOIN; it becomes an empty
// text.
WideString TextOf(const Variant& Value) { return Value.IsNull() ? WideString() : Value.AsWideString(); }

// The query's columns, looked up by name once per query rather than once
// per value.
struct TTaskColumns {
    // Rows must be open already, as the indexes come from its result. The names are those the
    // SELECT gives, aliases included, so a column renamed there must be renamed here too.
    explicit TTaskColumns(const TAdoRecordset& Rows)
        : ContactID(Rows.FieldIndex(u"ContactID")), FileAs(Rows.FieldIndex(u"FileAs")),
          HistoryTypeID(Rows.FieldIndex(u"HistoryTypeID")), TaskID(Rows.FieldIndex(u"TaskID")),
          WhenDate(Rows.FieldIndex(u"WhenDate")), WhenTime(Rows.FieldIndex(u"WhenTime")),
          ApptLength(Rows.FieldIndex(u"ApptLength")), TaskTypeStr(Rows.FieldIndex(u"TaskTypeStr")),
          AppealStr(Rows.FieldIndex(u"AppealStr")), PercentComplete(Rows.FieldIndex(u"PercentComplete")),
          TaskDesc(Rows.FieldIndex(u"TaskDesc")), IsRecurring(Rows.FieldIndex(u"IsRecurring")),
          RecurrenceType(Rows.FieldIndex(u"RecurrenceType")), Interval(Rows.FieldIndex(u"Interval")),
          DayOfWeekMask(Rows.FieldIndex(u"DayOfWeekMask")), Instance(Rows.FieldIndex(u"Instance")),
          DayOfMonth(Rows.FieldIndex(u"DayOfMonth")), MonthOfYear(Rows.FieldIndex(u"MonthOfYear")),
          Regenerate(Rows.FieldIndex(u"Regenerate")), NoEndDate(Rows.FieldIndex(u"NoEndDate")),
          Occurrences(Rows.FieldIndex(u"Occurrences"))
    {
    }
    int ContactID, FileAs, HistoryTypeID, TaskID, WhenDate, WhenTime, ApptLength, TaskTypeStr, AppealStr,
        PercentComplete, TaskDesc, IsRecurring, RecurrenceType, Interval, DayOfWeekMask, Instance, DayOfMonth,
        MonthOfYear, Regenerate, NoEndDate, Occurrences;
};

// Reads the current row and does not move the recordset; Read does the stepping.
TTaskInfo ReadTaskInfo(const TAdoRecordset& Rows, const TTaskColumns& Columns)
{
    TTaskInfo info;
    info.ContactID = IntOr(Rows.Value(Columns.ContactID), 0);
    info.FileAs = TextOf(Rows.Value(Columns.FileAs));
    info.HistoryTypeID = IntOr(Rows.Value(Columns.HistoryTypeID), 0);
    info.TaskID = IntOr(Rows.Value(Columns.TaskID), 0);
    const Variant when = Rows.Value(Columns.WhenDate);
    info.WhenDate = when.IsNull() ? 0 : GetOrvDate(when.AsDateTime());
    const Variant time = Rows.Value(Columns.WhenTime);
    // Cuts off the whole days and keeps the fraction: 14:00 gives 14/24, about 0.583. Midnight is
    // 0, which is why a missing time is -1.
    info.WhenTime = time.IsNull() ? -1 : time.AsDateTime() - static_cast<Integer>(time.AsDateTime());
    const Integer length = IntOr(Rows.Value(Columns.ApptLength), 0);
    // Null was turned into 0 above, so a missing length and a stored 0 both become 30 minutes.
    info.ApptLength = static_cast<std::int16_t>(length == 0 ? 30 : length);
    info.TaskTypeStr = TextOf(Rows.Value(Columns.TaskTypeStr));
    info.AppealStr = TextOf(Rows.Value(Columns.AppealStr));
    info.PercentComplete = IntOr(Rows.Value(Columns.PercentComplete), 0);
    info.TaskDesc = TextOf(Rows.Value(Columns.TaskDesc));
    const Variant recurring = Rows.Value(Columns.IsRecurring);
    info.IsRecurring = !recurring.IsNull() && recurring.AsBoolean();
    // For other rows Pattern keeps its defaults and RecurDescription stays empty.
    if (info.IsRecurring) {
        const auto flag = [&Rows](int Column) {
            const Variant value = Rows.Value(Column);
            return !value.IsNull() && value.AsBoolean();
        };
        info.Pattern = MakePattern(IntOr(Rows.Value(Columns.RecurrenceType), 0), IntOr(Rows.Value(Columns.Interval), 0),
                                   IntOr(Rows.Value(Columns.DayOfWeekMask), 0), IntOr(Rows.Value(Columns.Instance), 0),
                                   IntOr(Rows.Value(Columns.DayOfMonth), 0), IntOr(Rows.Value(Columns.MonthOfYear), 0),
                                   flag(Columns.Regenerate), flag(Columns.NoEndDate),
                                   IntOr(Rows.Value(Columns.Occurrences), 0));
        // Needs WhenDate and Pattern, so it comes after both.
        info.RecurDescription = GetRecurDescription(info.WhenDate, info.Pattern);
    }
    return info;
}

// A loaded appointment row walked forward through the days of a range.
struct TSeriesWalk {
    // Info keeps the row as loaded, with the series' first date; Date is the occurrence the walk
    // has reached. Once Ended is set, Date no longer moves.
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
            // The first date counts as an occurrence, so a series of 3 may advance twice: 10, 17
            // and 24 May for a weekly one. Date then stays before Day and matches no later day.
            if (!pattern.NoEndDate && Advances >= pattern.Occurrences - 1) {
                Ended = true;
                break;
            }
            // A regenerating pattern plans nothing ahead: its next date is
            // known only once the current one is done.
            const TOrvDate next = pattern.Regenerate ? Date : GetNextOccurrence(Date, pattern);
            // A pattern that does not move forward would keep this loop running forever, so it
            // ends the series here.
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
    // The destructor stands here and not in the header because TControl is only declared there,
    // and deleting it needs the full type. An item without a memo holds null, which delete
    // ignores.
    delete Memo;
}

void MakeTaskSql(const WideString& ConditionA, const WideString& ConditionB, WideString& SQL)
{
    // SQL is output only; whatever it held is dropped.
    SQL.clear();
    for (const char16_t* line : TaskSqlLines) {
        if (!SQL.empty())
            SQL += u"\r\n";
        SQL += line;
    }
    // The brackets keep an OR inside one condition from mixing with the AND: "a or b" and "c" give
    // "(c) AND (a or b)".
    WideString condition;
    if (!ConditionA.empty() && !ConditionB.empty())
        condition = u"(" + ConditionB + u") AND (" + ConditionA + u")";
    else
        condition = ConditionB.empty() ? ConditionA : ConditionB;
    if (!condition.empty())
        SQL += u"\r\nWhere " + condition;
}

// Columns is a pointer because it can be built only after the recordset has been opened.
struct TTaskRowReader::TRows {
    TAdoRecordset Recordset;
    std::unique_ptr<TTaskColumns> Columns;
};

// ConditionB comes before ConditionA here, the reverse of MakeTaskSql. Both are plain texts, so
// the compiler does not notice a swap.
TTaskRowReader::TTaskRowReader(TOrvZelConnection* Connection, const WideString& ConditionB,
                               const WideString& ConditionA, bool ByDate)
    : FRows(std::make_unique<TRows>())
{
    WideString sql;
    MakeTaskSql(ConditionA, ConditionB, sql);
    if (ByDate)
        sql += u"\r\nORDER BY Task.WhenDate";
    // The cursor settings have to be made before Open.
    TAdoRecordset& rows = FRows->Recordset;
    rows.CursorLocation = clUseServer;
    // Read once from the first row to the last: the rows stream from the
    // engine instead of being copied into a keyset first.
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(), sql, cmdText);
    FRows->Columns = std::make_unique<TTaskColumns>(rows);
}

// Defined here, where TRows is complete, as the unique_ptr needs that to free it.
TTaskRowReader::~TTaskRowReader() = default;

// The recordset keeps its place between calls. With 5 rows and MaxRows 2 the calls add 2, 2 and 1
// items and return true, true and false; with 4 rows the second call already returns false.
bool TTaskRowReader::Read(TTaskItemList& List, int MaxRows)
{
    TAdoRecordset& rows = FRows->Recordset;
    for (int read = 0; read < MaxRows && !rows.Eof(); ++read, rows.MoveNext()) {
        auto item = std::make_unique<TTaskItem>();
        item->Info = ReadTaskInfo(rows, *FRows->Columns);
        List.Add(std::move(item));
    }
    return !rows.Eof();
}

void MakeTaskList(TOrvZelConnection* Connection, TTaskItemList& List, const WideString& ConditionB,
                  const WideString& ConditionA)
{
    TTaskRowReader(Connection, ConditionB, ConditionA, false).Read(List, std::numeric_limits<int>::max());
}

// Drops items outside the range, loads the rows that can touch it, walks the days, then drops what
// was not found again. A NumDays of 0 puts lastDate before FirstDate and leaves the list empty.
void SyncMtgList(TOrvZelConnection* Connection, TApptItemList& List, TOrvDate FirstDate, int NumDays)
{
    const TOrvDate lastDate = FirstDate + NumDays - 1;
    // Runs backwards so that a deletion does not shift the items still to be visited.
    for (int i = List.Count() - 1; i >= 0; --i) {
        const TOrvDate when = List.GetItem(i)->Info.WhenDate;
        if (when < FirstDate || when > lastDate)
            List.Delete(i);
    }

    const WideString first = Connection->DateToSQL(FirstDate);
    const WideString last = Connection->DateToSQL(lastDate);
    TTaskItemList rows;
    // A recurring appointment that began before the range may still reach into it, however old it
    // is; a single one must lie inside. Rows starting after lastDate cannot matter.
    MakeTaskList(Connection, rows,
                 u"(    ((IsRecurring) and (WhenDate < " + first + u"))\r\n  or ((WhenDate >= " + first +
                     u") and (WhenDate <= " + last + u"))\r\n   ) and (Task.TaskTypeID = " + IntToStr(ApptTaskType) +
                     u")",
                 {});

    // Occurrences of one series share their TaskID, so the date is part of the key.
    std::map<std::pair<Integer, TOrvDate>, TApptItem*> existing;
    for (int i = 0; i < List.Count(); ++i) {
        TApptItem* item = List.GetItem(i);
        // Clears the mark left by the previous call, or an appointment deleted since would stay in
        // the list.
        item->Seen = false;
        existing[{item->Info.TaskID, item->Info.WhenDate}] = item;
    }

    std::vector<TSeriesWalk> walks;
    walks.reserve(rows.Count());
    for (int i = 0; i < rows.Count(); ++i)
        walks.push_back({rows.GetItem(i)->Info, rows.GetItem(i)->Info.WhenDate});

    // The days must run upwards: a walk carries on from where the day before left it and cannot go
    // back.
    for (TOrvDate day = FirstDate; day <= lastDate; ++day) {
        for (TSeriesWalk& walk : walks) {
            walk.AdvanceTo(day);
            // Date is later than day when the next occurrence is still to come, and earlier when
            // the series has ended.
            if (walk.Date != day)
                continue;
            // A reference to the map's slot, which is created as null for a new key; assigning
            // item below therefore fills the map as well.
            TApptItem*& item = existing[{walk.Info.TaskID, day}];
            if (!item) {
                auto created = std::make_unique<TApptItem>();
                item = created.get();
                List.Add(std::move(created));
            }
            // Kept items are refreshed too, so a changed text or time shows, while Memo is left
            // alone. The copy brings the series' first date with it, so WhenDate must be set after
            // it.
            item->Info = walk.Info;
            item->Info.WhenDate = day;
            item->Seen = true;
        }
    }

    // What is still unmarked was deleted, moved or cut from its series. The pointers in existing
    // must not be used from here on.
    for (int i = List.Count() - 1; i >= 0; --i)
        if (!List.GetItem(i)->Seen)
            List.Delete(i);
}

int CompareTaskRows(const TTaskInfo& A, const WideString& CaptionA, const TTaskInfo& B, const WideString& CaptionB)
{
    // Takes the time afresh at each call; passing TimeOfDay to the other overload holds it fixed
    // over a whole sort.
    return CompareTaskRows(A, CaptionA, B, CaptionB, TimeOfDayNow());
}

int CompareTaskRows(const TTaskInfo& A, const WideString& CaptionA, const TTaskInfo& B, const WideString& CaptionB,
                    double TimeOfDay)
{
    const double a = ListSortMoment(A.WhenDate, A.WhenTime, TimeOfDay);
    const double b = ListSortMoment(B.WhenDate, B.WhenTime, TimeOfDay);
    // Type and caption decide only when both moments are exactly equal, as for two untimed tasks
    // of the same day.
    if (a != b)
        return a < b ? -1 : 1;
    return CompareTypeThenCaption(A.TaskTypeStr, CaptionA, B.TaskTypeStr, CaptionB);
}

#include "HistoryLink.h"

#include "AdoRecordset.h"
#include "DetailListRules.h"
#include "IntegerText.h"
#include "OrvHistoryTable.h"
#include "OrvQVVariants.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

#include <iterator>

namespace {

const char16_t* const HistorySqlLines[] = {
    u"SELECT",
    u"  History.HistoryID, History.ContactID, History.TaskDesc, History.WhenArchived,",
    u"  Contact.FileAs,",
    u"  TaskType.HistoryTypeID, TaskType.Description as TaskTypeStr,",
    u"  HistoryResult.Description as HistoryResultStr,",
    u"  Appeal.Description as AppealStr",
    u"FROM",
    u"  (HistoryResult ",
    u"    INNER JOIN (TaskType ",
    u"      INNER JOIN (Contact ",
    u"        INNER JOIN History ",
    u"        ON Contact.ContactID = History.ContactID) ",
    u"      ON TaskType.TaskTypeID = History.TaskTypeID) ",
    u"    ON HistoryResult.HistoryResultID = History.HistoryResultID)",
    u"  LEFT JOIN Appeal",
    u"    ON History.AppealID = Appeal.AppealID",
};

// The query's columns, read by position: the engine may rename a column
// whose name another table of the join shares (ContactID).
enum THistoryColumn {
    hcHistoryID, hcContactID, hcTaskDesc, hcWhenArchived, hcFileAs, hcHistoryTypeID, hcTaskTypeStr,
    hcHistoryResultStr, hcAppealStr
};

constexpr double MidnightTolerance = 0.001;

// The history query's rows of one contact, read at every move in the contacts
// window: its inner joins are written as conditions. The engine reads each
// bracketed join as a nested query over every column of its tables, the
// contact's many among them, and preparing that cost more than reading the
// rows.
WideString ContactHistorySql(Integer ContactID)
{
    WideString sql = HistorySqlLines[0];
    for (std::size_t line = 1; line < std::size(HistorySqlLines) && HistorySqlLines[line] != WideStringView(u"FROM");
         ++line)
        sql += WideString(u"\r\n") + HistorySqlLines[line];
    return sql + u"\r\nFROM HistoryResult, TaskType, Contact, History"
                 u"\r\n  LEFT JOIN Appeal ON History.AppealID = Appeal.AppealID"
                 u"\r\nWHERE Contact.ContactID = History.ContactID AND TaskType.TaskTypeID = History.TaskTypeID"
                 u" AND HistoryResult.HistoryResultID = History.HistoryResultID AND History.ContactID = " +
           IntToStr(ContactID);
}

// Appends the rows of the query; a time of day up to NoTimeUpTo counts as none.
void ReadHistoryRows(TOrvZelConnection* Connection, THistoryItemList& List, const WideString& Sql, double NoTimeUpTo)
{
    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(), Sql, cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        auto item = std::make_unique<THistoryItem>();
        item->HistoryID = VarToInt(rows.Value(hcHistoryID));
        item->ContactID = VarToInt(rows.Value(hcContactID));
        item->FileAs = VarToWideStr(rows.Value(hcFileAs));
        item->HistoryTypeID = VarToInt(rows.Value(hcHistoryTypeID));
        const Variant when = rows.Value(hcWhenArchived);
        if (!when.IsNull()) {
            const TDateTime archived = when.AsDateTime();
            item->WhenDate = GetOrvDate(archived);
            const double time = archived - item->WhenDate;
            item->WhenTime = time <= NoTimeUpTo ? -1 : time;
        }
        item->TaskTypeStr = VarToWideStr(rows.Value(hcTaskTypeStr));
        item->TaskDesc = VarToWideStr(rows.Value(hcTaskDesc));
        item->HistoryResultStr = VarToWideStr(rows.Value(hcHistoryResultStr));
        item->AppealStr = VarToWideStr(rows.Value(hcAppealStr));
        List.Add(std::move(item));
    }
}

} // namespace

void MakeHistorySql(const WideString& Condition, WideString& SQL)
{
    SQL.clear();
    for (const char16_t* line : HistorySqlLines) {
        if (!SQL.empty())
            SQL += u"\r\n";
        SQL += line;
    }
    if (!Condition.empty())
        SQL += u"\r\nWhere " + Condition;
}

void MakeHistoryList(TOrvZelConnection* Connection, THistoryItemList& List, const WideString& Condition)
{
    WideString sql;
    MakeHistorySql(Condition, sql);
    ReadHistoryRows(Connection, List, sql, MidnightTolerance);
}

void MakeHistoryListForContactID(TOrvZelDatabase* Database, THistoryItemList& List, Integer ContactID)
{
    auto* contacts = DatabaseTable<TOrvZelTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    auto* results = DatabaseTable<TOrvZelTable>(Database, TOrvZelDatabase::tsHistoryResult, u"HistoryResult");
    DatabaseTable<TOrvZelTable>(Database, TOrvZelDatabase::tsAppeal, u"Appeal");
    auto* taskTypes = DatabaseTable<TOrvZelTable>(Database, TOrvZelDatabase::tsTaskType, u"TaskType");
    if (!contacts->Active() || !history->Active() || !results->Active() || !taskTypes->Active())
        return;
    // Read under the channel's lock, as a walk of the table would be, so
    // that no view reloads half-way.
    history->LockUpdate();
    try {
        ReadHistoryRows(Database, List, ContactHistorySql(ContactID), 0);
    } catch (...) {
        history->UnlockUpdate();
        throw;
    }
    history->UnlockUpdate();
}

int CompareHistoryRows(const THistoryItem& A, const WideString& CaptionA, const THistoryItem& B,
                       const WideString& CaptionB)
{
    const double a = ListSortMoment(A.WhenDate, A.WhenTime);
    const double b = ListSortMoment(B.WhenDate, B.WhenTime);
    if (a != b)
        return a > b ? -1 : 1;
    return CompareTypeThenCaption(A.TaskTypeStr, CaptionA, B.TaskTypeStr, CaptionB);
}

// The vocabulary in which the new-database routine and the upgrade steps
// describe tables: one routine per column kind, routines for keys, indexes
// and relations, routines that start a table with its key column and time
// stamp, and a queue of SQL commands for what the catalog objects cannot say
// (column defaults and required Yes/No columns).
//
// Invariants:
// - The command queue is module-wide. Column routines only add to it;
//   PerformCommands runs it in the order queued and leaves it empty, whether
//   the commands succeed or not.
// - The table routines only build objects: the caller appends a finished
//   table to the catalog, so a table's relations may name only tables
//   appended before it.
#pragma once

#include "AdoxCatalog.h"

#include <memory>
#include <vector>

class TADOConnection;
class TOrvStringList;

// ---- columns -----------------------------------------------------------------

// The base of every column routine: a column of the type and size (the size
// counts only for text), nullable or not, appended to the table; a non-empty
// default (a Jet SQL expression) is queued with AddDefaultSQL.
TAdoxColumn& AddColumn(TAdoxTable& Table, const WideString& Name, TJetType DataType, int DefinedSize, bool Nullable,
                       const WideString& DefaultSQL);

// Text of Size characters, required, default "", the empty text allowed.
void AddStandard_String(TAdoxTable& Table, const WideString& Name, int Size);
// Text of Size characters, required, no default, the empty text refused.
void AddRequired_String(TAdoxTable& Table, const WideString& Name, int Size);
// Memo, required, default "", the empty text allowed.
void AddStandard_Memo(TAdoxTable& Table, const WideString& Name);
// Memo, required, no default, the empty text refused.
void AddRequired_Memo(TAdoxTable& Table, const WideString& Name);
// Memo as the oldest databases had it: nullable, no default, empty text allowed.
void AddStandard_Memo_Old(TAdoxTable& Table, const WideString& Name);
// Long binary, nullable, no default.
void Add_Blob_Column(TAdoxTable& Table, const WideString& Name);

void AddDateColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL);
// Yes/No of size 2. A Yes/No column that allows no null also queues
// "ALTER TABLE [table] ALTER [column] LOGICAL NOT NULL", after its default.
void AddBooleanColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL);
void AddIntegerColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL);
void AddSmallIntColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL);
void AddCurrencyColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL);

// ---- keys, indexes, relations --------------------------------------------------

// A unique key over one or more columns.
void AddUniqueKey(TAdoxTable& Table, const WideString& KeyName, const std::vector<WideString>& Columns);
// An index over one or more columns. SortOrders (adSortAscending,
// adSortDescending) go to the first columns as far as the list reaches; the
// rest sort in the default order. IndexNulls is adIndexNullsAllow or
// adIndexNullsDisallow.
void AddIndex(TAdoxTable& Table, const WideString& IndexName, const std::vector<WideString>& Columns,
              const std::vector<int>& SortOrders, bool Unique, int IndexNulls);
// A relation on one column. Rules are adRINone or adRICascade; 0 leaves the
// rule at its default (none).
void AddForeignKey(TAdoxTable& Table, const WideString& KeyName, const WideString& Column, const WideString& RelatedTable,
                   const WideString& RelatedColumn, int DeleteRule, int UpdateRule);

// ---- tables --------------------------------------------------------------------

// A new table with its key column, named TableName + "ID" (integer, required,
// no default), and the primary key named like that column.
std::unique_ptr<TAdoxTable> StartIDTable(const WideString& TableName, bool AutoIncrement);
// StartIDTable without auto-increment, then the time stamp LastEdit
// (date, required, default Now()).
std::unique_ptr<TAdoxTable> StartOrvTable(const WideString& TableName);
// StartOrvTable, then Description (required text of DescriptionSize) with
// the unique key "Description" on it.
std::unique_ptr<TAdoxTable> Start_List_Table(const WideString& TableName, int DescriptionSize);

// ---- queued SQL ----------------------------------------------------------------

// The module's queue of pending commands.
TOrvStringList& SQLCommands();
// Queues "ALTER TABLE [table] ALTER [column] SET DEFAULT <DefaultSQL>".
void AddDefaultSQL(const TAdoxTable& Table, const WideString& ColumnName, const WideString& DefaultSQL);
// EOrvInternalError "Internal Error: SQLCommands have not been executed.
// Can't ClearCommands." when commands are waiting.
void VerifyNoCommands();
// Runs the queue on a connection of its own, opened without login prompt on
// the connection string and freed afterwards.
void PerformCommands(const WideString& ConnectionString);
// Runs the queue on the open connection, in one transaction unless one is
// open and as one schema batch (a table's many defaults rewrite its
// declaration once, see TJetEngine::BeginSchemaBatch). A failing command
// raises its error with the message "Command[<0-based position>] =
// <text>;\r\n<message>"; the commands before it stay applied, the rest are
// dropped with the queue.
void PerformCommands(TADOConnection* Connection);

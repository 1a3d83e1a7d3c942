// Row work of the upgrade steps on the engine: whole result sets read before
// any row is changed (a half-read statement would hold the file's lock
// against the updates), and statements whose values travel as parameters.
#pragma once

#include "SysTypes.h"
#include "Variants.h"

#include <functional>
#include <vector>

class TAdoxTable;

class TOrvZelConnection;

using TUpgradeRow = std::vector<Variant>;

// Values are bound to the statement's "?" parameters, in order.
std::vector<TUpgradeRow> UpgradeRows(TOrvZelConnection* Connection, const WideString& JetSql,
                                     const std::vector<Variant>& Values = {});
// Runs the statement with Values bound to its "?" parameters, in order;
// returns the number of rows changed.
int UpgradeExec(TOrvZelConnection* Connection, const WideString& JetSql, const std::vector<Variant>& Values);
// The statements in order, each as written.
void UpgradeSql(TOrvZelConnection* Connection, std::initializer_list<const char16_t*> Statements);
// A text column's value; Null gives the empty text.
WideString RowText(const TUpgradeRow& Row, int Column);

// A setting row of table Property as the old versions stored it by name; the
// default marker counts as no value. Blob, when given, receives the row's
// binary value (a table with the PropBlob column only).
WideString OldSetting(TOrvZelConnection* Connection, const WideString& Name, Variant* Blob = nullptr);

// What the steps' column additions say of a column: required or not, and no
// default.
inline constexpr bool Req = false;
inline constexpr bool NullOK = true;
inline const WideString NoSqlDefault;

// Column additions to one existing table, made as one change of the table:
// the columns, keys and indexes that the catalog routines describe on
// Additions (an unbound table of the same name) are appended in the order
// described and the table is rebuilt once instead of once per column (the
// result is the same). Then the queued defaults run; the queue is run also
// when the additions fail.
void TableColumnGroup(TOrvZelConnection* Connection, const WideString& Table,
                      const std::function<void(TAdoxTable& Additions)>& AddColumns);

// Work that changes rows only (no table's design), in one transaction: the
// file is written once, not once per row.
void RowsInTransaction(TOrvZelConnection* Connection, const std::function<void()>& Work);

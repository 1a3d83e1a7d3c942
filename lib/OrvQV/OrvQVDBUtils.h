// The routines with which every database-facing part of the suite composes
// SQL for Jet: the connection string, the US date and time texts (the one
// locale-independent form in which dates reach SQL and the organisation's
// web site), SQL literals and bracketed names, scalar queries, value lists
// and the single table a simple query reads.
#pragma once

#include "ADODataSet.h"

class TOrvStrings;

// ---- connection strings and providers ----
// Empty for an empty file name. Every value is quoted where needed, so a
// file name or password cannot add settings of its own.
WideString MakeMDBConnectString(const WideString& FileName, const WideString& Password, bool Exclusive);
bool IsMsJet(const WideString& ConnectionString);
bool IsMsJet(const TADOConnection* Connection);
bool IsMSSqlServer(const WideString& ConnectionString);

// ---- US date and time texts ----
WideString DateToUSDateStr(TDateTime Date);             // 3/7/2005
WideString TimeToUSTimeStr(TDateTime Time);             // 0:05:09 AM, 12:30:00 PM
WideString DateTimeToUSDateTimeStr(TDateTime DateTime); // 3/7/2005 2:05:09 PM
TDateTime USDateStrToDate(const WideString& Text);
Word EnsureProperYear(Word Year);
TDateTime USTimeStrToTime(const WideString& Text);
TDateTime USDateTimeStrToDateTime(const WideString& Text);

// ---- SQL literals and names ----
WideString SQLDateSep(const TADOConnection* Connection);
WideString DateToSQL(const TADOConnection* Connection, TDateTime Date);
WideString TimeToSQL(const TADOConnection* Connection, TDateTime Time);
WideString DateTimeToSQL(const TADOConnection* Connection, TDateTime DateTime);
// The trimmed name, in brackets (with "]" doubled) unless it is made only of
// letters, digits and "_".
WideString GetSQLName(const WideString& Name);
// Quotes doubled, for use between single quotes.
WideString FixSQLText(const WideString& Text);
// FixSQLText, then every character LIKE gives a meaning ([ - * ? # % _) as a
// class of its own, so the text matches only itself.
WideString FixSQLLikeText(const WideString& Text);
bool TreatFieldAsText(const TField* Field);

// ---- data sets and queries ----
void SafePost(TDataSet* DataSet);
// RecordCount gets the number of rows; Value the first column when there is
// exactly one row, else Null.
void GetSqlResult(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, int& RecordCount, Variant& Value);
void GetSqlResult(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, Variant& Value);
void GetSqlResult(TADOConnection* Connection, const WideString& SQL, int& RecordCount, Variant& Value);
void GetSqlResult(TADOConnection* Connection, const WideString& SQL, Variant& Value);
void GetSqlResultDef(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, const Variant& Default, Variant& Value);
void GetSqlResultDef(TADOConnection* Connection, const WideString& SQL, const Variant& Default, Variant& Value);
void GetSqlStringListBasedOnFirstField(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, TOrvStrings* List);
// The distinct values of a column (the TopCount most frequent when TopCount
// is neither 0 nor the largest integer), in alphabetical order.
void InitValueList(const std::shared_ptr<TJetEngine>& Connection, const WideString& ColumnExpr, const WideString& TableExpr,
                   int TopCount, TOrvStrings* List);
// InitValueList for several columns of one table, read in one pass over the
// table; when that read fails, each list is made alone as InitValueList
// makes it, with its error.
void InitValueLists(const std::shared_ptr<TJetEngine>& Connection, const WideString& TableExpr,
                    const std::vector<std::pair<WideString, TOrvStrings*>>& Lists);
// The one table a query reads, or empty (joins, several tables, grouping).
WideString GetUniqueTableName(const WideString& SQL);

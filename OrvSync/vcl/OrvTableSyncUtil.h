// Loading one side of a synchronisation's items from a database table: every
// row's key and LastEdit stamp become an item's id and stamp on that side.
#pragma once

#include "SyncItem.h"
#include "SysTypes.h"

#include <functional>

class TDataSet;
class TOrvSyncableTable;
class TSyncItemList;

// Raises EOrvInternalError unless DataSet is open, its first field is a
// 32-bit integer (the key) and it has a date-time field "LastEdit".
void CheckTable(TDataSet* DataSet);
// Stamps Side of List's items with every row of Table, appending items for
// rows it does not hold yet; a row without LastEdit gets now as its stamp
// first. Items without a description take the row's. Reports its progress
// through List's bar events as "Analyzing [<table type>] " + Label.
void UpdateSyncroFromOrvTable(TSyncItemList* List, TSyncSide Side, const WideString& Label, TOrvSyncableTable* Table);

// ---- record routines of the table synchronizer ----
// Makes the change to Table's record being edited or inserted and posts it;
// when either fails, the edit is cancelled and the error passes on.
void PostChange(TDataSet* Table, const std::function<void()>& Change);
// Each positions its tables with ForceID, which raises for a missing key.
class TOrvTable;

// The fields at positions 1 to the last (never the key) that are empty in
// Target take Source's value when it is not empty. Target must be editing.
void CopyFieldsNoOverwrite(TDataSet* Source, TDataSet* Target);
// Appends to Target a copy of Source's record ID, LastEdit included.
void CreateRecord(TOrvTable* Source, TOrvTable* Target, Integer ID);
// Target's record ID takes every value of Source's that differs.
void CopyRecord(TOrvTable* Source, TOrvTable* Target, Integer ID);
void DeleteRecord(TOrvTable* Table, Integer ID);
// Local's record ID takes Remote's values for its empty fields, then Remote's
// takes every value of Local's.
void MergeRecordFavorLocal(TOrvTable* Local, TOrvTable* Remote, Integer ID);
// Puts Remote's fields in Local's order by name, so that positional copies
// pair the same columns; raises EOrvInternalError when a field is missing or
// its type differs, or the counts differ.
void VerifyMatchingFields(TDataSet* Local, TDataSet* Remote);
// Whether the two records ID hold equal values in every field but LastEdit.
bool RecordIsIdentical(TOrvTable* Local, TOrvTable* Remote, Integer ID);
// Gives record From of Table the key To. Rows of other tables that refer to
// it follow: those whose relation cascades by themselves, the others by an
// update here. Meant for a transaction whose foreign keys are deferred.
void ReKeyRecord(TOrvTable* Table, Integer From, Integer To);

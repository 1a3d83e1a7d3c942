// Loading one side of a synchronisation's items from a database table: every
// row's key and LastEdit stamp become an item's id and stamp on that side.
#pragma once

#include "SyncItem.h"
#include "SysTypes.h"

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

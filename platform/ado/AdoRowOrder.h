// The order of a recordset's rows by its sort or index keys.
//
// Each row's key values are taken once, before sorting: texts become
// collation keys (JetTextSortKey), numbers plain doubles or currency units,
// so a comparison never copies a value. The order is the one AdoCompareValues
// gives (Null first), ties keep the rows' given order.
#pragma once

#include "AdoRecordsetRow.h"

#include <vector>

struct TAdoSortKey {
    int Field; // -1: a key that names no field, ignored
    bool Descending;
    bool operator==(const TAdoSortKey&) const = default;
};

// Sorts Rows (indexes into Store) by Keys, stably.
void AdoSortRows(std::vector<int>& Rows, const std::vector<TAdoRowRef>& Store, const std::vector<TAdoSortKey>& Keys);
// Takes Added (indexes into Store above all those in Rows) into Rows, sorted
// by Keys: where sorting them all would place them, each after the rows it
// ties with.
void AdoMergeRows(std::vector<int>& Rows, std::vector<int> Added, const std::vector<TAdoRowRef>& Store,
                  const std::vector<TAdoSortKey>& Keys);

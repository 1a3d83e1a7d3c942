// What the results grid's context menu does to the fetched rows of an ADO
// data set: sort on a column, filter by the selected cell's value (joining
// conditions with AND), by a typed value or by a typed filter, and remove
// filter and sort. Each keeps the current record where it still shows.
//
// A value reaches the filter between single quotes with its own quotes
// doubled, so "O'Brien" filters for O'Brien instead of breaking the filter.
#pragma once

#include "SysTypes.h"

class TCustomADODataSet;
class TField;

// 'Value' with inner quotes doubled.
WideString QuotedFilterValue(const WideString& Value);

// The sort becomes the field's name with " ASC" or " DESC".
void SortClientDataSet(TCustomADODataSet* DataSet, TField* Field, bool Descending);
// Joins "(Field = 'text')" (or "<>" when Excluding) for the current cell's
// text to the filter with " AND " and switches filtering on.
void FilterBySelection(TCustomADODataSet* DataSet, TField* Field, bool Excluding);
// The filter becomes "Field = 'Value'" alone.
void FilterByValue(TCustomADODataSet* DataSet, TField* Field, const WideString& Value);
// Empty sort and filter, filtering off.
void RemoveFilterSort(TCustomADODataSet* DataSet);
// The typed filter; when the data set refuses it the former filter is put
// back and the refusal passes on.
void CustomizeFilter(TCustomADODataSet* DataSet, const WideString& Filter);

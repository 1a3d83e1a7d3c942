// Preparing a data set's fields for a grid: display widths taken from the
// texts the first rows really show, so that columns fit their contents.
#pragma once

#include "DBCommon.h"

class TDataSet;

// With the data set's controls disabled, every field's display width becomes
// the largest of MinWidth, (with WithNames) the length of its display name,
// and the length of its trimmed display text in the first RecordCount
// records; with WithNames and an assigned Handler every wide-string field also
// gets that text handler. The data set ends on its first record.
void PrepareDataSetWideStringFields(TDataSet* DataSet, int RecordCount, bool WithNames, int MinWidth,
                                    const TFieldGetTextEvent& Handler);

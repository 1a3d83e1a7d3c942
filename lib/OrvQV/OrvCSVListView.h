// The CSV lines of a list view, as the exports to Excel and to files take
// them: the column captions first, then one line per item.
#pragma once

#include "OrvClasses.h"
#include "OrvListViews.h"

// Clears Lines, then adds a line of the column captions and, for each item
// (with SelectedOnly, each selected item), a line of its caption and its
// sub-items in order, every cell quoted as CSV_Cell does. A missing list view
// or list raises EOrvInternalError.
void ExportListViewToCSVStrings(TOrvCustomListView* ListView, TOrvStrings* Lines, bool SelectedOnly);

// A string grid as CSV: one line per grid row with every cell, the fixed
// rows and columns included, in the suite's CSV cell form (OrvCSV.h).
#pragma once

#include "OrvClasses.h"
#include "OrvGrids.h"

// Lines is cleared first.
void ExportStringGridToCSVStrings(TOrvStringGrid* Grid, TOrvStrings* Lines);
// The lines saved as OrvCSV.h's writer saves them.
void ExportStringGridToCSVFile(TOrvStringGrid* Grid, const WideString& FileName);

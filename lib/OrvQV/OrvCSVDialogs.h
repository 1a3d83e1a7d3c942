// The file dialogs through which the user picks a CSV file to read or names
// the CSV file a data set is exported to. Kept apart from the CSV core so
// that reading and writing CSV need no dialogs.
#pragma once

#include "OrvDialogs.h"
#include "SysTypes.h"

class TDataSet;

// Default extension "csv" and the two filters of comma-delimited text
// (*.csv, then *.txt).
void PrepDialogForCSV(TOrvOpenDialog* Dialog);
// False when the user cancels; FileName is then left alone.
bool PromptToOpenCsvFile(WideString& FileName);
// Asks for the file (with an overwrite prompt) and exports the data set into
// it (ExportDataSetToCsvFile); false when the user cancels.
bool PromptToExportDataSet(TDataSet* DataSet, bool WithHeader);

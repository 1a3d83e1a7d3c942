/*
 * Asks the user for a CSV file name, either to hand it to the caller or to export a data set to
 * it. Both prompts share one dialog setup; when not confirmed they return false and change
 * nothing.
 */
#include "OrvCSVDialogs.h"

#include "OrvCSV.h"

void PrepDialogForCSV(TOrvOpenDialog* Dialog)
{
    Dialog->SetDefaultExt(u"csv");
    Dialog->SetFilter(u"Comma Delimited Text (*.csv)|*.csv|Comma Delimited Text (*.txt)|*.txt");
}

bool PromptToOpenCsvFile(WideString& FileName)
{
    TOrvOpenDialog dialog(nullptr);
    PrepDialogForCSV(&dialog);
    if (!dialog.Execute())
        return false;
    FileName = dialog.FileName();
    return true;
}

bool PromptToExportDataSet(TDataSet* DataSet, bool WithHeader)
{
    TOrvSaveDialog dialog(nullptr);
    PrepDialogForCSV(&dialog);
    dialog.SetOptions(OpenOption(ofOverwritePrompt) | OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing));
    if (!dialog.Execute())
        return false;
    ExportDataSetToCsvFile(DataSet, dialog.FileName(), WithHeader);
    return true;
}

/*
 * Turns a string grid into quoted CSV lines, row by row, and saves them by way of a temporary
 * list.
 */
#include "OrvCSVGrid.h"

#include "OrvCSV.h"
#include "OrvQVUtils.h"

void ExportStringGridToCSVStrings(TOrvStringGrid* Grid, TOrvStrings* Lines)
{
    // Both arguments are checked before Lines is cleared, so a missing grid leaves its old
    // content.
    ForceAssigned(Grid, u"Grid");
    ForceAssigned(Lines, u"Lines");
    TUpdateGuard<TOrvStrings> Guard(Lines);
    Lines->Clear();
    for (int Row = 0; Row < Grid->RowCount(); ++Row) {
        WideString Line;
        for (int Col = 0; Col < Grid->ColCount(); ++Col)
            Csv_AddValue(Line, Grid->Cells(Col, Row));
        Lines->Add(Line);
    }
}

void ExportStringGridToCSVFile(TOrvStringGrid* Grid, const WideString& FileName)
{
    TOrvStringList Lines;
    ExportStringGridToCSVStrings(Grid, &Lines);
    SaveCsvLinesToFile(&Lines, FileName);
}

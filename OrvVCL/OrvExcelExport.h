// Export of what the user sees (data sets, string grids, list views, CSV
// lines) to the spreadsheet program: an .xlsx workbook with typed numeric
// columns, a formatted header and bounded column widths and row heights,
// opened with the desktop's program; without such a program, a CSV file
// opened with whatever the desktop has for it.
//
// Every exported file is a temporary file deleted when the program ends.
#pragma once

#include "SysTypes.h"

class TDataSet;
class TOrvStrings;
class TOrvStringGrid;
class TOrvCustomListView;
struct TSheetCell;

// Whether the desktop has a spreadsheet program for .xlsx files.
bool ExcelInstalled();

// Empty, "0", a number's text that does not begin with "0" unless a decimal
// separator follows it ("0.5" is a number, the postal code "01730" is not),
// or a currency amount.
bool ConsiderAsNumeric(const WideString& Text);
// Empty, "0", or a non-zero whole number.
bool ConsiderAsInteger(const WideString& Text);
// Empty text gives an empty cell, a number or amount its value, else the text.
TSheetCell GetNumericValue(const WideString& Text);
// The user's currency layout without symbol, as a number format: "0.00".
WideString CurrFmtStr();

void SendDataSetToExcel(TDataSet* DataSet, bool WithHeader);
// With a header when the grid has exactly one fixed row.
void SendStringGridToExcel(TOrvStringGrid* Grid);
// Column captions first; only the selected items with OnlySelected.
void SendListViewToExcel(TOrvCustomListView* ListView, bool OnlySelected);
void SendCSVStringsToExcel(TOrvStrings* Lines, bool WithHeader);
// Writes the workbook of the data set's visible fields and opens it; raises
// when there is no spreadsheet program.
void CreateExcelWorksheetFromDataSet(TDataSet* DataSet, bool WithHeader);
// The workbook alone, written to FileName (what CreateExcelWorksheetFromDataSet opens).
void WriteDataSetWorkbook(TDataSet* DataSet, bool WithHeader, const WideString& FileName);

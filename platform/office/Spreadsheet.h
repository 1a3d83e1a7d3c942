// The spreadsheet program's stand-in: one worksheet written as an .xlsx
// workbook (libxlsxwriter), and whether the desktop has a program that opens
// such a file.
//
// Invariants: a text cell is always stored as text, never as a formula, so a
// value such as "=1+1" or "@x" shows as typed and runs nothing; a number cell
// holds the double it was given. The file is the caller's user data and gets
// mode 0600.
#pragma once

#include "SysTypes.h"

#include <vector>

struct TSheetCell {
    enum TKind { ckEmpty, ckText, ckNumber };
    TKind Kind = ckEmpty;
    WideString Text;
    double Number = 0;

    static TSheetCell MakeText(const WideString& Value) { return {ckText, Value, 0}; }
    static TSheetCell MakeNumber(double Value) { return {ckNumber, {}, Value}; }
};

struct TWorksheetData {
    // Row 0 first; rows may differ in length.
    std::vector<std::vector<TSheetCell>> Rows;
    // The first row is a header: bold, italic and underlined.
    bool WithHeader = false;
    // Per column, the number format of its number cells ("0.00"); empty or
    // missing means the general format.
    std::vector<WideString> ColumnNumberFormats;
    // Columns fit their longest line, at most this many characters wide.
    double MaxColumnWidth = 255;
    // Rows with line breaks grow with their lines, at most this many points.
    double MaxRowHeight = 255;
};

// Writes the workbook of one worksheet to FileName (replacing it), every cell
// aligned to the top. Raises Exception with the writer's reason on failure.
// A text longer than a cell can hold (32767 characters) is cut to that length.
void WriteXlsxWorkbook(const WideString& FileName, const TWorksheetData& Data);

// Whether the desktop names a default program for .xlsx files (xdg-mime).
bool SpreadsheetProgramInstalled();

/*
 * Turns rows the user sees into a temporary file and hands it to the desktop to open. Grids and
 * list views are first written as CSV lines; with a spreadsheet program those lines are loaded
 * into a CSV table and take the same route as a data set, ending in WriteDataSetWorkbook. Without
 * one, a data set becomes CSV lines instead, and the lines are saved as they are. A column's kind
 * is settled over all its rows before its first cell is made.
 */
#include "OrvExcelExport.h"

#include "DBFields.h"
#include "Forms.h"
#include "IntegerText.h"
#include "FloatFormat.h"
#include "OrvCSV.h"
#include "OrvCSVGrid.h"
#include "OrvCSVListView.h"
#include "OrvDB.h"
#include "OrvDateCurrency.h"
#include "OrvQVUtils.h"
#include "OrvUtils.h"
#include "Shell.h"
#include "Spreadsheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

std::optional<double> AsFloat(const WideString& Text)
{
    try {
        return StrToFloat(Text, FormatSettings);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

std::optional<Currency> AsCurrency(const WideString& Text)
{
    if (!ValidCurrencyStr(Text))
        return std::nullopt;
    try {
        return OrvStrToCurr(Text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

bool IsNumericType(TFieldType Type)
{
    switch (Type) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool IsIntegerType(TFieldType Type)
{
    switch (Type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

// Line breaks of any kind become single line feeds, as the sheet shows them.
WideString SingleLineFeeds(const WideString& Text)
{
    // Both "a\r\nb" and "a\rb" become "a\nb"; the look-ahead skips the line feed of a pair so that
    // one break doesn't turn into two.
    WideString Result;
    Result.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r') {
            Result += u'\n';
            if (I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
        } else {
            Result += Text[I];
        }
    }
    return Result;
}

void OpenExportedFile(const WideString& FileName)
{
    CheckShellExecute(ShellExecuteW(u"open", FileName.c_str(), nullptr, nullptr, SW_SHOWNORMAL), u"open", FileName);
}

// Both marks start true and are cleared by the first text that contradicts them, so a column of
// empty texts stays numeric and gets empty cells.
struct TColumnMarks {
    bool Numeric = true;
    bool Integer = true;
};

} // namespace

bool ExcelInstalled()
{
    return SpreadsheetProgramInstalled();
}

bool ConsiderAsNumeric(const WideString& Text)
{
    if (Text.empty() || Text == u"0" || Text == FloatToStr(0.0))
        return true;
    if (!AsFloat(Text) && !AsCurrency(Text))
        return false;
    // "01730" passes the conversion above as 1730, so without this test its leading zero would be
    // lost in the sheet.
    if (Text[0] == u'0')
        return Text.size() > 1 && (Text[1] == FormatSettings.DecimalSeparator || Text[1] == u'.');
    return true;
}

bool ConsiderAsInteger(const WideString& Text)
{
    if (Text.empty() || Text == u"0")
        return true;
    Int64 Value = 0;
    // "0" has already returned, so a zero here comes from another spelling such as "00" and is
    // refused. "01730" does pass, as 1730, so the result is used together with ConsiderAsNumeric.
    return TryStrToInt64(Text, Value) && Value != 0;
}

TSheetCell GetNumericValue(const WideString& Text)
{
    if (Text.empty())
        return {};
    if (Text == u"0")
        return TSheetCell::MakeNumber(0);
    // The plain number is tried before the amount: "$1,234.50" fails the first and gives 1234.5
    // through the second. Leading zeros aren't checked here, so the caller must already know that
    // the column is numeric.
    if (const auto Value = AsFloat(Text))
        return TSheetCell::MakeNumber(*Value);
    if (const auto Amount = AsCurrency(Text))
        return TSheetCell::MakeNumber(Amount->ToDouble());
    return TSheetCell::MakeText(Text);
}

WideString CurrFmtStr()
{
    WideString Format = u"0";
    // Three currency decimals give "0.000", none gives "0". The point belongs to the format code
    // and doesn't follow the user's decimal separator.
    if (FormatSettings.CurrencyDecimals > 0)
        Format += u"." + WideString(FormatSettings.CurrencyDecimals, u'0');
    return Format;
}

void WriteDataSetWorkbook(TDataSet* DataSet, bool WithHeader, const WideString& FileName)
{
    ForceAssigned(DataSet, u"DataSet");
    std::vector<TField*> Fields;
    for (int I = 0; I < DataSet->FieldCount(); ++I)
        if (DataSet->Fields()[I]->Visible())
            Fields.push_back(DataSet->Fields()[I]);

    std::vector<TColumnMarks> Marks(Fields.size());
    for (std::size_t C = 0; C < Fields.size(); ++C)
        if (IsNumericType(Fields[C]->DataType()))
            Marks[C] = {true, IsIntegerType(Fields[C]->DataType())};

    // One pass reads every text and settles the marks; the cells follow.
    std::vector<std::vector<WideString>> Texts;
    DataSet->DisableControls();
    try {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            std::vector<WideString>& Row = Texts.emplace_back();
            for (std::size_t C = 0; C < Fields.size(); ++C) {
                Row.push_back(SingleLineFeeds(RTFToPlainText(GetWideDisplayText(Fields[C]))));
                const bool TypedColumn = IsNumericType(Fields[C]->DataType());
                // One text is enough to turn a whole column: with "01730" and "98101" the first
                // clears the mark, and the second is written as text too.
                if (!TypedColumn && Marks[C].Numeric && !ConsiderAsNumeric(Row.back()))
                    Marks[C].Numeric = false;
                if (!TypedColumn && Marks[C].Integer && !ConsiderAsInteger(Row.back()))
                    Marks[C].Integer = false;
            }
        }
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();

    TWorksheetData Sheet;
    Sheet.WithHeader = WithHeader;
    // The bounds a window of the sheet can show: 60 percent of the screen,
    // with the sheet's default cell of 64 x 20 pixels for 8.43 characters x 15 points.
    Sheet.MaxColumnWidth = std::min(255.0, std::round(0.6 * Screen()->Width() * 8.43 / 64));
    // On a screen of 1920 x 1080 pixels the width bound is 0.6 * 1920 * 8.43 / 64, rounded to 152,
    // while the height bound of 486 is cut to 255.
    Sheet.MaxRowHeight = std::min(255.0, std::round(0.6 * Screen()->Height() * 15 / 20));
    if (WithHeader) {
        auto& Header = Sheet.Rows.emplace_back();
        for (TField* Field : Fields)
            Header.push_back(TSheetCell::MakeText(Field->DisplayName()));
    }
    // With two currency decimals, a column of 1.5 and 2 shows 1.50 and 2.00; whole-number and text
    // columns get no format.
    for (std::size_t C = 0; C < Fields.size(); ++C)
        Sheet.ColumnNumberFormats.push_back(Marks[C].Numeric && !Marks[C].Integer ? CurrFmtStr() : WideString());
    for (const auto& Row : Texts) {
        auto& Cells = Sheet.Rows.emplace_back();
        for (std::size_t C = 0; C < Row.size(); ++C)
            Cells.push_back(Marks[C].Numeric ? GetNumericValue(Row[C]) : TSheetCell::MakeText(Row[C]));
    }
    WriteXlsxWorkbook(FileName, Sheet);
}

void CreateExcelWorksheetFromDataSet(TDataSet* DataSet, bool WithHeader)
{
    if (!ExcelInstalled())
        throw EOrvInternalError(u"Internal Error: Excel doesn't appear to exist.");
    BeginCursor(crHourGlass);
    try {
        const WideString FileName = GetGarbageCollectedTempFile(u".xlsx");
        WriteDataSetWorkbook(DataSet, WithHeader, FileName);
        OpenExportedFile(FileName);
    } catch (...) {
        EndCursor();
        throw;
    }
    EndCursor();
}

void SendCSVStringsToExcel(TOrvStrings* Lines, bool WithHeader)
{
    ForceAssigned(Lines, u"CSVStrings");
    if (ExcelInstalled()) {
        TOrvCSVTable Table(nullptr);
        // This must be set before loading, because it decides whether the first line gives the
        // field names or a row of data.
        Table.SetFirstRowHasFieldNames(WithHeader);
        Table.LoadFromStrings(Lines);
        CreateExcelWorksheetFromDataSet(&Table, WithHeader);
        return;
    }
    const WideString FileName = GetGarbageCollectedTempFile(u".csv");
    SaveCsvLinesToFile(Lines, FileName);
    OpenExportedFile(FileName);
}

void SendDataSetToExcel(TDataSet* DataSet, bool WithHeader)
{
    if (ExcelInstalled()) {
        CreateExcelWorksheetFromDataSet(DataSet, WithHeader);
        return;
    }
    // CreateExcelWorksheetFromDataSet would raise here, so the rows go out as CSV lines.
    // SendCSVStringsToExcel doesn't call back into this function, so the two can't loop.
    TOrvStringList Lines;
    ExportDataSetToCsvStrings(DataSet, &Lines, WithHeader);
    SendCSVStringsToExcel(&Lines, WithHeader);
}

void SendStringGridToExcel(TOrvStringGrid* Grid)
{
    ForceAssigned(Grid, u"Grid");
    TOrvStringList Lines;
    ExportStringGridToCSVStrings(Grid, &Lines);
    SendCSVStringsToExcel(&Lines, Grid->FixedRows() == 1);
}

void SendListViewToExcel(TOrvCustomListView* ListView, bool OnlySelected)
{
    ForceAssigned(ListView, u"ListView");
    TOrvStringList Lines;
    ExportListViewToCSVStrings(ListView, &Lines, OnlySelected);
    SendCSVStringsToExcel(&Lines, true);
}

/*
 * Writes rows of typed cells to a one-sheet .xlsx file through libxlsxwriter. The rows are walked
 * once: cells go to the sheet with a format chosen by kind, position and size, while the widest
 * text of the columns is gathered, and the column widths are set after that pass. Library errors
 * pass through Check and become exceptions. The library builds the file on disk when the workbook
 * is closed, so the explicit Close at the end is the step that reports an unwritable path.
 */
#include "Spreadsheet.h"

#include "Shell.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace {

// The most characters a cell holds, and the most rows and columns of a sheet.
constexpr std::size_t MaxCellText = 32767;
constexpr std::size_t MaxSheetRows = 1048576;
constexpr std::size_t MaxSheetColumns = 16384;
// Height given to one line of text when a row with line breaks is sized.
constexpr double PointsPerLine = 15;

void Check(lxw_error Error)
{
    if (Error != LXW_NO_ERROR)
        throw Exception(u"The spreadsheet could not be written: " + Utf8ToUtf16(lxw_strerror(Error)));
}

struct TTextMeasure {
    std::size_t LongestLine = 0;
    std::size_t Lines = 1;
};

// Counts UTF-16 units per line, leaving out carriage returns, so CR LF is one break. "two\nlines"
// gives 2 lines with a longest of 5; an empty text gives 1 line of length 0.
TTextMeasure Measure(WideStringView Text)
{
    TTextMeasure Result;
    std::size_t Line = 0;
    for (WideChar C : Text) {
        if (C == u'\n') {
            ++Result.Lines;
            Result.LongestLine = std::max(Result.LongestLine, Line);
            Line = 0;
        } else if (C != u'\r') {
            ++Line;
        }
    }
    // The last line has no line feed after it, so it is compared here.
    Result.LongestLine = std::max(Result.LongestLine, Line);
    return Result;
}

// Owns the workbook until it is closed, so a failure frees it.
class TWorkbook {
public:
    explicit TWorkbook(const std::string& FileName) : FBook(workbook_new(FileName.c_str()))
    {
        if (!FBook)
            throw Exception(u"The spreadsheet could not be written: out of memory");
    }
    ~TWorkbook()
    {
        // Reached with a workbook only when an exception cut the writing short; the result is
        // dropped because a destructor must not throw.
        if (FBook)
            workbook_close(FBook);
    }
    lxw_workbook* operator->() const { return FBook; }
    lxw_workbook* Get() const { return FBook; }
    void Close()
    {
        lxw_workbook* Book = FBook;
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared before Check can throw; otherwise the destructor would close it again.
        FBook = nullptr;
        Check(workbook_close(Book));
    }

private:
    lxw_workbook* FBook;
};

} // namespace

void WriteXlsxWorkbook(const WideString& FileName, const TWorksheetData& Data)
{
    if (Data.Rows.size() > MaxSheetRows)
        throw Exception(u"The spreadsheet could not be written: more rows than a worksheet holds");
    const std::string Path = Utf16ToUtf8(FileName);
    TWorkbook Book(Path);
    lxw_worksheet* Sheet = workbook_add_worksheet(Book.Get(), nullptr);

    // Formats belong to the workbook and are freed with it.
    lxw_format* Top = workbook_add_format(Book.Get());
    format_set_align(Top, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* Wrapped = workbook_add_format(Book.Get());
    format_set_align(Wrapped, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(Wrapped);
    lxw_format* Header = workbook_add_format(Book.Get());
    format_set_align(Header, LXW_ALIGN_VERTICAL_TOP);
    format_set_bold(Header);
    format_set_italic(Header);
    format_set_underline(Header, LXW_UNDERLINE_SINGLE);
    std::map<WideString, lxw_format*> NumberFormats;
    auto NumberFormatOf = [&](std::size_t Column) -> lxw_format* {
        if (Column >= Data.ColumnNumberFormats.size() || Data.ColumnNumberFormats[Column].empty())
            return Top;
        // The map creates a null entry on first use, so columns with the same format string share
        // one format.
        lxw_format*& Format = NumberFormats[Data.ColumnNumberFormats[Column]];
        if (!Format) {
            Format = workbook_add_format(Book.Get());
            format_set_align(Format, LXW_ALIGN_VERTICAL_TOP);
            format_set_num_format(Format, Utf16ToUtf8(Data.ColumnNumberFormats[Column]).c_str());
        }
        return Format;
    };

    std::vector<double> Widths;
    for (std::size_t R = 0; R < Data.Rows.size(); ++R) {
        const auto& Row = Data.Rows[R];
        if (Row.size() > MaxSheetColumns)
            throw Exception(u"The spreadsheet could not be written: more columns than a worksheet holds");
        // Rows may differ in length; the list grows to the longest row met so far.
        if (Widths.size() < Row.size())
            Widths.resize(Row.size(), 0);
        const bool IsHeader = Data.WithHeader && R == 0;
        std::size_t Lines = 1;
        for (std::size_t C = 0; C < Row.size(); ++C) {
            const TSheetCell& Cell = Row[C];
            const auto RowIndex = static_cast<lxw_row_t>(R);
            const auto ColumnIndex = static_cast<lxw_col_t>(C);
            if (Cell.Kind == TSheetCell::ckNumber) {
                Check(worksheet_write_number(Sheet, RowIndex, ColumnIndex, Cell.Number,
                                             IsHeader ? Header : NumberFormatOf(C)));
                // Numbers are not measured; they ask for a flat 10 characters.
                Widths[C] = std::max(Widths[C], 10.0);
            } else if (Cell.Kind == TSheetCell::ckText && !Cell.Text.empty()) {
                // The library refuses longer strings with an error, which would abort the whole
                // workbook.
                WideStringView Text = WideStringView(Cell.Text).substr(0, MaxCellText);
                const TTextMeasure Size = Measure(Text);
                // Wrapping is for text with line breaks or wider than the widest column allowed; a
                // header cell keeps the header format in either case.
                lxw_format* Format = IsHeader ? Header : (Size.Lines > 1 || Size.LongestLine > Data.MaxColumnWidth) ? Wrapped : Top;
                // Written as a string, never as a formula, whatever it begins with.
                Check(worksheet_write_string(Sheet, RowIndex, ColumnIndex, Utf16ToUtf8(Text).c_str(), Format));
                // One character is added as margin: a text of 300 asks for 301, which the clamp
                // below then limits.
                Widths[C] = std::max(Widths[C], static_cast<double>(Size.LongestLine) + 1);
                Lines = std::max(Lines, Size.Lines);
            }
        }
        // Two lines give 30 points; twenty would give 300 and are held to MaxRowHeight, 255 by
        // default. Other rows keep the default height.
        if (Lines > 1)
            Check(worksheet_set_row(Sheet, static_cast<lxw_row_t>(R),
                                    std::min(Data.MaxRowHeight, PointsPerLine * static_cast<double>(Lines)), nullptr));
    }
    // 8.43 is the usual default width, used here as the minimum. std::clamp needs ordered bounds,
    // so MaxColumnWidth must be at least that.
    for (std::size_t C = 0; C < Widths.size(); ++C)
        Check(worksheet_set_column(Sheet, static_cast<lxw_col_t>(C), static_cast<lxw_col_t>(C),
                                   std::clamp(Widths[C], 8.43, Data.MaxColumnWidth), nullptr));
    worksheet_activate(Sheet);
    Book.Close();
    ::chmod(Path.c_str(), S_IRUSR | S_IWUSR);
}

bool SpreadsheetProgramInstalled()
{
    return DesktopHasDefaultProgram("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

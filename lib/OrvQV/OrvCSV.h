// The suite's comma-separated text: the streaming parser, the data set that
// holds a whole CSV file in memory, and the writers that turn data sets into
// CSV lines and files.
//
// Reading: the byte-order mark decides the encoding (FF FE UTF-16LE, FE FF
// UTF-16BE, EF BB BF UTF-8); without one the bytes are text in the system code
// page. A quoted cell may hold separators, line breaks and doubled quotes; a
// quote after the closing quote, or inside an unquoted cell, is an ordinary
// character; a separator just before a line break adds no empty cell; an
// empty line is a row without cells; a quote left open takes the rest of the
// input. Line breaks inside a cell are delivered as CR LF.
//
// Writing: every cell is quoted, inner quotes doubled, line breaks inside a
// cell written as LF, and curly quotes doubled. Files are written in the
// system code page when every character fits, else in UTF-8 with its mark, so
// no character is lost; lines end with CR LF.
#pragma once

#include "OrvClasses.h"
#include "OrvDataSet.h"

#include <cstdint>
#include <functional>
#include <unordered_set>

class TOrvCSVParser : public TObject {
public:
    // Trim white space and control characters from both ends of every cell.
    bool AutoTrim = false;
    // Rows and columns count from 0.
    std::function<void(int Row, int Column, const WideString& Text)> OnCellDone;
    std::function<void(int Row)> OnRowDone;

    // Parses the stream from its position to its end.
    void ParseCSVStream(TStream* Stream, WideChar Separator);

private:
    void Feed(const WideChar* P, const WideChar* End);
    void FinishCell();
    void EndRow();
    void Finish();

    WideChar FSeparator = u',';
    WideString FCell;
    bool FCellStarted = false;
    bool FInQuotes = false;
    bool FQuotePending = false;    // a quote inside a quoted cell, waiting for the next character
    bool FCrPending = false;       // a CR ended a row; an LF right after it belongs to it
    bool FCellHasLineBreak = false;
    bool FCellHasCurlyQuote = false;
    bool FRowHasCell = false;
    int FRow = 0;
    int FColumn = 0;
};

// A CSV file in memory: every field a wide-string field, every cell a text
// (a cell a row does not have reads as the empty text, never as Null).
//
// A record read from the file is one block: where each of its cells' texts
// ends, then the texts, one byte a character when every character of the
// record fits in one. Empty cells and missing ones cost no text. A record
// that gets a value after the load (or that is added) keeps its handle and
// holds every cell as a variant from then on.
class TOrvCSVTable : public TOrvDataSet {
public:
    explicit TOrvCSVTable(TComponent* AOwner);
    ~TOrvCSVTable() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& FileName() const { return FFileName; }
    // Only while the table is closed.
    void SetFileName(const WideString& Value);
    bool AutoTrim() const { return FAutoTrim; }
    void SetAutoTrim(bool Value) { FAutoTrim = Value; }
    // The smallest field size.
    int MinFieldSize() const { return FMinFieldSize; }
    void SetMinFieldSize(int Value) { FMinFieldSize = Value; }
    WideChar Separator() const { return FSeparator; }
    void SetSeparator(WideChar Value) { FSeparator = Value; }
    bool FirstRowHasFieldNames() const { return FFirstRowHasFieldNames; }
    void SetFirstRowHasFieldNames(bool Value) { FFirstRowHasFieldNames = Value; }

    // Close, set FileName, open.
    void LoadFromFile(const WideString& FileName);
    // Through a temporary ".csv" file in the wide list's own format.
    void LoadFromStrings(TOrvStrings* Lines);

protected:
    struct TCsvRecord;

    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    // Closing discards the records.
    void InternalClose() override;
    void InternalUpdateBookmarkList(TOrvList& List, TOrvRecordHandle CurrentHandle) override;
    void GetFieldValue(TOrvRecordHandle Handle, int FieldIndex, Variant& Value) const override;
    void SetFieldValue(TOrvRecordHandle Handle, int FieldIndex, const Variant& Value) override;
    void FreeRecord(TOrvRecordHandle Handle) override;
    TOrvRecordHandle CreateRecord() override;

    // The stored records in file order, then those added.
    const std::vector<TCsvRecord*>& Records() const { return FRecords; }

private:
    struct TColumn {
        WideString Name;
        int Size;
    };

    void ReadFile();
    void AddCell(int Row, int Column, const WideString& Text);
    // Stores the cells gathered for Row as its record.
    void EndRow(int Row);
    // Adds column Column (from 0), named Text, or "Field" and a number from
    // Column + 1 up when Text is empty or taken; refuses a column past the
    // data set's limit, before the rest of the file is read.
    void AddColumn(const WideString& Text, int Column);
    void FreeAllRecords();

    WideString FFileName;
    bool FAutoTrim = true;
    int FMinFieldSize = 1;
    WideChar FSeparator = u',';
    bool FFirstRowHasFieldNames = true;
    std::vector<TColumn> FColumns;
    // The column names in upper case, so a name is checked in constant time.
    std::unordered_set<WideString> FTakenNames;
    // Every "Field" number below this one was taken when a name was last made.
    int FNextFieldNumber = 1;
    std::vector<TCsvRecord*> FRecords;
    // The row being read: its cells' texts one after another, and where each ends.
    WideString FRowText;
    std::vector<std::uint32_t> FRowEnds;
};

// One value as a CSV cell.
WideString CSV_Cell(const WideString& Text);
// Appends the cell of Value to Line, after a comma unless Line is empty.
void Csv_AddValue(WideString& Line, const WideString& Value);

// The names of the visible fields of a CSV table.
WideString GetCsvLineForFieldNames(TOrvCSVTable* Table);
// The display names of the visible fields.
WideString GetCsvLineForFieldDisplayNames(TDataSet* DataSet);
// The display texts of the visible fields of the current record; a text in
// rich-text format gives its plain text.
WideString GetCsvLineForRecord(TDataSet* DataSet);
// Lines is cleared, then gets the header (with WithHeader) and one line per
// record from the first; the data set's controls stay disabled meanwhile and
// the data set is left at its end.
void ExportDataSetToCsvStrings(TDataSet* DataSet, TOrvStrings* Lines, bool WithHeader);
void ExportDataSetToCsvFile(TDataSet* DataSet, const WideString& FileName, bool WithHeader);
// The lines as a file: see the rules of writing at the top.
void SaveCsvLinesToFile(TOrvStrings* Lines, const WideString& FileName);

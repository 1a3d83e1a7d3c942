/*
 * Reads CSV text into an in-memory data set and writes data sets out as CSV. Opening the table
 * runs a parser over the file; it decodes blocks, splits them with a state machine that carries
 * over block borders, and reports cells and row ends through callbacks. The table gathers one row
 * at a time in FRowText and FRowEnds and packs it into a record block whose address serves as the
 * record handle. Columns and their sizes grow while cells arrive, so field definitions depend on a
 * finished read. Writing goes from cells to lines, then to a string list, then to a file.
 */
#include "OrvCSV.h"

#include "CodePages.h"
#include "IntegerText.h"
#include "OrvDB.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Bytes read from the stream at a time.
constexpr int BlockSize = 256 * 1024;

bool IsUtf16(TOrvStreamCharSet CharSet)
{
    return CharSet == csUnicode || CharSet == csUnicodeSwapped;
}

// The characters of the 256 bytes when the system code page has one
// character per byte; empty for a multi-byte code page.
WideString SingleByteTable()
{
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    WideString table = DecodeCodePage(SystemCodePage(), bytes).value_or(WideString());
    // The table is indexed by byte value, so it is usable only when the 256 bytes gave exactly 256
    // characters.
    if (table.size() != 256)
        table.clear();
    return table;
}

// Replaces Text with the decoded Bytes. An odd last byte of a UTF-16 text, possible only at the
// end of the stream, is dropped by the division by 2.
void DecodeBlock(TOrvStreamCharSet CharSet, std::string_view Bytes, const WideString& AnsiTable, WideString& Text)
{
    switch (CharSet) {
    case csUnicode:
    case csUnicodeSwapped: {
        Text.resize(Bytes.size() / 2);
        const auto* b = reinterpret_cast<const unsigned char*>(Bytes.data());
        const bool swapped = CharSet == csUnicodeSwapped;
        // csUnicode has the low byte first, so 41 00 gives 0x0041; the swapped form has the high
        // byte first, so 00 41 gives the same character.
        for (std::size_t i = 0; i < Text.size(); ++i, b += 2)
            Text[i] = static_cast<WideChar>(swapped ? (b[0] << 8) | b[1] : b[0] | (b[1] << 8));
        break;
    }
    case csUtf8: Text = UTF8ToWideString(Bytes); break;
    case csAnsi:
        if (AnsiTable.empty()) {
            Text = DecodeCodePage(SystemCodePage(), Bytes).value_or(WideString());
        } else {
            Text.resize(Bytes.size());
            for (std::size_t i = 0; i < Bytes.size(); ++i)
                Text[i] = AnsiTable[static_cast<unsigned char>(Bytes[i])];
        }
        break;
    }
}

// Cuts everything up to U+0020 from both ends; other spaces such as U+00A0 stay. A text of blanks
// alone is empty after the first loop, and the second then stops at once.
void TrimCell(WideString& Text)
{
    std::size_t last = Text.size();
    while (last > 0 && Text[last - 1] <= u' ')
        --last;
    Text.resize(last);
    std::size_t first = 0;
    while (first < last && Text[first] <= u' ')
        ++first;
    Text.erase(0, first);
}

// Each doubled Quote becomes one.
void UndoubleQuote(WideString& Text, WideChar Quote)
{
    // Packs the text in place: out never passes i, so no unread character is overwritten. Pairs
    // are taken from the left, so three quotes give two, and four also give two.
    std::size_t out = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        Text[out++] = Text[i];
        if (Text[i] == Quote && i + 1 < Text.size() && Text[i + 1] == Quote)
            ++i;
    }
    Text.resize(out);
}

} // namespace

// ---- parser --------------------------------------------------------------------------------

void TOrvCSVParser::ParseCSVStream(TStream* Stream, WideChar Separator)
{
    // A parser object can be used again, so whatever an earlier parse left behind, even one ended
    // by an exception from a callback, is reset here.
    FSeparator = Separator;
    FCell.clear();
    FCellStarted = FInQuotes = FQuotePending = FCrPending = false;
    FCellHasLineBreak = FCellHasCurlyQuote = FRowHasCell = false;
    FRow = FColumn = 0;

    const TOrvStreamCharSet charSet = AutoDetectCharacterSet(Stream);
    // Built once per parse, so that the blocks of a single-byte text are decoded by plain lookups.
    const WideString ansiTable = charSet == csAnsi ? SingleByteTable() : WideString();
    std::string pending;
    // A short stream gets a buffer of its own size. The lower bound of 1 keeps the request above
    // zero when nothing remains.
    const Int64 remaining = Stream->Size() - Stream->Position();
    const int blockSize = static_cast<int>(std::clamp<Int64>(remaining, 1, BlockSize));
    std::string block(static_cast<std::size_t>(blockSize), '\0');
    WideString text;
    for (bool atEnd = false; !atEnd;) {
        const int read = Stream->Read(block.data(), blockSize);
        // The pass that finds the end still decodes whatever is left in pending, so a last line
        // without a line break is not lost.
        atEnd = read <= 0;
        if (!atEnd)
            pending.append(block.data(), static_cast<std::size_t>(read));
        // Decode whole characters only: UTF-16 by pairs of bytes; byte texts up
        // to their last line break, which no multi-byte character contains.
        std::size_t usable = pending.size();
        if (!atEnd) {
            if (IsUtf16(charSet)) {
                usable &= ~std::size_t(1);
            } else {
                // Without a line break the bytes wait in pending and the next block is added to
                // them. With "ab\r\ncd" the first four bytes are decoded now and "cd" stays.
                const std::size_t lineEnd = pending.find_last_of("\r\n");
                if (lineEnd == std::string::npos)
                    continue;
                usable = lineEnd + 1;
            }
        }
        DecodeBlock(charSet, std::string_view(pending.data(), usable), ansiTable, text);
        pending.erase(0, usable);
        Feed(text.data(), text.data() + text.size());
    }
    Finish();
}

// The state between characters lives in the fields, so a block may end anywhere: inside a quoted
// cell, between two quotes, or between CR and LF. A pass either consumes characters or clears
// FQuotePending and FInQuotes and looks at the same character again, so the loop ends.
void TOrvCSVParser::Feed(const WideChar* P, const WideChar* End)
{
    const WideChar separator = FSeparator;
    while (P < End) {
        const WideChar c = *P;
        if (FCrPending) {
            FCrPending = false;
            if (c == u'\n') {
                ++P;
                continue;
            }
        }
        if (FInQuotes) {
            // In "a""b",c the second quote waits, the third turns the pair into one quote
            // character, and the fourth waits again until the comma ends the quoted part. The cell
            // is a"b.
            if (FQuotePending) {
                FQuotePending = false;
                if (c == u'"') {
                    FCell.push_back(u'"');
                    ++P;
                    continue;
                }
                // The quoted part ended; the character belongs to the rest of the cell.
                FInQuotes = false;
                // P stays where it is and FCellStarted stays true, so text after the closing quote
                // joins the same cell: "ab"c gives abc.
                continue;
            }
            const WideChar* run = P;
            // Line breaks and curly quotes are only flagged here; FinishCell then makes its extra
            // passes just for the cells that need them.
            while (P < End && *P != u'"') {
                const WideChar d = *P;
                if (d == u'\r' || d == u'\n')
                    FCellHasLineBreak = true;
                else if (d == u'\u201C' || d == u'\u201D')
                    FCellHasCurlyQuote = true;
                ++P;
            }
            FCell.append(run, P);
            if (P < End) {
                FQuotePending = true;
                ++P;
            }
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            EndRow();
            // CR LF thus ends one row, while CR CR or LF LF ends two. It is a field because the LF
            // may come with the next block.
            FCrPending = c == u'\r';
            ++P;
            continue;
        }
        if (!FCellStarted) {
            if (c == u'"') {
                // The opening quote alone starts the cell, so "" at the end of a row is delivered
                // as an empty cell.
                FCellStarted = true;
                FInQuotes = true;
                ++P;
                continue;
            }
            // A separator where a cell would start delivers an empty cell, so a,,b has three
            // cells.
            if (c == separator) {
                FinishCell();
                ++P;
                continue;
            }
            FCellStarted = true;
        }
        if (c == separator) {
            FinishCell();
            ++P;
            continue;
        }
        // The character at P is neither a separator nor a line break here, so the run takes at
        // least one character and the loop advances.
        const WideChar* run = P;
        while (P < End) {
            const WideChar d = *P;
            if (d == separator || d == u'\r' || d == u'\n')
                break;
            if (d == u'\u201C' || d == u'\u201D')
                FCellHasCurlyQuote = true;
            ++P;
        }
        FCell.append(run, P);
    }
}

// Delivers FCell and readies the state for the next cell of the row. The callback gets a reference
// to FCell, which is cleared right after, so a receiver that keeps the text must copy it.
void TOrvCSVParser::FinishCell()
{
    if (FCellHasLineBreak)
        FCell = OrvAdjustLineBreaks(FCell, tlbsCRLF);
    // Undoes the doubling done by CSV_Cell. The flag is also set in unquoted cells, so pairs of
    // curly quotes shrink there too.
    if (FCellHasCurlyQuote) {
        UndoubleQuote(FCell, u'\u201C');
        UndoubleQuote(FCell, u'\u201D');
    }
    if (AutoTrim)
        TrimCell(FCell);
    if (OnCellDone)
        OnCellDone(FRow, FColumn, FCell);
    ++FColumn;
    FCell.clear();
    FCellStarted = FInQuotes = FQuotePending = false;
    FCellHasLineBreak = FCellHasCurlyQuote = false;
    FRowHasCell = true;
}

// The open cell is delivered before its row is reported. A blank line also calls OnRowDone and
// advances FRow, so row numbers include blank lines.
void TOrvCSVParser::EndRow()
{
    if (FCellStarted)
        FinishCell();
    if (OnRowDone)
        OnRowDone(FRow);
    ++FRow;
    FColumn = 0;
    FRowHasCell = false;
}

// Closes a last row that has no line break. After "a\r\n" both flags are clear and no extra row is
// reported; after "a," the delivered cell has left FRowHasCell set, so the row is reported.
void TOrvCSVParser::Finish()
{
    if (FCellStarted)
        FinishCell();
    if (FRowHasCell && OnRowDone)
        OnRowDone(FRow);
}

// ---- table ---------------------------------------------------------------------------------

// One block: the header, CellCount ends (each cell's text runs from the end
// of the one before), then the texts as bytes (Narrow) or UTF-16 units.
struct TOrvCSVTable::TCsvRecord {
    std::vector<Variant>* Values = nullptr; // every cell, once the record got a value
    std::uint32_t CellCount = 0;
    bool Narrow = false;

    static TCsvRecord* Make(const std::vector<std::uint32_t>& Ends, WideStringView Text)
    {
        // Narrow keeps the character's own value, not a code page byte, so it does not depend on
        // the system. One character above 0xFF makes the whole record wide.
        const bool narrow = std::all_of(Text.begin(), Text.end(), [](WideChar c) { return c <= 0xFF; });
        const std::size_t textBytes = Text.size() * (narrow ? 1 : sizeof(WideChar));
        // The cells "ab", "" and "c" give the ends 2, 2, 3 and the text "abc": 12 bytes of ends
        // and 3 of text after the header. The text needs no stricter alignment than the ends, so
        // it follows without padding.
        void* memory = ::operator new(sizeof(TCsvRecord) + Ends.size() * sizeof(std::uint32_t) + textBytes);
        auto* record = new (memory) TCsvRecord;
        record->CellCount = static_cast<std::uint32_t>(Ends.size());
        record->Narrow = narrow;
        if (!Ends.empty())
            std::memcpy(record->EndsData(), Ends.data(), Ends.size() * sizeof(std::uint32_t));
        if (narrow)
            std::transform(Text.begin(), Text.end(), record->Bytes(), [](WideChar c) { return static_cast<char>(c); });
        else if (!Text.empty())
            std::memcpy(record->Units(), Text.data(), textBytes);
        return record;
    }

    static void Free(TCsvRecord* Record)
    {
        // The block came from ::operator new with the object placed in it, so destruction and
        // release are separate steps. Values is null for a record that was never changed.
        delete Record->Values;
        Record->~TCsvRecord();
        ::operator delete(Record);
    }

    std::uint32_t* EndsData() { return reinterpret_cast<std::uint32_t*>(this + 1); }
    const std::uint32_t* EndsData() const { return reinterpret_cast<const std::uint32_t*>(this + 1); }
    // Bytes and Units are two views of the same place, and Narrow tells which one holds. CellCount
    // determines where the text starts, so it must be set before either is used.
    char* Bytes() { return reinterpret_cast<char*>(EndsData() + CellCount); }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(EndsData() + CellCount); }
    WideChar* Units() { return reinterpret_cast<WideChar*>(EndsData() + CellCount); }
    const WideChar* Units() const { return reinterpret_cast<const WideChar*>(EndsData() + CellCount); }

    // The cell as a text variant; the empty text for an empty or missing cell.
    Variant Cell(std::size_t Index) const
    {
        static const Variant empty{WideString()};
        if (Index >= CellCount)
            return empty;
        // With the ends 2, 2, 3, cell 1 runs from 2 to 2 and is empty, and cell 2 runs from 2 to
        // 3.
        const std::uint32_t begin = Index ? EndsData()[Index - 1] : 0, end = EndsData()[Index];
        if (begin == end)
            return empty;
        const std::size_t length = end - begin;
        if (!Narrow)
            return Variant(WideStringView(Units() + begin, length));
        // Widened on the stack when short, so the variant is the one allocation.
        WideChar wide[128];
        if (length <= std::size(wide)) {
            // The const Bytes gives unsigned values, so 0xE9 widens to U+00E9 without sign
            // extension.
            std::copy(Bytes() + begin, Bytes() + end, wide);
            return Variant(WideStringView(wide, length));
        }
        WideString text(length, u'\0');
        std::copy(Bytes() + begin, Bytes() + end, text.begin());
        return Variant(text);
    }
};

TOrvCSVTable::TOrvCSVTable(TComponent* AOwner) : TOrvDataSet(AOwner)
{
}

TOrvCSVTable::~TOrvCSVTable()
{
    // Closed here, while the overrides of this class can still be reached; in the base destructor
    // InternalClose would no longer be this one. The second call frees records left by a read that
    // failed midway.
    Close();
    FreeAllRecords();
}

const TClassInfo& TOrvCSVTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCSVTable>(u"TOrvCSVTable", &TOrvDataSet::StaticClassInfo())
            .Property(u"FileName", TypeInfoWideString(), &TOrvCSVTable::FileName, &TOrvCSVTable::SetFileName)
            .Property(u"AutoTrim", TypeInfoBoolean(), &TOrvCSVTable::AutoTrim, &TOrvCSVTable::SetAutoTrim)
            .Default(1)
            .Property(u"MinFieldSize", TypeInfoInteger(), &TOrvCSVTable::MinFieldSize, &TOrvCSVTable::SetMinFieldSize)
            .Default(1)
            .Build();
    return Info;
}

void TOrvCSVTable::SetFileName(const WideString& Value)
{
    CheckInactive();
    FFileName = Value;
}

void TOrvCSVTable::LoadFromFile(const WideString& FileName)
{
    // SetFileName requires an inactive table, so closing comes first.
    Close();
    SetFileName(FileName);
    Open();
}

void TOrvCSVTable::LoadFromStrings(TOrvStrings* Lines)
{
    // Opening reads the whole file into memory, so the temporary file can be deleted at once,
    // whether the load succeeds or throws.
    const WideString fileName = GetGarbageCollectedTempFile(u".csv");
    try {
        Lines->SaveToFile(fileName);
        LoadFromFile(fileName);
    } catch (...) {
        ForceDeleteFileIfExists(fileName);
        throw;
    }
    ForceDeleteFileIfExists(fileName);
}

void TOrvCSVTable::InternalOpen()
{
    // Fills FColumns and FRecords, which InternalInitFieldDefs and InternalUpdateBookmarkList
    // read, before the base class opens.
    ReadFile();
    TOrvDataSet::InternalOpen();
}

void TOrvCSVTable::InternalClose()
{
    // The handles are the record addresses, so the records must outlive the closing of the base
    // class.
    TOrvDataSet::InternalClose();
    FreeAllRecords();
}

void TOrvCSVTable::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    // Sizes are the longest cell found in each column, at least FMinFieldSize. Field numbers count
    // from 1, FColumns from 0.
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        TFieldDef* def = FieldDefs().AddFieldDef();
        def->SetName(FColumns[i].Name);
        def->SetDataType(ftWideString);
        def->SetSize(FColumns[i].Size);
        def->SetFieldNo(static_cast<int>(i) + 1);
    }
}

void TOrvCSVTable::AddColumn(const WideString& Text, int Column)
{
    if (Column >= MaxDataSetFieldCount)
        throw EOrvInternalError(FFileName + u" has more than " + IntToStr(MaxDataSetFieldCount) + u" columns.");
    WideString name = Text;
    // Names are compared in upper case. For the header A,,a the second column becomes Field2, and
    // the third becomes Field3 because A is taken.
    WideString key = Orv_WideUpperCase(Text);
    if (Text.empty() || FTakenNames.contains(key)) {
        // Numbers are tried upward from where the last search ended, as those
        // below it are still taken: naming every column stays linear.
        for (int number = std::max(Column + 1, FNextFieldNumber);; ++number) {
            name = u"Field" + IntToStr(number);
            key = Orv_WideUpperCase(name);
            if (!FTakenNames.contains(key)) {
                FNextFieldNumber = number + 1;
                break;
            }
        }
    }
    FTakenNames.insert(std::move(key));
    FColumns.push_back({std::move(name), FMinFieldSize});
}

// ---- storage -------------------------------------------------------------------------------

void TOrvCSVTable::InternalUpdateBookmarkList(TOrvList& List, TOrvRecordHandle)
{
    // List order is the order of FRecords; the current handle plays no part.
    List.Clear();
    List.SetCapacity(static_cast<int>(FRecords.size()));
    for (TCsvRecord* record : FRecords)
        List.Add(record);
}

void TOrvCSVTable::GetFieldValue(TOrvRecordHandle Handle, int FieldIndex, Variant& Value) const
{
    const auto& record = *static_cast<const TCsvRecord*>(Handle);
    const auto index = static_cast<std::size_t>(FieldIndex);
    // A record without Values is read straight from its block; once Values exists, the block's
    // texts are no longer consulted.
    if (!record.Values)
        Value = record.Cell(index);
    else
        Value = index < record.Values->size() ? (*record.Values)[index] : Null();
}

void TOrvCSVTable::SetFieldValue(TOrvRecordHandle Handle, int FieldIndex, const Variant& Value)
{
    auto& record = *static_cast<TCsvRecord*>(Handle);
    // The first write turns every cell into a variant. The vector is attached only when complete,
    // so an exception during the copying leaves the record as it was. The block itself stays, as
    // its address is the handle.
    if (!record.Values) {
        auto values = std::make_unique<std::vector<Variant>>(std::max<std::size_t>(FColumns.size(), record.CellCount));
        for (std::size_t i = 0; i < values->size(); ++i)
            (*values)[i] = record.Cell(i);
        record.Values = values.release();
    }
    std::vector<Variant>& values = *record.Values;
    const auto index = static_cast<std::size_t>(FieldIndex);
    if (index >= values.size())
        values.resize(index + 1, Null());
    values[index] = Value;
}

void TOrvCSVTable::FreeRecord(TOrvRecordHandle Handle)
{
    auto* record = static_cast<TCsvRecord*>(Handle);
    // Taken out of the list before it is freed, so FreeAllRecords cannot free it again. The search
    // is linear in the number of records.
    std::erase(FRecords, record);
    TCsvRecord::Free(record);
}

TOrvRecordHandle TOrvCSVTable::CreateRecord()
{
    // An added record has Values from the start, so its fields read as Null until set, while cells
    // missing from a file row read as empty text.
    auto values = std::make_unique<std::vector<Variant>>(static_cast<std::size_t>(FieldCount()), Null());
    TCsvRecord* record = TCsvRecord::Make({}, {});
    record->Values = values.release();
    FRecords.push_back(record);
    return record;
}

void TOrvCSVTable::FreeAllRecords()
{
    for (TCsvRecord* record : FRecords)
        TCsvRecord::Free(record);
    FRecords.clear();
}

// ---- reading -------------------------------------------------------------------------------

void TOrvCSVTable::AddCell(int Row, int Column, const WideString& Text)
{
    // Header cells only name columns: they do not widen them and leave FRowEnds empty, which
    // EndRow relies on.
    if (FFirstRowHasFieldNames && Row == 0) {
        if (Column == static_cast<int>(FColumns.size()))
            AddColumn(Text, Column);
        return;
    }
    // Columns of a row arrive one by one from 0, so a row longer than those before it is at most
    // one column ahead here, and one AddColumn is enough.
    if (Column == static_cast<int>(FColumns.size()))
        AddColumn(WideString(), Column);
    TColumn& column = FColumns[static_cast<std::size_t>(Column)];
    column.Size = std::max(column.Size, static_cast<int>(Text.size()));
    // Cells arrive in order, so the row's cells are the ones gathered so far.
    FRowEnds.resize(static_cast<std::size_t>(Column), static_cast<std::uint32_t>(FRowText.size()));
    FRowText += Text;
    // The ends are stored in 32 bits, so the length is checked before it is narrowed.
    if (FRowText.size() > UINT32_MAX)
        throw EOrvInternalError(u"A row of " + FFileName + u" is too long.");
    FRowEnds.push_back(static_cast<std::uint32_t>(FRowText.size()));
}

void TOrvCSVTable::EndRow(int Row)
{
    // Blank lines and the header row have gathered nothing and stop here, so Row - 1 below cannot
    // be negative.
    if (FRowEnds.empty())
        return;
    // With a header in row 0, data in row 1, a blank row 2 and data in row 3, the index is 2 while
    // one record exists; one empty record is added first, and the data becomes record 2.
    const std::size_t index = static_cast<std::size_t>(FFirstRowHasFieldNames ? Row - 1 : Row);
    // Blank lines before the row become records of empty cells.
    while (FRecords.size() < index)
        FRecords.push_back(TCsvRecord::Make({}, {}));
    FRecords.push_back(TCsvRecord::Make(FRowEnds, FRowText));
    FRowEnds.clear();
    FRowText.clear();
}

void TOrvCSVTable::ReadFile()
{
    if (!WideFileExists(FFileName))
        throw EOrvInternalError(FFileName + u" doesn't exists.");
    // Closing frees the records but keeps the columns and names, and a failed read may leave half
    // a row, so everything is reset before reading.
    FreeAllRecords();
    FColumns.clear();
    FTakenNames.clear();
    FNextFieldNumber = 1;
    FRowEnds.clear();
    FRowText.clear();
    TOrvFileStream stream(FFileName, fmOpenRead | fmShareDenyWrite);
    TOrvCSVParser parser;
    parser.AutoTrim = FAutoTrim;
    // Blank lines at the end add no records; blank lines between records and
    // missing cells read as empty texts.
    parser.OnCellDone = [this](int Row, int Column, const WideString& Text) { AddCell(Row, Column, Text); };
    parser.OnRowDone = [this](int Row) { EndRow(Row); };
    parser.ParseCSVStream(&stream, FSeparator);
}

// ---- writing --------------------------------------------------------------------------------

WideString CSV_Cell(const WideString& Text)
{
    WideString cell;
    cell.reserve(Text.size() + 2);
    cell.push_back(u'"');
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const WideChar c = Text[i];
        switch (c) {
        // CR LF and a lone CR both become one LF; the LF of a pair is skipped so it does not count
        // twice.
        case u'\r':
            cell.push_back(u'\n');
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            break;
        // The text say "hi" becomes "say ""hi""" with its enclosing quotes.
        case u'"':
            cell.append(u"\"\"");
            break;
        case u'\u201C':
        case u'\u201D':
            cell.push_back(c);
            cell.push_back(c);
            break;
        default: cell.push_back(c);
        }
    }
    cell.push_back(u'"');
    return cell;
}

void Csv_AddValue(WideString& Line, const WideString& Value)
{
    // CSV_Cell returns at least two quotes, so Line is empty only before the first cell. An empty
    // first value followed by a gives "","a".
    if (!Line.empty())
        Line.push_back(u',');
    Line += CSV_Cell(Value);
}

WideString GetCsvLineForFieldNames(TOrvCSVTable* Table)
{
    WideString line;
    for (int i = 0; i < Table->FieldCount(); ++i)
        if (Table->Fields()[i]->Visible())
            Csv_AddValue(line, Table->Fields()[i]->FieldName());
    return line;
}

WideString GetCsvLineForFieldDisplayNames(TDataSet* DataSet)
{
    WideString line;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (DataSet->Fields()[i]->Visible())
            Csv_AddValue(line, DataSet->Fields()[i]->DisplayName());
    return line;
}

WideString GetCsvLineForRecord(TDataSet* DataSet)
{
    WideString line;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        if (DataSet->Fields()[i]->Visible())
            Csv_AddValue(line, RTFToPlainText(GetWideDisplayText(DataSet->Fields()[i])));
    return line;
}

void ExportDataSetToCsvStrings(TDataSet* DataSet, TOrvStrings* Lines, bool WithHeader)
{
    ForceAssigned(DataSet, u"DataSet");
    ForceAssigned(Lines, u"CsvStrings");
    Lines->Clear();
    if (WithHeader)
        Lines->Add(GetCsvLineForFieldDisplayNames(DataSet));
    // Each path out of the loop, including an exception, must reach one EnableControls to balance
    // this call.
    DataSet->DisableControls();
    try {
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            Lines->Add(GetCsvLineForRecord(DataSet));
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}

void SaveCsvLinesToFile(TOrvStrings* Lines, const WideString& FileName)
{
    WideString text;
    for (int i = 0; i < Lines->Count(); ++i) {
        text += Lines->Strings(i);
        text += u"\r\n";
    }
    AnsiString bytes;
    const auto ansi = EncodeCodePage(SystemCodePage(), text);
    // A character the code page cannot hold, or a failed encoding, switches the whole file to
    // UTF-8. The mark in front is what lets the parser recognise it when reading.
    if (ansi && !ansi->UsedDefaultChar)
        bytes = ansi->Bytes;
    else
        bytes = "\xEF\xBB\xBF" + WideStringToUTF8(text);
    // The file is created only after the text is encoded, so a failure up to here leaves an
    // existing file untouched.
    TOrvFileStream stream(FileName, fmCreate);
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void ExportDataSetToCsvFile(TDataSet* DataSet, const WideString& FileName, bool WithHeader)
{
    TOrvStringList lines;
    // All lines are collected before the file is opened, so an error while walking the data set
    // does not cost the old file.
    ExportDataSetToCsvStrings(DataSet, &lines, WithHeader);
    SaveCsvLinesToFile(&lines, FileName);
}

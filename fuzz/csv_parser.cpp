// Feeds arbitrary bytes to the CSV parser: with or without a byte-order mark,
// in every encoding it reads. Every cell must be delivered in row and column
// order, and a cell may hold a line break only as CR LF.
#include "FuzzInput.h"
#include "OrvCSV.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream stream;
    LoadFuzzInput(stream, Data, Size);
    TOrvCSVParser parser;
    parser.AutoTrim = Size % 2 == 0;
    int lastRow = 0;
    int nextColumn = 0;
    parser.OnCellDone = [&](int Row, int Column, const WideString& Text) {
        if (Row != lastRow || Column != nextColumn)
            std::abort();
        ++nextColumn;
        for (std::size_t i = 0; i < Text.size(); ++i) {
            const bool crlf = Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n';
            if ((Text[i] == u'\r' && !crlf) || (Text[i] == u'\n' && (i == 0 || Text[i - 1] != u'\r')))
                std::abort();
        }
    };
    parser.OnRowDone = [&](int Row) {
        if (Row != lastRow)
            std::abort();
        ++lastRow;
        nextColumn = 0;
    };
    parser.ParseCSVStream(&stream, u',');
    return 0;
}

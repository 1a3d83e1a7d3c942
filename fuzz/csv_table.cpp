// A CSV file as the imports load it (contact import, the country update, the
// downloads): the whole data set, not only the tokenizer. Whatever the bytes,
// the table opens with its columns named once each or refuses the file; every
// record reads every field as a text, sorting and searching by the first
// field work, and a file saved from the table reads back to the same cells.
// Odd sizes read the first row as a record, even ones as the field names.
#include "OrvCSV.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <vector>

namespace {

std::vector<std::vector<WideString>> Cells(TOrvCSVTable& Table)
{
    std::vector<std::vector<WideString>> Rows;
    for (Table.First(); !Table.Eof(); Table.Next()) {
        Rows.emplace_back();
        for (int I = 0; I < Table.FieldCount(); ++I)
            Rows.back().push_back(Table.Fields()[I]->AsString());
    }
    return Rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static TTempFolder Folder;
    static const std::string File = Folder.File("in.csv");
    std::ofstream(File, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(Data), Size);

    TOrvCSVTable Table(nullptr);
    Table.SetFirstRowHasFieldNames(Size % 2 == 0);
    try {
        Table.LoadFromFile(Utf8ToUtf16(File));
    } catch (const EOrvInternalError&) {
        // Too many columns, or nothing to make a field of.
        if (Table.Active())
            std::abort();
        return 0;
    }
    std::set<WideString> Names;
    for (int I = 0; I < Table.FieldCount(); ++I)
        if (!Names.insert(Orv_WideUpperCase(Table.Fields()[I]->FieldName())).second)
            std::abort();

    const auto Read = Cells(Table);
    const WideString First = Table.Fields()[0]->FieldName();
    if (!Read.empty())
        Table.Locate(First, Variant(Read.back()[0]), loCaseInsensitive);
    // A sort names its fields separated by ";".
    if (First.find(u';') == WideString::npos) {
        Table.SetSort(First);
        Table.SetSort(u"");
    }

    // Saved with its header and read back: the same cells.
    const std::string Saved = Folder.File("saved.csv");
    ExportDataSetToCsvFile(&Table, Utf8ToUtf16(Saved), true);
    TOrvCSVTable Again(nullptr);
    Again.SetAutoTrim(false);
    Again.LoadFromFile(Utf8ToUtf16(Saved));
    // Rich text is written as its plain text, so such a file reads back otherwise.
    bool Plain = true;
    for (const auto& Row : Read)
        for (const WideString& Cell : Row)
            Plain = Plain && !Cell.starts_with(u"{\\rtf");
    if (Plain && Cells(Again) != Read)
        std::abort();
    return 0;
}

/*
 * Writes a catalog as sorted text. DumpZelCatalog goes through the tables by name and hands each
 * part of a table's model to a helper that appends to one output string. Views and procedures
 * follow, merged into a single sorted list of QUERY blocks, so the text does not tell which of the
 * two a query is stored as.
 */
#include "ZelCatalogDump.h"

#include "AdoxCatalog.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

// The ADO names of the types, as the catalog routines speak of them.
WideString TypeName(const TJetColumn& Column)
{
    // Text is the one type written with its size: a Text column of size 50 gives "adVarWChar(50)".
    switch (Column.Type) {
    case TJetType::Text:
        return u"adVarWChar(" + AsciiToWide(std::to_string(Column.Size)) + u")";
    case TJetType::Memo:
        return u"adLongVarWChar";
    case TJetType::Long:
        return u"adInteger";
    case TJetType::Integer:
        return u"adSmallInt";
    case TJetType::Byte:
        return u"adUnsignedTinyInt";
    case TJetType::Boolean:
        return u"adBoolean";
    case TJetType::Currency:
        return u"adCurrency";
    case TJetType::Double:
        return u"adDouble";
    case TJetType::DateTime:
        return u"adDate";
    case TJetType::Binary:
        return u"adLongVarBinary";
    }
    // A type outside the cases is written as its number, so it still shows in a comparison.
    return u"type " + AsciiToWide(std::to_string(static_cast<int>(Column.Type)));
}

WideString Join(const std::vector<WideString>& Names)
{
    // The separator is added once something has been written: "A" and "B" give "A, B", and an
    // empty list gives empty text.
    WideString out;
    for (const auto& n : Names)
        out += (out.empty() ? u"" : u", ") + n;
    return out;
}

// Any rule other than jrCascade reads as NONE.
const char16_t* RuleName(int Rule) { return Rule == jrCascade ? u"CASCADE" : u"NONE"; }

// Sorts pointers and leaves Items in its own order. The pointers lead into Items, so the result
// must not outlive it or be used after it is resized.
template <class T>
std::vector<const T*> ByName(const std::vector<T>& Items)
{
    std::vector<const T*> sorted;
    for (const auto& item : Items)
        sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [](const T* a, const T* b) { return a->Name < b->Name; });
    return sorted;
}

void DumpColumn(WideString& Out, const TJetColumn& Column)
{
    Out += u"  COLUMN " + Column.Name + u" " + TypeName(Column) + (Column.Nullable ? u" NULL" : u" NOT NULL");
    if (!Column.Default.empty())
        Out += u" DEFAULT " + Column.Default;
    // The flag is printed for the two text types only; set on a column of another type, it makes
    // no difference in the dump.
    if (Column.Type == TJetType::Text || Column.Type == TJetType::Memo)
        Out += Column.AllowZeroLength ? u" ZERO-LENGTH ALLOWED" : u" ZERO-LENGTH REFUSED";
    if (Column.AutoIncrement)
        Out += u" AUTOINCREMENT";
    Out += u"\n";
}

void DumpKey(WideString& Out, const TJetKey& Key)
{
    Out += u"  KEY " + Key.Name;
    switch (Key.Type) {
    case jkPrimary:
        Out += u" PRIMARY (" + Join(Key.Columns) + u")";
        break;
    case jkUnique:
        Out += u" UNIQUE (" + Join(Key.Columns) + u")";
        break;
    // Every key type other than primary and unique is written as a relation.
    default:
        Out += u" FOREIGN (" + Join(Key.Columns) + u") REFERENCES " + Key.RelatedTable + u" (" + Join(Key.RelatedColumns) +
               u") ON DELETE " + RuleName(Key.DeleteRule) + u" ON UPDATE " + RuleName(Key.UpdateRule);
        break;
    }
    Out += u"\n";
}

void DumpIndex(WideString& Out, const TJetIndex& Index)
{
    std::vector<WideString> columns;
    for (std::size_t i = 0; i < Index.Columns.size(); ++i) {
        // Descending may be shorter than Columns, and a missing entry counts as ascending: columns
        // A and B with the single flag true give "A DESC, B ASC".
        const bool descending = i < Index.Descending.size() && Index.Descending[i];
        columns.push_back(Index.Columns[i] + (descending ? u" DESC" : u" ASC"));
    }
    Out += u"  INDEX " + Index.Name + u" (" + Join(columns) + u")" + (Index.Unique ? u" UNIQUE" : u" NOT UNIQUE") +
           (Index.NullsDisallowed ? u" NULLS DISALLOWED" : u" NULLS ALLOWED") + u"\n";
}

// The text line by line, each marked so that leading blanks show.
void DumpQueryText(WideString& Out, const WideString& Text)
{
    // Only CR LF ends a line. In "SELECT 1\r\nFROM X" the first break is found at 8, so the next
    // line starts at 10. Empty text still gives one marked line, and text that ends in CR LF gives
    // a last empty one.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = Text.find(u"\r\n", start);
        Out += u"  | " + Text.substr(start, end == WideString::npos ? WideString::npos : end - start) + u"\n";
        if (end == WideString::npos)
            break;
        start = end + 2;
    }
}

} // namespace

WideString DumpZelCatalog(TAdoxCatalog& Catalog)
{
    WideString out;
    std::vector<WideString> tables = Catalog.TableNames();
    std::sort(tables.begin(), tables.end());
    for (const auto& name : tables) {
        TAdoxTable& table = Catalog.Table(name);
        out += u"TABLE " + table.Name() + u"\n";
        const TJetTable& model = table.Model();
        // Columns are not sorted, so two tables with the same columns in a different order give
        // different text.
        for (const auto& column : model.Columns)
            DumpColumn(out, column);
        for (const TJetKey* key : ByName(model.Keys))
            DumpKey(out, *key);
        for (const TJetIndex* index : ByName(model.Indexes))
            DumpIndex(out, *index);
    }
    std::vector<WideString> queries = Catalog.ViewNames();
    for (const auto& name : Catalog.ProcedureNames())
        queries.push_back(name);
    std::sort(queries.begin(), queries.end());
    for (const auto& name : queries) {
        out += u"QUERY " + name + u"\n";
        DumpQueryText(out, Catalog.CommandText(name));
    }
    return out;
}

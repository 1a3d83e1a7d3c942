#include "AdoRowStore.h"

#include "JetText.h"
#include "JetTokens.h"

#include <algorithm>

struct TAdoRowStore::TKeyset {
    std::shared_ptr<TJetEngine> Engine;
    WideString Table;
    // The fields the key rows hold, the key first.
    std::vector<int> Columns;
    std::vector<TAdoRowRef> KeyRows;
    // (key, row) of the rows not deleted, in key order, to place rows read
    // by key; made when first needed after a row was added or its key changed.
    std::vector<std::pair<Int64, int>> ByKey;
    bool ByKeyMade = false;
    // Reads up to BlockRows whole rows by key; made at the first block.
    std::unique_ptr<TJetStatement> Block;

    int ColumnOf(int Field) const
    {
        const auto found = std::find(Columns.begin(), Columns.end(), Field);
        return found == Columns.end() ? -1 : static_cast<int>(found - Columns.begin());
    }
    Int64 Key(int Index) const { return KeyRows[static_cast<std::size_t>(Index)]->Integral(0); }
    WideString ColumnList(const std::vector<TAdoFieldDef>& Fields, const std::vector<int>& Which) const
    {
        WideString list;
        for (int field : Which)
            list += (list.empty() ? u"" : u", ") + JetBracketName(Fields[static_cast<std::size_t>(field)].Info.BaseColumn);
        return list;
    }
};

TAdoRowStore::TAdoRowStore() = default;
TAdoRowStore::~TAdoRowStore() = default;

const std::vector<int>& TAdoRowStore::SortedRows(const std::vector<TAdoSortKey>& Keys)
{
    for (const auto& [keys, rows] : Orders)
        if (keys == Keys)
            return rows;
    // A few orders are in use at a time: the group's, a lookup's, a grid's.
    if (Orders.size() >= 4)
        Orders.erase(Orders.begin());
    std::vector<int> rows(Rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    if (!FKeyset) {
        AdoSortRows(rows, Rows, Keys);
    } else {
        // A keyset sorts its key rows, which first take the sort fields.
        std::vector<int> fields;
        for (const TAdoSortKey& key : Keys)
            if (key.Field >= 0)
                fields.push_back(key.Field);
        ReadKeyColumns(fields);
        std::vector<TAdoSortKey> inKeyRows = Keys;
        for (TAdoSortKey& key : inKeyRows)
            if (key.Field >= 0)
                key.Field = FKeyset->ColumnOf(key.Field);
        AdoSortRows(rows, FKeyset->KeyRows, inKeyRows);
    }
    return Orders.emplace_back(Keys, std::move(rows)).second;
}

bool TAdoRowStore::OpenKeyset(const std::shared_ptr<TJetEngine>& Engine, const TJetTable& Table,
                              const std::vector<int>& OrderColumns, const WideString& OrderBy)
{
    const TJetKey* pk = Table.PrimaryKey();
    if (!pk || pk->Columns.size() != 1)
        return false;
    int keyField = -1;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const TJetFieldInfo& info = Fields[i].Info;
        // Every field must be a column of the table, for the blocks to read it.
        if (info.BaseColumn.empty() || !JetSameName(info.BaseTable, Table.Name))
            return false;
        if (JetSameName(info.BaseColumn, pk->Columns[0]))
            keyField = static_cast<int>(i);
    }
    if (keyField < 0)
        return false;
    const TJetType keyType = Fields[static_cast<std::size_t>(keyField)].Info.Type;
    if (keyType != TJetType::Long && keyType != TJetType::Integer && keyType != TJetType::Byte)
        return false;

    auto keyset = std::make_unique<TKeyset>();
    keyset->Engine = Engine;
    keyset->Table = Table.Name;
    keyset->Columns.push_back(keyField);
    for (int field : OrderColumns)
        if (field >= 0 && keyset->ColumnOf(field) < 0)
            keyset->Columns.push_back(field);
    TJetStatement keys(*Engine, u"SELECT " + keyset->ColumnList(Fields, keyset->Columns) + u" FROM " +
                                    JetBracketName(Table.Name) + OrderBy);
    const int columns = static_cast<int>(keyset->Columns.size());
    while (keys.Step())
        keyset->KeyRows.push_back(TAdoRow::Read(keys, columns));
    keys.Reset();
    Rows.assign(keyset->KeyRows.size(), TAdoRowRef());
    Deleted.assign(Rows.size(), false);
    FKeyset = std::move(keyset);
    if (!Rows.empty())
        Row(0); // the first screen
    return true;
}

const TAdoRowRef& TAdoRowStore::Row(int Index, const std::vector<int>* Order, int At)
{
    const TAdoRowRef& row = Rows[static_cast<std::size_t>(Index)];
    if (row || !FKeyset)
        return row;
    // The unread rows about the one asked for, more of them ahead than
    // behind: a reader mostly moves forward. The look stays near, so that
    // a view of mostly read rows is not walked to its end at every block.
    const int at = Order ? At : Index;
    const int first = std::max(0, at - BlockRows / 4);
    const int count = std::min(first + BlockRows * 4, Order ? static_cast<int>(Order->size()) : static_cast<int>(Rows.size()));
    std::vector<int> block{Index};
    for (int i = first; i < count && static_cast<int>(block.size()) < BlockRows; ++i) {
        const int candidate = Order ? (*Order)[static_cast<std::size_t>(i)] : i;
        if (candidate != Index && !Rows[static_cast<std::size_t>(candidate)])
            block.push_back(candidate);
    }
    ReadBlock(block);
    return Rows[static_cast<std::size_t>(Index)];
}

void TAdoRowStore::ReadBlock(const std::vector<int>& Indexes)
{
    TKeyset& keyset = *FKeyset;
    if (!keyset.Block) {
        std::vector<int> all(Fields.size());
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<int>(i);
        WideString places;
        for (int i = 0; i < BlockRows; ++i)
            places += i ? u", ?" : u"?";
        keyset.Block = std::make_unique<TJetStatement>(
            *keyset.Engine, u"SELECT " + keyset.ColumnList(Fields, all) + u" FROM " + JetBracketName(keyset.Table) +
                                u" WHERE " + JetBracketName(Fields[static_cast<std::size_t>(keyset.Columns[0])].Info.BaseColumn) +
                                u" IN (" + places + u")");
    }
    TJetStatement& block = *keyset.Block;
    // A short block repeats its last key in the places left over.
    std::vector<std::pair<Int64, int>> wanted;
    for (int i = 0; i < BlockRows; ++i) {
        const int index = Indexes[static_cast<std::size_t>(std::min(i, static_cast<int>(Indexes.size()) - 1))];
        block.Bind(i + 1, Variant(static_cast<Integer>(keyset.Key(index))));
        if (i < static_cast<int>(Indexes.size()))
            wanted.emplace_back(keyset.Key(index), index);
    }
    std::sort(wanted.begin(), wanted.end());
    const int keyField = keyset.Columns[0];
    const int columns = static_cast<int>(Fields.size());
    try {
        while (block.Step()) {
            TAdoRowRef row = TAdoRow::Read(block, columns);
            const Int64 key = row->Integral(keyField);
            const auto found = std::lower_bound(wanted.begin(), wanted.end(), std::pair<Int64, int>(key, -1));
            if (found != wanted.end() && found->first == key)
                Rows[static_cast<std::size_t>(found->second)] = std::move(row);
        }
    } catch (...) {
        block.Reset();
        throw;
    }
    block.Reset();
    // Rows gone since the keys were read: their key and Nulls.
    for (const auto& [key, index] : wanted) {
        TAdoRowRef& row = Rows[static_cast<std::size_t>(index)];
        if (row)
            continue;
        std::vector<Variant> values(Fields.size(), Null());
        for (std::size_t c = 0; c < keyset.Columns.size(); ++c)
            values[static_cast<std::size_t>(keyset.Columns[c])] =
                keyset.KeyRows[static_cast<std::size_t>(index)]->Value(static_cast<int>(c));
        row = TAdoRow::FromValues(values);
    }
}

void TAdoRowStore::ReadKeyColumns(const std::vector<int>& Fields)
{
    TKeyset& keyset = *FKeyset;
    std::vector<int> columns = keyset.Columns;
    for (int field : Fields)
        if (std::find(columns.begin(), columns.end(), field) == columns.end())
            columns.push_back(field);
    if (columns.size() == keyset.Columns.size())
        return;
    const int count = static_cast<int>(columns.size());
    std::vector<TAdoRowRef> keyRows(keyset.KeyRows.size());
    {
        TJetStatement read(*keyset.Engine, u"SELECT " + keyset.ColumnList(this->Fields, columns) + u" FROM " +
                                               JetBracketName(keyset.Table));
        while (read.Step()) {
            const int index = IndexOfKey(read.Cell(0).Int);
            if (index >= 0)
                keyRows[static_cast<std::size_t>(index)] = TAdoRow::Read(read, count);
        }
    }
    // Rows of this store that the file no longer has keep what the key rows
    // knew, Nulls in the new columns.
    for (std::size_t i = 0; i < keyRows.size(); ++i) {
        if (keyRows[i])
            continue;
        std::vector<Variant> values = keyset.KeyRows[i]->Values();
        values.resize(columns.size(), Null());
        keyRows[i] = TAdoRow::FromValues(values);
    }
    keyset.KeyRows = std::move(keyRows);
    keyset.Columns = std::move(columns);
}

int TAdoRowStore::IndexOfKey(Int64 Key)
{
    TKeyset& keyset = *FKeyset;
    if (!keyset.ByKeyMade) {
        keyset.ByKey.clear();
        keyset.ByKey.reserve(keyset.KeyRows.size());
        // A deleted row's key may be taken again by a row added later.
        for (std::size_t i = 0; i < keyset.KeyRows.size(); ++i)
            if (!Deleted[i])
                keyset.ByKey.emplace_back(keyset.Key(static_cast<int>(i)), static_cast<int>(i));
        std::sort(keyset.ByKey.begin(), keyset.ByKey.end());
        keyset.ByKeyMade = true;
    }
    const auto found = std::lower_bound(keyset.ByKey.begin(), keyset.ByKey.end(), std::pair<Int64, int>(Key, -1));
    return found != keyset.ByKey.end() && found->first == Key ? found->second : -1;
}

Variant TAdoRowStore::Value(int Index, int Field)
{
    // A row read whole may be newer than its key row.
    if (!Rows[static_cast<std::size_t>(Index)])
        if (auto value = KeyValue(Index, Field))
            return *value;
    return Row(Index)->Value(Field);
}

std::optional<Variant> TAdoRowStore::KeyValue(int Index, int Field) const
{
    if (!FKeyset)
        return std::nullopt;
    const int column = FKeyset->ColumnOf(Field);
    if (column < 0)
        return std::nullopt;
    return FKeyset->KeyRows[static_cast<std::size_t>(Index)]->Value(column);
}

int TAdoRowStore::AddRowsByKey(const std::vector<Int64>& Keys)
{
    TKeyset& keyset = *FKeyset;
    std::vector<Int64> wanted = Keys;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty())
        return 0;
    // One pass over the rows finds those held: cheaper than placing every
    // row by key for a few new ones. New keys usually lie close together, so
    // most rows are passed over by the range alone.
    std::vector<bool> held(wanted.size(), false);
    for (std::size_t i = 0; i < keyset.KeyRows.size(); ++i) {
        const Int64 key = keyset.Key(static_cast<int>(i));
        if (key < wanted.front() || key > wanted.back() || Deleted[i])
            continue;
        const auto found = std::lower_bound(wanted.begin(), wanted.end(), key);
        if (found != wanted.end() && *found == key)
            held[static_cast<std::size_t>(found - wanted.begin())] = true;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!held[i])
            wanted[kept++] = wanted[i];
    wanted.resize(kept);
    if (wanted.empty())
        return 0;
    // The row number comes last, beside the key row's columns, to keep the
    // table's order.
    WideString places;
    for (int i = 0; i < BlockRows; ++i)
        places += i ? u", ?" : u"?";
    TJetStatement read(*keyset.Engine, u"SELECT " + keyset.ColumnList(Fields, keyset.Columns) + u", rowid FROM " +
                                           JetBracketName(keyset.Table) + u" WHERE " +
                                           JetBracketName(Fields[static_cast<std::size_t>(keyset.Columns[0])].Info.BaseColumn) +
                                           u" IN (" + places + u")");
    const int columns = static_cast<int>(keyset.Columns.size());
    std::vector<std::pair<Int64, TAdoRowRef>> found;
    for (std::size_t first = 0; first < wanted.size(); first += BlockRows) {
        read.Reset();
        // A short block repeats its last key in the places left over.
        for (std::size_t i = 0; i < static_cast<std::size_t>(BlockRows); ++i)
            read.Bind(static_cast<int>(i) + 1, Variant(static_cast<Integer>(wanted[std::min(first + i, wanted.size() - 1)])));
        while (read.Step())
            found.emplace_back(read.Cell(columns).Int, TAdoRow::Read(read, columns));
    }
    read.Reset();
    std::sort(found.begin(), found.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    const int first = static_cast<int>(Rows.size());
    for (auto& [rowid, keyRow] : found) {
        keyset.KeyRows.push_back(std::move(keyRow));
        Rows.emplace_back();
        Deleted.push_back(false);
    }
    keyset.ByKeyMade = false;
    std::vector<int> added(found.size());
    for (std::size_t i = 0; i < added.size(); ++i)
        added[i] = first + static_cast<int>(i);
    for (auto& [keys, rows] : Orders) {
        // The orders were made from the key rows, which hold the sort fields
        // since.
        std::vector<TAdoSortKey> inKeyRows = keys;
        for (TAdoSortKey& key : inKeyRows)
            if (key.Field >= 0)
                key.Field = keyset.ColumnOf(key.Field);
        AdoMergeRows(rows, added, keyset.KeyRows, inKeyRows);
    }
    return static_cast<int>(found.size());
}

void TAdoRowStore::RowWritten(int Index)
{
    if (!FKeyset)
        return;
    TKeyset& keyset = *FKeyset;
    const TAdoRow& row = *Rows[static_cast<std::size_t>(Index)];
    std::vector<Variant> values;
    for (int field : keyset.Columns)
        values.push_back(row.Value(field));
    TAdoRowRef keyRow = TAdoRow::FromValues(values);
    if (static_cast<std::size_t>(Index) < keyset.KeyRows.size()) {
        // A changed key places the row elsewhere.
        if (keyset.Key(Index) != keyRow->Integral(0))
            keyset.ByKeyMade = false;
        keyset.KeyRows[static_cast<std::size_t>(Index)] = std::move(keyRow);
    } else {
        keyset.KeyRows.push_back(std::move(keyRow));
        keyset.ByKeyMade = false;
    }
}

// TAdoRowStore: the rows a recordset and its clones share.
//
// A store is complete (every row read when it opened) or a keyset. A keyset
// over a table with a one-column integer primary key reads, when it opens,
// only each row's key and the columns of its order (its key row); the whole
// row is read when somebody first needs it, together with the unread rows
// around it, about a screenful at a time, by key. Sorting reads the sort
// columns of every row in one narrow statement and keeps them in the key
// rows. Every read is a short statement run to its end, so a keyset never
// holds the file's shared lock between calls: writers, DROP and VACUUM of
// other connections are not kept waiting by an open recordset.
//
// Invariants: Rows, Deleted and (in a keyset) the key rows hold one entry per
// row, a bookmark being its index; a keyset's key row of a row holds the
// key first, then the values of the fields in KeyColumns as last read or
// written by this store; a whole row once read stays until a change of this
// store replaces it. A row that vanished between the key read and the read
// of its block is read as its key and Nulls: it keeps its place, and a change
// to it is refused as a row that cannot be located.
#pragma once

#include "AdoRecordset.h"
#include "AdoRowOrder.h"

#include <memory>
#include <optional>

struct TAdoRowStore {
    std::vector<TAdoFieldDef> Fields;
    std::vector<TAdoRowRef> Rows; // a keyset's unread rows are empty
    std::vector<bool> Deleted;
    WideString BaseTable;       // the table changes are written to; empty when read-only
    std::vector<int> KeyFields; // fields holding its primary key
    std::unique_ptr<TJetStatement> Pending; // rows not yet fetched
    int FetchEvents = 0;
    // Every row (deleted ones too) in the order of a set of sort keys, kept
    // for the views and clones that ask for it again; forgotten when a row is
    // added or changed.
    std::vector<std::pair<std::vector<TAdoSortKey>, std::vector<int>>> Orders;

    TAdoRowStore();
    ~TAdoRowStore();

    const std::vector<int>& SortedRows(const std::vector<TAdoSortKey>& Keys);
    void RowsChanged() { Orders.clear(); }

    // ---- keysets ----
    // The rows read in one block statement.
    static constexpr int BlockRows = 200;
    // Makes this store a keyset of Table when the table has a one-column
    // integer primary key among the fields (else false, and nothing read):
    // reads every key and the OrderColumns (fields), ordered by OrderBy (an
    // ORDER BY clause or empty), then the first block.
    bool OpenKeyset(const std::shared_ptr<TJetEngine>& Engine, const TJetTable& Table,
                    const std::vector<int>& OrderColumns, const WideString& OrderBy);
    bool IsKeyset() const { return FKeyset != nullptr; }
    // The whole row; an unread one is read with the unread rows around it in
    // Order (store indexes; the store's own order when null) about At.
    const TAdoRowRef& Row(int Index, const std::vector<int>* Order = nullptr, int At = -1);
    // Field's value in the row: the whole row's when read, else the key
    // row's when it holds the field, else the whole row's after reading it.
    Variant Value(int Index, int Field);
    // The key row's value of the field; none when the key row lacks it.
    std::optional<Variant> KeyValue(int Index, int Field) const;
    // Takes a row this store's recordset wrote (changed or added at the end)
    // into the key rows.
    void RowWritten(int Index);
    // Takes rows that a writer outside the store's recordsets added to the
    // table, named by their keys, as new rows at the end, in the order the
    // table keeps them: their key rows are read now, the whole rows when
    // first needed, and each order kept takes them in their places. Keys the
    // store holds already, or the table does not, are passed over. Returns
    // the number of rows added.
    int AddRowsByKey(const std::vector<Int64>& Keys);

private:
    struct TKeyset;
    void ReadBlock(const std::vector<int>& Indexes);
    // Reads the given fields of every row into the key rows, beside those
    // they hold.
    void ReadKeyColumns(const std::vector<int>& Fields);
    int IndexOfKey(Int64 Key);
    std::unique_ptr<TKeyset> FKeyset;
};

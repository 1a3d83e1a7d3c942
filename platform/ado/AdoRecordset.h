// TAdoRecordset: ADO's recordset over the Jet engine stand-in, on a plain row
// model.
//
// Cursors: a client cursor (or a static server cursor) reads every row when
// it opens and knows its count; a forward-only cursor reads row by row and
// knows no count; a table-direct cursor on a table reads the table in the
// order of its index (IndexName) and seeks keys in it. A table-direct cursor
// that is not static reads only the keys when it opens and each row when it
// is first needed (a keyset, AdoRowStore.h). Clones share the rows
// (and see each other's changes) but keep their own position, sort and
// filter. Sort and Filter re-order and hide rows on the client; a filter is a
// criteria text (AdoCriteria.h) or a list of bookmarks (shown in the
// recordset's order). Changes are written
// back at once, by the base table's primary key.
//
// Rows are kept as shared blocks (AdoRecordsetRow.h): a change replaces the
// row's block, so a reader holding the old one keeps what it read. The store
// keeps the few orders its views were last sorted in (AdoRowOrder.h), so a
// clone or a new filter on the same order sorts nothing again.
//
// Invariants: a bookmark names one row of the shared row store for the
// store's life (Requery makes a new store); the view holds the visible rows in
// order; an order kept in the store holds every row of the store, and is
// dropped when a row is added or changed; the position is -1 (BOF), a view
// index, or the view's size (EOF);
// while editing, the edit buffer holds the row's new values.
#pragma once

#include "AdoRecordsetRow.h"
#include "JetEngine.h"

#include <functional>
#include <map>

enum TCursorLocation { clUseServer = 2, clUseClient = 3 };
enum TCursorType { ctUnspecified = -1, ctOpenForwardOnly = 0, ctKeyset = 1, ctDynamic = 2, ctStatic = 3 };
enum TLockType { ltUnspecified = -1, ltReadOnly = 1, ltPessimistic = 2, ltOptimistic = 3, ltBatchOptimistic = 4 };
enum TCommandType { cmdUnknown = 8, cmdText = 1, cmdTable = 2, cmdStoredProc = 4, cmdTableDirect = 512 };
enum TEditMode { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
// ADO's SeekEnum.
enum TSeekOption { soFirstEQ = 1, soLastEQ = 2, soAfterEQ = 4, soAfter = 8, soBeforeEQ = 16, soBefore = 32 };
// ADO's SearchDirectionEnum (named apart from the list view's search direction).
enum TAdoSearchDirection { sdForward = 1, sdBackward = -1 };

using TAdoBookmark = int;

struct TAdoFieldDef {
    TJetFieldInfo Info;
    bool IsKey = false;        // part of the base table's primary key
    bool Updatable = false;    // a column of the updatable base table
};

struct TAdoRowStore;

class TAdoRecordset {
public:
    TAdoRecordset();
    ~TAdoRecordset();
    TAdoRecordset(const TAdoRecordset&) = delete;
    TAdoRecordset& operator=(const TAdoRecordset&) = delete;

    // ---- opening ----
    TCursorLocation CursorLocation = clUseServer;
    TCursorType CursorType = ctUnspecified;
    TLockType LockType = ltReadOnly;
    // Properties "Initial Fetch Size" and "Background Fetch Size" of the
    // asynchronous fetch.
    int InitialFetchSize = 50;
    int BackgroundFetchSize = 15;

    // Source is an SQL text, a table or saved query name (cmdTable), or a
    // table name (cmdTableDirect, ordered by IndexName).
    void Open(std::shared_ptr<TJetEngine> Engine, const WideString& Source, TCommandType CommandType,
              const WideString& IndexName = {});
    // A recordset of the given columns and rows (the schema rowsets).
    void OpenRows(std::vector<TAdoFieldDef> Fields, std::vector<std::vector<Variant>> Rows);
    void Close();
    bool Active() const { return FActive; }
    // Runs the source again; the position goes to the first row.
    void Requery();
    // Takes rows that another writer added to a keyset's table, named by
    // their keys, without reading the table again (TAdoRowStore::
    // AddRowsByKey): the view shows those its filter lets through, where its
    // sort or index places them, and the current row stays current. False,
    // and nothing changed, for a recordset that is not a keyset or is in the
    // middle of a change: Requery is its way.
    bool TakeAddedRows(const std::vector<Int64>& Keys);
    // A recordset on the same rows with its own position; read-only clones
    // refuse changes.
    std::unique_ptr<TAdoRecordset> Clone(bool ReadOnly = false) const;

    // ---- fields ----
    int FieldCount() const;
    const TAdoFieldDef& Field(int Index) const;
    // -1 when there is no field of that name (without regard to case).
    int FieldIndex(WideStringView Name) const;
    Variant Value(int Index) const;
    Variant Value(WideStringView Name) const;
    // The current row as stored (not the edit buffer), shared: the one check
    // and no copy for a reader of whole rows.
    const TAdoRowRef& CurrentRow() const;
    // Starts an edit when none is under way.
    void SetValue(int Index, const Variant& Value);
    void SetValue(WideStringView Name, const Variant& Value);

    // ---- position ----
    bool Bof() const;
    bool Eof() const;
    // -1 for a forward-only cursor.
    int RecordCount() const;
    // 1-based; -1 (unknown) at BOF or EOF.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int Position);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int Rows);
    TAdoBookmark Bookmark() const;
    void SetBookmark(TAdoBookmark Bookmark);
    bool Supports(const char* What) const; // "Seek", "Index", "Bookmark", "MovePrevious", "Update"

    // ---- changes ----
    TEditMode EditMode() const { return FEditMode; }
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();

    // ---- client-side views ----
    // "Field [ASC|DESC], ..." (names may be bracketed); empty for the
    // natural order.
    void SetSort(const WideString& Sort);
    const WideString& Sort() const { return FSort; }
    void SetFilter(const WideString& Criteria);
    void SetFilter(const std::vector<TAdoBookmark>& Bookmarks);
    void ClearFilter();
    const WideString& Filter() const { return FFilterText; }
    // Looks for the next row (from the current one, or from Start when given)
    // that meets the criteria, after skipping SkipRecords; stands on it, or at
    // EOF (BOF when searching backward) when there is none.
    bool Find(const WideString& Criteria, int SkipRecords = 0, TAdoSearchDirection Direction = sdForward,
              std::optional<TAdoBookmark> Start = std::nullopt);

    // ---- table-direct cursors ----
    const WideString& IndexName() const { return FIndexName; }
    // Orders by the named index of the table (refused for other cursors).
    void SetIndexName(const WideString& Name);
    // Moves to the row that the key values (the index's first columns) and
    // the option choose; false, at EOF, when there is none.
    bool Seek(const std::vector<Variant>& KeyValues, TSeekOption Option = soFirstEQ);

    // ---- asynchronous fetch ----
    // Set before Open: the rows come in chunks, the first InitialFetchSize at
    // the open, then BackgroundFetchSize at a time, each chunk when the
    // application next processes its messages (QueuedCalls.h), or at once
    // when FetchNext is called.
    bool AsyncFetch = false;
    bool Fetching() const;
    // Fetches the next chunk; false when the fetch is complete.
    bool FetchNext();
    std::function<void(int Progress)> OnFetchProgress;
    std::function<void()> OnFetchComplete;

    const std::shared_ptr<TJetEngine>& Engine() const { return FEngine; }
    const WideString& Source() const { return FSource; }
    TCommandType CommandType() const { return FCommandType; }

private:
    void Load();
    void RebuildView();
    void CheckActive() const;
    void CheckCurrent() const;
    void CheckUpdatable() const;
    TAdoRowRef& StoredRow();
    bool ReadNextForward();
    void WriteInsert();
    void WriteUpdate();
    TJetStatement& Cached(const WideString& Sql);
    // The statement for one kind of change, keyed by the fields it writes.
    TJetStatement* CachedChange(char Kind, const std::vector<bool>& Fields);
    void StoreChange(char Kind, const std::vector<bool>& Fields, TJetStatement& Statement);
    int ViewIndexOf(TAdoBookmark Bookmark) const;
    // Forgets the places of the rows in the view, after the view changed.
    void ViewChanged() { FPlaces.clear(); }
    void FinishFetch();
    // Queues the fetch of the next chunk on the application's message queue.
    void ScheduleBackgroundFetch();
    void CancelBackgroundFetch();

    std::shared_ptr<TJetEngine> FEngine;
    std::shared_ptr<TAdoRowStore> FStore;
    WideString FSource;
    TCommandType FCommandType = cmdText;
    WideString FIndexName;
    bool FActive = false;
    bool FReadOnlyClone = false;
    std::vector<int> FView;
    mutable std::vector<int> FPlaces; // per row, its index in the view or -1; made when first needed
    int FPos = -1;
    WideString FSort;
    WideString FFilterText;
    std::vector<TAdoBookmark> FFilterBookmarks;
    bool FBookmarkFilter = false;
    TEditMode FEditMode = adEditNone;
    std::vector<Variant> FEditBuffer;
    std::vector<bool> FChanged;
    TAdoRowPool FRowPool; // where the rows this recordset reads from its statement go
    std::unique_ptr<TJetStatement> FForward; // the statement a forward-only cursor reads from
    std::vector<Variant> FForwardRow;
    bool FForwardEof = false;
    std::map<WideString, std::unique_ptr<TJetStatement>> FStatements;
    std::map<std::pair<char, std::vector<bool>>, TJetStatement*> FChangeStatements;
    Cardinal FBackgroundFetch = 0; // the queued call of the next chunk, 0 for none
};

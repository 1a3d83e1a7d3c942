/*
 * Keeps the rows of a table or statement in a store that clones share, and shows them through a
 * view: a list of store row numbers left after deletion, filter and sort. A bookmark is such a row
 * number, while FPos is an index into the view, from -1 before the first row to the view's size at
 * the end. Load fills the store as a keyset, whole, in chunks by queued calls, or one row at a
 * time for a forward-only cursor. Edits collect in a buffer that Update writes to the base table
 * first and to the store afterwards.
 */
#include "AdoRecordset.h"

#include "AdoCriteria.h"
#include "AdoRowStore.h"
#include "JetText.h"
#include "JetTokens.h"
#include "QueuedCalls.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseNoCurrentRecord()
{
    throw EOleException(u"Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                        u"requires a current record.",
                        u"ADODB.Recordset", -2146825267);
}

[[noreturn]] void RaiseClosed()
{
    throw EOleException(u"Operation is not allowed when the object is closed.", u"ADODB.Recordset", -2146824584);
}

[[noreturn]] void RaiseNotUpdatable()
{
    throw EOleException(u"Current Recordset does not support updating. This may be a limitation of the provider, or "
                        u"of the selected locktype.",
                        u"ADODB.Recordset", -2146825037);
}

// The value in the column's own type, as a read of the stored row gives it.
Variant AsFieldType(const Variant& value, TJetType type)
{
    if (value.IsNull() || value.IsEmpty())
        return Null();
    switch (type) {
    case TJetType::Text:
    case TJetType::Memo:
        return value.VType() == varOleStr ? value : Variant(value.AsWideString());
    case TJetType::Long:
    case TJetType::Integer:
    case TJetType::Byte:
        return Variant(value.AsInteger());
    case TJetType::Boolean:
        return Variant(value.AsBoolean());
    case TJetType::Currency:
        return Variant(value.AsCurrency());
    case TJetType::Double:
        return Variant(value.AsDouble());
    case TJetType::DateTime:
        return Variant::FromDateTime(value.AsDateTime());
    case TJetType::Binary:
        return value;
    }
    return value;
}

// The statement's current row; an expression's type becomes known from its
// first value that is not Null.
TAdoRowRef ReadRow(const TJetStatement& statement, std::vector<TAdoFieldDef>& fields, TAdoRowPool& pool)
{
    // A field without a base table is an expression, and its type is taken again from the
    // statement's current row. A table column keeps the type it was opened with.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].Info.BaseTable.empty())
            fields[i].Info.Type = statement.Fields()[i].Type;
    return TAdoRow::Read(statement, static_cast<int>(fields.size()), &pool);
}

// A stored row's values as criteria read them.
TAdoCriteria::TValueOf RowValues(TAdoRowStore& store, int row)
{
    // The callback refers to the store without holding it, so it must not outlive the store.
    return [&store, row](int field) { return store.Value(row, field); };
}

// Reads the sort text into keys: "Name DESC, Total" gives the field of Name descending, then the
// field of Total ascending. An unknown field raises, and an empty text gives no keys.
std::vector<TAdoSortKey> ParseSort(const WideString& sort, const TAdoRecordset& rs)
{
    std::vector<TAdoSortKey> keys;
    std::vector<TJetToken> tokens;
    try {
        for (auto& t : JetTokenize(sort))
            if (t.Kind != TJetTokenKind::Space)
                tokens.push_back(std::move(t));
    } catch (const EJetSyntaxError&) {
        RaiseBadArguments();
    }
    for (std::size_t i = 0; i < tokens.size();) {
        const TJetToken& name = tokens[i++];
        if (name.Kind != TJetTokenKind::Word && name.Kind != TJetTokenKind::Name)
            RaiseBadArguments();
        const int field = rs.FieldIndex(name.Kind == TJetTokenKind::Name ? name.Value : name.Source);
        if (field < 0)
            RaiseBadArguments();
        bool desc = false;
        if (i < tokens.size() && IsJetWord(tokens[i], "DESC"))
            desc = true, ++i;
        else if (i < tokens.size() && IsJetWord(tokens[i], "ASC"))
            ++i;
        keys.push_back({field, desc});
        if (i < tokens.size()) {
            if (tokens[i].Source != u",")
                RaiseBadArguments();
            ++i;
        }
    }
    return keys;
}

} // namespace

TAdoRecordset::TAdoRecordset() = default;
// The queued fetch captures this object, so it has to be withdrawn before the object goes.
TAdoRecordset::~TAdoRecordset() { CancelBackgroundFetch(); }

// The cursor type, cursor location, lock type and fetch settings are read by Load, so they must be
// set before this call. The recordset counts as open once Load has its statement; a failure before
// that leaves it closed.
void TAdoRecordset::Open(std::shared_ptr<TJetEngine> Engine, const WideString& Source, TCommandType CommandType,
                         const WideString& IndexName)
{
    if (FActive)
        throw EOleException(u"Operation is not allowed when the object is open.", u"ADODB.Recordset", -2146824583);
    if (!Engine)
        throw EOleException(u"The connection cannot be used to perform this operation. It is either closed or invalid "
                            u"in this context.",
                            u"ADODB.Recordset", -2146824584);
    FEngine = std::move(Engine);
    FSource = Source;
    FCommandType = CommandType;
    FIndexName = IndexName;
    Load();
}

// Opens on rows held in memory, with no statement and no base table. The cursor settings are
// overwritten to match: client side, static and read-only.
void TAdoRecordset::OpenRows(std::vector<TAdoFieldDef> Fields, std::vector<std::vector<Variant>> Rows)
{
    FStore = std::make_shared<TAdoRowStore>();
    FStore->Fields = std::move(Fields);
    FStore->Rows.reserve(Rows.size());
    for (const auto& row : Rows)
        FStore->Rows.push_back(TAdoRow::FromValues(row));
    // RebuildView looks up a deletion flag by row number, so the flags must match the rows in
    // number before it runs.
    FStore->Deleted.assign(FStore->Rows.size(), false);
    FCommandType = cmdText;
    LockType = ltReadOnly;
    CursorLocation = clUseClient;
    CursorType = ctStatic;
    FActive = true;
    RebuildView();
    FPos = 0;
}

void TAdoRecordset::Load()
{
    // A fetch still queued from the previous load would otherwise run against the new store.
    CancelBackgroundFetch();
    const bool forwardOnly = CursorType == ctOpenForwardOnly && CursorLocation == clUseServer;
    const TJetTable* table = nullptr;
    WideString sql = FSource;
    std::vector<WideString> orderColumns;
    WideString orderBy;
    // Both table forms select the whole table. Just the direct form insists that FindTable knows
    // the name; with cmdTable an unknown name still goes to the statement.
    if (FCommandType == cmdTable || FCommandType == cmdTableDirect) {
        table = FEngine->FindTable(FSource);
        if (FCommandType == cmdTableDirect && !table)
            throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" + FSource +
                                u"'.  Make sure it exists and that its name is spelled correctly.");
        sql = u"SELECT * FROM " + JetBracketName(FSource);
        if (FCommandType == cmdTableDirect && !FIndexName.empty()) {
            std::vector<WideString> columns;
            std::vector<bool> desc;
            // The name is tried as the primary key, then as an index, then as a unique key. The
            // keys leave desc empty, which reads as ascending below.
            if (const TJetKey* pk = table->PrimaryKey(); pk && JetSameName(pk->Name, FIndexName))
                columns = pk->Columns;
            else if (const TJetIndex* index = table->FindIndex(FIndexName))
                columns = index->Columns, desc = index->Descending;
            else if (const TJetKey* key = table->FindKey(FIndexName); key && key->Type == jkUnique)
                columns = key->Columns;
            else
                throw EOleException(u"'" + FIndexName + u"' isn't an index in this table.");
            // With columns A and B and desc {false, true}, the order names A plainly and B with
            // DESC.
            WideString order;
            for (std::size_t i = 0; i < columns.size(); ++i)
                order += (i ? u", " : u"") + JetBracketName(columns[i]) + (i < desc.size() && desc[i] ? u" DESC" : u"");
            orderBy = u" ORDER BY " + order;
            orderColumns = columns;
            sql += orderBy;
        }
    }
    // The statement is built before the store is replaced, so if this throws the old store is
    // still in place. The store is then made anew rather than cleared, because clones may share
    // the old one.
    auto statement = std::make_unique<TJetStatement>(*FEngine, sql);
    FStore = std::make_shared<TAdoRowStore>();
    FRowPool.Restart();
    for (const auto& info : statement->Fields())
        FStore->Fields.push_back({info, false, false});

    // The table changes are written to, and its key.
    if (LockType != ltReadOnly && !forwardOnly && !FStore->Fields.empty()) {
        // For a free statement the first column decides the base table. Columns that come from
        // other tables, and expressions, stay not updatable.
        const WideString base = table ? table->Name : FStore->Fields[0].Info.BaseTable;
        if (const TJetTable* baseTable = FEngine->FindTable(base)) {
            for (auto& f : FStore->Fields)
                f.Updatable = JetSameName(f.Info.BaseTable, baseTable->Name) && !f.Info.BaseColumn.empty();
            if (const TJetKey* pk = baseTable->PrimaryKey()) {
                for (const auto& column : pk->Columns)
                    for (std::size_t i = 0; i < FStore->Fields.size(); ++i)
                        if (FStore->Fields[i].Updatable && JetSameName(FStore->Fields[i].Info.BaseColumn, column)) {
                            FStore->Fields[i].IsKey = true;
                            FStore->KeyFields.push_back(static_cast<int>(i));
                            break;
                        }
                // BaseTable is filled in when the whole primary key is among the fields;
                // CheckUpdatable and Supports take an empty one as not updatable. With a key of A
                // and B and just A selected, KeyFields has 1 entry against 2 and BaseTable stays
                // empty.
                if (FStore->KeyFields.size() == pk->Columns.size())
                    FStore->BaseTable = baseTable->Name;
            }
        }
    }

    FActive = true;
    FEditMode = adEditNone;
    // FChangeStatements holds plain pointers to statements owned by FStatements, so the two must
    // be emptied together.
    FStatements.clear();
    FChangeStatements.clear();
    // A forward-only cursor keeps no row list. Its first row is read at once, so that Eof and
    // Value are right straight after opening.
    if (forwardOnly) {
        FForward = std::move(statement);
        FForwardEof = false;
        FView.clear();
        ViewChanged();
        ReadNextForward();
        return;
    }
    FForward.reset();
    // A table's rows are read as they are needed, unless a snapshot (a
    // static cursor) or a fetch in chunks was asked for.
    if (FCommandType == cmdTableDirect && CursorType != ctStatic && !AsyncFetch) {
        // If OpenKeyset returns false, the code below reads the rows through the statement
        // instead.
        std::vector<int> orderFields;
        for (const WideString& column : orderColumns)
            orderFields.push_back(FieldIndex(column));
        // Without an index the rows come in the order they were stored.
        if (FStore->OpenKeyset(FEngine, *table, orderFields, orderBy.empty() ? WideString(u" ORDER BY rowid") : orderBy)) {
            RebuildView();
            FPos = 0;
            return;
        }
    }
    FStore->Pending = std::move(statement);
    // -1 means no limit. A fetch in chunks reads at least one row here, even with InitialFetchSize
    // 0, and leaves Pending set if the statement has not reported its end.
    const int first = AsyncFetch ? std::max(1, InitialFetchSize) : -1;
    int count = 0;
    while (FStore->Pending && (first < 0 || count < first)) {
        if (!FStore->Pending->Step()) {
            FStore->Pending.reset();
            break;
        }
        FStore->Rows.push_back(ReadRow(*FStore->Pending, FStore->Fields, FRowPool));
        ++count;
    }
    FStore->Deleted.assign(FStore->Rows.size(), false);
    RebuildView();
    FPos = 0;
    if (FStore->Pending)
        ScheduleBackgroundFetch();
}

// Steps the forward-only statement. The store holds a single row, shown as view {0} at FPos 0, and
// each step overwrites it; at the end both are emptied, so FPos 0 equals the view's size and Eof
// is true.
bool TAdoRecordset::ReadNextForward()
{
    if (!FForward || FForwardEof)
        return false;
    if (!FForward->Step()) {
        FForwardEof = true;
        FView.clear();
        ViewChanged();
        FStore->Rows.clear();
        FPos = 0;
        return false;
    }
    FStore->Rows.assign(1, ReadRow(*FForward, FStore->Fields, FRowPool));
    FStore->Deleted.assign(1, false);
    FView.assign(1, 0);
    ViewChanged();
    FPos = 0;
    return true;
}

bool TAdoRecordset::Fetching() const { return FStore && FStore->Pending != nullptr; }

bool TAdoRecordset::FetchNext()
{
    if (!Fetching())
        return false;
    // The view is rebuilt below and a sort may move the current row, so the row is remembered by
    // its bookmark, not by its index.
    const TAdoBookmark current = FPos >= 0 && FPos < static_cast<int>(FView.size()) ? FView[static_cast<std::size_t>(FPos)] : -1;
    const bool atEof = FPos >= static_cast<int>(FView.size());
    // At least one step is made whatever the setting, otherwise the loop in FinishFetch would not
    // end.
    for (int n = 0; n < std::max(1, BackgroundFetchSize); ++n) {
        if (!FStore->Pending->Step()) {
            FStore->Pending.reset();
            break;
        }
        FStore->Rows.push_back(ReadRow(*FStore->Pending, FStore->Fields, FRowPool));
        FStore->Deleted.push_back(false);
    }
    FStore->RowsChanged();
    RebuildView();
    FPos = current >= 0 ? ViewIndexOf(current) : atEof ? static_cast<int>(FView.size()) : FPos;
    ++FStore->FetchEvents;
    // Taken before the handlers run, because a Close in one of them drops the store.
    const bool complete = !FStore->Pending;
    // The handlers may close the recordset.
    if (OnFetchProgress)
        OnFetchProgress(static_cast<int>(FStore->Rows.size()));
    if (complete) {
        if (OnFetchComplete)
            OnFetchComplete();
        return false;
    }
    // Asked afresh after the handler: if it closed the recordset this is false, and no further
    // fetch is queued.
    return Fetching();
}

// Queues the reading of one chunk, which queues the next while rows remain, so other queued calls
// get their turn in between. Cancelling first keeps two fetches from being queued at once, for
// instance after a handler has reopened the recordset.
void TAdoRecordset::ScheduleBackgroundFetch()
{
    CancelBackgroundFetch();
    FBackgroundFetch = QueueCall([this] {
        // The call is already running, so its number is cleared before a handler's Close could try
        // to cancel it.
        FBackgroundFetch = 0;
        if (FetchNext())
            ScheduleBackgroundFetch();
    });
}

void TAdoRecordset::CancelBackgroundFetch()
{
    CancelQueuedCall(FBackgroundFetch);
    FBackgroundFetch = 0;
}

// Reads what is left in one go, for operations that need the whole row set. The progress handler
// still runs after each chunk, and a Close from a handler ends the loop.
void TAdoRecordset::FinishFetch()
{
    while (FetchNext()) {
    }
}

// Gives up this recordset's share of the store, so clones go on with theirs. An edit under way is
// thrown away, not written. Sort and filter are cleared, while the cursor settings stay for the
// next Open.
void TAdoRecordset::Close()
{
    CancelBackgroundFetch();
    FActive = false;
    FForward.reset();
    FStatements.clear();
    FChangeStatements.clear();
    FStore.reset();
    FRowPool.Restart();
    FView.clear();
    ViewChanged();
    FPos = -1;
    FEditMode = adEditNone;
    FSort.clear();
    FFilterText.clear();
    FFilterBookmarks.clear();
    FBookmarkFilter = false;
}

void TAdoRecordset::Requery()
{
    CheckActive();
    // Rows given to OpenRows have no source to read again, so going to the first row is all there
    // is to do.
    if (FSource.empty() && !FEngine) {
        MoveFirst();
        return;
    }
    FForward.reset();
    FStatements.clear();
    FChangeStatements.clear();
    // The sort and filter texts are still set, and the view that Load builds applies them to the
    // new rows. The rows go into a new store, so earlier bookmarks no longer identify them.
    Load();
}

// Adds rows with the given keys to a keyset without loading it again. False means nothing was
// done, because the rows are not a keyset or an edit is under way.
bool TAdoRecordset::TakeAddedRows(const std::vector<Int64>& Keys)
{
    CheckActive();
    if (!FStore->IsKeyset() || FEditMode != adEditNone)
        return false;
    const int count = static_cast<int>(FView.size());
    const TAdoBookmark current = FPos >= 0 && FPos < count ? FView[static_cast<std::size_t>(FPos)] : -1;
    // An end position is kept at the end. An empty view does not count as that: FPos stays 0 and
    // so lands on the first added row.
    const bool atEnd = count > 0 && FPos >= count;
    if (Keys.empty())
        return true;
    // A clone on the same rows may have taken them into the store already.
    FStore->AddRowsByKey(Keys);
    RebuildView();
    if (current >= 0) {
        const int index = ViewIndexOf(current);
        FPos = index >= 0 ? index : static_cast<int>(FView.size());
    } else if (atEnd) {
        FPos = static_cast<int>(FView.size());
    }
    return true;
}

// The clone shares the store, so bookmarks mean the same rows in both and written edits are seen
// by both. View, position and edit buffer are its own, and it starts without the original's sort
// and filter. A forward-only cursor has one row in its store, so it cannot be shared this way.
std::unique_ptr<TAdoRecordset> TAdoRecordset::Clone(bool ReadOnly) const
{
    CheckActive();
    if (FForward)
        throw EOleException(u"Operation is not supported for this type of object.", u"ADODB.Recordset", -2146825037);
    auto clone = std::make_unique<TAdoRecordset>();
    clone->CursorLocation = CursorLocation;
    clone->CursorType = CursorType;
    clone->LockType = ReadOnly ? ltReadOnly : LockType;
    clone->FEngine = FEngine;
    clone->FStore = FStore;
    clone->FSource = FSource;
    clone->FCommandType = FCommandType;
    clone->FIndexName = FIndexName;
    clone->FActive = true;
    clone->FReadOnlyClone = ReadOnly;
    clone->RebuildView();
    clone->FPos = 0;
    return clone;
}

void TAdoRecordset::CheckActive() const
{
    if (!FActive)
        RaiseClosed();
}

void TAdoRecordset::CheckCurrent() const
{
    CheckActive();
    // The view may still list a row that a clone has deleted from the shared store, so the
    // deletion flag is checked as well as the range.
    if (FPos < 0 || FPos >= static_cast<int>(FView.size()) || FStore->Deleted[static_cast<std::size_t>(FView[static_cast<std::size_t>(FPos)])])
        RaiseNoCurrentRecord();
}

void TAdoRecordset::CheckUpdatable() const
{
    CheckActive();
    if (LockType == ltReadOnly || FReadOnlyClone || FForward)
        RaiseNotUpdatable();
    // Without the full key among the fields, no WHERE clause could pick out the one row to change.
    if (FStore->BaseTable.empty())
        throw EOleException(u"Insufficient key column information for updating or refreshing.", u"Microsoft Cursor Engine",
                            -2147467259);
}

// ---- fields ----

int TAdoRecordset::FieldCount() const { return FStore ? static_cast<int>(FStore->Fields.size()) : 0; }

const TAdoFieldDef& TAdoRecordset::Field(int Index) const
{
    CheckActive();
    if (Index < 0 || Index >= FieldCount())
        throw EOleException(u"Item cannot be found in the collection corresponding to the requested name or ordinal.",
                            u"ADODB.Fields", -2146825023);
    return FStore->Fields[static_cast<std::size_t>(Index)];
}

// When two columns have the same name, the first one is found.
int TAdoRecordset::FieldIndex(WideStringView Name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (JetSameText(FStore->Fields[static_cast<std::size_t>(i)].Info.Name, Name))
            return i;
    return -1;
}

// Gives the slot in the store itself, so that Update can put a new row in it. CurrentRow is called
// first for its position check and to go through FStore->Row, since a keyset's slot may still be
// empty.
TAdoRowRef& TAdoRecordset::StoredRow()
{
    CurrentRow();
    return FStore->Rows[static_cast<std::size_t>(FView[static_cast<std::size_t>(FPos)])];
}

const TAdoRowRef& TAdoRecordset::CurrentRow() const
{
    CheckCurrent();
    return FStore->Row(FView[static_cast<std::size_t>(FPos)], &FView, FPos);
}

Variant TAdoRecordset::Value(int Index) const
{
    Field(Index);
    // During an edit the buffer answers, without a check for a current row; that is what lets
    // AddNew work on an empty recordset.
    if (FEditMode != adEditNone)
        return FEditBuffer[static_cast<std::size_t>(Index)];
    CheckCurrent();
    const int row = FView[static_cast<std::size_t>(FPos)];
    // A search through the rows by a key column reads no whole row.
    if (!FStore->Rows[static_cast<std::size_t>(row)])
        if (auto value = FStore->KeyValue(row, Index))
            return *value;
    return CurrentRow()->Value(Index);
}

Variant TAdoRecordset::Value(WideStringView Name) const
{
    const int index = FieldIndex(Name);
    // Field(-1) is called for its exception, so the index is valid below.
    if (index < 0)
        Field(-1);
    return Value(index);
}

void TAdoRecordset::SetValue(int Index, const Variant& NewValue)
{
    const TAdoFieldDef& field = Field(Index);
    CheckUpdatable();
    if (!field.Updatable)
        throw EOleException(u"Field cannot be updated.", u"Microsoft Cursor Engine", -2147467259);
    // The first change to a row copies its values into the buffer. The mode is set last, so a
    // failure to read the row leaves no half-begun edit.
    if (FEditMode == adEditNone) {
        FEditBuffer = CurrentRow()->Values();
        FChanged.assign(FEditBuffer.size(), false);
        FEditMode = adEditInProgress;
    }
    FEditBuffer[static_cast<std::size_t>(Index)] = AsFieldType(NewValue, field.Info.Type);
    // AsFieldType makes Null of an empty value; this puts the empty value back.
    if (NewValue.IsEmpty())
        FEditBuffer[static_cast<std::size_t>(Index)] = Unassigned();
    // The flag is set even when the value is the same as before; the flags decide which columns
    // the written statement names.
    FChanged[static_cast<std::size_t>(Index)] = true;
}

void TAdoRecordset::SetValue(WideStringView Name, const Variant& NewValue)
{
    const int index = FieldIndex(Name);
    if (index < 0)
        Field(-1);
    SetValue(index, NewValue);
}

// ---- position ----

bool TAdoRecordset::Bof() const
{
    CheckActive();
    // On an empty view at FPos 0 both ends are reported: this test is true, and Eof compares 0
    // with a size of 0.
    return FPos < 0 || FView.empty();
}

bool TAdoRecordset::Eof() const
{
    CheckActive();
    return FPos >= static_cast<int>(FView.size());
}

// -1 stands for an unknown count on a forward-only cursor. While rows are still being fetched, the
// count covers the visible rows read so far.
int TAdoRecordset::RecordCount() const
{
    CheckActive();
    if (FForward)
        return -1;
    return static_cast<int>(FView.size());
}

int TAdoRecordset::AbsolutePosition() const
{
    CheckActive();
    if (FForward || FPos < 0 || FPos >= static_cast<int>(FView.size()))
        return -1;
    return FPos + 1;
}

void TAdoRecordset::SetAbsolutePosition(int Position)
{
    CheckActive();
    // Positions count from 1 while FPos counts from 0, so 1 is the first row and the view's size
    // is the last.
    if (Position < 1 || Position > static_cast<int>(FView.size()))
        RaiseBadArguments();
    FPos = Position - 1;
}

void TAdoRecordset::MoveFirst()
{
    CheckActive();
    if (FForward) {
        if (FPos != 0 || FForwardEof)
            throw EOleException(u"Rowset does not support fetching backward.", u"Microsoft JET Database Engine", -2147217884);
        return;
    }
    FPos = 0;
}

void TAdoRecordset::MoveLast()
{
    CheckActive();
    if (FForward)
        throw EOleException(u"Rowset does not support fetching backward.", u"Microsoft JET Database Engine", -2147217884);
    // The last row is not known until the whole statement has been read.
    FinishFetch();
    FPos = FView.empty() ? 0 : static_cast<int>(FView.size()) - 1;
}

void TAdoRecordset::MoveNext()
{
    CheckActive();
    if (FForward) {
        if (FForwardEof)
            RaiseNoCurrentRecord();
        ReadNextForward();
        return;
    }
    // Stepping off the last row is allowed, stepping on from the end is not: with 3 rows FPos goes
    // from 2 to 3, and the next call raises.
    if (FPos >= static_cast<int>(FView.size()))
        RaiseNoCurrentRecord();
    ++FPos;
    if (FPos >= static_cast<int>(FView.size()) && Fetching()) {
        FetchNext();
        FPos = std::min(FPos, static_cast<int>(FView.size()));
    }
}

void TAdoRecordset::MovePrevious()
{
    CheckActive();
    if (FForward)
        throw EOleException(u"Rowset does not support fetching backward.", u"Microsoft JET Database Engine", -2147217884);
    // The mirror of MoveNext: going from row 0 to -1 is allowed, going back from -1 raises.
    if (FPos < 0)
        RaiseNoCurrentRecord();
    --FPos;
}

void TAdoRecordset::Move(int Rows)
{
    CheckActive();
    if (Rows < 0 && FForward)
        throw EOleException(u"Rowset does not support fetching backward.", u"Microsoft JET Database Engine", -2147217884);
    // A long move stops at an end instead of raising. Forward, the loop ends at Eof; backward from
    // FPos 2 with Rows -5 the sum is -3 and is held at -1.
    for (; Rows > 0 && !Eof(); --Rows)
        MoveNext();
    FPos = std::max(-1, FPos + std::min(Rows, 0));
}

TAdoBookmark TAdoRecordset::Bookmark() const
{
    CheckCurrent();
    if (FForward)
        throw EOleException(u"Current provider does not support the necessary interface for Index functionality.",
                            u"ADODB.Recordset", -2146825037);
    // The store row number stays the same through sorting, filtering and deletion of other rows,
    // and a clone on the same store can use it too.
    return FView[static_cast<std::size_t>(FPos)];
}

// Finds a row's place in the view, or -1 if it is hidden or out of range. FPlaces is the view
// turned round and is built on first use: with 5 rows and view {4, 1}, place 4 holds 0, place 1
// holds 1 and the rest hold -1. Code that changes FView must call ViewChanged.
int TAdoRecordset::ViewIndexOf(TAdoBookmark Bookmark) const
{
    if (FPlaces.empty() && !FView.empty()) {
        FPlaces.assign(FStore->Rows.size(), -1);
        for (std::size_t i = 0; i < FView.size(); ++i)
            FPlaces[static_cast<std::size_t>(FView[i])] = static_cast<int>(i);
    }
    if (Bookmark < 0 || static_cast<std::size_t>(Bookmark) >= FPlaces.size())
        return -1;
    return FPlaces[static_cast<std::size_t>(Bookmark)];
}

void TAdoRecordset::SetBookmark(TAdoBookmark Bookmark)
{
    CheckActive();
    const int index = ViewIndexOf(Bookmark);
    if (index < 0)
        RaiseNoCurrentRecord();
    FPos = index;
}

bool TAdoRecordset::Supports(const char* What) const
{
    const std::string what = What;
    const bool scrollable = !FForward;
    if (what == "Seek" || what == "Index")
        return FCommandType == cmdTableDirect && scrollable;
    if (what == "Bookmark" || what == "MovePrevious")
        return scrollable;
    // These are the conditions of CheckUpdatable, given as an answer instead of an error.
    if (what == "Update")
        return scrollable && LockType != ltReadOnly && !FReadOnlyClone && FStore && !FStore->BaseTable.empty();
    return false;
}

// ---- views ----

void TAdoRecordset::RebuildView()
{
    // Recomputes the view from the store, the filter and the order. Filter and sort texts are
    // parsed before FView is cleared, so an unreadable one throws with the old view still in
    // place. FPos is left alone and may point at another row afterwards, so the caller has to set
    // it.
    std::unique_ptr<TAdoCriteria> criteria;
    if (!FFilterText.empty() && !FBookmarkFilter)
        criteria = std::make_unique<TAdoCriteria>(
            FFilterText, [this](WideStringView n) { return FieldIndex(n); },
            [this](int i) { return FStore->Fields[static_cast<std::size_t>(i)].Info.Type; });
    std::vector<bool> chosen;
    if (FBookmarkFilter) {
        // The rows keep the recordset's order, each once.
        chosen.assign(FStore->Rows.size(), false);
        for (TAdoBookmark b : FFilterBookmarks)
            if (b >= 0 && b < static_cast<int>(FStore->Rows.size()))
                chosen[static_cast<std::size_t>(b)] = true;
    }
    auto visible = [&](int row) {
        const auto i = static_cast<std::size_t>(row);
        // Deleted rows stay in the store to keep the row numbers stable, so they are left out
        // here.
        if (FStore->Deleted[i])
            return false;
        if (FBookmarkFilter)
            return static_cast<bool>(chosen[i]);
        return !criteria || criteria->Matches(RowValues(*FStore, row));
    };
    std::vector<TAdoSortKey> keys;
    // An explicit sort takes precedence over the index of a directly opened table.
    if (!FSort.empty()) {
        keys = ParseSort(FSort, *this);
    } else if (FCommandType == cmdTableDirect && !FIndexName.empty() && FEngine) {
        if (const TJetTable* table = FEngine->FindTable(FSource)) {
            std::vector<WideString> columns;
            std::vector<bool> desc;
            if (const TJetKey* pk = table->PrimaryKey(); pk && JetSameName(pk->Name, FIndexName))
                columns = pk->Columns;
            else if (const TJetIndex* index = table->FindIndex(FIndexName))
                columns = index->Columns, desc = index->Descending;
            else if (const TJetKey* key = table->FindKey(FIndexName))
                columns = key->Columns;
            for (std::size_t i = 0; i < columns.size(); ++i)
                keys.push_back({FieldIndex(columns[i]), i < desc.size() && desc[i]});
        }
    }
    // With rows 0 to 3, row 1 deleted and a sorted order of 3, 0, 1, 2, the view becomes {3, 0,
    // 2}.
    FView.clear();
    if (keys.empty()) {
        for (std::size_t i = 0; i < FStore->Rows.size(); ++i)
            if (visible(static_cast<int>(i)))
                FView.push_back(static_cast<int>(i));
    } else {
        // Filtering the sorted rows gives what sorting the filtered ones
        // would: the sort is stable.
        for (int row : FStore->SortedRows(keys))
            if (visible(row))
                FView.push_back(row);
    }
    ViewChanged();
}

void TAdoRecordset::SetSort(const WideString& Sort)
{
    CheckActive();
    // The remaining rows are read first, so that the sort covers the full set.
    FinishFetch();
    const TAdoBookmark current = FPos >= 0 && FPos < static_cast<int>(FView.size()) ? FView[static_cast<std::size_t>(FPos)] : -1;
    const WideString previous = FSort;
    FSort = Sort;
    // A sort that cannot be read must not stay in FSort, or later rebuilds would fail on it too.
    // The old text is put back before the error goes on.
    try {
        RebuildView();
    } catch (...) {
        FSort = previous;
        RebuildView();
        throw;
    }
    // The current row stays current at its new place; without one, the first row is taken.
    FPos = current >= 0 ? std::max(0, ViewIndexOf(current)) : 0;
}

void TAdoRecordset::SetFilter(const WideString& Criteria)
{
    CheckActive();
    FinishFetch();
    const WideString previous = FFilterText;
    const bool previousBookmarks = FBookmarkFilter;
    FFilterText = Criteria;
    // The bookmark list itself is left as it was, so the rollback below can return to a bookmark
    // filter by restoring the flag.
    FBookmarkFilter = false;
    try {
        RebuildView();
    } catch (...) {
        FFilterText = previous;
        FBookmarkFilter = previousBookmarks;
        RebuildView();
        throw;
    }
    FPos = 0;
}

// Shows just the given rows. Bookmarks outside the store are ignored, and repeated ones have no
// further effect.
void TAdoRecordset::SetFilter(const std::vector<TAdoBookmark>& Bookmarks)
{
    CheckActive();
    FinishFetch();
    FFilterText.clear();
    FFilterBookmarks = Bookmarks;
    FBookmarkFilter = true;
    RebuildView();
    FPos = 0;
}

void TAdoRecordset::ClearFilter()
{
    CheckActive();
    FFilterText.clear();
    FFilterBookmarks.clear();
    FBookmarkFilter = false;
    RebuildView();
    FPos = 0;
}

bool TAdoRecordset::Find(const WideString& Criteria, int SkipRecords, TAdoSearchDirection Direction,
                         std::optional<TAdoBookmark> Start)
{
    CheckActive();
    if (FForward && Direction == sdBackward)
        throw EOleException(u"Rowset does not support fetching backward.", u"Microsoft JET Database Engine", -2147217884);
    // The criteria are parsed before any move, so unreadable text leaves the position as it was.
    const TAdoCriteria criteria(
        Criteria, [this](WideStringView n) { return FieldIndex(n); },
        [this](int i) { return FStore->Fields[static_cast<std::size_t>(i)].Info.Type; });
    // A forward-only search starts at the current row and ignores Start. The rows passed over
    // cannot be reached again, so a failed search ends at Eof.
    if (FForward) {
        for (int skip = SkipRecords; skip > 0 && !FForwardEof; --skip)
            ReadNextForward();
        while (!FForwardEof && !criteria.Matches(RowValues(*FStore, 0)))
            ReadNextForward();
        return !FForwardEof;
    }
    FinishFetch();
    int pos = Start ? ViewIndexOf(*Start) : FPos;
    if (Start && pos < 0)
        RaiseBadArguments();
    // SkipRecords counts in the direction of the search: backward from position 2 with a skip of
    // 1, the first row tested is 1.
    pos += Direction == sdForward ? SkipRecords : -SkipRecords;
    const int count = static_cast<int>(FView.size());
    // Direction itself is the step, so its two values have to be 1 and -1.
    for (; pos >= 0 && pos < count; pos += Direction) {
        if (criteria.Matches(RowValues(*FStore, FView[static_cast<std::size_t>(pos)]))) {
            FPos = pos;
            return true;
        }
    }
    // A failed search leaves the position past the end it ran into, where Eof or Bof tells of it.
    FPos = Direction == sdForward ? count : -1;
    return false;
}

void TAdoRecordset::SetIndexName(const WideString& Name)
{
    CheckActive();
    if (FCommandType != cmdTableDirect)
        throw EOleException(u"Current provider does not support the necessary interface for Index functionality.",
                            u"ADODB.Recordset", -2146825037);
    FIndexName = Name;
    // Just the view is reordered; the store stays, so bookmarks taken before remain good.
    RebuildView();
    FPos = 0;
}

// Looks a key up by binary search in the view, which therefore has to be in the order of the
// index, as RebuildView leaves it when no sort is set. Fewer values than the index has columns are
// allowed, and then just the leading columns are compared.
bool TAdoRecordset::Seek(const std::vector<Variant>& KeyValues, TSeekOption Option)
{
    CheckActive();
    if (!Supports("Seek") || FIndexName.empty())
        throw EOleException(u"Current provider does not support the necessary interface for Index functionality.",
                            u"ADODB.Recordset", -2146825037);
    const TJetTable* table = FEngine->FindTable(FSource);
    std::vector<WideString> columns;
    std::vector<bool> desc;
    if (const TJetKey* pk = table->PrimaryKey(); pk && JetSameName(pk->Name, FIndexName))
        columns = pk->Columns;
    else if (const TJetIndex* index = table->FindIndex(FIndexName))
        columns = index->Columns, desc = index->Descending;
    else if (const TJetKey* key = table->FindKey(FIndexName))
        columns = key->Columns;
    if (KeyValues.empty() || KeyValues.size() > columns.size())
        RaiseBadArguments();
    // The order of the row's key against the sought key, in the index's direction.
    auto compare = [&](int row) {
        for (std::size_t i = 0; i < KeyValues.size(); ++i) {
            const int field = FieldIndex(columns[i]);
            // The order was made from the key rows, so the search reads them.
            const std::optional<Variant> key = FStore->KeyValue(row, field);
            int c = AdoCompareValues(key ? *key : FStore->Value(row, field), KeyValues[i]);
            // In a descending column larger values come first: a row with 5 against a sought 3
            // compares as 1, turned to -1, so the row counts as lying before the key.
            if (i < desc.size() && desc[i])
                c = -c;
            if (c != 0)
                return c;
        }
        return 0;
    };
    // The equal rows are those from lo up to but not including hi. For keys 10, 20, 20, 30 and a
    // sought 20, lo is 1 and hi is 3: first equal 1, last equal 2, after 3, before 0. For 25 both
    // are 3, so there is no equal row, soAfterEQ gives 3 and soBeforeEQ gives 2.
    const auto lower = std::partition_point(FView.begin(), FView.end(), [&](int r) { return compare(r) < 0; });
    const auto upper = std::partition_point(FView.begin(), FView.end(), [&](int r) { return compare(r) <= 0; });
    const int lo = static_cast<int>(lower - FView.begin()), hi = static_cast<int>(upper - FView.begin());
    const int count = static_cast<int>(FView.size());
    int found = -1;
    switch (Option) {
    case soFirstEQ:
        found = lo < hi ? lo : -1;
        break;
    case soLastEQ:
        found = lo < hi ? hi - 1 : -1;
        break;
    case soAfterEQ:
        found = lo < count ? lo : -1;
        break;
    case soAfter:
        found = hi < count ? hi : -1;
        break;
    case soBeforeEQ:
        found = hi - 1;
        break;
    case soBefore:
        found = lo - 1;
        break;
    }
    // A failed seek stands at the end, so Eof is true.
    FPos = found >= 0 ? found : count;
    return found >= 0;
}

// ---- changes ----

TJetStatement& TAdoRecordset::Cached(const WideString& Sql)
{
    // One statement is kept per SQL text and reset before it is used again. The map owns it
    // through a pointer, so its address stays the same when further statements are added.
    auto& slot = FStatements[Sql];
    if (!slot)
        slot = std::make_unique<TJetStatement>(*FEngine, Sql);
    else
        slot->Reset();
    return *slot;
}

// Finds the statement by the kind of change and the set of changed fields, which spares building
// the SQL text again for a repeated pattern of edits. Null means the caller has to build it and
// register it with StoreChange.
TJetStatement* TAdoRecordset::CachedChange(char Kind, const std::vector<bool>& Fields)
{
    const auto it = FChangeStatements.find({Kind, Fields});
    if (it == FChangeStatements.end())
        return nullptr;
    it->second->Reset();
    return it->second;
}

void TAdoRecordset::StoreChange(char Kind, const std::vector<bool>& Fields, TJetStatement& Statement)
{
    // The pointer does not own the statement; it is good for as long as the entry in FStatements.
    FChangeStatements[{Kind, Fields}] = &Statement;
}

void TAdoRecordset::AddNew()
{
    CheckUpdatable();
    // A pending edit is written first. If that fails, its error leaves the old edit in place and
    // no new row is begun.
    if (FEditMode != adEditNone)
        Update();
    // Empty, unlike Null, marks a field that has been given no value.
    FEditBuffer.assign(FStore->Fields.size(), Unassigned());
    FChanged.assign(FStore->Fields.size(), false);
    FEditMode = adEditAdd;
}

void TAdoRecordset::WriteInsert()
{
    std::vector<int> bound;
    bool allAssigned = true;
    for (std::size_t i = 0; i < FStore->Fields.size(); ++i) {
        if (!FStore->Fields[i].Updatable)
            continue;
        // The bound list follows the field order, as the column list in the SQL does, so a cached
        // statement takes the values in the same order. Setting A and C out of A, B and C names
        // two columns and binds two values.
        if (FChanged[i])
            bound.push_back(static_cast<int>(i));
        else
            allAssigned = false;
    }
    TJetStatement* cached = CachedChange('I', FChanged);
    if (!cached) {
        WideString columns, values;
        for (int i : bound) {
            columns += (columns.empty() ? u"" : u", ") + JetBracketName(FStore->Fields[static_cast<std::size_t>(i)].Info.BaseColumn);
            values += values.empty() ? u"?" : u", ?";
        }
        // An insert with no columns cannot be written with an empty list, so it takes the DEFAULT
        // VALUES form.
        const WideString sql = columns.empty() ? u"INSERT INTO " + JetBracketName(FStore->BaseTable) + u" DEFAULT VALUES"
                                               : u"INSERT INTO " + JetBracketName(FStore->BaseTable) + u" (" + columns +
                                                     u") VALUES (" + values + u")";
        cached = &Cached(sql);
        StoreChange('I', FChanged, *cached);
    }
    TJetStatement& insert = *cached;
    // Parameters are numbered from 1, while the columns read back below are numbered from 0.
    for (std::size_t k = 0; k < bound.size(); ++k)
        insert.Bind(static_cast<int>(k + 1), FEditBuffer[static_cast<std::size_t>(bound[k])]);
    insert.Step();
    if (allAssigned)
        return;
    // Columns left out took the table's defaults: read the row back.
    WideString select;
    std::vector<int> read;
    for (std::size_t i = 0; i < FStore->Fields.size(); ++i)
        if (FStore->Fields[i].Updatable) {
            select += (select.empty() ? u"" : u", ") + JetBracketName(FStore->Fields[i].Info.BaseColumn);
            read.push_back(static_cast<int>(i));
        }
    // last_insert_rowid() refers to the latest insert, so nothing else may be inserted between the
    // step above and this read.
    TJetStatement& reread = Cached(u"SELECT " + select + u" FROM " + JetBracketName(FStore->BaseTable) + u" WHERE rowid = last_insert_rowid()");
    if (reread.Step())
        for (std::size_t k = 0; k < read.size(); ++k)
            FEditBuffer[static_cast<std::size_t>(read[k])] =
                AsFieldType(reread.Value(static_cast<int>(k)), FStore->Fields[static_cast<std::size_t>(read[k])].Info.Type);
    // Ends the read now, instead of leaving the cached statement standing on its row until its
    // next use.
    reread.Reset();
}

void TAdoRecordset::WriteUpdate()
{
    const TAdoRow& old = *StoredRow();
    std::vector<Variant> args;
    for (std::size_t i = 0; i < FStore->Fields.size(); ++i)
        if (FChanged[i])
            args.push_back(FEditBuffer[i]);
    // With no field changed there is nothing to set, and an UPDATE without a SET list would not be
    // valid.
    if (args.empty())
        return;
    // The key values come from the stored row, not from the buffer, so a row whose key is being
    // edited is still found under its old key. They follow the new values because WHERE comes
    // after SET: a new Name for ID 7 binds the name first and then 7.
    for (int k : FStore->KeyFields)
        args.push_back(old.Value(k));
    TJetStatement* cached = CachedChange('U', FChanged);
    if (!cached) {
        WideString set, where;
        for (std::size_t i = 0; i < FStore->Fields.size(); ++i)
            if (FChanged[i])
                set += (set.empty() ? u"" : u", ") + JetBracketName(FStore->Fields[i].Info.BaseColumn) + u" = ?";
        for (int k : FStore->KeyFields)
            where += (where.empty() ? u"" : u" AND ") + JetBracketName(FStore->Fields[static_cast<std::size_t>(k)].Info.BaseColumn) + u" = ?";
        cached = &Cached(u"UPDATE " + JetBracketName(FStore->BaseTable) + u" SET " + set + u" WHERE " + where);
        StoreChange('U', FChanged, *cached);
    }
    TJetStatement& update = *cached;
    for (std::size_t k = 0; k < args.size(); ++k)
        update.Bind(static_cast<int>(k + 1), args[k]);
    update.Step();
    // No changed row means that the table no longer has a row with the old key.
    if (update.Changes() == 0)
        throw EOleException(u"Row cannot be located for updating. Some values may have been changed since it was last read.",
                            u"Microsoft Cursor Engine", -2147217864);
}

// The database is written before the store. If the write throws, the edit mode and buffer are
// still there, and the caller can correct the values and try again or cancel.
void TAdoRecordset::Update()
{
    CheckActive();
    if (FEditMode == adEditNone)
        return;
    if (FEditMode == adEditAdd) {
        WriteInsert();
        // Fields that are still empty after the insert are stored as Null, the way a stored row
        // shows a missing value.
        for (std::size_t i = 0; i < FEditBuffer.size(); ++i)
            if (FEditBuffer[i].IsEmpty())
                FEditBuffer[i] = Null();
        FStore->Rows.push_back(TAdoRow::FromValues(FEditBuffer));
        FStore->RowsChanged();
        FEditBuffer.clear();
        FStore->Deleted.push_back(false);
        const int bookmark = static_cast<int>(FStore->Rows.size()) - 1;
        FStore->RowWritten(bookmark);
        FEditMode = adEditNone;
        // The new row joins the bookmark filter, otherwise the next rebuild would hide it.
        if (FBookmarkFilter)
            FFilterBookmarks.push_back(bookmark);
        // With no sort, index or filter text the new row belongs at the end of the view, so it is
        // appended without a full rebuild.
        if (FSort.empty() && !(FCommandType == cmdTableDirect && !FIndexName.empty()) && FFilterText.empty()) {
            FView.push_back(bookmark);
            ViewChanged();
            FPos = static_cast<int>(FView.size()) - 1;
        } else {
            RebuildView();
            const int index = ViewIndexOf(bookmark);
            // The new row may fail the filter: under City = 'Rome' a row for Oslo has no place in
            // the view, and the position goes to the end.
            FPos = index >= 0 ? index : static_cast<int>(FView.size());
        }
        return;
    }
    // This must come before the stored row is replaced, since it takes the old key from there. The
    // view is not rebuilt afterwards, so the edited row keeps its place until the next rebuild.
    WriteUpdate();
    StoredRow() = TAdoRow::FromValues(FEditBuffer);
    FStore->RowWritten(FView[static_cast<std::size_t>(FPos)]);
    FStore->RowsChanged();
    FEditBuffer.clear();
    FEditMode = adEditNone;
}

// Drops the buffer without touching the database; Value then reads the stored row again, and an
// added row simply vanishes.
void TAdoRecordset::CancelUpdate()
{
    CheckActive();
    FEditMode = adEditNone;
    FEditBuffer.clear();
}

void TAdoRecordset::Delete()
{
    CheckUpdatable();
    // A row being added is not in the database yet, so deleting it means cancelling the edit.
    if (FEditMode == adEditAdd) {
        CancelUpdate();
        return;
    }
    CheckCurrent();
    FEditMode = adEditNone;
    const TAdoRow& row = *CurrentRow();
    WideString where;
    for (int k : FStore->KeyFields)
        where += (where.empty() ? u"" : u" AND ") + JetBracketName(FStore->Fields[static_cast<std::size_t>(k)].Info.BaseColumn) + u" = ?";
    // The text depends on the table and its key, not on the row, so repeated deletions reuse one
    // cached statement.
    TJetStatement& del = Cached(u"DELETE FROM " + JetBracketName(FStore->BaseTable) + u" WHERE " + where);
    int n = 1;
    for (int k : FStore->KeyFields)
        del.Bind(n++, row.Value(k));
    del.Step();
    // The row is flagged rather than removed from the store, which would shift the bookmarks of
    // the rows after it. FPos stays, so the next row becomes current: view {0, 1, 2} at 1 becomes
    // {0, 2} with row 2 current, and deleting the last row leads to Eof.
    FStore->Deleted[static_cast<std::size_t>(FView[static_cast<std::size_t>(FPos)])] = true;
    FView.erase(FView.begin() + FPos);
    ViewChanged();
}

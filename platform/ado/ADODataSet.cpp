/*
 * Puts the TDataSet buffer and cursor protocol on top of a TAdoRecordset over a Jet engine.
 * Opening creates the recordset, derives the field definitions and maps each field to a recordset
 * column. GetRecord then moves the zero-based FCursor, positions the recordset to match and hands
 * the buffer a reference to the row; edits are kept in the buffer as values with Changed flags
 * until InternalPost writes them. Searches and comparisons run on clones, so the recordset's own
 * position stays put. Whatever reorders or narrows the rows has to set FCursor anew and refresh
 * the buffers.
 */
#include "ADODataSet.h"

#include "AdoConnectionString.h"
#include "AdoCriteria.h"
#include "CodePages.h"
#include "JetText.h"

#include <algorithm>
#include <cstring>

const TClassInfo& TCustomADODataSet::StaticClassInfo()
{
    // ConnectionString goes straight into its field, while the other properties pass through
    // setters that check the dataset's state.
    static const TClassInfo Info = TClassInfoBuilder<TCustomADODataSet>(u"TCustomADODataSet", &TDataSet::StaticClassInfo())
        .Property(u"CommandText", TypeInfoWideString(), &TCustomADODataSet::FCommandText, &TCustomADODataSet::SetCommandText)
        .Property(u"ConnectionString", TypeInfoWideString(), &TCustomADODataSet::FConnectionString, &TCustomADODataSet::FConnectionString)
        .Property(u"IndexName", TypeInfoWideString(), &TCustomADODataSet::FIndexName, &TCustomADODataSet::SetIndexName)
        .Property(u"Sort", TypeInfoWideString(), &TCustomADODataSet::FSort, &TCustomADODataSet::SetSort)
        .Build();
    return Info;
}

const TClassInfo& TADODataSet::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TADODataSet>(u"TADODataSet", &TCustomADODataSet::StaticClassInfo())
        .Build();
    return Info;
}

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TCustomADODataSet::~TCustomADODataSet()
{
    // Close has to run here: once this destructor has finished, virtual calls from the base class
    // no longer reach InternalClose, and the recordset must go before the connection is left.
    Close();
    if (FConnection)
        FConnection->RemoveClient(this);
}

TBookmark TCustomADODataSet::MakeBookmark(TAdoBookmark Row)
{
    // A bookmark is the raw bytes of the row number; BookmarkRow is the inverse.
    TBookmark bookmark(sizeof(TAdoBookmark), '\0');
    std::memcpy(bookmark.data(), &Row, sizeof Row);
    return bookmark;
}

TAdoBookmark TCustomADODataSet::BookmarkRow(const TBookmark& Bookmark)
{
    // A bookmark of any other length, such as an empty one, gives -1, which stands for no row.
    TAdoBookmark row = -1;
    if (Bookmark.size() == sizeof row)
        std::memcpy(&row, Bookmark.data(), sizeof row);
    return row;
}

// ---- properties ----

void TCustomADODataSet::SetConnection(TADOConnection* Value)
{
    // Assigning the same connection again is allowed even while the dataset is open, because this
    // test precedes CheckInactive.
    if (Value == FConnection)
        return;
    CheckInactive();
    if (FConnection)
        FConnection->RemoveClient(this);
    FConnection = Value;
    if (FConnection)
        FConnection->AddClient(this);
}

void TCustomADODataSet::SetCommandText(const WideString& Value)
{
    // This and the next four setters hold values that OpenRecordset passes on when opening. A
    // change on an open dataset would not reach the recordset, so it is refused.
    CheckInactive();
    FCommandText = Value;
}

void TCustomADODataSet::SetCommandType(TCommandType Value)
{
    CheckInactive();
    FCommandType = Value;
}

void TCustomADODataSet::SetCursorLocation(TCursorLocation Value)
{
    CheckInactive();
    FCursorLocation = Value;
}

void TCustomADODataSet::SetCursorType(TCursorType Value)
{
    CheckInactive();
    FCursorType = Value;
}

void TCustomADODataSet::SetLockType(TLockType Value)
{
    CheckInactive();
    FLockType = Value;
}

std::shared_ptr<TJetEngine> TCustomADODataSet::ActiveEngine() const
{
    // A connection takes precedence over ConnectionString and is opened on demand. Without one,
    // the dataset opens an engine of its own and keeps it across Close and Open until
    // ConnectionClosing releases it; the const_cast stores that engine from a const method.
    if (FConnection) {
        if (!FConnection->Connected())
            FConnection->Open();
        return FConnection->CheckEngine();
    }
    if (!FOwnEngine) {
        const TJetConnectionSettings settings = ParseJetConnectionString(FConnectionString);
        const_cast<TCustomADODataSet*>(this)->FOwnEngine = TJetEngine::Open(settings.DataSource, settings.Password, settings.Exclusive);
    }
    return FOwnEngine;
}

void TCustomADODataSet::ConnectionClosing()
{
    // The recordset works on the engine, so it is closed before the engine is released.
    Close();
    FOwnEngine.reset();
}

// ---- opening ----

TFieldType TCustomADODataSet::FieldTypeOf(const TAdoFieldDef& Field)
{
    // The field type chosen here fixes what RowCellToFieldBuffer writes into a buffer: ftBCD means
    // a Currency, ftMemo an AnsiString in the system code page. Change both together. Byte columns
    // widen to ftWord.
    switch (Field.Info.Type) {
    case TJetType::Text:
        return ftWideString;
    case TJetType::Memo:
        return ftMemo;
    case TJetType::Long:
        return ftInteger;
    case TJetType::Integer:
        return ftSmallint;
    case TJetType::Byte:
        return ftWord;
    case TJetType::Boolean:
        return ftBoolean;
    case TJetType::Currency:
        return ftBCD;
    case TJetType::Double:
        return ftFloat;
    case TJetType::DateTime:
        return ftDateTime;
    case TJetType::Binary:
        return ftBlob;
    }
    return ftUnknown;
}

void TCustomADODataSet::OpenRecordset()
{
    // A clone takes its rows from the source's recordset, so the command, sort and filter of this
    // dataset are not applied.
    if (FCloneSource) {
        if (!FCloneSource->Recordset())
            DatabaseError(u"Cannot perform this operation on a closed dataset", FCloneSource);
        FRecordset = FCloneSource->Recordset()->Clone(FLockType == ltReadOnly);
        return;
    }
    // The recordset is prepared in a local pointer, so an error in opening, sorting or filtering
    // leaves FRecordset unset.
    auto rs = std::make_unique<TAdoRecordset>();
    rs->CursorLocation = FCursorLocation;
    rs->CursorType = FCursorType;
    rs->LockType = FLockType;
    rs->AsyncFetch = FAsyncFetch;
    // The callbacks look up the event handlers when they fire, so a handler assigned after opening
    // is still called. They capture this, which is sound because the dataset owns the recordset.
    rs->OnFetchProgress = [this](int progress) {
        if (OnFetchProgress)
            OnFetchProgress(this, progress);
    };
    rs->OnFetchComplete = [this] {
        if (OnFetchComplete)
            OnFetchComplete(this);
    };
    rs->Open(ActiveEngine(), FCommandText, FCommandType, FIndexName);
    // Sort and filter text may have been set while the dataset was closed; this is where they take
    // effect.
    if (!FSort.empty())
        rs->SetSort(FSort);
    if (Filtered() && !Filter().empty())
        rs->SetFilter(Filter());
    FRecordset = std::move(rs);
}

void TCustomADODataSet::InternalOpen()
{
    // FOpening is true just while OpenRecordset runs and is cleared on failure as well.
    FOpening = true;
    try {
        OpenRecordset();
    } catch (...) {
        FOpening = false;
        throw;
    }
    FOpening = false;
    // From here a recordset exists, so a failure while building or binding fields has to drop it
    // again.
    try {
        InternalInitFieldDefs();
        if (DefaultFields())
            CreateFields();
        BindFields(true);
    } catch (...) {
        FRecordset.reset();
        throw;
    }
    // The map is built after BindFields, when the fields have their final numbers. Until it is
    // filled, RecordsetIndex falls back to the search.
    FFieldMap.clear();
    for (int i = 0; i < FieldCount(); ++i)
        FFieldMap.push_back(FindRecordsetIndex(Fields()[i]));
    // -1 is the place before the first row, so the first gmNext arrives at row 0.
    FCursor = -1;
}

void TCustomADODataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    FRecordset.reset();
    // A map left from this recordset would send the fields of the next one to the wrong columns.
    FFieldMap.clear();
    FCursor = -1;
}

void TCustomADODataSet::InternalInitFieldDefs()
{
    FieldDefs().Clear();
    if (!FRecordset)
        return;
    for (int i = 0; i < FRecordset->FieldCount(); ++i) {
        const TAdoFieldDef& f = FRecordset->Field(i);
        const TFieldType type = FieldTypeOf(f);
        // Required only where the table would refuse a Null: it fills defaults
        // itself, and a Jet Yes/No column never holds Null.
        const bool required = !f.Info.Nullable && !f.Info.BaseTable.empty() && !f.Info.HasDefault &&
                              f.Info.Type != TJetType::Boolean;
        // Definitions are added in column order, which lets FindRecordsetIndex try FieldNo - 1
        // first. Only text columns carry a size; the others pass 0.
        FieldDefs().Add(f.Info.Name, type, type == ftWideString ? f.Info.Size : 0, required);
    }
}

int TCustomADODataSet::RecordsetIndex(const TField* Field) const
{
    // An index of -1 turns into a huge unsigned number and so takes the search as well.
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    if (index < FFieldMap.size())
        return FFieldMap[index];
    return FindRecordsetIndex(Field);
}

int TCustomADODataSet::FindRecordsetIndex(const TField* Field) const
{
    if (!FRecordset || Field->FieldKind() != fkData)
        return -1;
    // Field numbers start at 1, so FieldNo 3 suggests column 2. The name is checked too, because a
    // field created beforehand may not match the order of the current command; if it differs, the
    // column is found by name.
    const int byNumber = Field->FieldNo() - 1;
    if (byNumber >= 0 && byNumber < FRecordset->FieldCount() &&
        JetSameText(FRecordset->Field(byNumber).Info.Name, Field->FieldName()))
        return byNumber;
    return FRecordset->FieldIndex(Field->FieldName());
}

// ---- buffers and navigation ----

TRecordBuffer TCustomADODataSet::AllocRecordBuffer() { return reinterpret_cast<TRecordBuffer>(new TBuf); }

void TCustomADODataSet::FreeRecordBuffer(TRecordBuffer& Buffer)
{
    // The buffer was created as a TBuf, so it has to be deleted as one for its row reference and
    // values to be released.
    delete reinterpret_cast<TBuf*>(Buffer);
    Buffer = nullptr;
}

void TCustomADODataSet::InternalInitRecord(TRecordBuffer Buffer)
{
    TBuf& buf = Buf(Buffer);
    // Row -1 and an empty Data mark a record with no stored row, such as a new one: its fields
    // read as Null until they are set.
    buf.Row = -1;
    buf.Data = TAdoRowRef();
    buf.Values.assign(static_cast<std::size_t>(FieldCount()), Null());
    buf.Changed.assign(static_cast<std::size_t>(FieldCount()), false);
}

void TCustomADODataSet::SyncRecordset() const
{
    // Recordset positions start at 1 and FCursor at 0. Callers make sure that FCursor is on a row.
    FRecordset->SetAbsolutePosition(FCursor + 1);
}

TGetResult TCustomADODataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool)
{
    int count = FRecordset->RecordCount();
    TGetResult result = grOK;
    // FCursor runs from -1 (before the first row) to count (after the last). With 5 rows and
    // FCursor 4, gmNext sets 5 and returns grEOF, and a following gmPrior gives min(5, 5) - 1 = 4,
    // the last row again.
    switch (GetMode) {
    case gmCurrent:
        if (FCursor < 0 || FCursor >= count)
            result = grError;
        break;
    case gmNext:
        // At the last row known so far the end is not certain while a fetch is running, so more
        // rows are requested and the count is read again before grEOF is reported.
        while (FCursor >= count - 1 && FRecordset->Fetching()) {
            FRecordset->FetchNext();
            count = FRecordset->RecordCount();
        }
        if (FCursor >= count - 1) {
            FCursor = count;
            result = grEOF;
        } else {
            ++FCursor;
        }
        break;
    case gmPrior:
        if (FCursor <= 0) {
            FCursor = -1;
            result = grBOF;
        } else {
            // The minimum brings a cursor beyond a shrunken row set back to the last row.
            FCursor = std::min(FCursor, count) - 1;
        }
        break;
    }
    if (result != grOK) {
        InternalInitRecord(Buffer);
        return result;
    }
    SyncRecordset();
    ShowRow(Buf(Buffer), *FRecordset);
    return grOK;
}

void TCustomADODataSet::ShowRow(TBuf& Buffer, const TAdoRecordset& Rows) const
{
    Buffer.Row = Rows.Bookmark();
    Buffer.Flag = bfCurrent;
    // The buffer refers to the row instead of copying its cells, which keeps scrolling cheap.
    Buffer.Data = Rows.CurrentRow();
    const std::size_t fields = static_cast<std::size_t>(FieldCount());
    // Old entries may survive in Values; they do no harm because an entry is read only when its
    // Changed flag is set, and the flags are cleared next.
    Buffer.Values.resize(fields);
    Buffer.Changed.assign(fields, false);
}

void TCustomADODataSet::InternalLast()
{
    FRecordset->MoveLast(); // brings every row of an asynchronous fetch
    // The cursor is left after the last row, so that a gmPrior then delivers the last one.
    FCursor = FRecordset->RecordCount();
}

void TCustomADODataSet::InternalGotoBookmark(const TBookmark& Bookmark)
{
    FRecordset->SetBookmark(BookmarkRow(Bookmark));
    // The position depends on the current sort and filter, so it is asked of the recordset after
    // the move.
    FCursor = FRecordset->AbsolutePosition() - 1;
}

void TCustomADODataSet::InternalSetToRecord(TRecordBuffer Buffer)
{
    // A record without a stored row has nowhere to go, so the cursor stays where it is.
    if (Buf(Buffer).Row >= 0)
        InternalGotoBookmark(MakeBookmark(Buf(Buffer).Row));
}

TBookmark TCustomADODataSet::GetBookmarkData(TRecordBuffer Buffer) const { return MakeBookmark(Buf(Buffer).Row); }

void TCustomADODataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark)
{
    Buf(Buffer).Row = BookmarkRow(Bookmark);
}

bool TCustomADODataSet::BookmarkValid(const TBookmark& Value) const
{
    if (!FRecordset || Value.empty())
        return false;
    // The read-only clone takes the move, leaving the dataset's recordset in place. The
    // EOleException raised for a row that cannot be reached is the test itself.
    auto clone = FRecordset->Clone(true);
    try {
        clone->SetBookmark(BookmarkRow(Value));
        return true;
    } catch (const EOleException&) {
        return false;
    }
}

int TCustomADODataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const
{
    // An empty bookmark sorts before any other, and two empty ones are equal. Otherwise the order
    // is that of the current view, not of the row numbers; an error for an unreachable row passes
    // to the caller.
    if (Bookmark1.empty() || Bookmark2.empty())
        return Bookmark1.empty() ? (Bookmark2.empty() ? 0 : -1) : 1;
    auto clone = FRecordset->Clone(true);
    clone->SetBookmark(BookmarkRow(Bookmark1));
    const int a = clone->AbsolutePosition();
    clone->SetBookmark(BookmarkRow(Bookmark2));
    const int b = clone->AbsolutePosition();
    return a < b ? -1 : a > b ? 1 : 0;
}

int TCustomADODataSet::GetRecordCount() const
{
    // -1 means closed. During an asynchronous fetch the number can still grow.
    return FRecordset ? FRecordset->RecordCount() : -1;
}

int TCustomADODataSet::GetRecNo() const
{
    const TRecordBuffer buffer = ActiveBuffer();
    if (!FRecordset || !buffer || Buf(buffer).Flag != bfCurrent || Buf(buffer).Row < 0)
        return -1;
    // The number comes from the active buffer's row, not from FCursor, because TDataSet reads
    // ahead and FCursor may already be on another row. The result starts at 1; a new record gives
    // -1.
    auto clone = FRecordset->Clone(true);
    try {
        clone->SetBookmark(Buf(buffer).Row);
    } catch (const EOleException&) {
        return -1;
    }
    return clone->AbsolutePosition();
}

void TCustomADODataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    const int count = GetRecordCount();
    if (count <= 0 || Value == GetRecNo())
        return;
    DoBeforeScroll();
    // Values out of range go to the nearest end: with 5 rows, 9 leads to FCursor 4 and 0 to
    // FCursor 0.
    FCursor = std::clamp(Value, 1, count) - 1;
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

// ---- field values ----

namespace {

// A row's cell into a field buffer, as VariantToFieldBuffer would write the
// cell's Variant; the usual pairs of cell and field type go straight across.
bool RowCellToFieldBuffer(const TAdoRow& row, int column, TFieldType type, void* buffer)
{
    const Word cell = row.VType(column);
    if (cell == varNull || cell == varEmpty)
        return false;
    // Without a buffer the caller only asks whether the cell holds a value.
    if (!buffer)
        return true;
    // Each case writes directly only when the cell has exactly the expected type. Any other pair
    // leaves the switch for the general conversion below, as do field types with no case, such as
    // ftSmallint.
    switch (type) {
    case ftWideString:
        if (cell == varOleStr) {
            row.ReadText(column, *static_cast<WideString*>(buffer));
            return true;
        }
        break;
    case ftMemo:
        if (cell == varOleStr) {
            *static_cast<AnsiString*>(buffer) = WideToSystemBytes(row.Text(column));
            return true;
        }
        break;
    case ftInteger:
        if (cell == varInteger) {
            *static_cast<Integer*>(buffer) = static_cast<Integer>(row.Integral(column));
            return true;
        }
        break;
    case ftBoolean:
        if (cell == varBoolean) {
            *static_cast<bool*>(buffer) = row.Integral(column) != 0;
            return true;
        }
        break;
    case ftBCD:
        if (cell == varCurrency) {
            *static_cast<Currency*>(buffer) = Currency::FromRaw(row.Integral(column));
            return true;
        }
        break;
    case ftFloat:
        if (cell == varDouble) {
            *static_cast<double*>(buffer) = row.Real(column);
            return true;
        }
        break;
    case ftDateTime:
        if (cell == varDate) {
            *static_cast<TDateTime*>(buffer) = row.Real(column);
            return true;
        }
        break;
    default:
        break;
    }
    VariantToFieldBuffer(type, row.Value(column), buffer);
    return true;
}

} // namespace

bool TCustomADODataSet::GetFieldData(const TField* Field, void* Buffer) const
{
    const TRecordBuffer buffer = ActiveBuffer();
    if (!buffer)
        return false;
    const TBuf& buf = Buf(buffer);
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    // A changed value in the buffer hides the row's cell, except in dsOldValue, where the stored
    // value is wanted.
    const bool set = index < buf.Values.size() && buf.Changed[index];
    const bool oldValue = State() == dsOldValue;
    if (!set && !oldValue) {
        // The usual read: straight from the row, with no Variant between.
        const int column = buf.Data ? RecordsetIndex(Field) : -1;
        return column >= 0 && RowCellToFieldBuffer(*buf.Data, column, Field->DataType(), Buffer);
    }
    const Variant* value = set ? &buf.Values[index] : nullptr;
    Variant stored;
    if (oldValue) {
        // The value as stored, before the edit.
        const int column = RecordsetIndex(Field);
        // The stored value is read by bookmark through a clone. A new record has Row -1, so stored
        // stays empty and the field reads as Null.
        if (column >= 0 && buf.Row >= 0) {
            auto clone = FRecordset->Clone(true);
            clone->SetBookmark(buf.Row);
            stored = clone->Value(column);
        }
        value = &stored;
    }
    if (!value || value->IsNull() || value->IsEmpty())
        return false;
    if (Buffer)
        VariantToFieldBuffer(Field->DataType(), *value, Buffer);
    return true;
}

Variant TCustomADODataSet::BufferValue(TRecordBuffer Buffer, const TField* Field) const
{
    const TBuf& buf = Buf(Buffer);
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    // The same precedence as in GetFieldData, but for a buffer given by the caller and without the
    // old-value state.
    if (index < buf.Changed.size() && buf.Changed[index])
        return buf.Values[index];
    const int column = buf.Data ? RecordsetIndex(Field) : -1;
    return column >= 0 ? buf.Data->Value(column) : Null();
}

bool TCustomADODataSet::GetMemoText(const TField* Field, WideString& Text) const
{
    const TRecordBuffer buffer = ActiveBuffer();
    // False does not mean Null here; it says that the text must be read in the ordinary way. That
    // applies to old values, edited memos and cells that hold no text.
    if (!buffer || State() == dsOldValue)
        return false;
    const TBuf& buf = Buf(buffer);
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    if (!buf.Data || (index < buf.Changed.size() && buf.Changed[index]))
        return false;
    const int column = RecordsetIndex(Field);
    if (column < 0 || buf.Data->VType(column) != varOleStr)
        return false;
    // ASCII reads the same in every system code page.
    buf.Data->ReadText(column, Text);
    if (std::all_of(Text.begin(), Text.end(), [](WideChar c) { return c < 0x80; }))
        return true;
    // Other characters could change in the conversion to system bytes that an ordinary memo read
    // performs, so the text is withdrawn and the caller takes that route.
    Text.clear();
    return false;
}

void TCustomADODataSet::SetFieldData(TField* Field, const void* Buffer)
{
    // No buffer means the field is being cleared. The Null is stored with its Changed flag like
    // any value, so InternalPost writes it.
    Variant value = Null();
    if (Buffer)
        FieldBufferToVariant(Field->DataType(), Buffer, value);
    TBuf& buf = Buf(ActiveBuffer());
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    buf.Values[index] = value;
    buf.Changed[index] = true;
    // The event comes after the value is stored, so that listeners reading the field see the new
    // value.
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// ---- changes ----

bool TCustomADODataSet::GetCanModify() const { return FRecordset && FRecordset->Supports("Update"); }

void TCustomADODataSet::InternalPost()
{
    // The base class checks required fields first, so a missing value raises before the recordset
    // is touched.
    TDataSet::InternalPost();
    TBuf& buf = Buf(ActiveBuffer());
    try {
        if (State() == dsEdit)
            FRecordset->SetBookmark(buf.Row);
        else
            FRecordset->AddNew();
        // Unchanged fields are skipped, which leaves the defaults of a new row to the table.
        // Fields without a column and columns that cannot be updated are passed over too.
        for (int i = 0; i < FieldCount(); ++i) {
            const int column = RecordsetIndex(Fields()[i]);
            if (column >= 0 && buf.Changed[static_cast<std::size_t>(i)] && FRecordset->Field(column).Updatable)
                FRecordset->SetValue(column, buf.Values[static_cast<std::size_t>(i)]);
        }
        FRecordset->Update();
    } catch (...) {
        // Abandons the half-written row, so that the recordset is usable for another attempt.
        FRecordset->CancelUpdate();
        throw;
    }
    // The saved row may have moved in the sort order or fallen out of the filter. Without a
    // position, FCursor goes after the last row.
    const int position = FRecordset->AbsolutePosition();
    FCursor = position > 0 ? position - 1 : FRecordset->RecordCount();
}

void TCustomADODataSet::InternalDelete()
{
    FRecordset->SetBookmark(Buf(ActiveBuffer()).Row);
    FRecordset->Delete();
    // The next row moves into the deleted one's place, so FCursor keeps its value. After deleting
    // the last of 5 rows it drops from 4 to 3, and with no rows left it becomes -1.
    FCursor = std::min(FCursor, FRecordset->RecordCount() - 1);
}

void TCustomADODataSet::InternalRefresh() { FRecordset->Requery(); }

// ---- views, seeking and searching ----

void TCustomADODataSet::ResyncAfterViewChange()
{
    // Callers put the recordset on the current row before they change the view. If that row is
    // still visible the dataset stays on it; otherwise it goes to the first row.
    const int position = FRecordset->AbsolutePosition();
    if (position > 0) {
        FCursor = position - 1;
        Resync(0);
    } else {
        First();
    }
}

void TCustomADODataSet::SetIndexName(const WideString& Value)
{
    // On a closed dataset the name is only remembered, and OpenRecordset uses it.
    FIndexName = Value;
    if (Active()) {
        CheckBrowseMode();
        FRecordset->SetIndexName(Value);
        First();
    }
}

void TCustomADODataSet::SetSort(const WideString& Value)
{
    if (Active()) {
        CheckBrowseMode();
        // FCursor may be ahead of the active record because of buffering. It is brought back and
        // the recordset placed on that row, so that the row can be found again after sorting.
        UpdateCursorPos();
        if (FCursor >= 0 && FCursor < FRecordset->RecordCount())
            SyncRecordset();
        FRecordset->SetSort(Value);
        // Stored only after the recordset has accepted the order, so a rejected sort leaves the
        // old one in FSort.
        FSort = Value;
        ResyncAfterViewChange();
        return;
    }
    FSort = Value;
}

void TCustomADODataSet::SetFiltered(bool Value)
{
    TDataSet::SetFiltered(Value);
    if (!Active())
        return;
    CheckBrowseMode();
    // Filtered with an empty filter text shows all rows, the same as not filtered.
    if (Value && !Filter().empty())
        FRecordset->SetFilter(Filter());
    else
        FRecordset->ClearFilter();
    First();
}

void TCustomADODataSet::SetFilterText(const WideString& Value)
{
    // While the filter is not in use the text is only stored; criteria that cannot be read then
    // raise later, when the filter is applied.
    if (Active() && Filtered()) {
        CheckBrowseMode();
        if (Value.empty())
            FRecordset->ClearFilter();
        else
            FRecordset->SetFilter(Value); // raises for criteria it cannot read, keeping the old filter
        TDataSet::SetFilterText(Value);
        First();
        return;
    }
    TDataSet::SetFilterText(Value);
}

void TCustomADODataSet::FilterOnBookmarks(const std::vector<TBookmark>& Bookmarks)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<TAdoBookmark> rows;
    for (const auto& b : Bookmarks)
        rows.push_back(BookmarkRow(b));
    // The base method only sets the flag. This class's own SetFiltered would apply or clear the
    // text filter and move to the first row before the bookmarks are set.
    TDataSet::SetFiltered(true);
    FRecordset->SetFilter(rows);
    First();
}

bool TCustomADODataSet::Seek(const Variant& KeyValues, TSeekOption Option)
{
    CheckBrowseMode();
    // A single value is treated as a key of one column.
    std::vector<Variant> keys;
    if (KeyValues.IsArray())
        for (int i = KeyValues.LowBound(); i <= KeyValues.HighBound(); ++i)
            keys.push_back(KeyValues[i]);
    else
        keys.push_back(KeyValues);
    // The seek runs on a clone, so a miss leaves the dataset where it was and fires no scroll
    // events. The clone is given the index name because the keys refer to that index.
    auto probe = FRecordset->Clone(true);
    probe->SetIndexName(FRecordset->IndexName());
    if (!probe->Seek(keys, Option))
        return false;
    DoBeforeScroll();
    InternalGotoBookmark(MakeBookmark(probe->Bookmark()));
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

void TCustomADODataSet::Requery()
{
    CheckBrowseMode();
    FRecordset->Requery();
    // Sort and filter are applied again to the newly read rows before the first one is shown.
    if (!FSort.empty())
        FRecordset->SetSort(FSort);
    if (Filtered() && !Filter().empty())
        FRecordset->SetFilter(Filter());
    First();
}

void TCustomADODataSet::TakeAddedRows(const std::vector<Int64>& Keys)
{
    if (!Active())
        return;
    // As in SetSort, the recordset is first put on the current row so that the row can be kept.
    CheckBrowseMode();
    UpdateCursorPos();
    if (FCursor >= 0 && FCursor < FRecordset->RecordCount())
        SyncRecordset();
    // When the recordset cannot take in the rows by key, everything is read again, and the dataset
    // then ends on the first row.
    if (!FRecordset->TakeAddedRows(Keys)) {
        Requery();
        return;
    }
    ResyncAfterViewChange();
}

bool TCustomADODataSet::FetchNext()
{
    // False for a closed dataset or a finished fetch, so a caller can loop on the result.
    if (!FRecordset || !FRecordset->Fetching())
        return false;
    return FRecordset->FetchNext();
}

void TCustomADODataSet::Clone(TCustomADODataSet* Source, TLockType LockType)
{
    Close();
    // FCloneSource is set just for the Open below and is cleared on success and on failure. A
    // later Open therefore runs the copied command instead of cloning a source that may be gone.
    FCloneSource = Source;
    FLockType = LockType == ltUnspecified ? Source->LockType() : LockType;
    FCommandText = Source->CommandText();
    FCommandType = Source->CommandType();
    try {
        Open();
    } catch (...) {
        FCloneSource = nullptr;
        throw;
    }
    FCloneSource = nullptr;
}

std::optional<TAdoBookmark> TCustomADODataSet::FindRow(const WideString& KeyFields, const Variant& KeyValues,
                                                       TLocateOptions Options) const
{
    const std::vector<TField*> fields = GetFieldList(KeyFields);
    std::vector<int> columns;
    for (TField* f : fields)
        columns.push_back(RecordsetIndex(f));
    // Rows are tried one by one in the order of the current view, so the first match is returned
    // and the cost grows with the number of rows.
    auto clone = FRecordset->Clone(true);
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        bool match = true;
        for (std::size_t i = 0; i < fields.size() && match; ++i) {
            // A lone value serves a single field; otherwise the key is an array read from index 0,
            // in the order of KeyFields.
            const Variant& key = fields.size() == 1 && !KeyValues.IsArray() ? KeyValues : KeyValues[static_cast<int>(i)];
            const Variant value = columns[i] >= 0 ? clone->Value(columns[i]) : Null();
            const bool keyNull = key.IsNull() || key.IsEmpty(), valueNull = value.IsNull() || value.IsEmpty();
            // Null matches only Null. A field without a column, such as a calculated one, counts
            // as Null here.
            if (keyNull || valueNull) {
                match = keyNull && valueNull;
                continue;
            }
            const bool text = value.VType() == varOleStr || value.VType() == varString;
            if (text) {
                WideString v = value.AsWideString();
                const WideString k = key.AsWideString();
                // A partial key applies to the last field only. Key "Ber" cuts "Berlin" to "Ber"
                // and matches; key "Berlin" leaves "Ber" as it is and does not.
                if ((Options & loPartialKey) && i + 1 == fields.size())
                    v = v.substr(0, std::min(v.size(), k.size()));
                match = (Options & loCaseInsensitive) ? JetCompareText(v, k) == 0 : v == k;
            } else {
                match = AdoCompareValues(value, key) == 0;
            }
        }
        if (match)
            return clone->Bookmark();
    }
    return std::nullopt;
}

bool TCustomADODataSet::Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    const auto row = FindRow(KeyFields, KeyValues, Options);
    if (!row)
        return false;
    // Scroll events fire only once a row is found; a miss changes nothing.
    DoBeforeScroll();
    InternalGotoBookmark(MakeBookmark(*row));
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

Variant TCustomADODataSet::Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields)
{
    // Options 0 means whole values and exact case. The dataset's own position does not move, and
    // Null is returned when no row matches.
    const auto row = FindRow(KeyFields, KeyValues, 0);
    if (!row)
        return Null();
    auto clone = FRecordset->Clone(true);
    clone->SetBookmark(*row);
    return LookupResult(*clone, ResultFields);
}

Variant TCustomADODataSet::LookupResult(const TAdoRecordset& Row, const WideString& ResultFields)
{
    const std::vector<TField*> fields = GetFieldList(ResultFields);
    const TRecordBuffer scratch = TempBuffer();
    std::vector<Variant> values;
    // Without a scratch buffer there is no place to compute calculated fields, so only real
    // columns give a value and the rest are Null.
    if (!scratch) {
        for (TField* f : fields) {
            const int column = RecordsetIndex(f);
            values.push_back(column >= 0 ? Row.Value(column) : Null());
        }
    } else {
        TBuf& buf = Buf(scratch);
        // The scratch buffer must show the found row before GetCalcFields runs, as the
        // calculations read from it. Their results are recognised below by the Changed flags.
        ShowRow(buf, Row);
        GetCalcFields(scratch);
        for (TField* f : fields) {
            const std::size_t index = static_cast<std::size_t>(f->Index());
            const int column = RecordsetIndex(f);
            values.push_back(buf.Changed[index] ? buf.Values[index] : column >= 0 ? Row.Value(column) : Null());
        }
    }
    // One result field gives the plain value, several give an array in the order of ResultFields.
    return values.size() == 1 ? values[0] : VarArrayOf(values);
}

/*
 * Presents records held by a subclass's storage as a data set: FBookmarkList holds their handles
 * in display order and FPosition is the cursor's index into it. A rebuild takes the handles from
 * the storage, drops those the filter handler rejects and sorts the rest; GetRecord then walks the
 * list and copies a record's values into a buffer. Field reads and writes work on that buffer, and
 * InternalPost carries it back to the storage and places the handle in the list. FPosition runs
 * from -1 (before the first row) to the row count (past the last). The closing class supplies the
 * storage as heap-allocated variant arrays, which it owns and frees on closing.
 */
#include "OrvDataSet.h"

#include "OrvDB.h"
#include "OrvQVVariants.h"

#include <algorithm>
#include <cstring>

// A record buffer: the handle, the bookmark flag, one variant per field.
struct TOrvDataSet::TRecordData {
    // Not owned by the buffer: the record belongs to the storage. Null in a freshly initialised
    // buffer, since a new row gets its record when it is posted.
    TOrvRecordHandle Handle = nullptr;
    TBookmarkFlag Flag = bfCurrent;
    // Indexed by the field's Index. Edits stay in this copy until InternalPost writes them to the
    // record.
    std::vector<Variant> Values;
};

namespace {

[[noreturn]] void AssertionFailed(const WideString& Message)
{
    throw EOrvInternalError(Message);
}

} // namespace

TOrvDataSet::TOrvDataSet(TComponent* AOwner) : TDataSet(AOwner)
{
}

TOrvDataSet::~TOrvDataSet() = default;

const TClassInfo& TOrvDataSet::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvDataSet>(u"TOrvDataSet", &TDataSet::StaticClassInfo())
                                       .Property(u"Sort", TypeInfoWideString(), &TOrvDataSet::Sort, &TOrvDataSet::SetSort)
                                       .Build();
    return Info;
}

const TClassInfo* TOrvDataSet::GetFieldClass(TFieldType FieldType) const
{
    return GetOrvFieldClass(TDataSet::GetFieldClass(FieldType));
}

// ---- sort and filter settings ----------------------------------------------------------

void TOrvDataSet::SetSort(const WideString& Value)
{
    // An unchanged value costs no refresh. The field names are not checked here; a bad name shows
    // up when the list is next sorted.
    if (Value == FSort)
        return;
    FSort = Value;
    RefreshIfActive();
}

// Filter text counts as well as a handler, although ApplyFilterToBookmarkList raises an error when
// only text is set.
bool TOrvDataSet::FilterPossible() const
{
    return Filtered() && (OnFilterRecord() || !Filter().empty());
}

void TOrvDataSet::RefreshIfActive()
{
    if (Active())
        Refresh();
}

// Refreshes only when the switch makes a difference: turning Filtered on with neither a handler
// nor a text leaves the rows alone.
void TOrvDataSet::SetFiltered(bool Value)
{
    const bool before = FilterPossible();
    TDataSet::SetFiltered(Value);
    if (before != FilterPossible())
        RefreshIfActive();
}

void TOrvDataSet::SetFilterText(const WideString& Value)
{
    const bool before = FilterPossible();
    // Must be read before the inherited setter stores the value, or the two texts would compare
    // equal.
    const bool changed = Value != Filter();
    TDataSet::SetFilterText(Value);
    // The first test catches a filter that comes or goes, the second a text replaced while
    // filtering stays in effect.
    if (before != FilterPossible() || (changed && FilterPossible()))
        RefreshIfActive();
}

void TOrvDataSet::SetFilterOptions(TFilterOptions Value)
{
    const bool changed = Value != FilterOptions();
    TDataSet::SetFilterOptions(Value);
    if (changed && FilterPossible())
        RefreshIfActive();
}

void TOrvDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value)
{
    // Handlers cannot be compared: every new one counts as a change.
    const bool before = FilterPossible();
    TDataSet::SetOnFilterRecord(Value);
    // The old state counts too: removing the handler of an active filter has to bring the hidden
    // rows back.
    if (before || FilterPossible())
        RefreshIfActive();
}

// ---- opening and closing ---------------------------------------------------------------

void TOrvDataSet::InternalOpen()
{
    // Before the first row, so that the first gmNext lands on index 0. It also tells the rebuild
    // below that there is no current record to find again.
    FPosition = -1;
    InternalInitFieldDefs();
    if (DefaultFields())
        CreateFields();
    BindQuickFields();
    BindFields(true);
    // Can be checked only now, because default fields are created just above.
    if (FieldCount() > MaxDataSetFieldCount)
        AssertionFailed(u"TOrvDataSet.InternalOpen: FieldCount exceeds limits.");
    if (FieldCount() < 1)
        AssertionFailed(u"TOrvDataSet.InternalOpen: FieldCount must be greater than zero.");
    FCursorOpen = true;
    // Comes last because filtering and sorting read values by field index, and the filter's buffer
    // is sized by FieldCount.
    RebuildBookmarkList();
}

// Undoes InternalOpen. Only default fields are destroyed; fields the data set did not create
// itself stay for the next open.
void TOrvDataSet::InternalClose()
{
    FCursorOpen = false;
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    FPosition = -1;
    FBookmarkList.Clear();
}

// Refills the list and keeps the cursor on the same record by its handle, as its index may change.
// If the record is gone but the old index still exists, the cursor stays there: at index 2 of 5
// rows, losing that record leaves 4 rows and index 2.
void TOrvDataSet::RebuildBookmarkList()
{
    const int oldPosition = FPosition;
    TOrvRecordHandle current = nullptr;
    if (FPosition >= 0 && FPosition < FBookmarkList.Count())
        current = FBookmarkList.Get(FPosition);
    InternalUpdateBookmarkList(FBookmarkList, current);
    // Filtering before sorting spares the sort the rejected rows.
    ApplyFilterToBookmarkList(FBookmarkList);
    ApplySortToBookmarkList(FBookmarkList);
    if (!current)
        return;
    const int index = FBookmarkList.IndexOf(current);
    if (index >= 0) {
        FPosition = index;
    } else if (oldPosition >= FBookmarkList.Count()) {
        // The record went and the old place is past the end: start again
        // from the top (the refresh's resynchronisation follows).
        FPosition = -1;
        CursorPosChanged();
    }
}

// Runs the handler once per record, on a scratch buffer and in the temporary state dsFilter. Does
// nothing when no filter is in effect.
void TOrvDataSet::ApplyFilterToBookmarkList(TOrvList& List)
{
    if (!FilterPossible())
        return;
    if (!OnFilterRecord())
        throw EOrvGeneralError(u"TOrvDataSet.Filter property is not supported yet.");
    TRecordBuffer buffer = AllocRecordBuffer();
    const TDataSetState old = SetTempState(dsFilter);
    SetFilterBuffer(buffer);
    // Shared by the normal and the failing path: a handler that throws must not leave the data set
    // in dsFilter or with a filter buffer that has been freed.
    const auto finish = [&] {
        SetFilterBuffer(nullptr);
        RestoreState(old);
        FreeRecordBuffer(buffer);
    };
    try {
        TOrvList passed;
        for (int i = 0; i < List.Count(); ++i) {
            TRecordData& data = Data(buffer);
            data.Handle = List.Get(i);
            data.Flag = bfCurrent;
            for (int f = 0; f < FieldCount(); ++f)
                GetFieldValue(data.Handle, f, data.Values[static_cast<std::size_t>(f)]);
            // Follows the loading of the stored values, from which calculated fields may be
            // derived.
            GetCalcFields(buffer);
            bool accept = false;
            OnFilterRecord()(this, accept);
            if (accept)
                passed.Add(data.Handle);
        }
        // The list is replaced only after the last record, so an exception on the way leaves it as
        // it was.
        List.Assign(&passed);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// The indexes follow the order of the names in Sort: the first is the main sort field, the later
// ones break ties.
std::vector<int> TOrvDataSet::SortFieldIndexes() const
{
    std::vector<int> indexes;
    for (const TField* field : GetFieldList(FSort))
        indexes.push_back(field->Index());
    return indexes;
}

void TOrvDataSet::ApplySortToBookmarkList(TOrvList& List)
{
    if (FSort.empty())
        return;
    std::vector<int> fields;
    try {
        fields = SortFieldIndexes();
    } catch (...) {
        // Drops the unusable sort before passing the error on, so that the next rebuild does not
        // fail on the same names.
        FSort.clear();
        throw;
    }
    // The comparison reads this data set only, so sorts of different data
    // sets need no lock between them.
    Variant a;
    // Both variants live outside the lambda and are reused by every comparison.
    Variant b;
    const auto less = [&](void* left, void* right) {
        for (const int field : fields) {
            GetFieldValue(left, field, a);
            GetFieldValue(right, field, b);
            if (const int result = CompareVariants(a, b, dcoCaseInsensitive))
                return result < 0;
        }
        return false;
    };
    // Records with equal sort values keep their stored order.
    std::stable_sort(List.List(), List.List() + List.Count(), less);
}

// ---- record buffers --------------------------------------------------------------------

TRecordBuffer TOrvDataSet::AllocRecordBuffer()
{
    // One Null per field, so that any field index is valid in Values. The fields must exist before
    // a buffer is allocated.
    auto* data = new TRecordData;
    data->Values.assign(static_cast<std::size_t>(FieldCount()), Null());
    return reinterpret_cast<TRecordBuffer>(data);
}

// Frees the copy only; the record behind the handle stays in the storage.
void TOrvDataSet::FreeRecordBuffer(TRecordBuffer& Buffer)
{
    delete reinterpret_cast<TRecordData*>(Buffer);
    Buffer = nullptr;
}

void TOrvDataSet::InternalInitRecord(TRecordBuffer Buffer)
{
    TRecordData& data = Data(Buffer);
    data.Handle = nullptr;
    data.Flag = bfCurrent;
    data.Values.assign(static_cast<std::size_t>(FieldCount()), Null());
}

// Moves FPosition as GetMode asks and loads that row. An empty list gives grEOF in every mode,
// gmPrior included.
TGetResult TOrvDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
    const int count = FBookmarkList.Count();
    TGetResult result = grOK;
    if (count == 0) {
        FPosition = -1;
        result = grEOF;
    } else {
        switch (GetMode) {
        case gmCurrent:
            if (FPosition < 0 || FPosition >= count)
                result = grError;
            break;
        case gmNext:
            if (FPosition < count - 1) {
                ++FPosition;
            } else {
                // Parks the cursor one past the last row, so that a following gmPrior returns to
                // it. With 4 rows, gmNext from 3 gives 4 and grEOF, then gmPrior gives 3.
                FPosition = count;
                result = grEOF;
            }
            break;
        case gmPrior:
            if (FPosition >= 1) {
                --FPosition;
            } else {
                FPosition = -1;
                result = grBOF;
            }
            break;
        }
    }
    if (result != grOK) {
        // A failed read still leaves a blank buffer, not the values of an earlier row. Only
        // grError can raise, and only with DoCheck; reaching either end is normal.
        InternalInitRecord(Buffer);
        if (result == grError && DoCheck)
            DatabaseError(u"Internal Error: TOrvDataSet.InternalGetRecord has no current record.");
        return result;
    }
    TRecordData& data = Data(Buffer);
    data.Handle = FBookmarkList.Get(FPosition);
    data.Flag = bfCurrent;
    for (int f = 0; f < FieldCount(); ++f)
        GetFieldValue(data.Handle, f, data.Values[static_cast<std::size_t>(f)]);
    return grOK;
}

// Returns false for a null value and leaves Buffer untouched. A null Buffer asks only whether
// there is a value.
bool TOrvDataSet::GetFieldData(const TField* Field, void* Buffer) const
{
    const TRecordBuffer buffer = ActiveBuffer();
    ForceAssigned(buffer, u"ActiveBuffer");
    const Variant& value = Data(buffer).Values[static_cast<std::size_t>(Field->Index())];
    if (value.IsNull() || value.IsEmpty())
        return false;
    if (Buffer && !VariantToFieldBuffer(Field->DataType(), value, Buffer))
        DatabaseError(u"Internal Error: VarToBuffer() encountered unexpected field type.");
    return true;
}

void TOrvDataSet::SetFieldData(TField* Field, const void* Buffer)
{
    const TRecordBuffer buffer = ActiveBuffer();
    ForceAssigned(buffer, u"ActiveBuffer");
    // Stays Null when Buffer is null, which is how a field is cleared.
    Variant value = Null();
    if (Buffer && !FieldBufferToVariant(Field->DataType(), Buffer, value))
        DatabaseError(u"Internal Error: BufferToVar() encountered unexpected field type.");
    Data(buffer).Values[static_cast<std::size_t>(Field->Index())] = std::move(value);
    // Sent after the value is stored, so that listeners reading the field see the new one.
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// ---- bookmarks and position --------------------------------------------------------------

TBookmark TOrvDataSet::GetBookmarkData(TRecordBuffer Buffer) const
{
    // The bookmark is the handle's raw bytes, not a row number, so it still names its record after
    // a re-sort.
    TBookmark bookmark(sizeof(TOrvRecordHandle), '\0');
    std::memcpy(bookmark.data(), &Data(Buffer).Handle, sizeof(TOrvRecordHandle));
    return bookmark;
}

void TOrvDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Bookmark)
{
    Data(Buffer).Handle = HandleOf(Bookmark);
}

TBookmarkFlag TOrvDataSet::GetBookmarkFlag(TRecordBuffer Buffer) const
{
    return Data(Buffer).Flag;
}

void TOrvDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Flag)
{
    Data(Buffer).Flag = Flag;
}

// A bookmark of the wrong size, an empty one included, gives a null handle. The bytes are copied
// because they need not be aligned for a pointer.
TOrvRecordHandle TOrvDataSet::HandleOf(const TBookmark& Bookmark) const
{
    TOrvRecordHandle handle = nullptr;
    if (Bookmark.size() == sizeof handle)
        std::memcpy(&handle, Bookmark.data(), sizeof handle);
    return handle;
}

void TOrvDataSet::InternalGotoBookmark(const TBookmark& Bookmark)
{
    const TOrvRecordHandle handle = HandleOf(Bookmark);
    // Neighbours of the position first: buffers are mostly put back on the
    // record next to the cursor.
    for (int index = FPosition - 1; index <= FPosition + 1; ++index)
        if (index >= 0 && index < FBookmarkList.Count() && FBookmarkList.Get(index) == handle) {
            FPosition = index;
            return;
        }
    // The full search is linear. A null handle skips it and ends in the error below.
    const int index = handle ? FBookmarkList.IndexOf(handle) : -1;
    if (index < 0)
        DatabaseError(u"Bookmark not found.");
    FPosition = index;
}

void TOrvDataSet::InternalSetToRecord(TRecordBuffer Buffer)
{
    InternalGotoBookmark(GetBookmarkData(Buffer));
}

bool TOrvDataSet::BookmarkValid(const TBookmark& Value) const
{
    const TOrvRecordHandle handle = HandleOf(Value);
    return handle && FBookmarkList.IndexOf(handle) >= 0;
}

// Compares places in the current list, not handles, so the result can change with the sort.
// Bookmarks of rows 1 and 3 give -1.
int TOrvDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const
{
    const int index1 = FBookmarkList.IndexOf(HandleOf(Bookmark1));
    const int index2 = FBookmarkList.IndexOf(HandleOf(Bookmark2));
    return index1 < index2 ? -1 : index1 > index2 ? 1 : 0;
}

// Clamps the cursor to a real row: with 4 rows, 4 becomes 3 and -1 becomes 0. The lower bound is
// applied last, so an empty list ends at 0, where a first record can be inserted.
void TOrvDataSet::SnapRecordPosition(bool RequireRecords)
{
    const int count = FBookmarkList.Count();
    if (RequireRecords && count == 0)
        DatabaseError(u"Internal Error: SnapRecordPosition() required a record count.");
    if (FPosition > count - 1)
        FPosition = count - 1;
    if (FPosition < 0)
        FPosition = 0;
}

// Counts from 1; a cursor before the first row gives 0.
int TOrvDataSet::GetRecNo() const
{
    const_cast<TOrvDataSet*>(this)->UpdateCursorPos();
    return FPosition + 1;
}

// Numbers out of range go to the nearest row: 10 in a list of 4 selects the last one.
void TOrvDataSet::SetRecNo(int Value)
{
    CheckBrowseMode();
    FPosition = Value - 1;
    SnapRecordPosition(false);
    Resync(0);
}

// ---- editing -------------------------------------------------------------------------------

void TOrvDataSet::InternalPost()
{
    TDataSet::InternalPost();
    const bool inserting = State() == dsInsert;
    TOrvRecordHandle handle;
    if (inserting) {
        SnapRecordPosition(false);
        // Adds the record to the storage only; its handle enters the list at the end of this
        // method.
        handle = CreateRecord();
    } else {
        SnapRecordPosition(true);
        handle = FBookmarkList.Get(FPosition);
    }
    const TRecordData& data = Data(ActiveBuffer());
    for (int f = 0; f < FieldCount(); ++f)
        SetFieldValue(handle, f, data.Values[static_cast<std::size_t>(f)]);
    // The record must leave the list before the search below: its key may have changed, and a
    // binary search needs the remaining entries in order.
    if (!inserting)
        FBookmarkList.Delete(FPosition);
    int index = 0;
    if (!FSort.empty()) {
        const std::vector<int> fields = SortFieldIndexes();
        Variant key;
        if (fields.size() == 1) {
            key = data.Values[static_cast<std::size_t>(fields[0])];
        } else {
            // CompareWithKey expects a plain value for one field and an array for several.
            key = VarArrayCreate(0, static_cast<int>(fields.size()) - 1);
            for (std::size_t i = 0; i < fields.size(); ++i)
                key[static_cast<int>(i)] = data.Values[static_cast<std::size_t>(fields[i])];
        }
        // The result is ignored, as only the insertion place matters. Among equal keys the record
        // goes first: posting 20 into 10, 20, 30 gives index 1.
        QuickFind(key, index, true, dcoCaseInsensitive);
    } else {
        // Without a sort, an edited record returns to its old place, and a new one goes before the
        // current row, or to the end when its buffer is flagged bfEOF.
        index = data.Flag == bfEOF ? FBookmarkList.Count() : std::min(FPosition, FBookmarkList.Count());
    }
    FBookmarkList.Insert(index, handle);
    FPosition = index;
}

void TOrvDataSet::InternalDelete()
{
    SnapRecordPosition(true);
    const TOrvRecordHandle handle = FBookmarkList.Get(FPosition);
    FreeRecord(handle);
    FBookmarkList.Delete(FPosition);
    if (FBookmarkList.Count() > 0) {
        // The cursor stays on the row that moved up, or on the new last one: deleting index 3 of 4
        // gives 2.
        SnapRecordPosition(true);
    } else {
        FPosition = -1;
        CursorPosChanged();
    }
}

void TOrvDataSet::InternalCancel()
{
    if (State() == dsInsert && FBookmarkList.Count() == 0)
        CursorPosChanged();
}

// ---- searching ------------------------------------------------------------------------------

int TOrvDataSet::CompareWithKey(TOrvRecordHandle Handle, const std::vector<int>& Fields, const Variant& Key,
                                TDbCompareOptions Options) const
{
    Variant value;
    if (Fields.size() == 1 && !Key.IsArray()) {
        GetFieldValue(Handle, Fields[0], value);
        return CompareVariants(value, Key, Options);
    }
    // The first differing field decides. Key elements are counted from the array's lower bound,
    // which need not be 0.
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        GetFieldValue(Handle, Fields[i], value);
        if (const int result = CompareVariants(value, Key[Key.LowBound() + static_cast<int>(i)], Options))
            return result;
    }
    return 0;
}

// Binary search over the sorted list. Index receives the match or, when there is none, the place
// where the key belongs: 25 in 10, 20, 30 gives 2 and false. With FindFirst the search goes on
// leftwards after a match; without it any equal row will do.
bool TOrvDataSet::QuickFind(const Variant& Key, int& Index, bool FindFirst, TDbCompareOptions CompareOptions)
{
    if (FSort.empty())
        AssertionFailed(u"QuickFind requires Sort fields.");
    const std::vector<int> fields = SortFieldIndexes();
    bool found = false;
    int lo = 0;
    int hi = FBookmarkList.Count() - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int result = CompareWithKey(FBookmarkList.Get(mid), fields, Key, CompareOptions);
        if (result < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (result == 0) {
                found = true;
                if (!FindFirst) {
                    lo = mid;
                    break;
                }
            }
        }
    }
    Index = lo;
    return found;
}

// Returns an index into the bookmark list, so rows the filter has removed are not found, or -1.
int TOrvDataSet::LocateRecord(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    // Stands outside the try, so that its errors reach the caller instead of counting as no match.
    CheckBrowseMode();
    try {
        const std::vector<TField*> keys = GetFieldList(KeyFields);
        // The binary search fits only when the key fields are the sort fields in the same order;
        // otherwise the rows are scanned and the first match wins.
        if (!FSort.empty() && GetFieldList(FSort) == keys) {
            int index = -1;
            return QuickFind(KeyValues, index, true, Options) ? index : -1;
        }
        Variant value;
        for (int i = 0; i < FBookmarkList.Count(); ++i) {
            bool match = true;
            for (std::size_t k = 0; k < keys.size() && match; ++k) {
                GetFieldValue(FBookmarkList.Get(i), keys[k]->Index(), value);
                const Variant& key = keys.size() == 1 ? KeyValues : KeyValues[KeyValues.LowBound() + static_cast<int>(k)];
                match = VariantsEqual(value, key, Options);
            }
            if (match)
                return i;
        }
        return -1;
    } catch (const Exception&) {
        return -1;
    }
}

// The cursor and the scroll events are touched only after a match, so a failed search leaves the
// current row in place.
bool TOrvDataSet::Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    const int index = LocateRecord(KeyFields, KeyValues, Options);
    if (index < 0)
        return false;
    DoBeforeScroll();
    FPosition = index;
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

// Reads the found record straight from the storage without moving FPosition. Gives Null without a
// match, a plain value for one result field and a zero-based array for several.
Variant TOrvDataSet::Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields)
{
    const int index = LocateRecord(KeyFields, KeyValues, 0);
    if (index < 0)
        return Null();
    const TOrvRecordHandle handle = FBookmarkList.Get(index);
    const std::vector<TField*> fields = GetFieldList(ResultFields);
    Variant value;
    if (fields.size() == 1) {
        GetFieldValue(handle, fields[0]->Index(), value);
        return value;
    }
    Variant values = VarArrayCreate(0, static_cast<int>(fields.size()) - 1);
    for (std::size_t i = 0; i < fields.size(); ++i)
        GetFieldValue(handle, fields[i]->Index(), values[static_cast<int>(i)]);
    return values;
}

// ---- records as arrays of variants ----------------------------------------------------------

TOrvVarArrayDataSet::~TOrvVarArrayDataSet()
{
    // Closed here and not left to the base destructor, because by then this class's overrides no
    // longer apply.
    Close();
    FreeAllRecords();
}

const TClassInfo& TOrvVarArrayDataSet::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvVarArrayDataSet>(u"TOrvVarArrayDataSet", &TOrvDataSet::StaticClassInfo()).Build();
    return Info;
}

// Lists the records in the order they were created, which is the order shown without a sort.
void TOrvVarArrayDataSet::InternalUpdateBookmarkList(TOrvList& List, TOrvRecordHandle)
{
    List.Clear();
    List.SetCapacity(static_cast<int>(FRecords.size()));
    for (TRecord* record : FRecords)
        List.Add(record);
}

// A record may be shorter than the field list; the missing values read as Null.
void TOrvVarArrayDataSet::GetFieldValue(TOrvRecordHandle Handle, int FieldIndex, Variant& Value) const
{
    const TRecord& record = *static_cast<const TRecord*>(Handle);
    Value = static_cast<std::size_t>(FieldIndex) < record.size() ? record[static_cast<std::size_t>(FieldIndex)] : Null();
}

void TOrvVarArrayDataSet::SetFieldValue(TOrvRecordHandle Handle, int FieldIndex, const Variant& Value)
{
    TRecord& record = *static_cast<TRecord*>(Handle);
    // Grows a short record, filling the gap with Null: writing index 4 of a record with 2 values
    // leaves 2 and 3 Null.
    if (static_cast<std::size_t>(FieldIndex) >= record.size())
        record.resize(static_cast<std::size_t>(FieldIndex) + 1, Null());
    record[static_cast<std::size_t>(FieldIndex)] = Value;
}

void TOrvVarArrayDataSet::FreeRecord(TOrvRecordHandle Handle)
{
    auto* record = static_cast<TRecord*>(Handle);
    // Taken out of the storage before deletion, so that FRecords keeps no dangling pointer for a
    // later rebuild or FreeAllRecords.
    std::erase(FRecords, record);
    delete record;
}

TOrvRecordHandle TOrvVarArrayDataSet::CreateRecord()
{
    auto* record = new TRecord(static_cast<std::size_t>(FieldCount()), Null());
    FRecords.push_back(record);
    return record;
}

// Closing discards the data. The base goes first, as it clears the bookmark list that points to
// these records.
void TOrvVarArrayDataSet::InternalClose()
{
    TOrvDataSet::InternalClose();
    FreeAllRecords();
}

void TOrvVarArrayDataSet::FreeAllRecords()
{
    for (TRecord* record : FRecords)
        delete record;
    // Makes a second call harmless, as when the destructor calls this after Close.
    FRecords.clear();
}

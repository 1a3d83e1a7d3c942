/*
 * Keeps a window of record buffers over a cursor that a descendant moves, and runs browsing,
 * editing, inserting and posting on it. FRecordCount buffers are filled, FActiveRecord is the one
 * the fields see, and FCurrentRecord is the one the cursor stands on, or -1 when that is not
 * known. Moves fetch through GetNextRecord and GetPriorRecord; posts, cancels and deletes call the
 * descendant's internal step and then Resync, which rebuilds the window. Changes reach the data
 * sources through DataEvent, mostly muted while FDisableCount is above zero. CheckBrowseMode
 * settles a pending edit before a move or a new record.
 */
#include "DBDataSet.h"

#include "DBLinks.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

// Types match when they belong to one family. An ftAutoInc definition accepts an ftInteger field,
// since both map to ftInteger, but ftWideString and ftString stay apart.
bool CompatibleTypes(TFieldType Def, TFieldType Field)
{
    const auto family = [](TFieldType Type) {
        switch (Type) {
        case ftFixedChar: return ftString;
        case ftAutoInc: return ftInteger;
        case ftCurrency: return ftFloat;
        default: return Type;
        }
    };
    return family(Def) == family(Field);
}

} // namespace

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), FFields(new TFields(this)), FFieldDefs(new TFieldDefs(this))
{
}

TDataSet::~TDataSet()
{
    // A descendant closes the data set in its own destructor: from here on
    // the descendant's steps are gone, so nothing below may reach them.
    Destroying();
    FState = dsInactive;
    // Detaching a source takes it out of FDataSources through RemoveDataSource, so the loop looks
    // at the last entry afresh each time instead of iterating over a list that shrinks.
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
    FFields->Clear();
    delete FFields;
    delete FFieldDefs;
}

void TDataSet::BeforeDestruction()
{
    // Marking the component first makes the close below skip BeforeClose and AfterClose, so no
    // handler runs on an object that is going away.
    Destroying();
    if (Active())
        Close();
    TComponent::BeforeDestruction();
}

const TClassInfo& TDataSet::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDataSet>(u"TDataSet", &TComponent::StaticClassInfo())
            .Property(u"Active", TypeInfoBoolean(), &TDataSet::Active, &TDataSet::SetActive)
            .Default(0)
            .Property(u"AutoCalcFields", TypeInfoBoolean(), &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
            .Default(1)
            .Property(u"Filter", TypeInfoWideString(), &TDataSet::Filter, &TDataSet::SetFilterText)
            .Property(u"Filtered", TypeInfoBoolean(), &TDataSet::Filtered, &TDataSet::SetFiltered)
            .Default(0)
            .Event(u"BeforeOpen", &TDataSet::BeforeOpen)
            .Event(u"AfterOpen", &TDataSet::AfterOpen)
            .Event(u"BeforeClose", &TDataSet::BeforeClose)
            .Event(u"AfterClose", &TDataSet::AfterClose)
            .Event(u"BeforeInsert", &TDataSet::BeforeInsert)
            .Event(u"AfterInsert", &TDataSet::AfterInsert)
            .Event(u"BeforeEdit", &TDataSet::BeforeEdit)
            .Event(u"AfterEdit", &TDataSet::AfterEdit)
            .Event(u"BeforePost", &TDataSet::BeforePost)
            .Event(u"AfterPost", &TDataSet::AfterPost)
            .Event(u"BeforeCancel", &TDataSet::BeforeCancel)
            .Event(u"AfterCancel", &TDataSet::AfterCancel)
            .Event(u"BeforeDelete", &TDataSet::BeforeDelete)
            .Event(u"AfterDelete", &TDataSet::AfterDelete)
            .Event(u"BeforeScroll", &TDataSet::BeforeScroll)
            .Event(u"AfterScroll", &TDataSet::AfterScroll)
            .Event(u"OnCalcFields", &TDataSet::OnCalcFields)
            .Event(u"OnNewRecord", &TDataSet::OnNewRecord)
            .Event(u"OnEditError", &TDataSet::OnEditError)
            .Event(u"OnPostError", &TDataSet::OnPostError)
            .Event(u"OnDeleteError", &TDataSet::OnDeleteError)
            .Build();
    return Info;
}

// ---- opening and closing ------------------------------------------------------------------

void TDataSet::SetActive(bool Value)
{
    // While the form is being read, fields and other properties may still be to come. The wish is
    // kept, and Loaded opens the data set once everything is there.
    if (ComponentState() & csLoading) {
        FStreamedActive = Value;
        return;
    }
    if (Active() == Value)
        return;
    if (Value) {
        DoBeforeOpen();
        try {
            OpenCursor();
        } catch (...) {
            // With FInternalOpenComplete false, OpenCursorComplete takes its closing branch and
            // undoes the half-made opening. An error from that clean-up is dropped so that the
            // caller gets the one that caused it.
            if (FState != dsOpening) {
                FInternalOpenComplete = false;
                try {
                    OpenCursorComplete();
                } catch (...) {
                }
            }
            throw;
        }
        // A state of dsOpening means that a descendant has put off the opening; OpenCursorComplete
        // then does it when it is called later.
        if (FState != dsOpening)
            OpenCursorComplete();
    } else {
        const bool destroying = (ComponentState() & csDestroying) != 0;
        if (!destroying)
            DoBeforeClose();
        // The state goes first, so the data sources learn of the closing before the buffers are
        // freed.
        SetState(dsInactive);
        CloseCursor();
        if (!destroying)
            DoAfterClose();
    }
}

void TDataSet::OpenCursor()
{
    if (FState != dsOpening)
        DoInternalOpen();
}

void TDataSet::DoInternalOpen()
{
    // Must be read before InternalOpen, which may create fields. True means that the data set had
    // none of its own.
    FDefaultFields = FieldCount() == 0;
    InternalOpen();
    FInternalOpenComplete = true;
    // Sizes the window for the attached links and, with the cursor open, fetches the first
    // records.
    UpdateBufferCount();
    // Fetching a first record cleared the flag in ActivateBuffers, but a newly opened data set
    // stands at its beginning.
    FBOF = true;
}

void TDataSet::OpenCursorComplete()
{
    try {
        if (FState == dsOpening)
            DoInternalOpen();
    } catch (...) {
        FInternalOpenComplete = false;
        SetState(dsInactive);
        try {
            CloseCursor();
        } catch (...) {
        }
        throw;
    }
    // The flag is false here when SetActive calls after a failed opening; everything is then
    // closed again.
    if (FInternalOpenComplete) {
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        SetState(dsInactive);
        CloseCursor();
    }
}

void TDataSet::CloseCursor()
{
    FInternalOpenComplete = false;
    // Emptying the window first lets SetBufferCount(0) keep nothing and free every buffer. This
    // happens before InternalClose, while the descendant's cursor is still there.
    ClearBuffers();
    SetBufferCount(0);
    FCalcBuffer = nullptr;
    InternalClose();
}

void TDataSet::Loaded()
{
    TComponent::Loaded();
    if (FStreamedActive)
        SetActive(true);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        DatabaseError(u"Cannot perform this operation on a closed dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const
{
    if (Active())
        DatabaseError(u"Cannot perform this operation on an open dataset", const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify()
{
    if (!CanModify())
        DatabaseError(u"Cannot modify a read-only dataset", this);
}

// ---- fields ---------------------------------------------------------------------------------

void TDataSet::InitFieldDefs()
{
    InternalInitFieldDefs();
    FFieldDefs->SetUpdated(true);
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        TFieldDef* def = FFieldDefs->Items(i);
        // Fields that exist under the name are left alone, so the user's own fields are kept and a
        // second run adds no duplicates.
        if (def->DataType() != ftUnknown && !FindField(def->Name()))
            def->CreateField(this);
    }
}

void TDataSet::BindFields(bool Binding)
{
    // Works out afresh whether any field is calculated or looked up; GetCalcFields does nothing
    // while this is false. Unbinding leaves it false and sets all field numbers to 0.
    FHasCalcFields = false;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = FFields->Fields(i);
        if (!Binding) {
            field->FFieldNo = 0;
            continue;
        }
        if (field->FieldKind() == fkData) {
            const TFieldDef* def = FFieldDefs->Find(field->FieldName());
            if (!CompatibleTypes(def->DataType(), field->DataType()))
                DatabaseErrorFmt(u"Type mismatch for field '%s', expecting: %s actual: %s",
                                 {field->DisplayName(), FieldTypeName(field->DataType()), FieldTypeName(def->DataType())},
                                 this);
            // Data fields take the number of their definition. Calculated and lookup fields get 0
            // below, as they have no column in the record.
            field->FFieldNo = def->FieldNo();
            continue;
        }
        field->FFieldNo = 0;
        FHasCalcFields = true;
        if (field->FieldKind() == fkLookup) {
            if (!field->LookupDataSet() || field->KeyFields().empty() || field->LookupKeyFields().empty() ||
                field->LookupResultField().empty())
                DatabaseErrorFmt(u"Lookup information for field '%s' is incomplete", {field->DisplayName()}, this);
            // The list is thrown away: the call looks up each key field now, at binding, and not
            // first when a record is calculated.
            GetFieldList(field->KeyFields());
        }
    }
}

void TDataSet::DestroyFields()
{
    FFields->Clear();
}

void TDataSet::FieldAdded(TField* Field)
{
    FFields->Add(Field);
}

void TDataSet::FieldRemoved(TField* Field)
{
    FFields->Remove(Field);
}

const TClassInfo* TDataSet::GetFieldClass(TFieldType FieldType) const
{
    return DefaultFieldClass(FieldType);
}

std::vector<TField*> TDataSet::GetFieldList(const WideString& FieldNames) const
{
    std::vector<TField*> fields;
    std::size_t start = 0;
    // Splits at semicolons, trims each name and skips empty ones. "A; B;" gives A and B: the last
    // round starts at 5, the length of the text, finds an empty name, and 6 then ends the loop.
    while (start <= FieldNames.size()) {
        std::size_t end = FieldNames.find(u';', start);
        if (end == WideString::npos)
            end = FieldNames.size();
        const WideString name = Trim(FieldNames.substr(start, end - start));
        if (!name.empty())
            fields.push_back(FieldByName(name));
        start = end + 1;
    }
    return fields;
}

Variant TDataSet::FieldValues(const WideString& FieldNames) const
{
    const std::vector<TField*> fields = GetFieldList(FieldNames);
    // One field gives its plain value; several give an array counted from 0 in the order of the
    // names. SetFieldValues takes the same two shapes.
    if (fields.size() == 1)
        return fields[0]->GetAsVariant();
    Variant values = VarArrayCreate(0, static_cast<int>(fields.size()) - 1);
    for (std::size_t i = 0; i < fields.size(); ++i)
        values[static_cast<int>(i)] = fields[i]->GetAsVariant();
    return values;
}

void TDataSet::SetFieldValues(const WideString& FieldNames, const Variant& Value)
{
    const std::vector<TField*> fields = GetFieldList(FieldNames);
    if (fields.size() == 1 && !Value.IsArray()) {
        fields[0]->SetAsVariant(Value);
        return;
    }
    // An array may start at another bound than 0, so elements are counted from its low bound. A
    // one-element array for a single field also comes here.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(Value[Value.LowBound() + static_cast<int>(i)]);
}

void TDataSet::CheckRequiredFields()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = FFields->Fields(i);
        // Read-only fields are passed over, because the user could not fill them in. The focus
        // moves to the first field found empty before the error is raised.
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
            field->FocusControl();
            DatabaseErrorFmt(u"Field '%s' must have a value", {field->DisplayName()});
        }
    }
}

Variant TDataSet::GetStateFieldValue(TDataSetState State, const TField* Field) const
{
    // What a field reads depends on FState, so the state is switched for this one read and put
    // back on success and on error. The cast is needed because the switch is a change, though one
    // the caller does not see.
    TDataSet* self = const_cast<TDataSet*>(this);
    const TDataSetState old = self->SetTempState(State);
    Variant value;
    try {
        value = Field->GetAsVariant();
    } catch (...) {
        self->RestoreState(old);
        throw;
    }
    self->RestoreState(old);
    return value;
}

// ---- calculated fields ----------------------------------------------------------------

void TDataSet::ClearCalcFields(TRecordBuffer)
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = FFields->Fields(i);
        if (field->FieldKind() != fkData)
            field->Clear();
    }
}

void TDataSet::CalcLookupFields()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = FFields->Fields(i);
        // When the lookup data set is closed or absent, the field keeps the empty value that
        // ClearCalcFields gave it.
        if (field->FieldKind() != fkLookup || !field->LookupDataSet() || !field->LookupDataSet()->Active())
            continue;
        const Variant keys = FieldValues(field->KeyFields());
        field->SetAsVariant(field->LookupDataSet()->Lookup(field->LookupKeyFields(), keys, field->LookupResultField()));
    }
}

void TDataSet::GetCalcFields(TRecordBuffer Buffer)
{
    if (!FHasCalcFields || !Buffer)
        return;
    // In dsCalcFields ActiveBuffer answers FCalcBuffer, so the fields read and write Buffer even
    // when it is not the active record. The previous buffer and state are saved because
    // calculations can nest.
    const TRecordBuffer saved = FCalcBuffer;
    const TDataSetState old = SetTempState(dsCalcFields);
    FCalcBuffer = Buffer;
    try {
        // Clearing comes first because the buffer may hold values of the record that used it
        // before. Lookups come before OnCalcFields so that the handler can use their results.
        ClearCalcFields(Buffer);
        CalcLookupFields();
        DoOnCalcFields();
    } catch (...) {
        FCalcBuffer = saved;
        RestoreState(old);
        throw;
    }
    FCalcBuffer = saved;
    RestoreState(old);
}

// ---- state and data events ----------------------------------------------------------------

void TDataSet::SetState(TDataSetState Value)
{
    if (FState != Value) {
        FState = Value;
        // A new state starts unmodified. Setting the state it already has changes nothing and
        // tells no one.
        FModified = false;
        DataEvent(deUpdateState, 0);
    }
}

TDataSetState TDataSet::SetTempState(TDataSetState Value)
{
    const TDataSetState old = FState;
    FState = Value;
    // Counts up directly instead of calling DisableControls, so a short switch of state records
    // nothing and sends no event when RestoreState ends it. Each call needs its RestoreState, or
    // the controls stay muted.
    ++FDisableCount;
    return old;
}

void TDataSet::RestoreState(TDataSetState Value)
{
    FState = Value;
    --FDisableCount;
}

void TDataSet::DisableControls()
{
    // Only the outermost call records the state; nested calls just count.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        // A state set through SetState while disabled was already passed on and copied to
        // FDisableState, so it is not told twice. Closing and reopening in between, for example,
        // leaves both at dsBrowse, and only the single refresh below is sent.
        if (FDisableState != FState)
            DataEvent(deUpdateState, 0);
        if (FDisableState != dsInactive && FState != dsInactive)
            DataEvent(FEnableEvent, 0);
    }
}

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    bool notify = !ControlsDisabled();
    switch (Event) {
    case deFieldChange: {
        // In these states a field is being calculated, filtered or read for its old value, so
        // nothing here is an edit. Returning also keeps GetCalcFields from calling itself through
        // the fields it sets.
        if (FState == dsCalcFields || FState == dsFilter || FState == dsOldValue)
            return;
        TField* field = reinterpret_cast<TField*>(Info);
        if (field->FieldKind() == fkData)
            SetModified(true);
        field->Change();
        // Recalculates the active record at once, so calculated fields follow the field just
        // changed.
        if (FState != dsSetKey && FAutoCalcFields && FHasCalcFields)
            GetCalcFields(FBuffers[FActiveRecord]);
        break;
    }
    case deLayoutChange:
        // The muted layout change is remembered and replaces the plain data-set change that
        // EnableControls sends.
        if (ControlsDisabled())
            FEnableEvent = deLayoutChange;
        break;
    case deUpdateState:
        // State changes get through even while controls are disabled, but as deDisabledStateChange
        // with 1 for open or 0 for closed.
        if (ControlsDisabled()) {
            Event = deDisabledStateChange;
            Info = FState != dsInactive;
            notify = true;
            FDisableState = FState;
        }
        break;
    default: break;
    }
    if (!notify)
        return;
    // Works on a copy, because a source may attach or detach itself in answer to the event.
    const std::vector<TDataSource*> sources = FDataSources;
    for (TDataSource* source : sources)
        source->DataEvent(Event, Info);
}

void TDataSet::AddDataSource(TDataSource* DataSource)
{
    FDataSources.push_back(DataSource);
    // The links of the new source may want a larger window; after a removal it may shrink again.
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource)
{
    std::erase(FDataSources, DataSource);
    UpdateBufferCount();
}

// ---- buffers ------------------------------------------------------------------------------

TRecordBuffer TDataSet::ActiveBuffer() const
{
    switch (FState) {
    case dsCalcFields: return FCalcBuffer;
    case dsFilter: return FFilterBuffer;
    default: return FBuffers.empty() ? nullptr : FBuffers[FActiveRecord];
    }
}

void TDataSet::UpdateBufferCount()
{
    if ((ComponentState() & csDestroying) || !IsCursorOpen())
        return;
    // The largest wish among the links wins, with at least one buffer for a data set without
    // links. Links asking for 4 and 10 give 10.
    int count = 1;
    for (TDataSource* source : FDataSources)
        for (TDataLink* link : source->FDataLinks)
            count = std::max(count, link->FBufferCount);
    SetBufferCount(count);
}

void TDataSet::SetBufferCount(int Value)
{
    if (Value == FBufferCount && FBuffers.size() == static_cast<std::size_t>(Value == 0 ? 0 : Value + 1))
        return;
    // The records kept are a run of at most Value buffers that holds the active one.
    int first = 0;
    // Shrinking drops rows from the top only as far as the active record needs. With 10 records,
    // row 7 active and room for 4, first is 7 - 4 + 1 = 4: rows 4 to 7 stay and the active row
    // becomes 3.
    if (FRecordCount > Value)
        first = std::max(0, FActiveRecord - Value + 1);
    const int kept = Value == 0 ? 0 : std::min(FRecordCount - first, Value);
    std::vector<TRecordBuffer> buffers(FBuffers.begin() + first, FBuffers.begin() + first + kept);
    std::vector<TRecordBuffer> spare;
    for (std::size_t i = 0; i < FBuffers.size(); ++i)
        if (static_cast<int>(i) < first || static_cast<int>(i) >= first + kept)
            spare.push_back(FBuffers[i]);
    // One buffer more than the window holds, because fetches read into the slot at FRecordCount,
    // which must exist even when the window is full.
    const std::size_t wanted = Value == 0 ? 0 : static_cast<std::size_t>(Value) + 1;
    while (buffers.size() < wanted) {
        if (!spare.empty()) {
            buffers.push_back(spare.back());
            spare.pop_back();
        } else {
            buffers.push_back(AllocRecordBuffer());
        }
    }
    for (TRecordBuffer& buffer : spare)
        FreeRecordBuffer(buffer);
    FBuffers = std::move(buffers);
    FBufferCount = Value;
    FActiveRecord = kept == 0 ? 0 : FActiveRecord - first;
    // When the cursor's record has left the window its row is unknown, and -1 makes the next
    // SetCurrentRecord move the cursor.
    FCurrentRecord = FCurrentRecord >= first && FCurrentRecord < first + kept ? FCurrentRecord - first : -1;
    FRecordCount = kept;
    // Rows dropped at the top shift all others up, so each link's first row moves with them, but
    // not below 0.
    if (first > 0)
        for (TDataSource* source : FDataSources)
            for (TDataLink* link : source->FDataLinks)
                link->FFirstRecord = std::max(0, link->FFirstRecord - first);
    if (Value > 0 && IsCursorOpen())
        GetNextRecords();
}

void TDataSet::ClearBuffers()
{
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    // Both flags together mean that there are no records; ActivateBuffers clears them once one has
    // been fetched.
    FBOF = true;
    FEOF = true;
}

void TDataSet::ActivateBuffers()
{
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

void TDataSet::MoveBuffer(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Only pointers move, not records. With A B C D, moving 0 to 3 gives B C D A, and moving 3 to
    // 0 gives D A B C.
    const auto at = [this](int Index) { return FBuffers.begin() + Index; };
    if (CurIndex < NewIndex)
        std::rotate(at(CurIndex), at(CurIndex + 1), at(NewIndex + 1));
    else
        std::rotate(at(NewIndex), at(CurIndex), at(CurIndex + 1));
}

void TDataSet::SetCurrentRecord(int Index)
{
    if (FCurrentRecord == Index)
        return;
    const TRecordBuffer buffer = FBuffers[Index];
    // The flag tells how to bring the cursor to the row: to the record itself or to either end of
    // the data. An inserted record has no place in the data yet, so the cursor stays where it is.
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    case bfInserted: break;
    }
    FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos()
{
    if (FRecordCount > 0)
        SetCurrentRecord(FActiveRecord);
}

TGetResult TDataSet::FetchRecord(TRecordBuffer Buffer, TGetMode Mode, bool DoCheck)
{
    const TGetResult result = GetRecord(Buffer, Mode, DoCheck);
    // Calculated fields are filled in with each fetch, so a row in the window has them before it
    // is shown.
    if (result == grOK)
        GetCalcFields(Buffer);
    return result;
}

bool TDataSet::GetNextRecord()
{
    TGetMode mode = gmNext;
    if (FRecordCount > 0) {
        SetCurrentRecord(FRecordCount - 1);
        // The inserted row shares the position of an existing record, which comes right after it.
        // That record is read where the cursor stands; gmNext would step over it.
        if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(FBuffers[FActiveRecord]) == bfCurrent)
            mode = gmCurrent;
    }
    if (FetchRecord(FBuffers[FRecordCount], mode, true) != grOK) {
        // After a failed fetch the cursor may no longer stand on a buffered record, so its row
        // must be worked out again.
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0)
        ActivateBuffers();
    else if (FRecordCount < FBufferCount)
        ++FRecordCount;
    else
        MoveBuffer(0, FRecordCount);
    FCurrentRecord = FRecordCount - 1;
    return true;
}

bool TDataSet::GetPriorRecord()
{
    if (FRecordCount > 0)
        SetCurrentRecord(0);
    if (FetchRecord(FBuffers[FRecordCount], gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        ActivateBuffers();
    } else {
        // The new record goes to the top. While the window grows, the active row is counted up to
        // stay on its record; once full, the bottom row falls into the spare slot and the active
        // index stays.
        MoveBuffer(FRecordCount, 0);
        if (FRecordCount < FBufferCount) {
            ++FRecordCount;
            ++FActiveRecord;
        }
    }
    FCurrentRecord = 0;
    return true;
}

int TDataSet::GetNextRecords()
{
    int count = 0;
    while (FRecordCount < FBufferCount && GetNextRecord())
        ++count;
    return count;
}

int TDataSet::GetPriorRecords()
{
    int count = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord())
        ++count;
    return count;
}

void TDataSet::Resync(TResyncMode Mode)
{
    // The spare slot takes the record the rebuild starts from. With rmExact it must be the current
    // one, otherwise an error is raised; without it the next and then the prior record will do, as
    // after a delete.
    TRecordBuffer scratch = FBuffers[FRecordCount];
    if (Mode & rmExact) {
        CursorPosChanged();
        if (FetchRecord(scratch, gmCurrent, true) != grOK)
            DatabaseError(u"Record not found or changed by another user", this);
    } else if (FetchRecord(scratch, gmCurrent, false) != grOK && FetchRecord(scratch, gmNext, false) != grOK &&
               FetchRecord(scratch, gmPrior, false) != grOK) {
        // No record was found in any direction, so the data set is empty.
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The number of rows wanted above the record: half the window when centring, 4 of 9 buffers
    // for example, or else as many as before, so the record stays on its row.
    int count = (Mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    try {
        while (count > 0 && GetPriorRecord())
            --count;
        // Fills the rows below, and when the data ends early, the remaining ones above, so the
        // window is as full as the data allows.
        GetNextRecords();
        GetPriorRecords();
    } catch (...) {
        DataEvent(deDataSetChange, 0);
        throw;
    }
    DataEvent(deDataSetChange, 0);
}

// ---- navigation -------------------------------------------------------------------------

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        InternalFirst();
        GetNextRecord();
        GetNextRecords();
    } catch (...) {
        FBOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    // Fetching cleared the flag in ActivateBuffers. It is set again even on failure, so the data
    // set counts as standing at the beginning.
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    try {
        // The window is filled backwards from the end. Each record goes in above the active one,
        // which ends on the bottom row as the last record.
        InternalLast();
        GetPriorRecord();
        GetPriorRecords();
    } catch (...) {
        FEOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
        FBOF = false;
        FEOF = false;
        // How far the buffers' window moved through the data, forwards positive.
        int scrolled = 0;
        try {
            while (Distance > 0) {
                // Moves within the window first and fetches only at its edge. With records 4 5 6
                // in a full window of three and 5 active, MoveBy(3) steps to 6 and then slides
                // twice to 6 7 8: scrolled is 2, the result 3.
                if (FActiveRecord < FRecordCount - 1) {
                    ++FActiveRecord;
                } else {
                    const bool full = FRecordCount >= FBufferCount;
                    if (!GetNextRecord()) {
                        // Set only when a step finds no further record. Reaching the last record
                        // leaves it false, and the result is then the number of steps really made.
                        FEOF = true;
                        break;
                    }
                    if (full)
                        ++scrolled;
                    else
                        FActiveRecord = FRecordCount - 1;
                }
                --Distance;
                ++moved;
            }
            while (Distance < 0) {
                if (FActiveRecord > 0) {
                    --FActiveRecord;
                } else {
                    const bool full = FRecordCount >= FBufferCount;
                    if (!GetPriorRecord()) {
                        FBOF = true;
                        break;
                    }
                    if (full)
                        --scrolled;
                    // While the window grows, GetPriorRecord has moved the active row to 1 to keep
                    // its record; the new record above it is the one wanted.
                    FActiveRecord = 0;
                }
                ++Distance;
                --moved;
            }
        } catch (...) {
            DataEvent(deDataSetScroll, scrolled);
            throw;
        }
        DataEvent(deDataSetScroll, scrolled);
        DoAfterScroll();
    }
    return moved;
}

void TDataSet::SetRecNo(int)
{
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    UpdateCursorPos();
    try {
        InternalRefresh();
    } catch (...) {
        // The window is rebuilt after a failed refresh too, since the cursor and the data may have
        // changed by then.
        Resync(0);
        throw;
    }
    Resync(0);
}

// ---- bookmarks -------------------------------------------------------------------------------

TBookmark TDataSet::Bookmark() const
{
    // An inserted record not yet posted, a closed data set and an empty one all give the empty
    // bookmark, which GotoBookmark ignores.
    if (!Active() || FRecordCount == 0 || GetBookmarkFlag(FBuffers[FActiveRecord]) != bfCurrent)
        return TBookmark();
    return GetBookmarkData(FBuffers[FActiveRecord]);
}

void TDataSet::GotoBookmark(const TBookmark& Value)
{
    if (Value.empty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(Value);
    // Raises an error when the marked record cannot be read any more, instead of settling on a
    // neighbour.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) const
{
    // The bytes of a bookmark mean something only to the descendant that made them, so the base
    // accepts none and calls any two equal below.
    return false;
}

int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) const
{
    return 0;
}

// ---- editing -----------------------------------------------------------------------------------

void TDataSet::CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent)
{
    for (;;) {
        try {
            // The cursor is placed anew for each try, because a failed attempt or the error
            // handler may have moved it.
            UpdateCursorPos();
            (this->*Operation)();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (ErrorEvent)
                ErrorEvent(this, e, action);
            // Without a handler the original error goes on to the caller. Abort leaves with its
            // silent exception, and daRetry falls through to another round.
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

void TDataSet::UpdateRecord()
{
    if (!IsEditMode(FState))
        DatabaseError(u"Dataset not in edit or insert mode", this);
    // The data sources have their controls write pending values into the fields of the active
    // record.
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (FState == dsEdit || FState == dsInsert) {
        // Must come before the test of FModified: a control's pending value sets that flag only
        // when it is written into its field.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::InitRecord(TRecordBuffer Buffer)
{
    InternalInitRecord(Buffer);
    SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend()
{
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        // A handler that fails calls off the insertion: the state returns to browsing and Resync
        // replaces the new row with real records.
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync(0);
        throw;
    }
    // Values set by OnNewRecord are defaults and not the user's work. A new record left untouched
    // is therefore cancelled, not posted, by CheckBrowseMode.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // The cursor stays on the record before which the new one goes.
    UpdateCursorPos();
    // Taken before the buffers move, because afterwards the active row is the new record.
    const TBookmark current = Bookmark();
    // The spare buffer slips in at the active row and pushes the rest down. In a full window A B C
    // with B active this gives A, the new row, B, and C becomes the spare.
    MoveBuffer(FRecordCount, FActiveRecord);
    const TRecordBuffer buffer = FBuffers[FActiveRecord];
    InitRecord(buffer);
    if (FRecordCount == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else
        SetBookmarkData(buffer, current);
    if (FRecordCount < FBufferCount)
        ++FRecordCount;
    FCurrentRecord = FActiveRecord;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    ClearBuffers();
    const TRecordBuffer buffer = FBuffers[0];
    InitRecord(buffer);
    // With this flag GetPriorRecords starts by sending the cursor to the end, so the last records
    // are read in above the new row.
    SetBookmarkFlag(buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    // Reading backwards has moved the cursor away; the insertion needs it at the end again.
    InternalLast();
    EndInsertAppend();
}

void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert)
        return;
    // There is no record to edit, so a new one is begun.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    // Runs before the state changes, so a failure leaves the data set browsing.
    CheckOperation(&TDataSet::InternalEdit, OnEditError);
    GetCalcFields(FBuffers[FActiveRecord]);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::InternalPost()
{
    CheckRequiredFields();
}

void TDataSet::Post()
{
    UpdateRecord();
    // UpdateRecord also accepts dsSetKey, but in that state there is no record to post.
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckOperation(&TDataSet::InternalPost, OnPostError);
    // Reached only when the post succeeded; after an error the data set stays in edit mode with
    // the user's values. Resync then reads the record back from wherever it now stands.
    SetState(dsBrowse);
    Resync(0);
    DoAfterPost();
}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // Read before the state changes. Giving up an insertion moves to another record and so counts
    // as a scroll; giving up an edit does not.
    const bool scrollEvents = FState == dsInsert;
    if (scrollEvents)
        DoBeforeScroll();
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync(0);
    DoAfterCancel();
    if (scrollEvents)
        DoAfterScroll();
}

void TDataSet::Delete()
{
    CheckActive();
    // A new record is not stored yet, so cancelling the insertion is all that deleting it takes.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        DatabaseError(u"Cannot perform this operation on an empty dataset", this);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
    SetState(dsBrowse);
    // The deleted record cannot be read any more, so the window settles on the next record, else
    // the prior one, else empty.
    Resync(0);
    DoAfterDelete();
    DoAfterScroll();
}

// ---- searching and filtering ------------------------------------------------------------------

bool TDataSet::Locate(const WideString&, const Variant&, TLocateOptions)
{
    // The base settles a pending edit but cannot search; a descendant has to supply the search
    // itself. Lookup likewise answers Null here.
    CheckBrowseMode();
    return false;
}

Variant TDataSet::Lookup(const WideString&, const Variant&, const WideString&)
{
    return Null();
}

void TDataSet::SetFiltered(bool Value)
{
    // This setter and the three below only store their values; none of them reads the records
    // again.
    FFiltered = Value;
}

void TDataSet::SetFilterText(const WideString& Value)
{
    FFilterText = Value;
}

void TDataSet::SetFilterOptions(TFilterOptions Value)
{
    FFilterOptions = Value;
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value)
{
    FOnFilterRecord = Value;
}

// ---- form streams ----------------------------------------------------------------------------

void TDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = FFields->Fields(i);
        // Only fields owned by the root are written with the form; fields with another owner are
        // left out of the stream.
        if (field->Owner() == Root)
            Proc(field);
    }
}

void TDataSet::SetChildOrder(TComponent* Child, int Order)
{
    // Children that are not fields of this data set are ignored.
    if (TField* field = dynamic_cast<TField*>(Child); field && field->DataSet() == this)
        field->SetIndex(Order);
}

/*
 * Carries a data set's events through a data source to its links, and the controls' changes back
 * to the fields. State is derived step by step: the source computes FState from its data set and
 * Enabled, and a link computes FActive and FEditing from that, calling its virtual methods only
 * when a value changes. Data events reach a link only while it is active, and scrolling ones also
 * shift its window over the buffers. A field link looks up its field when the link opens or the
 * layout changes, and holds a pending change until deUpdateRecord asks for it.
 */
#include "DBLinks.h"

#include <algorithm>

// ---- data source ------------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner)
{
}

TDataSource::~TDataSource()
{
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

const TClassInfo& TDataSource::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDataSource>(u"TDataSource", &TComponent::StaticClassInfo())
            .Property(u"AutoEdit", TypeInfoBoolean(), &TDataSource::AutoEdit, &TDataSource::SetAutoEdit)
            .Default(1)
            .Property(u"DataSet", ClassTypeInfo<TDataSet>(), &TDataSource::DataSet, &TDataSource::SetDataSet)
            .Property(u"Enabled", TypeInfoBoolean(), &TDataSource::Enabled, &TDataSource::SetEnabled)
            .Default(1)
            .Event(u"OnStateChange", &TDataSource::OnStateChange)
            .Event(u"OnDataChange", &TDataSource::OnDataChange)
            .Event(u"OnUpdateData", &TDataSource::OnUpdateData)
            .Build();
    return Info;
}

void TDataSource::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    if (FDataSet) {
        FDataSet->RemoveFreeNotification(this);
        FDataSet->RemoveDataSource(this);
    }
    FDataSet = Value;
    if (FDataSet) {
        // Brings a call to Notification when the data set is freed; the source does not own it and
        // would otherwise keep a dangling pointer.
        FDataSet->FreeNotification(this);
        FDataSet->AddDataSource(this);
    }
    UpdateState();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        // The data set is being freed and has already let its sources go.
        FDataSet = nullptr;
        // With FDataSet null the state becomes dsInactive and the links follow.
        // SetDataSet(nullptr) would call back into the data set being freed.
        UpdateState();
    }
}

void TDataSource::SetEnabled(bool Value)
{
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit()
{
    if (FAutoEdit && FDataSet && FState == dsBrowse)
        FDataSet->Edit();
}

void TDataSource::UpdateState()
{
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState Value)
{
    if (FState == Value)
        return;
    const TDataSetState prior = FState;
    // Stored before the links are told, because TDataLink::UpdateState reads it back through
    // State().
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (ComponentState() & csDestroying)
        return;
    if (OnStateChange)
        OnStateChange(this);
    // Leaving dsInactive brings a record into view, so handlers hear a data change with no
    // particular field. Going from dsBrowse to dsEdit raises OnStateChange alone.
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (Event == deDisabledStateChange) {
        // While the data set's controls are disabled only its opening and
        // closing get through.
        if (!Info)
            SetState(dsInactive);
        else if (FState == dsInactive)
            UpdateState();
        return;
    }
    if (FState == dsInactive)
        return;
    // Links come before the source's own events, so at deUpdateRecord the controls have written
    // their fields by the time OnUpdateData runs.
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TField*>(Info));
        break;
    // The handler gets no field here; for deDataSetScroll, Info is a distance and must not be cast
    // to a pointer.
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange)
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default: break;
    }
}

// Walks a copy of the list, so handlers may attach or detach links meanwhile. A link detached
// midway is skipped, and one attached midway first hears the next event.
void TDataSource::NotifyDataLinks(TDataEvent Event, std::intptr_t Info)
{
    // Links that show several records (grids) hear it before single-record controls.
    const std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* link : links)
        if (link->FBufferCount > 1 && std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->DataEvent(Event, Info);
    for (TDataLink* link : links)
        if (link->FBufferCount <= 1 && std::find(FDataLinks.begin(), FDataLinks.end(), link) != FDataLinks.end())
            link->DataEvent(Event, Info);
}

void TDataSource::AddDataLink(TDataLink* DataLink)
{
    // The list changes first, so that the data set takes the new link into account when it updates
    // its buffers.
    FDataLinks.push_back(DataLink);
    if (FDataSet)
        FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink)
{
    std::erase(FDataLinks, DataLink);
    if (FDataSet)
        FDataSet->UpdateBufferCount();
}

// ---- data link ------------------------------------------------------------------------------

TDataLink::~TDataLink()
{
    // SetDataSource(nullptr) would not do here: it refuses a fixed source, and its callbacks could
    // no longer reach a derived class, whose part is already destroyed.
    if (FDataSource) {
        FDataSource->RemoveDataLink(this);
        FDataSource = nullptr;
    }
}

void TDataLink::SetDataSource(TDataSource* Value)
{
    if (Value == FDataSource)
        return;
    // Tested before anything changes, so a refused link keeps its source. Setting the same source
    // again has already returned without an error.
    if (FDataSourceFixed)
        DatabaseError(u"Operation not allowed in a DBCtrlGrid");
    if (FDataSource) {
        FDataSource->RemoveDataLink(this);
        FDataSource = nullptr;
    }
    FDataSource = Value;
    if (FDataSource)
        FDataSource->AddDataLink(this);
    UpdateState();
}

void TDataLink::SetReadOnly(bool Value)
{
    if (FReadOnly != Value) {
        FReadOnly = Value;
        UpdateState();
    }
}

void TDataLink::SetBufferCount(int Value)
{
    if (Value < 1)
        Value = 1;
    if (FBufferCount == Value)
        return;
    FBufferCount = Value;
    if (FActive) {
        // Fits the window to its new size within the present buffers; the data set may then change
        // its buffers, so the window is fitted once more.
        UpdateRange();
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

int TDataLink::ActiveRecord() const
{
    if (!FActive || FDataSource->State() == dsSetKey)
        return 0;
    // Buffer 4 in a window starting at buffer 2 gives 2.
    return DataSet()->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value)
{
    // Writes the data set's own index without raising an event, so other links read the new
    // position too but are not told. Value is not checked and must lie within the window.
    if (FActive && FDataSource->State() != dsSetKey)
        DataSet()->FActiveRecord = Value + FFirstRecord;
}

int TDataLink::RecordCount() const
{
    if (!FActive)
        return 0;
    if (FDataSource->State() == dsSetKey)
        return 1;
    return std::min(DataSet()->FRecordCount, FBufferCount);
}

bool TDataLink::Edit()
{
    // The answer comes back indirectly: the data set's state event updates FEditing during this
    // call. With AutoEdit off, the result just tells whether the link was editing already.
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    return FEditing;
}

void TDataLink::UpdateRecord()
{
    // While set, field and record changes caused by the link's own write are not reported back to
    // it. It must be cleared on an exception too, or the link would stay deaf to them.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataSetScrolled(int)
{
    DataSetChanged();
}

void TDataLink::FocusControl(TField**)
{
}

void TDataLink::RecordChanged(TField*)
{
}

void TDataLink::UpdateState()
{
    // SetActive goes first: without a source it clears FActive, and the next line then never
    // reaches the null FDataSource.
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    SetEditing(FActive && IsEditMode(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value)
{
    if (FActive == Value)
        return;
    // ActiveChanged is called last, when buffers and window are ready for use. On closing,
    // DataSet() may already be null, so that branch leaves it alone.
    FActive = Value;
    if (Value) {
        FFirstRecord = 0;
        DataSet()->UpdateBufferCount();
        UpdateRange();
    } else {
        FFirstRecord = 0;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(bool Value)
{
    if (FEditing != Value) {
        FEditing = Value;
        EditingChanged();
    }
}

void TDataLink::UpdateRange()
{
    const TDataSet* dataSet = DataSet();
    // With active record 5, a window of 3 and 10 buffers, the first record may lie from 3 to 5: 0
    // becomes 3 and 6 becomes 5.
    int lowest = std::max(0, dataSet->FActiveRecord - FBufferCount + 1);
    int highest = std::max(0, dataSet->FBufferCount - FBufferCount);
    highest = std::min(highest, dataSet->FActiveRecord);
    // std::clamp needs an upper bound no lower than the lower one, hence the inner max.
    FFirstRecord = std::clamp(FFirstRecord, lowest, std::max(lowest, highest));
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    // Handled before the FActive test, since this is the event that makes an inactive link active.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
    case deFieldListChange: {
        // The window keeps its first record where the buffers moved it,
        // then follows the active record.
        const int before = FFirstRecord;
        if (Event == deDataSetScroll)
            FFirstRecord -= static_cast<int>(Info);
        // With 3 buffers, a window of 3 and Info 1, FFirstRecord goes from 0 to -1 and back to 0,
        // giving a distance of 0 + 1 - 0 = 1.
        UpdateRange();
        if (Event == deDataSetChange)
            DataSetChanged();
        else if (Event == deDataSetScroll)
            DataSetScrolled(FFirstRecord + static_cast<int>(Info) - before);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(Info)); break;
    default: break;
    }
}

// ---- field data link ----------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const WideString& Value)
{
    if (FFieldName != Value) {
        FFieldName = Value;
        UpdateField();
    }
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && FField && FField->CanModify();
}

bool TFieldDataLink::Edit()
{
    // Asking first keeps a read-only field from putting the whole record into edit mode. The
    // FEditing returned is this class's own, set through EditingChanged.
    if (CanModify())
        TDataLink::Edit();
    return FEditing;
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged()
{
    UpdateField();
    if (OnActiveChange)
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    SetFieldEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* Field)
{
    if (Field == nullptr || Field == FField) {
        if (OnDataChange)
            OnDataChange(this);
        // Cleared after the handler, so that a Modified call made while the control is being
        // refilled does not count as a user's change.
        FModified = false;
    }
}

void TFieldDataLink::UpdateData()
{
    if (FModified) {
        if (FField && OnUpdateData)
            OnUpdateData(this);
        // If the handler throws, this is not reached and the change stays pending.
        FModified = false;
    }
}

void TFieldDataLink::UpdateField()
{
    SetField(Active() && !FFieldName.empty() ? DataSet()->FieldByName(FFieldName) : nullptr);
}

void TFieldDataLink::SetField(TField* Value)
{
    if (FField != Value) {
        // Set before both calls: EditingChanged asks the new field whether it can be modified, and
        // RecordChanged shows its value.
        FField = Value;
        EditingChanged();
        RecordChanged(nullptr);
    }
}

void TFieldDataLink::SetFieldEditing(bool Value)
{
    if (FEditing != Value) {
        FEditing = Value;
        // Cleared on entering and on leaving edit mode, so a change dropped by a cancel is not
        // written later.
        FModified = false;
        if (OnEditingChange)
            OnEditingChange(this);
    }
}

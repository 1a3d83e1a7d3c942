/*
 * Turns column definitions into field components, keeps a data set's fields in order, and supplies
 * the behaviour that concrete field classes inherit. A definition asks its data set which class
 * suits its type, creates that field, fills it in and attaches it through SetDataSet, which tells
 * the data set with FieldRemoved and FieldAdded. TFields and TField share FIndex: the list writes
 * it on each change of order, and lookups by pointer depend on it. Values pass through GetData and
 * SetData, while most typed accessors here just raise until a descendant overrides them.
 * Structural changes such as name, kind, size and data set first require the data set to be
 * closed.
 */
#include "DBFields.h"

#include "DBDataSet.h"

#include <algorithm>

namespace {

// Folds only the letters a to z, by subtracting 32 from the code unit (u'a' is 97, u'A' is 65).
// "custno" equals "CustNo", but accented letters must match exactly, so two names that differ only
// in the case of an accented letter count as different names.
bool SameName(WideStringView a, WideStringView b)
{
    // Equal lengths are what make indexing b by a's positions valid in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        WideChar x = a[i];
        WideChar y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<WideChar>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<WideChar>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

const TTypeInfo& TypeInfoFieldKind()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TFieldKind", {u"fkData", u"fkCalculated", u"fkLookup"});
    return Info;
}

const TTypeInfo& TypeInfoFieldType()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TFieldType", {u"ftUnknown", u"ftString", u"ftSmallint", u"ftInteger", u"ftWord", u"ftBoolean", u"ftFloat",
                        u"ftCurrency", u"ftBCD", u"ftDate", u"ftTime", u"ftDateTime", u"ftAutoInc", u"ftBlob",
                        u"ftMemo", u"ftGraphic", u"ftFixedChar", u"ftWideString", u"ftLargeint"});
    return Info;
}

} // namespace

const TTypeInfo& TypeInfoAlignment()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"});
    return Info;
}

// ---- field definitions ---------------------------------------------------------------

TFieldDef::TFieldDef(TCollection* Collection) : TCollectionItem(Collection)
{
}

const TClassInfo& TFieldDef::StaticClassInfo()
{
    // The defaults given here repeat the member initialisers in the class, so a change to one
    // needs the same change to the other. FieldNo is not registered as a property.
    static const TClassInfo Info =
        TClassInfoBuilder<TFieldDef>(u"TFieldDef", &TCollectionItem::StaticClassInfo())
            .Property(u"Name", TypeInfoWideString(), &TFieldDef::Name, &TFieldDef::SetName)
            .Property(u"DataType", TypeInfoFieldType(), &TFieldDef::DataType, &TFieldDef::SetDataType)
            .Default(ftUnknown)
            .Property(u"Size", TypeInfoInteger(), &TFieldDef::Size, &TFieldDef::SetSize)
            .Default(0)
            .Property(u"Required", TypeInfoBoolean(), &TFieldDef::Required, &TFieldDef::SetRequired)
            .Default(0)
            .Build();
    return Info;
}

TFieldDefs* TFieldDef::FieldDefs() const
{
    // The cast is unchecked, so a definition must live in a TFieldDefs; CreateField depends on
    // that to reach the data set.
    return static_cast<TFieldDefs*>(Collection());
}

TField* TFieldDef::CreateField(TComponent* Owner)
{
    TDataSet* dataSet = FieldDefs()->DataSet();
    const TClassInfo* fieldClass = dataSet->GetFieldClass(FDataType);
    if (!fieldClass)
        DatabaseErrorFmt(u"Field '%s' is of an unknown type", {FName}, dataSet);
    TField* field = dynamic_cast<TField*>(fieldClass->CreateComponent(Owner));
    if (!field)
        DatabaseErrorFmt(u"Field '%s' is of an unknown type", {FName}, dataSet);
    // The field is filled in while it has no data set, so the closed-state checks in SetSize and
    // SetFieldName have nothing to refuse. The name must be set before SetDataSet, which uses it
    // to detect duplicates. SetSize can still raise for a size the type does not allow.
    try {
        field->SetSize(FSize);
        field->SetFieldName(FName);
        field->SetRequired(FRequired);
        field->SetDataSet(dataSet);
    } catch (...) {
        // When one of SetDataSet's checks raises, the field's data set is still null, so this
        // delete does not close or notify the data set.
        delete field;
        throw;
    }
    return field;
}

TFieldDefs::TFieldDefs(TDataSet* DataSet) : TCollection(TFieldDef::StaticClassInfo()), FDataSet(DataSet)
{
}

// Both checks come before AddFieldDef, so a refused name leaves the collection as it was. Only
// this method checks names: SetName on an existing definition accepts an empty or duplicate one.
TFieldDef* TFieldDefs::Add(const WideString& Name, TFieldType DataType, int Size, bool Required)
{
    if (Name.empty())
        DatabaseError(u"Field name missing", FDataSet);
    if (IndexOf(Name) >= 0)
        DatabaseErrorFmt(u"Duplicate field name '%s'", {Name}, FDataSet);
    TFieldDef* def = AddFieldDef();
    def->SetName(Name);
    def->SetDataType(DataType);
    def->SetSize(Size);
    def->SetRequired(Required);
    return def;
}

int TFieldDefs::IndexOf(WideStringView Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameName(Items(i)->Name(), Name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::Find(WideStringView Name) const
{
    const int index = IndexOf(Name);
    if (index < 0)
        DatabaseErrorFmt(u"Field '%s' not found", {WideString(Name)}, FDataSet);
    return Items(index);
}

void TFieldDefs::Update()
{
    // The flag is not set here. Until something calls SetUpdated(true), each call asks the data
    // set again.
    if (!FUpdated)
        FDataSet->InitFieldDefs();
}

// ---- the field list --------------------------------------------------------------------

TField* TFields::Fields(int Index) const
{
    // The range is tested while the index is still signed; cast to size_t first, -1 would become a
    // huge position.
    if (Index < 0 || Index >= Count())
        DatabaseErrorFmt(u"List index out of bounds (%d)", {Index}, FDataSet);
    return FList[static_cast<std::size_t>(Index)];
}

// Takes constant time because it trusts the position stored in the field instead of searching.
// This holds only while each change to FList is followed by matching FIndex values.
int TFields::IndexOf(const TField* Field) const
{
    // A field of another data set has a position too, in its own list.
    if (!Field || Field->FIndex < 0 || Field->FIndex >= Count())
        return -1;
    // A field with position 2 in another list passes the range test if this list has three fields
    // or more, but slot 2 here holds a different pointer, so the result is -1.
    return FList[static_cast<std::size_t>(Field->FIndex)] == Field ? Field->FIndex : -1;
}

TField* TFields::FindField(WideStringView FieldName) const
{
    for (TField* field : FList)
        if (SameName(field->FieldName(), FieldName))
            return field;
    return nullptr;
}

TField* TFields::FieldByName(WideStringView FieldName) const
{
    TField* field = FindField(FieldName);
    if (!field)
        DatabaseErrorFmt(u"Field '%s' not found", {WideString(FieldName)}, FDataSet);
    return field;
}

// Fields that were never numbered hold 0, so a search for 0 returns the first of those rather than
// nullptr.
TField* TFields::FieldByNumber(int FieldNo) const
{
    for (TField* field : FList)
        if (field->FieldNo() == FieldNo)
            return field;
    return nullptr;
}

void TFields::Clear()
{
    // Nothing in the loop shortens the list itself. It ends because the field's destructor reports
    // to the data set and the field leaves the list. Deleting from the back means no remaining
    // field changes position.
    while (!FList.empty())
        delete FList.back();
}

void TFields::Add(TField* Field)
{
    // Count() is read before the push, so it is the slot the field is about to take: with three
    // fields present the new one gets 3. There is no test for a field already listed; the caller
    // must ensure that.
    Field->FIndex = Count();
    FList.push_back(Field);
}

void TFields::Remove(TField* Field)
{
    const int index = IndexOf(Field);
    if (index < 0)
        return;
    FList.erase(FList.begin() + index);
    Field->FIndex = -1;
    // Fields after the gap have moved down by one. Removing position 1 of five renumbers 1 to 3;
    // removing the last gives First greater than Last, and the loop does nothing.
    Renumber(index, Count() - 1);
}

void TFields::Move(TField* Field, int NewIndex)
{
    const int index = IndexOf(Field);
    if (index < 0)
        return;
    // Finding the field proves the list is not empty, so the upper bound is at least 0, as
    // std::clamp requires.
    NewIndex = std::clamp(NewIndex, 0, Count() - 1);
    FList.erase(FList.begin() + index);
    FList.insert(FList.begin() + NewIndex, Field);
    // NewIndex is the final position, counted after the removal. Moving B from 1 to 3 in A B C D E
    // gives A C D E, then A C D B E; only positions 1 to 3 changed, so only those are renumbered.
    Renumber(std::min(index, NewIndex), std::max(index, NewIndex));
}

void TFields::Renumber(int First, int Last)
{
    for (int i = First; i <= Last; ++i)
        FList[static_cast<std::size_t>(i)]->FIndex = i;
}

// ---- the field ---------------------------------------------------------------------------

TField::TField(TComponent* AOwner) : TComponent(AOwner)
{
}

TField::~TField()
{
    // The descendant's part is already destroyed at this point, so virtual calls made on the field
    // during Close or FieldRemoved reach TField's versions.
    if (FDataSet) {
        if (FDataSet->Active()) {
            // A field cannot leave an open data set; closing cannot be refused here.
            try {
                FDataSet->Close();
            } catch (...) {
            }
        }
        // Runs even when Close raised, so that the data set is told before the field's memory goes
        // away.
        FDataSet->FieldRemoved(this);
    }
}

const TClassInfo& TField::StaticClassInfo()
{
    // Label, width and alignment are read from the stored members. DisplayLabel() and
    // DisplayWidth() would substitute the field name or the default width, and an unset value
    // would then look like one that had been set.
    static const TClassInfo Info =
        TClassInfoBuilder<TField>(u"TField", &TComponent::StaticClassInfo())
            .Property(u"Alignment", TypeInfoAlignment(), &TField::FAlignment, &TField::SetAlignment)
            .Default(taLeftJustify)
            .Property(u"DisplayLabel", TypeInfoWideString(), &TField::FDisplayLabel, &TField::SetDisplayLabel)
            .Property(u"DisplayWidth", TypeInfoInteger(), &TField::FDisplayWidth, &TField::SetDisplayWidth)
            .Default(0)
            .Property(u"FieldKind", TypeInfoFieldKind(), &TField::FieldKind, &TField::SetFieldKind)
            .Default(fkData)
            .Property(u"FieldName", TypeInfoWideString(), &TField::FieldName, &TField::SetFieldName)
            .Property(u"KeyFields", TypeInfoWideString(), &TField::KeyFields, &TField::SetKeyFields)
            .Property(u"LookupDataSet", ClassTypeInfo<TDataSet>(), &TField::LookupDataSet, &TField::SetLookupDataSet)
            .Property(u"LookupKeyFields", TypeInfoWideString(), &TField::LookupKeyFields, &TField::SetLookupKeyFields)
            .Property(u"LookupResultField", TypeInfoWideString(), &TField::LookupResultField,
                      &TField::SetLookupResultField)
            .Property(u"ReadOnly", TypeInfoBoolean(), &TField::ReadOnly, &TField::SetReadOnly)
            .Default(0)
            .Property(u"Required", TypeInfoBoolean(), &TField::Required, &TField::SetRequired)
            .Default(0)
            .Property(u"Visible", TypeInfoBoolean(), &TField::Visible, &TField::SetVisible)
            .Default(1)
            .Event(u"OnChange", &TField::OnChange)
            .Event(u"OnGetText", &TField::OnGetText)
            .Event(u"OnSetText", &TField::OnSetText)
            .Build();
    return Info;
}

// Each check precedes the first change, so a refusal leaves the field attached where it was. The
// old data set is told while FDataSet still names it, the new one only after FDataSet has been
// switched. Null detaches the field.
void TField::SetDataSet(TDataSet* Value)
{
    if (Value == FDataSet)
        return;
    if (FDataSet)
        FDataSet->CheckInactive();
    if (Value) {
        Value->CheckInactive();
        // Unnamed fields skip the duplicate test, so several can be attached to one data set.
        if (!FFieldName.empty() && Value->FindField(FFieldName))
            DatabaseErrorFmt(u"Duplicate field name '%s'", {FFieldName}, Value);
    }
    if (FDataSet)
        FDataSet->FieldRemoved(this);
    FDataSet = Value;
    if (FDataSet)
        FDataSet->FieldAdded(this);
}

void TField::CheckInactive() const
{
    if (FDataSet)
        FDataSet->CheckInactive();
}

void TField::SetFieldName(const WideString& Value)
{
    CheckInactive();
    // A change of case only, such as "qty" to "Qty", skips the search, which would otherwise find
    // this same field and report it as a duplicate.
    if (FDataSet && !SameName(Value, FFieldName) && FDataSet->FindField(Value))
        DatabaseErrorFmt(u"Duplicate field name '%s'", {Value}, FDataSet);
    FFieldName = Value;
}

void TField::SetFieldKind(TFieldKind Value)
{
    CheckInactive();
    FFieldKind = Value;
}

void TField::SetSize(int Value)
{
    CheckInactive();
    CheckTypeSize(Value);
    FSize = Value;
}

// The base accepts only 0, meaning the type has no size of its own; types with a size override
// this. SetSize calls it before storing, so a refused size changes nothing.
void TField::CheckTypeSize(int Value) const
{
    if (Value != 0)
        DatabaseError(u"Invalid field size", FDataSet);
}

void TField::SetIndex(int Value)
{
    if (!FDataSet)
        return;
    // Move clamps the value, so an index past the end puts the field last instead of raising.
    FDataSet->Fields().Move(this, Value);
    PropertyChanged(true);
}

void TField::SetDisplayLabel(const WideString& Value)
{
    // A label equal to the field name is stored as empty, so it keeps following the name: label
    // "Qty" on field "Qty" shows "Amount" once the field is renamed to "Amount".
    FDisplayLabel = Value == FFieldName ? WideString() : Value;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int Value)
{
    // Zero or a negative width is stored as it is, and DisplayWidth() then answers with
    // DefaultWidth().
    FDisplayWidth = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    PropertyChanged(false);
}

void TField::SetVisible(bool Value)
{
    FVisible = Value;
    PropertyChanged(true);
}

void TField::PropertyChanged(bool LayoutAffected)
{
    // A closed or absent data set gets no event. Alignment is reported as a data set change, while
    // label, width, visibility and order are reported as layout changes.
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetLookupDataSet(TDataSet* Value)
{
    CheckInactive();
    // The extra test of Value lets a field without a data set clear its lookup: both pointers are
    // null then, which is no circular link.
    if (Value == FDataSet && Value)
        DatabaseError(u"Circular datalinks are not allowed", FDataSet);
    if (FLookupDataSet)
        FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    // Registers for the notice that lets Notification drop the pointer when the lookup data set is
    // freed. The previous registration is withdrawn above, before the pointer to that data set is
    // lost.
    if (FLookupDataSet)
        FLookupDataSet->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Assigned directly because SetLookupDataSet first checks that the field's own data set is
    // closed, and the lookup data set may go away while it is open.
    if (Operation == opRemove && AComponent == FLookupDataSet)
        FLookupDataSet = nullptr;
}

bool TField::IsValidChar(WideChar) const
{
    return true;
}

bool TField::CanModify() const
{
    if (FReadOnly || !FDataSet || !FDataSet->CanModify())
        return false;
    if (FFieldKind == fkData)
        return true;
    // Calculated fields end here, as do lookup fields without key fields. For other lookup fields
    // the keys decide, and one key that cannot be modified is enough for false. A true result does
    // not mean SetData will take a value: outside dsCalcFields it refuses lookup fields.
    if (FFieldKind != fkLookup || FKeyFields.empty())
        return false;
    for (TField* key : FDataSet->GetFieldList(FKeyFields))
        if (!key->CanModify())
            return false;
    return true;
}

bool TField::GetData(void* Buffer) const
{
    if (!FDataSet)
        DatabaseErrorFmt(u"Field '%s' has no dataset", {DisplayName()});
    return FDataSet->GetFieldData(this, Buffer);
}

// The data set's state selects the rule. In dsCalcFields only calculated and lookup fields may be
// written, and read-only is not considered. In the edit modes only data fields may be, and a
// read-only one only in dsSetKey: it is accepted there but refused in dsEdit.
void TField::SetData(const void* Buffer)
{
    if (!FDataSet)
        DatabaseErrorFmt(u"Field '%s' has no dataset", {DisplayName()});
    const TDataSetState state = FDataSet->State();
    if (state == dsCalcFields) {
        if (FFieldKind == fkData)
            DatabaseError(u"Dataset not in edit or insert mode", FDataSet);
    } else if (!IsEditMode(state)) {
        DatabaseError(u"Dataset not in edit or insert mode", FDataSet);
    } else if (FFieldKind != fkData || (FReadOnly && state != dsSetKey)) {
        DatabaseErrorFmt(u"Field '%s' cannot be modified", {DisplayName()});
    }
    FDataSet->SetFieldData(this, Buffer);
}

Variant TField::GetAsVariant() const
{
    AccessError(u"Variant");
}

// Null and Empty are handled here for all field classes, so an override of SetVarValue need not
// expect them.
void TField::SetAsVariant(const Variant& Value)
{
    if (Value.IsNull() || Value.IsEmpty())
        Clear();
    else
        SetVarValue(Value);
}

void TField::SetVarValue(const Variant&)
{
    AccessError(u"Variant");
}

Variant TField::OldValue() const
{
    if (!FDataSet)
        DatabaseErrorFmt(u"Field '%s' has no dataset", {DisplayName()});
    return FDataSet->GetStateFieldValue(dsOldValue, this);
}

// This and the accessors below are the refusals a descendant replaces for the types it supports.
// They need no return statement because AccessError is declared noreturn.
WideString TField::GetAsString() const
{
    AccessError(u"String");
}
void TField::SetAsString(const WideString&)
{
    AccessError(u"String");
}
Integer TField::GetAsInteger() const
{
    AccessError(u"Integer");
}
void TField::SetAsInteger(Integer)
{
    AccessError(u"Integer");
}
Int64 TField::GetAsLargeInt() const
{
    AccessError(u"LargeInt");
}
void TField::SetAsLargeInt(Int64)
{
    AccessError(u"LargeInt");
}
double TField::GetAsFloat() const
{
    AccessError(u"Float");
}
void TField::SetAsFloat(double)
{
    AccessError(u"Float");
}
// Goes through the double accessors, so a field that overrides only those also supports Currency.
// A field holding exact amounts has to override both Currency methods to avoid the detour through
// binary floating point.
Currency TField::GetAsCurrency() const
{
    return Currency::FromDouble(GetAsFloat());
}
void TField::SetAsCurrency(Currency Value)
{
    SetAsFloat(Value.ToDouble());
}
TDateTime TField::GetAsDateTime() const
{
    AccessError(u"DateTime");
}
void TField::SetAsDateTime(TDateTime)
{
    AccessError(u"DateTime");
}
bool TField::GetAsBoolean() const
{
    AccessError(u"Boolean");
}
void TField::SetAsBoolean(bool)
{
    AccessError(u"Boolean");
}

void TField::AccessError(const WideString& TypeName) const
{
    DatabaseErrorFmt(u"Cannot access field '%s' as type %s", {DisplayName(), TypeName});
}

// The value and limits arrive as text, so numeric fields of different widths can share one
// message.
void TField::RangeError(const WideString& Value, const WideString& Min, const WideString& Max) const
{
    DatabaseErrorFmt(u"%s is not a valid value for field '%s'. The allowed range is %s to %s",
                     {Value, DisplayName(), Min, Max});
}

// The handler replaces the default text completely and starts from an empty string, so one that
// assigns nothing yields empty text. A handler that calls Text() or DisplayText() on the same
// field re-enters itself.
WideString TField::Text() const
{
    WideString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    else
        GetFieldText(text, false);
    return text;
}

WideString TField::DisplayText() const
{
    WideString text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    else
        GetFieldText(text, true);
    return text;
}

void TField::SetText(const WideString& Value)
{
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetFieldText(Value);
}

// The base ignores the flag, so edit and display text are the same until a descendant tells them
// apart.
void TField::GetFieldText(WideString& Text, bool) const
{
    Text = GetAsString();
}

void TField::SetFieldText(const WideString& Value)
{
    SetAsString(Value);
}

void TField::FocusControl()
{
    if (FDataSet && FDataSet->Active()) {
        TField* field = this;
        // The event carries the address of a local variable, which is valid only while DataEvent
        // runs; a receiver must not keep it.
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
    }
}

void TField::Change()
{
    if (OnChange)
        OnChange(this);
}

TComponent* TField::GetParentComponent() const
{
    return FDataSet;
}

void TField::SetParentComponent(TComponent* Value)
{
    TDataSet* dataSet = dynamic_cast<TDataSet*>(Value);
    // The cast gives null both for a null parent and for one of another class, so Value is tested
    // as well. Null goes on to detach the field, while a wrong parent raises before anything has
    // changed.
    if (Value && !dataSet)
        DatabaseError(u"Fields can only be placed in a dataset", this);
    SetDataSet(dataSet);
}

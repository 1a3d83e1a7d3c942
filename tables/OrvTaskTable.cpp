/*
 * Reads and writes task rows in two ways: through typed accessors over bound fields, and through a
 * record that carries a whole task to an editor and back. StartTaskDataRec fills the record from
 * the current row; ApplyTaskDataRec turns the old and the new record into parallel arrays of
 * texts, compares them position by position and writes only what changed. The TaskValues table
 * drives that comparison, giving each position its column and the way its text is read and
 * written. Recurrence stays outside the table and is handled as one unit after it, before the row
 * is posted.
 */
#include "OrvTaskTable.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvDateCurrency.h"
#include "SysUtils.h"

#include <array>
#include <limits>

namespace {

// The enumeration columns hold unsigned values in a signed column.
Cardinal EnumValue(const TField* Field)
{
    // The sign is checked before the cast, because the conversion to unsigned would turn -1 into a
    // huge positive value without an error.
    const Integer value = Field->AsInteger();
    if (value < 0)
        throw ERangeError();
    return static_cast<Cardinal>(value);
}

// The upper half of the unsigned range has no signed counterpart: with 32-bit integers 2147483647
// is stored and 2147483648 raises. This way no setter that goes through here can store a value
// that EnumValue would later refuse to read.
void SetEnumValue(TField* Field, Cardinal Value)
{
    if (Value > static_cast<Cardinal>(std::numeric_limits<Integer>::max()))
        throw ERangeError();
    Field->SetAsInteger(static_cast<Integer>(Value));
}

} // namespace

// ---- TOrvCoreTaskTable ----

TOrvCoreTaskTable::TOrvCoreTaskTable(TComponent* AOwner) : TOrvContactDetailTable(AOwner, scTask)
{
    for (const char16_t* name : {u"ContactID", u"TaskTypeID", u"TaskDesc"})
        GetMergeFields()->Add(name);
}

const TClassInfo& TOrvCoreTaskTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreTaskTable>(u"TOrvCoreTaskTable", &TOrvContactDetailTable::StaticClassInfo()).Build();
    return Info;
}

// The accessors use these pointers without a null check, so none of them may be called before this
// has run. A new column needs its field, its binding here and its accessors together.
void TOrvCoreTaskTable::BindQuickFields()
{
    TOrvContactDetailTable::BindQuickFields();
    FWhenDate = FieldByName(u"WhenDate");
    FWhenTime = FieldByName(u"WhenTime");
    FApptLength = FieldByName(u"ApptLength");
    FAllDayEvent = FieldByName(u"AllDayEvent");
    FTaskTypeID = FieldByName(u"TaskTypeID");
    FTaskDesc = FieldByName(u"TaskDesc");
    FStartDate = FieldByName(u"StartDate");
    FStatus = FieldByName(u"Status");
    FImportance = FieldByName(u"Importance");
    FPercentComplete = FieldByName(u"PercentComplete");
    FSensitivity = FieldByName(u"Sensitivity");
    FNotes = FieldByName(u"Notes");
    FTotalWork = FieldByName(u"TotalWork");
    FActualWork = FieldByName(u"ActualWork");
    FMileage = FieldByName(u"Mileage");
    FBillingInfo = FieldByName(u"BillingInfo");
    FCompanies = FieldByName(u"Companies");
    FBusyStatus = FieldByName(u"BusyStatus");
    FLocation = FieldByName(u"Location");
    FCategories = FieldByName(u"Categories");
    FAppealID = FieldByName(u"AppealID");
    FIsRecurring = FieldByName(u"IsRecurring");
    FRecurrenceType = FieldByName(u"RecurrenceType");
    FInterval = FieldByName(u"Interval");
    FDayOfWeekMask = FieldByName(u"DayOfWeekMask");
    FInstance = FieldByName(u"Instance");
    FDayOfMonth = FieldByName(u"DayOfMonth");
    FMonthOfYear = FieldByName(u"MonthOfYear");
    FRegenerate = FieldByName(u"Regenerate");
    FNoEndDate = FieldByName(u"NoEndDate");
    FOccurrences = FieldByName(u"Occurrences");
}

TOrvDate TOrvCoreTaskTable::GetQWhenDate() const { return GetOrvDate(FWhenDate->AsDateTime()); }

// A plain write of 0 would store day zero of TDateTime as a real date; clearing the column keeps
// "no day" distinct from it.
void TOrvCoreTaskTable::SetQWhenDate(TOrvDate Value)
{
    if (Value == 0)
        FWhenDate->Clear();
    else
        FWhenDate->SetAsDateTime(Value);
}

TDateTime TOrvCoreTaskTable::GetQWhenTime() const { return FWhenTime->AsDateTime(); }
void TOrvCoreTaskTable::SetQWhenTime(TDateTime Value) { FWhenTime->SetAsDateTime(Value); }
Integer TOrvCoreTaskTable::GetQApptLength() const { return FApptLength->AsInteger(); }
void TOrvCoreTaskTable::SetQApptLength(Integer Value) { FApptLength->SetAsInteger(Value); }
bool TOrvCoreTaskTable::GetQAllDayEvent() const { return FAllDayEvent->AsBoolean(); }
void TOrvCoreTaskTable::SetQAllDayEvent(bool Value) { FAllDayEvent->SetAsBoolean(Value); }
Integer TOrvCoreTaskTable::GetQTaskTypeID() const { return FTaskTypeID->AsInteger(); }
void TOrvCoreTaskTable::SetQTaskTypeID(Integer Value) { FTaskTypeID->SetAsInteger(Value); }
WideString TOrvCoreTaskTable::GetQTaskDesc() const { return GetAsWideString(FTaskDesc); }
void TOrvCoreTaskTable::SetQTaskDesc(const WideString& Value) { SetAsWideString(FTaskDesc, Value); }
TOrvDate TOrvCoreTaskTable::GetQStartDate() const { return GetOrvDate(FStartDate->AsDateTime()); }
Cardinal TOrvCoreTaskTable::GetQStatus() const { return EnumValue(FStatus); }
void TOrvCoreTaskTable::SetQStatus(Cardinal Value) { SetEnumValue(FStatus, Value); }
Cardinal TOrvCoreTaskTable::GetQImportance() const { return EnumValue(FImportance); }
void TOrvCoreTaskTable::SetQImportance(Cardinal Value) { SetEnumValue(FImportance, Value); }
Integer TOrvCoreTaskTable::GetQPercentComplete() const { return FPercentComplete->AsInteger(); }
void TOrvCoreTaskTable::SetQPercentComplete(Integer Value) { FPercentComplete->SetAsInteger(Value); }
Cardinal TOrvCoreTaskTable::GetQSensitivity() const { return EnumValue(FSensitivity); }
void TOrvCoreTaskTable::SetQSensitivity(Cardinal Value) { SetEnumValue(FSensitivity, Value); }
WideString TOrvCoreTaskTable::GetQNotes() const { return GetAsWideString(FNotes); }
void TOrvCoreTaskTable::SetQNotes(const WideString& Value) { SetAsWideString(FNotes, Value); }
Integer TOrvCoreTaskTable::GetQTotalWork() const { return FTotalWork->AsInteger(); }
void TOrvCoreTaskTable::SetQTotalWork(Integer Value) { FTotalWork->SetAsInteger(Value); }
Integer TOrvCoreTaskTable::GetQActualWork() const { return FActualWork->AsInteger(); }
void TOrvCoreTaskTable::SetQActualWork(Integer Value) { FActualWork->SetAsInteger(Value); }
WideString TOrvCoreTaskTable::GetQMileage() const { return GetAsWideString(FMileage); }
void TOrvCoreTaskTable::SetQMileage(const WideString& Value) { SetAsWideString(FMileage, Value); }
WideString TOrvCoreTaskTable::GetQBillingInfo() const { return GetAsWideString(FBillingInfo); }
void TOrvCoreTaskTable::SetQBillingInfo(const WideString& Value) { SetAsWideString(FBillingInfo, Value); }
WideString TOrvCoreTaskTable::GetQCompanies() const { return GetAsWideString(FCompanies); }
void TOrvCoreTaskTable::SetQCompanies(const WideString& Value) { SetAsWideString(FCompanies, Value); }
Cardinal TOrvCoreTaskTable::GetQBusyStatus() const { return EnumValue(FBusyStatus); }
void TOrvCoreTaskTable::SetQBusyStatus(Cardinal Value) { SetEnumValue(FBusyStatus, Value); }
WideString TOrvCoreTaskTable::GetQLocation() const { return GetAsWideString(FLocation); }
void TOrvCoreTaskTable::SetQLocation(const WideString& Value) { SetAsWideString(FLocation, Value); }
WideString TOrvCoreTaskTable::GetQCategories() const { return GetAsWideString(FCategories); }
void TOrvCoreTaskTable::SetQCategories(const WideString& Value) { SetAsWideString(FCategories, Value); }
// There is no matching setter: ApplyTaskDataRec writes this column by name and replaces 0 with
// Null there.
Integer TOrvCoreTaskTable::GetQAppealID() const { return FAppealID->AsInteger(); }

bool TOrvCoreTaskTable::GetQIsRecurring() const { return FIsRecurring->AsBoolean(); }
void TOrvCoreTaskTable::SetQIsRecurring(bool Value) { FIsRecurring->SetAsBoolean(Value); }
Cardinal TOrvCoreTaskTable::GetQRecurrenceType() const { return EnumValue(FRecurrenceType); }
void TOrvCoreTaskTable::SetQRecurrenceType(Cardinal Value) { SetEnumValue(FRecurrenceType, Value); }
Integer TOrvCoreTaskTable::GetQInterval() const { return FInterval->AsInteger(); }
void TOrvCoreTaskTable::SetQInterval(Integer Value) { FInterval->SetAsInteger(Value); }
Cardinal TOrvCoreTaskTable::GetQDayOfWeekMask() const { return EnumValue(FDayOfWeekMask); }
void TOrvCoreTaskTable::SetQDayOfWeekMask(Cardinal Value) { SetEnumValue(FDayOfWeekMask, Value); }
Integer TOrvCoreTaskTable::GetQInstance() const { return FInstance->AsInteger(); }
void TOrvCoreTaskTable::SetQInstance(Integer Value) { FInstance->SetAsInteger(Value); }
Integer TOrvCoreTaskTable::GetQDayOfMonth() const { return FDayOfMonth->AsInteger(); }
void TOrvCoreTaskTable::SetQDayOfMonth(Integer Value) { FDayOfMonth->SetAsInteger(Value); }
Integer TOrvCoreTaskTable::GetQMonthOfYear() const { return FMonthOfYear->AsInteger(); }
void TOrvCoreTaskTable::SetQMonthOfYear(Integer Value) { FMonthOfYear->SetAsInteger(Value); }
bool TOrvCoreTaskTable::GetQRegenerate() const { return FRegenerate->AsBoolean(); }
void TOrvCoreTaskTable::SetQRegenerate(bool Value) { FRegenerate->SetAsBoolean(Value); }
bool TOrvCoreTaskTable::GetQNoEndDate() const { return FNoEndDate->AsBoolean(); }
void TOrvCoreTaskTable::SetQNoEndDate(bool Value) { FNoEndDate->SetAsBoolean(Value); }
Integer TOrvCoreTaskTable::GetQOccurrences() const { return FOccurrences->AsInteger(); }
void TOrvCoreTaskTable::SetQOccurrences(Integer Value) { FOccurrences->SetAsInteger(Value); }

// Type and mask are read through EnumValue, so a negative stored value raises ERangeError here,
// and the casts back to signed cannot change a value.
TRecurrencePattern TOrvCoreTaskTable::GetPattern() const
{
    return MakePattern(static_cast<Integer>(GetQRecurrenceType()), GetQInterval(),
                       static_cast<Integer>(GetQDayOfWeekMask()), GetQInstance(), GetQDayOfMonth(), GetQMonthOfYear(),
                       GetQRegenerate(), GetQNoEndDate(), GetQOccurrences());
}

// Does not enter edit mode itself; ApplyTaskDataRec calls EnsureEditing before it. Type and mask
// go straight to their fields, without the conversion in SetEnumValue.
void TOrvCoreTaskTable::SetPattern(const TRecurrencePattern& Pattern)
{
    FRecurrenceType->SetAsInteger(Pattern.RecurrenceType);
    SetQInterval(Pattern.Interval);
    FDayOfWeekMask->SetAsInteger(Pattern.DayOfWeekMask);
    SetQInstance(Pattern.Instance);
    SetQDayOfMonth(Pattern.DayOfMonth);
    SetQMonthOfYear(Pattern.MonthOfYear);
    SetQRegenerate(Pattern.Regenerate);
    SetQNoEndDate(Pattern.NoEndDate);
    SetQOccurrences(Pattern.Occurrences);
}

WideString TOrvCoreTaskTable::SyncItemDescription() { return GetQTaskDesc(); }

// ---- the task data record ----

TTaskDataRec GetDefaultTaskDataRec(Integer TaskType)
{
    TTaskDataRec rec;
    // The day is stored as text in the same form that StartTaskDataRec produces, so the two kinds
    // of record can be compared. Fields not set here, such as WhenTime, AppealID and IsRecurring,
    // keep the record's own initial values.
    rec.WhenDate = OrvDateToStr(GetOrvDate(Date()));
    rec.TaskTypeID = TaskType;
    rec.ApptLength = 30;
    rec.Pattern = GetDefaultPattern();
    rec.Status = 0;
    rec.Importance = 1;
    rec.Sensitivity = 0;
    rec.BusyStatus = 0;
    return rec;
}

// Null has to be tested first: AsDateTime gives 0 for a Null time and for midnight alike, and only
// the empty text tells them apart.
WideString TimeFieldAsString(const TField* Field)
{
    if (Field->IsNull())
        return WideString();
    return TimeToStr(Field->AsDateTime());
}

namespace {

// How a value of the record is read from its column and written to it.
enum class TValueKind {
    Text,    // the column's own text; an empty text makes a date Null
    Integer, // decimal text; Null reads as 0
    Day,     // the short date; Null reads as empty
    Time,    // the long time; empty is Null
    Boolean, // "1" or "0"; any text but "0" writes True
};

// One row of the table that drives ApplyTaskDataRec. Kind has to suit the text that TaskValueTexts
// puts at the same position, since both the comparison and the write depend on it.
struct TTaskValue {
    // Looked up with FieldByName in whichever table is passed in, because the bound field pointers
    // are private to TOrvCoreTaskTable.
    const char16_t* Column;
    TValueKind Kind;
};

// The value fields in the order they are written.
constexpr std::array<TTaskValue, 21> TaskValues = {{
    {u"WhenDate", TValueKind::Day},
    {u"WhenTime", TValueKind::Time},
    {u"TaskTypeID", TValueKind::Integer},
    {u"AppealID", TValueKind::Integer},
    {u"ApptLength", TValueKind::Integer},
    {u"TaskDesc", TValueKind::Text},
    {u"StartDate", TValueKind::Text},
    {u"Status", TValueKind::Integer},
    {u"Importance", TValueKind::Integer},
    {u"PercentComplete", TValueKind::Integer},
    {u"Sensitivity", TValueKind::Integer},
    {u"TotalWork", TValueKind::Integer},
    {u"ActualWork", TValueKind::Integer},
    {u"Notes", TValueKind::Text},
    {u"Mileage", TValueKind::Text},
    {u"BillingInfo", TValueKind::Text},
    {u"Companies", TValueKind::Text},
    {u"Categories", TValueKind::Text},
    {u"AllDayEvent", TValueKind::Boolean},
    {u"BusyStatus", TValueKind::Integer},
    {u"Location", TValueKind::Text},
}};
// AppealID's position: a stored 0 (no appeal row) is cleared right after it.
constexpr size_t AppealIDValue = 3;

// The record's values as texts, in the order of TaskValues.
std::array<WideString, TaskValues.size()> TaskValueTexts(const TTaskDataRec& Rec)
{
    // Position is the only tie to TaskValues: entry 3 is AppealID, entry 18 AllDayEvent. Two
    // swapped entries would still compile and would write each text into the other's column; a
    // left-out last one would become an empty text. A new value therefore goes into both lists at
    // the same place, and one inserted before AppealID also moves AppealIDValue.
    return {Rec.WhenDate,
            Rec.WhenTime,
            IntToStr(Rec.TaskTypeID),
            IntToStr(Rec.AppealID),
            IntToStr(Rec.ApptLength),
            Rec.TaskDesc,
            Rec.StartDate,
            IntToStr(Rec.Status),
            IntToStr(Rec.Importance),
            IntToStr(Rec.PercentComplete),
            IntToStr(Rec.Sensitivity),
            IntToStr(Rec.TotalWork),
            IntToStr(Rec.ActualWork),
            Rec.Notes,
            Rec.Mileage,
            Rec.BillingInfo,
            Rec.Companies,
            Rec.Categories,
            IntToStr(Rec.AllDayEvent),
            IntToStr(Rec.BusyStatus),
            Rec.Location};
}

// The column's value as the record would carry it, so that a column that
// already holds the new value is left alone.
WideString ColumnValueText(const TField* Field, TValueKind Kind)
{
    switch (Kind) {
    case TValueKind::Integer:
        // A Null column gives "0" here, so a change to 0 counts as already stored and the column
        // stays Null.
        return IntToStr(Field->AsInteger());
    case TValueKind::Day:
        // Null is tested first so that it gives an empty text and not a formatted day 0.
        return Field->IsNull() ? WideString() : OrvDateToStr(GetOrvDate(Field->AsDateTime()));
    case TValueKind::Time:
        return TimeFieldAsString(Field);
    case TValueKind::Boolean:
        // Matches IntToStr of the record's AllDayEvent, which is 1 or 0; other spellings such as
        // "True" would make equal values look different.
        return Field->AsBoolean() ? u"1" : u"0";
    case TValueKind::Text:
        // Leaves the switch for the plain text return below, which also gives the function a
        // result after the last case.
        break;
    }
    return GetAsWideString(Field);
}

// Integers and days are handed over as text and left to the field to convert; only a time with
// content is parsed here first. An empty time falls through to the text branch, which is what
// makes the column Null. A text that cannot be converted raises from here, after the row has
// entered edit mode.
void WriteColumnValue(TField* Field, TValueKind Kind, const WideString& Text)
{
    if (Kind == TValueKind::Time && !Text.empty())
        Field->SetAsDateTime(OrvStrToTime(Text));
    else if (Kind == TValueKind::Boolean)
        Field->SetAsBoolean(Text != u"0");
    else
        SetAsWideString(Field, Text);
}

// Called right before each write and not once at the start, so a row that needs no change never
// enters edit mode.
void EnsureEditing(TOrvTable& Table)
{
    if (!Table.InEditMode())
        Table.Edit();
}

} // namespace

// ---- TOrvTaskTable ----

const TClassInfo& TOrvTaskTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTaskTable>(u"TOrvTaskTable", &TOrvCoreTaskTable::StaticClassInfo()).Build();
    return Info;
}

// Assigns every field of Rec, so a record used for another row can be passed again. A negative
// value in an enumeration column raises ERangeError halfway and leaves Rec partly filled.
void TOrvTaskTable::StartTaskDataRec(TTaskDataRec& Rec) const
{
    Rec.WhenDate = OrvDateToStr(GetQWhenDate());
    // Goes through the field and not GetQWhenTime, whose 0 could not tell a task at midnight from
    // one without a time.
    Rec.WhenTime = TimeFieldAsString(FieldByName(u"WhenTime"));
    Rec.TaskTypeID = GetQTaskTypeID();
    Rec.AppealID = GetQAppealID();
    Rec.ApptLength = GetQApptLength();
    Rec.TaskDesc = GetQTaskDesc();
    // Whoever edits IsRecurring or Pattern has to set this to true, or ApplyTaskDataRec ignores
    // both unless it is forced.
    Rec.RecurrenceChanged = false;
    Rec.IsRecurring = GetQIsRecurring();
    Rec.Pattern = GetPattern();
    // Taken as the column's own text, because the table of values treats StartDate as Text and
    // compares it in that form.
    Rec.StartDate = GetAsWideString(FieldByName(u"StartDate"));
    Rec.Status = static_cast<Integer>(GetQStatus());
    Rec.Importance = static_cast<Integer>(GetQImportance());
    Rec.PercentComplete = GetQPercentComplete();
    Rec.Sensitivity = static_cast<Integer>(GetQSensitivity());
    Rec.TotalWork = GetQTotalWork();
    Rec.ActualWork = GetQActualWork();
    Rec.Notes = GetQNotes();
    Rec.Mileage = GetQMileage();
    Rec.BillingInfo = GetQBillingInfo();
    Rec.Companies = GetQCompanies();
    Rec.Categories = GetQCategories();
    Rec.AllDayEvent = GetQAllDayEvent() ? 1 : 0;
    Rec.BusyStatus = static_cast<Integer>(GetQBusyStatus());
    Rec.Location = GetQLocation();
}

// Old is what the editor was given and New what it returned; the row may hold something else
// again, as when one edit is applied to several tasks. Suppose ApptLength goes from 30 to 45: a
// row holding 60 gets 45, a row already holding 45 is left alone. If Old and New both say 30, the
// row keeps its 60. The method is static and works on Table, so it can write to any task table.
void TOrvTaskTable::ApplyTaskDataRec(TOrvCoreTaskTable& Table, const TTaskDataRec& Old, const TTaskDataRec& New,
                                     bool Force)
{
    const auto oldTexts = TaskValueTexts(Old);
    const auto newTexts = TaskValueTexts(New);
    for (size_t i = 0; i < TaskValues.size(); ++i) {
        const TTaskValue& value = TaskValues[i];
        TField* field = Table.FieldByName(value.Column);
        // The records are compared first, so a column is read only for a value the user changed.
        // Force skips both tests and writes even equal values.
        if (Force || (newTexts[i] != oldTexts[i] && ColumnValueText(field, value.Kind) != newTexts[i])) {
            EnsureEditing(Table);
            WriteColumnValue(field, value.Kind, newTexts[i]);
        }
        // 0 is no appeal: the column holds Null for it, whatever the record
        // or an older row says.
        if (i == AppealIDValue && !field->IsNull() && field->AsInteger() == 0) {
            // This runs whether or not the appeal was changed, so a row with a stored 0 is edited
            // and posted even when Old and New are equal. It also follows a forced write of "0",
            // turning that into Null.
            EnsureEditing(Table);
            field->Clear();
        }
    }

    // The recurrence is written as a whole; a changed one only when it
    // differs, so that an unchanged pattern does not stamp the row.
    if (Force || (New.RecurrenceChanged &&
                  (Table.GetQIsRecurring() != New.IsRecurring || Table.GetPattern() != New.Pattern))) {
        // The flag and the pattern are written together even if only one differs, so the row never
        // gets a new flag with an old pattern.
        EnsureEditing(Table);
        Table.SetQIsRecurring(New.IsRecurring);
        Table.SetPattern(New.Pattern);
    }

    // An exception from a write above skips this post, so the values already set stay unposted in
    // the edited row.
    Table.SafePostRecord();
}

// Data must point to a TTaskDataRec, which the cast cannot check. ContactTable has to stand on the
// contact that gets the task. The unnamed field parameter is there only to fit the callback's
// signature.
void TOrvTaskTable::AddToTaskWithPTDR(void* Data, TOrvTable* ContactTable, TField*)
{
    const TTaskDataRec rec = *static_cast<const TTaskDataRec*>(Data);
    Append();
    // The contact is not among TaskValues, so it is set separately, and only after Append, because
    // the setter needs a row in insert mode.
    SetQContactID(ContactTable->GetQID());
    // With the same record as Old and New no value would count as changed; Force is what gets the
    // fields written to the new row.
    ApplyTaskDataRec(*this, rec, rec, true);
}

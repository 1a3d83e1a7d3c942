/*
 * Moves through, edits and labels the rows of a table by way of one integer key field, which is
 * bound while the table opens and which nearly everything here relies on. Opening binds the fields
 * first and then builds the display-name list; closing empties that list before the fields can go.
 * Loops lock the table, remember the current key, move by GotoID and restore the position before
 * unlocking, on success and on failure alike. Inserts, edits and posts pass through the Do...
 * hooks, where keys are drawn, texts trimmed and, in the syncable class, the edit time stamped.
 */
#include "OrvTable.h"

#include "Clock.h"
#include "Forms.h"
#include "Identifiers.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvProgMsgForm.h"
#include "OrvQVClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "SysUtils.h"

#include <algorithm>

namespace {

// Tabs and line breaks count as well, so a statement broken over lines is recognised like one with
// blanks.
bool IsBlankOrControl(WideChar C) { return C <= u' '; }

bool IsTextField(const TField* Field)
{
    return Field->DataType() == ftString || Field->DataType() == ftFixedChar || Field->DataType() == ftWideString;
}

// A key no row may hold: the organisation row uses 0, so "exclude nothing"
// needs a value that is never drawn either.
constexpr Integer NoExcludedID = -1;

// Whether Recordset can seek a key in the index of the key field.
bool OrderedByKey(const TAdoRecordset& Recordset, const TField* KeyField)
{
    // The index is matched by name only: one on the same column under another name does not count,
    // and callers then take their slower search.
    return Recordset.Supports("Seek") && SameName(Recordset.IndexName(), KeyField->FieldName());
}

} // namespace

// ---- TOrvTable ----

const TClassInfo& TOrvTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvTable>(u"TOrvTable", &TOrvLinkedTable::StaticClassInfo())
        .Property(u"CommandText", TypeInfoWideString(), &TOrvTable::GetCommandText, &TOrvTable::SetCommandText)
        .Build();
    return Info;
}

TOrvTable::TOrvTable(TComponent* AOwner)
    : TOrvLinkedTable(AOwner), FDisplayFieldMap(std::make_unique<TOrvStringList>()),
      FDisplayNames(std::make_unique<TOrvStringList>()), FNoImportFieldNames(std::make_unique<TOrvStringList>())
{
    // Find needs a sorted list. The duplicate rule is a second guard behind the check in
    // UpdateDisplayFieldList, which gives the clearer message.
    FDisplayNames->SetSorted(true);
    FDisplayNames->SetDuplicates(dupError);
    FNoImportFieldNames->SetSorted(true);
    FNoImportFieldNames->SetDuplicates(dupIgnore);
}

TOrvTable::~TOrvTable() = default;

Integer TOrvTable::GetQID() const
{
    ForceAssigned(FIDField, u"ID field");
    return FIDField->AsInteger();
}

void TOrvTable::SetQID(Integer Value)
{
    ForceAssigned(FIDField, u"ID field");
    FIDField->SetAsInteger(Value);
}

bool TOrvTable::GotoID(Integer ID)
{
    if (!Active() || IsEmpty())
        return false;
    // No move is made when the row is already current, so a pending edit stays open and no scroll
    // event fires. The null test comes first so that an empty key is never compared as a number.
    if (!FIDField->IsNull() && FIDField->AsInteger() == ID)
        return true;
    TAdoRecordset& rows = *Recordset();
    // With a sort set, the rows no longer stand in index order, so the seek is given up for a
    // locate.
    if (!OrderedByKey(rows, FIDField) || !rows.Sort().empty())
        return Locate(FIDField->FieldName(), Variant(ID), 0);
    // The rows this table shows stand in the order of the key's index (a
    // filter only leaves some out): the key is sought among them, where a
    // locate would test row after row.
    CheckBrowseMode();
    DoBeforeScroll();
    if (!rows.Seek({Variant(ID)}, soFirstEQ)) {
        // The current record stays; the recordset finds it again at the next move.
        CursorPosChanged();
        return false;
    }
    // The seek moved only the recordset. Resync then reloads the data set's buffers around the
    // found row, and the after-scroll event must wait for that or its handlers would read the old
    // row.
    InternalGotoBookmark(MakeBookmark(rows.Bookmark()));
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

void TOrvTable::ForceID(Integer ID)
{
    // A closed table may have no key field bound, so the message falls back to "ID": asking a
    // closed table for 7 gives "ID (7) not found."
    if (!GotoID(ID))
        throw EOrvInternalError((FIDField ? FIDField->FieldName() : WideString(u"ID")) + u" (" + IntToStr(ID) +
                                u") not found.");
}

int TOrvTable::GetCurrentPositionNumber()
{
    if (!Active() || IsEmpty() || !FIDField)
        return -1;
    try {
        return FIDField->IsNull() ? -1 : FIDField->AsInteger();
    } catch (const Exception&) {
        // A key that cannot be read counts as no position; SetPositionNumber then leaves the table
        // where it is.
        return -1;
    }
}

void TOrvTable::SetPositionNumber(int N)
{
    // The result is ignored on purpose of restoring quietly: if the row has gone meanwhile,
    // nothing is raised.
    if (N != -1)
        GotoID(N);
}

std::vector<Integer> TOrvTable::GetIDs()
{
    std::vector<Integer> ids;
    if (!Active())
        return ids;
    // A recordset may report -1 when it does not know its count; cast unchecked to an unsigned
    // size, that would ask for an enormous reserve.
    ids.reserve(static_cast<std::size_t>(std::max(RecordCount(), 0)));
    LockUpdate();
    // Kept here rather than in the table's saved position, which a requery
    // during the walk may use for itself.
    const int position = GetCurrentPositionNumber();
    try {
        First();
        while (!Eof()) {
            ids.push_back(GetQID());
            Next();
        }
    } catch (...) {
        SetPositionNumber(position);
        UnlockUpdate();
        throw;
    }
    // The position is restored before the lock is lifted, so controls do not see the last row of
    // the walk.
    SetPositionNumber(position);
    UnlockUpdate();
    return ids;
}

void TOrvTable::ForEachRecord(TField* Field, const WideString& Caption, bool ShowCancel,
                              const TOrvTableCallback& Callback, void* Data)
{
    // The keys are collected before the first callback, so a callback may change or reorder rows
    // without upsetting the walk.
    ForEachID(GetIDs(), Field, NoExcludedID, ShowCancel, Caption, Callback, Data);
}

void TOrvTable::ForEachID(const std::vector<Integer>& IDs, TField* Field, Integer ExcludeID, bool ShowCancel,
                          const WideString& Caption, const TOrvTableCallback& Callback, void* Data)
{
    LockUpdate();
    const int position = GetCurrentPositionNumber();
    // Declared outside the try block so that the handler can close the window; it is still null
    // there if creating it failed.
    std::unique_ptr<TOrvProgMsgForm> progress;
    try {
        progress = std::make_unique<TOrvProgMsgForm>(nullptr);
        progress->SetCaption(Caption);
        progress->StartModal();
        const int count = static_cast<int>(IDs.size());
        progress->ProgBar()->SetMax(count);
        const std::uint64_t start = GetTickCount64();
        // With 100 keys the cancel button can first appear only in the first four passes (4 * 20 <
        // 100, but 5 * 20 is not). With 20 keys or fewer it never appears.
        for (int i = 0; i < count; ++i) {
            const Integer id = IDs[static_cast<std::size_t>(i)];
            if (id != ExcludeID) {
                // A key whose row no longer exists, perhaps deleted by an earlier callback, ends
                // the whole loop with an error.
                ForceID(id);
                Callback(Data, this, Field);
            }
            progress->ProgBar()->StepIt();
            // Offered only when the loop is slow early on: a loop that will
            // end soon anyway is not worth interrupting.
            // (i + 1 keys done, less than a twentieth of count.)
            if (ShowCancel && GetTickCount64() - start > 500 && (i + 1) * 20 < count && !progress->CancelBtn()->Enabled())
                progress->ShowCancelButton();
            // Lets the window repaint and take a click on Cancel; without it the flag read next
            // could not change during the loop.
            Application()->ProcessMessages();
            if (progress->Cancelled())
                Abort();
        }
    } catch (...) {
        // Abort arrives here too. The modal state ends and the window goes before the table moves
        // back and unlocks, in the same order as after a full run.
        if (progress)
            progress->StopModal();
        progress.reset();
        SetPositionNumber(position);
        UnlockUpdate();
        throw;
    }
    progress->StopModal();
    progress.reset();
    SetPositionNumber(position);
    UnlockUpdate();
}

void TOrvTable::GetLookupStrings(const WideString& FieldNames, TOrvStrings* Strings, bool Sorted, bool WithIDs)
{
    ForceAssigned(Strings, u"Strings");
    // The lines are gathered in a local list, so an unknown field name or a failing read leaves
    // the caller's Strings untouched. A closed or empty table, or an empty FieldNames, leaves
    // Strings empty.
    TOrvStringList lines;
    lines.SetSorted(Sorted);
    lines.SetDuplicates(dupAccept);
    lines.BeginUpdate();
    if (!FieldNames.empty() && Active() && !IsEmpty()) {
        std::vector<TField*> fields;
        try {
            fields = GetFieldList(FieldNames);
        } catch (const EDatabaseError&) {
            // Cleared so that an unknown name and an empty result end in the same internal error
            // below.
            fields.clear();
        }
        if (fields.empty())
            throw EOrvInternalError(u"Internal Error: Fields \"" + FieldNames + u"\" can not be found in dataset.");
        std::vector<int> columns;
        for (TField* field : fields)
            columns.push_back(RecordsetIndex(field));
        const int keyColumn = RecordsetIndex(FIDField);
        // The recordset itself, not the data set: no control or scroll event
        // hears of the walk. The data set puts the recordset back on its own
        // row before its next read.
        TAdoRecordset& rs = *Recordset();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            WideString line;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // Separators are written even around missing values, which keeps the columns in
                // place: "Ann", null and "Rome" give "Ann", blank, tab, blank, tab, "Rome".
                if (i > 0)
                    line += u" \t";
                // A negative index means that the field has no column in the recordset; it then
                // reads as null.
                const Variant value = columns[i] >= 0 ? rs.Value(columns[i]) : Variant(Null());
                if (!value.IsNull())
                    line += value.AsWideString();
            }
            TObject* id = nullptr;
            // The pointer is the key itself and not an object: callers must cast it back to an
            // integer and never dereference or delete it. A key of 0 looks the same as no key.
            if (WithIDs && keyColumn >= 0)
                id = reinterpret_cast<TObject*>(static_cast<std::intptr_t>(rs.Value(keyColumn).AsInteger()));
            lines.AddObject(line, id);
        }
        CursorPosChanged();
    }
    lines.EndUpdate();
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        Strings->AddStrings(&lines);
    } catch (...) {
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

bool TOrvTable::RecordsetGotoID(TAdoRecordset& Recordset, Integer ID) const
{
    if (OrderedByKey(Recordset, FIDField))
        return Recordset.Seek({Variant(ID)}, soFirstEQ);
    // Find searches forward from the current row, so it has to start at the first one. Without a
    // match it runs to the end, which is what the Eof test reports.
    Recordset.MoveFirst();
    Recordset.Find(FIDField->FieldName() + u"=" + IntToStr(ID));
    return !Recordset.Eof();
}

void TOrvTable::FilterOnIDs(const std::vector<Integer>& IDs)
{
    if (IDs.empty())
        return;
    CheckActive();
    ForceAssigned(FIDField, u"ID field");
    // A clone shows every row whatever the data set's present filter.
    std::unique_ptr<TAdoRecordset> clone = Recordset()->Clone(true);
    // Sorted because Find needs it. For the keys 5, 3, 5 the second 5 is skipped and at most two
    // bookmarks are made.
    TOrvIntegerList seen;
    seen.SetSorted(true);
    std::vector<TBookmark> bookmarks;
    for (Integer id : IDs) {
        int index;
        if (seen.Find(id, index))
            continue;
        seen.Add(id);
        // Bookmarks taken from a clone are valid in the recordset it was cloned from, so the
        // search never moves the data set's own row.
        if (RecordsetGotoID(*clone, id))
            bookmarks.push_back(MakeBookmark(clone->Bookmark()));
    }
    FilterOnBookmarks(bookmarks);
}

// ---- editing ----

void TOrvTable::SafePost()
{
    try {
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

bool TOrvTable::InEditMode() const { return IsEditMode(State()); }

void TOrvTable::PostRecord()
{
    if (InEditMode())
        Post();
}

void TOrvTable::SafePostRecord()
{
    if (InEditMode())
        SafePost();
}

void TOrvTable::SetDateFieldTo(TField* Field, TDateTime Day)
{
    // Day 0 stands for "no date": it differs only from a field that has a value. Any other day
    // differs from an empty field as well as from another date.
    const bool differs = Day == 0 ? !Field->IsNull() : Field->IsNull() || Field->AsDateTime() != Day;
    if (!differs)
        return;
    if (!InEditMode())
        Edit();
    if (Day == 0)
        Field->Clear();
    else
        Field->SetAsDateTime(Day);
}

void TOrvTable::SetCurrencyFieldTo(TField* Field, Currency Amount)
{
    // A null field given 0 therefore stays null and the table stays out of edit mode.
    const Currency current = Field->IsNull() ? Currency(0) : Field->AsCurrency();
    if (current == Amount)
        return;
    if (!InEditMode())
        Edit();
    Field->SetAsCurrency(Amount);
}

void TOrvTable::SetIntegerFieldTo(TField* Field, Integer N)
{
    // Unlike the currency setter, a null field given 0 is written, because null is not taken as
    // equal to 0.
    if (!Field->IsNull() && Field->AsInteger() == N)
        return;
    if (!InEditMode())
        Edit();
    Field->SetAsInteger(N);
}

void TOrvTable::SetStringFieldTo(TField* Field, const WideString& Text)
{
    if (GetAsWideString(Field) == Text)
        return;
    if (!InEditMode())
        Edit();
    SetAsWideString(Field, Text);
}

void TOrvTable::SetBooleanFieldTo(TField* Field, bool B)
{
    if (Field->AsBoolean() == B)
        return;
    if (!InEditMode())
        Edit();
    Field->SetAsBoolean(B);
}

void TOrvTable::HandleCurrencyField(TBCDField* Field)
{
    Field->SetCurrency(true);
    Field->SetAlignment(taLeftJustify);
}

// ---- SQL literals ----

WideString TOrvTable::DateToSQL(TDateTime Day) const
{
    if (Connection())
        return ::DateToSQL(Connection(), Day);
    // Without a connection object only the connection string can tell the dialect: Jet encloses
    // dates in "#", the others get quotes. The time and date-time literals follow the same rule.
    const WideString sep = IsMsJet(ConnectionString()) ? u"#" : u"'";
    return sep + DateToUSDateStr(Day) + sep;
}

WideString TOrvTable::TimeToSQL(TDateTime Time) const
{
    if (Connection())
        return ::TimeToSQL(Connection(), Time);
    const WideString sep = IsMsJet(ConnectionString()) ? u"#" : u"'";
    return sep + TimeToUSTimeStr(Time) + sep;
}

WideString TOrvTable::DateTimeToSQL(TDateTime DateTime) const
{
    if (Connection())
        return ::DateTimeToSQL(Connection(), DateTime);
    const WideString sep = IsMsJet(ConnectionString()) ? u"#" : u"'";
    return sep + DateTimeToUSDateTimeStr(DateTime) + sep;
}

// ---- display names ----

void TOrvTable::AddDisplayFieldMap(const WideString& FieldName, const WideString& DisplayName)
{
    // Only stores the label; the field takes it at the next UpdateDisplayFieldList, which each
    // open runs. On a table already open, that has to be called afterwards.
    FDisplayFieldMap->SetValues(FieldName, DisplayName);
}

void TOrvTable::UpdateDisplayFieldList()
{
    FDisplayNames->Clear();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = Fields()[i];
        // Fields without an entry in the map give an empty text here and keep the label they have.
        const WideString label = FDisplayFieldMap->Values(field->FieldName());
        if (!label.empty())
            field->SetDisplayLabel(label);
        const WideString name = field->DisplayName();
        ForceFmt(!name.empty(), u"Internal Error: Field (%s) does not have a label.", {field->FieldName()});
        int index;
        // Tested before adding, so that the error can name the clashing field by its base table
        // and column, or by the component and field names when those are not known.
        if (FDisplayNames->Find(name, index)) {
            WideString table, column;
            try {
                GetFieldBaseInfo(field, table, column);
            } catch (const Exception&) {
                table.clear();
            }
            if (table.empty() || column.empty()) {
                table = Name();
                column = field->FieldName();
            }
            throw EOrvInternalError(u"Field [" + table + u"].[" + column + u"] has duplicate display name (" + name +
                                    u").");
        }
        FDisplayNames->AddObject(name, field);
    }
}

TField* TOrvTable::FindDisplayField(const WideString& Name) const
{
    int index;
    // Display names win over field names: if field A is shown as "B", asking for "B" gives A even
    // when a field named B exists under another label.
    if (FDisplayNames->Find(Name, index))
        return static_cast<TField*>(FDisplayNames->Objects(index));
    return FindField(Name);
}

TField* TOrvTable::FieldByDisplayName(const WideString& Name) const
{
    TField* field = FindDisplayField(Name);
    if (!field)
        DatabaseErrorFmt(u"Field '%s' not found", {Name}, const_cast<TOrvTable*>(this));
    return field;
}

void TOrvTable::RemoveNoImportFieldNames(TOrvStrings* List, bool KeepIDField)
{
    auto remove = [List](const WideString& DisplayName) {
        const int index = List->IndexOf(DisplayName);
        if (index >= 0)
            List->Delete(index);
    };
    // The stored names are field names while List holds display names, so each is translated
    // through its field. Names this table does not have are passed over.
    for (int i = 0; i < FNoImportFieldNames->Count(); ++i)
        if (TField* field = FindField(FNoImportFieldNames->Strings(i)))
            remove(field->DisplayName());
    if (!KeepIDField && FIDField)
        remove(FIDField->DisplayName());
}

// ---- settings ----

void TOrvTable::SetCommandText(const WideString& Text)
{
    TOrvLinkedTable::SetCommandText(Text);
    const WideString trimmed = Trim(Text);
    // "SELECT * FROM Contact" holds blanks and counts as SQL; "Contact" does not, nor does "[Order
    // Details]" because of its bracket. Trimming first keeps a stray blank after a table name from
    // making it SQL.
    const bool looksLikeSql = !trimmed.empty() && trimmed[0] != u'[' &&
                              std::any_of(trimmed.begin(), trimmed.end(), IsBlankOrControl);
    if (looksLikeSql && (CommandType() == cmdTable || CommandType() == cmdTableDirect))
        SetCommandType(cmdText);
}

// ---- opening, inserting, posting ----

void TOrvTable::BindQuickFields() { FIDField = FieldCount() > 0 ? Fields()[0] : nullptr; }

void TOrvTable::InternalOpen()
{
    // Persistent fields exist already and can be bound now. Default fields are made only during
    // the inherited open, so CreateFields binds those.
    if (!DefaultFields())
        BindQuickFields();
    TOrvLinkedTable::InternalOpen();
}

void TOrvTable::CreateFields()
{
    TOrvLinkedTable::CreateFields();
    BindQuickFields();
}

void TOrvTable::InternalClose()
{
    // The list holds bare pointers to the fields, so it is emptied before the inherited close can
    // destroy them. Persistent fields outlive the close, which is why the key field is reset only
    // for default ones.
    FDisplayNames->Clear();
    TOrvLinkedTable::InternalClose();
    if (DefaultFields())
        FIDField = nullptr;
}

void TOrvTable::DoAfterOpen()
{
    try {
        // Runs before the inherited step, so that after-open handlers can already look fields up
        // by display name.
        UpdateDisplayFieldList();
    } catch (...) {
        // Fields without names or with clashing ones fail the open.
        Close();
        throw;
    }
    TOrvLinkedTable::DoAfterOpen();
}

Integer TOrvTable::NewRandomID()
{
    // The key must also be free: a clash would only surface as a key
    // violation when the row is posted, after the user filled it in.
    WideString table, column;
    // The count runs on the key's base table and not on the rows shown here, since a filter or a
    // narrower query could hide the row that holds the key.
    GetFieldBaseInfo(FIDField, table, column);
    const WideString sql = u"SELECT COUNT(*) FROM " + GetSQLName(table) + u" WHERE " + GetSQLName(column) + u" = ";
    for (;;) {
        const Integer id = RandomInteger();
        // Both values have a meaning of their own: 0 is the organisation row's key, and -1 stands
        // for no position and for no excluded key.
        if (id == 0 || id == -1)
            continue;
        Variant count;
        GetSqlResult(ActiveEngine(), sql + IntToStr(id), count);
        if (count.IsNull() || count.AsInteger() == 0)
            return id;
    }
}

void TOrvTable::DoAfterInsert()
{
    // A key that is already set or read-only is left alone. The key is drawn before the inherited
    // step, so after-insert handlers can use it.
    if (FIDField && FIDField->IsNull() && !FIDField->ReadOnly())
        FIDField->SetAsInteger(NewRandomID());
    TOrvLinkedTable::DoAfterInsert();
}

void TOrvTable::TrimTextFieldValues()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TField* field = Fields()[i];
        // Calculated and lookup fields are skipped, as are memos, which IsTextField does not
        // accept. Nulls stay null.
        if (field->FieldKind() != fkData || !IsTextField(field) || field->IsNull())
            continue;
        const WideString text = GetAsWideString(field);
        const WideString trimmed = Trim(text);
        if (trimmed != text) {
            if (!InEditMode())
                Edit();
            SetAsWideString(field, trimmed);
        }
    }
}

void TOrvTable::DoBeforePost()
{
    // The inherited step comes first, so that texts changed by a before-post handler are trimmed
    // too.
    TOrvLinkedTable::DoBeforePost();
    if (FTrimTextFields)
        TrimTextFieldValues();
}

// ---- TOrvSyncableTable ----

const TClassInfo& TOrvSyncableTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvSyncableTable>(u"TOrvSyncableTable", &TOrvTable::StaticClassInfo()).Build();
    return Info;
}

TOrvSyncableTable::TOrvSyncableTable(TComponent* AOwner)
    : TOrvTable(AOwner), FMergeFields(std::make_unique<TOrvStringList>())
{
    AddDisplayFieldMap(u"LastEdit", u"Last Edit");
    NoImportFieldNames()->Add(u"LastEdit");
}

TOrvSyncableTable::~TOrvSyncableTable() = default;

WideString TOrvSyncableTable::GetTableTypeStr(bool StripPrefix) const
{
    const WideString name = ClassName();
    // "TOrvSyncableTable" becomes "OrvSyncableTable".
    return StripPrefix && name.size() > 1 ? name.substr(1) : name;
}

WideString TOrvSyncableTable::SyncItemDescription() { return IntToStr(GetQID()); }

TDateTime TOrvSyncableTable::GetQLastEdit() const
{
    ForceAssigned(FLastEditField, u"LastEdit field");
    return FLastEditField->AsDateTime();
}

void TOrvSyncableTable::SetQLastEdit(TDateTime Value)
{
    ForceAssigned(FLastEditField, u"LastEdit field");
    FLastEditField->SetAsDateTime(Value);
}

void TOrvSyncableTable::BindQuickFields()
{
    TOrvTable::BindQuickFields();
    // FieldByName raises an error when the field is missing, so a query opened through this class
    // must select LastEdit.
    FLastEditField = FieldByName(u"LastEdit");
}

void TOrvSyncableTable::InternalClose()
{
    TOrvTable::InternalClose();
    if (DefaultFields())
        FLastEditField = nullptr;
}

void TOrvSyncableTable::StampLastEdit() { FLastEditField->SetAsDateTime(Now()); }

void TOrvSyncableTable::DoAfterInsert()
{
    // Stamped first: the inherited step draws the key and then goes on to the handlers, which find
    // both values set.
    StampLastEdit();
    TOrvTable::DoAfterInsert();
}

void TOrvSyncableTable::DoAfterEdit()
{
    // Stamped before the inherited step, so the user's after-edit handler
    // already sees the row as edited now.
    StampLastEdit();
    TOrvTable::DoAfterEdit();
}

/*
 * Implements the data set and its schema cache on top of the ADO classes. Opening runs in a fixed
 * order: DoBeforeOpen notes the provider, OpenCursor opens the rows, and DoAfterOpen reads
 * defaults and index definitions, which depend on the provider flags and the fields being there.
 * The defaults sit in FDefaults by field index and are applied by DoAfterInsert, so a changed
 * field list makes them stale and DataEvent reads them again. Locate and Lookup share
 * LocateRecord, which searches on FLookupCursor, a clone made on first use and dropped on close
 * and on Requery.
 */
#include "OrvADODataSetQV.h"

#include "Clock.h"
#include "JetText.h"
#include "OrvDB.h"
#include "OrvQVDBUtils.h"
#include "OrvQVVariants.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <charconv>

namespace {

// The number must use up the whole text: "3" and "-1.5" pass, while "3x" and "3 + 1" stop early
// and fail. std::from_chars ignores the locale, so the decimal sign is a point on any machine.
bool IsNumberText(const WideString& Text)
{
    const std::string s = Utf16ToUtf8(Text);
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// A quoted default without its quotes, the doubled quote made single.
bool Unquote(const WideString& Text, WideChar Quote, WideString& Result)
{
    // With fewer than two characters a lone quote would count as both the opening and the closing
    // one.
    if (Text.size() < 2 || Text.front() != Quote || Text.back() != Quote)
        return false;
    Result.clear();
    for (std::size_t i = 1; i + 1 < Text.size(); ++i) {
        Result += Text[i];
        // For "Doe ""Jr""" (12 characters) the quote at index 5 is kept and the one at 6 skipped,
        // then 9 is kept and 10 skipped, which gives Doe "Jr". The test i + 2 < size keeps the
        // closing quote at index 11 from being taken as the second half of a pair.
        if (Text[i] == Quote && i + 2 < Text.size() && Text[i + 1] == Quote)
            ++i;
    }
    return true;
}

} // namespace

// ---- schema cache ----

const TClassInfo& TOrvADOSchemaCache::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvADOSchemaCache>(u"TOrvADOSchemaCache", &TComponent::StaticClassInfo()).Build();
    return Info;
}

// Passing the connection as owner ties the cache's life to it and lets GetSchemaCache find the
// cache among its components. AddClient registers it for ConnectionClosing, which empties it.
TOrvADOSchemaCache::TOrvADOSchemaCache(TADOConnection* Connection) : TComponent(Connection), FConnection(Connection)
{
    if (!FConnection)
        throw EOrvInternalError(u"Internal Error: A schema cache needs a connection.");
    FConnection->AddClient(this);
}

// Without a connection there is no closing notice, so the rowsets stay until the cache itself is
// destroyed.
TOrvADOSchemaCache::TOrvADOSchemaCache(std::shared_ptr<TJetEngine> Engine) : TComponent(nullptr), FEngine(std::move(Engine)) {}

TOrvADOSchemaCache::~TOrvADOSchemaCache()
{
    // The connection must not keep a pointer to a destroyed client. A cache built on an engine was
    // never registered.
    if (FConnection)
        FConnection->RemoveClient(this);
}

void TOrvADOSchemaCache::ConnectionClosing()
{
    // Keys and rowsets belong together by position, so both lists are emptied together.
    FKeys.clear();
    FRowsets.clear();
}

// The rowset stays owned by the cache; the pointer holds until the connection closes or the cache
// is destroyed, and adding further tables does not move it. All callers share one cursor per
// rowset, so it stands wherever the last reader left it and must be positioned before reading.
TAdoRecordset* TOrvADOSchemaCache::Columns(const WideString& Catalog, const WideString& Schema, const WideString& Table)
{
    const WideString key = Catalog + u"." + Schema + u"." + Table;
    for (std::size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i] == key)
            return FRowsets[i].get();
    if (Table.empty())
        return nullptr;
    std::shared_ptr<TJetEngine> engine = FEngine;
    if (FConnection) {
        // A closed connection is opened here on demand, before its engine is asked for.
        if (!FConnection->Connected())
            FConnection->Open();
        engine = FConnection->CheckEngine();
    }
    FKeys.push_back(key);
    FRowsets.push_back(OpenJetSchema(engine, siColumns, {Catalog, Schema, Table}));
    return FRowsets.back().get();
}

TOrvADOSchemaCache* GetSchemaCache(TADOConnection* Connection)
{
    if (!Connection)
        throw EOrvInternalError(u"Internal Error: Connection not assigned.");
    for (int i = 0; i < Connection->ComponentCount(); ++i)
        if (auto* cache = dynamic_cast<TOrvADOSchemaCache*>(Connection->Components(i)))
            return cache;
    // Not a leak: the constructor makes the connection the owner, and the next call finds this
    // object in the loop above.
    return new TOrvADOSchemaCache(Connection);
}

// ---- the data set ----

const TClassInfo& TOrvADODataSetQV::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvADODataSetQV>(u"TOrvADODataSetQV", &TADODataSet::StaticClassInfo())
        .Property(u"ParamCheck", TypeInfoBoolean(), &TOrvADODataSetQV::FParamCheck, &TOrvADODataSetQV::FParamCheck).Default(0)
        .Build();
    return Info;
}

TOrvADODataSetQV::TOrvADODataSetQV(TComponent* AOwner) : TADODataSet(AOwner) {}

const TClassInfo* TOrvADODataSetQV::GetFieldClass(TFieldType FieldType) const
{
    const TClassInfo* base = TADODataSet::GetFieldClass(FieldType);
    // Plain string fields keep the class the base chose; the other types go through
    // GetOrvFieldClass.
    return FieldType == ftString ? base : GetOrvFieldClass(base);
}

void TOrvADODataSetQV::InternalInitFieldDefs()
{
    // The base call must come first, because it builds the definitions changed below. A memo
    // becomes a wide string with the largest 32-bit signed size, so its text is in effect not
    // limited in length.
    TADODataSet::InternalInitFieldDefs();
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        TFieldDef* def = FieldDefs().Items(i);
        if (def->DataType() == ftMemo) {
            def->SetDataType(ftWideString);
            def->SetSize(2147483647);
        }
    }
}

bool TOrvADODataSetQV::GetFieldData(const TField* Field, void* Buffer) const
{
    const bool hasValue = TADODataSet::GetFieldData(Field, Buffer);
    // A null wide string also empties the caller's buffer, so text left from an earlier read
    // cannot be taken for this field's value. The result still says null, and a null Buffer only
    // asks whether there is a value.
    if (!hasValue && Buffer && Field->DataType() == ftWideString)
        static_cast<WideString*>(Buffer)->clear();
    return hasValue;
}

// Compares the new value with the one in the active buffer and calls the base only when they
// differ. Null against null counts as equal, null against a value as a change. With no active
// buffer, or a field index outside its values, there is nothing to compare and the write goes
// straight to the base.
void TOrvADODataSetQV::SetFieldData(TField* Field, const void* Buffer)
{
    const TRecordBuffer active = ActiveBuffer();
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    if (active && index < Buf(active).Values.size()) {
        const Variant current = BufferValue(active, Field);
        const bool currentNull = current.IsNull() || current.IsEmpty();
        Variant value = Null();
        if (Buffer)
            FieldBufferToVariant(Field->DataType(), Buffer, value);
        const bool valueNull = value.IsNull() || value.IsEmpty();
        if (currentNull && valueNull)
            return;
        if (!currentNull && !valueNull) {
            bool same;
            switch (Field->DataType()) {
            case ftString:
            case ftFixedChar:
            case ftWideString:
            case ftMemo:
                // Texts are compared exactly, so a change of case alone, "smith" to "Smith", is
                // written.
                same = current.AsWideString() == value.AsWideString();
                break;
            case ftSmallint:
            case ftInteger:
            case ftAutoInc:
            case ftWord:
            case ftBoolean:
            case ftFloat:
            case ftCurrency:
                // Comparing as double makes an integer 3 equal to a stored 3.0. A double holds
                // whole numbers exactly only up to 2^53, which is why ftLargeint must not join
                // this group.
                same = current.AsDouble() == value.AsDouble();
                break;
            case ftBCD:
            case ftDate:
            case ftTime:
            case ftDateTime:
            case ftLargeint:
                same = VariantsEqual(current, value, 0);
                break;
            default:
                // Types without a comparison here count as changed, so their values are written.
                same = false;
            }
            if (same)
                return; // an equal value is not written, so the record stays unchanged
        }
    }
    TADODataSet::SetFieldData(Field, Buffer);
}

Variant TOrvADODataSetQV::GetStateFieldValue(TDataSetState State, const TField* Field) const
{
    // The parameter hides the method, hence this->State(). A record being inserted has no stored
    // old value, so its default stands in for it; any other state asked for gives the current
    // value.
    if (this->State() == dsInsert)
        return State == dsOldValue ? GetFieldDefaultValue(Field) : Field->GetAsVariant();
    return TADODataSet::GetStateFieldValue(State, Field);
}

void TOrvADODataSetQV::DataEvent(TDataEvent Event, std::intptr_t Info)
{
    // While controls are disabled a state update goes out as deDisabledStateChange with the active
    // flag as its info, and the original event is not passed on.
    if (Event == deUpdateState && ControlsDisabled()) {
        TADODataSet::DataEvent(deDisabledStateChange, Active() ? 1 : 0);
        return;
    }
    TADODataSet::DataEvent(Event, Info);
    // Defaults are found by field index, so a new field list would pair them with the wrong
    // fields. FDefaults is empty until DoAfterOpen fills it and stays empty on a read-only data
    // set, which keeps this from running too early or needlessly.
    if (Event == deFieldListChange && Active() && !FDefaults.empty())
        RetrieveDefaultExpressions();
}

void TOrvADODataSetQV::OpenCursor()
{
    try {
        TADODataSet::OpenCursor();
    } catch (...) {
        // A failed open may leave the cursor half open, so it is closed here. An error from that
        // closing is swallowed so that the caller gets the first one, which the bare throw passes
        // on.
        try {
            CloseCursor();
        } catch (...) {
        }
        throw;
    }
}

void TOrvADODataSetQV::DoBeforeOpen()
{
    TADODataSet::DoBeforeOpen();
    // A connection component takes precedence over the data set's own string. The string is read
    // after the base call, so a change made in there still counts.
    const WideString cs = Connection() ? Connection()->ConnectionString() : ConnectionString();
    FIsSqlServer = IsMSSqlServer(cs);
    FIsJet = IsMsJet(cs);
}

void TOrvADODataSetQV::DoAfterOpen()
{
    // A read-only data set takes no new records and skips the schema read; its fields then also
    // get no Required flag from the schema. The base call comes last, so whatever it triggers
    // finds defaults and index definitions ready.
    if (LockType() != ltReadOnly)
        RetrieveDefaultExpressions();
    if (CommandType() == cmdTable || CommandType() == cmdTableDirect)
        UpdateIndexDefs();
    TADODataSet::DoAfterOpen();
}

void TOrvADODataSetQV::DoAfterClose()
{
    TADODataSet::DoAfterClose();
    FDefaults.clear();
    FLookupCursor.reset();
}

void TOrvADODataSetQV::DoAfterInsert()
{
    // Fields without an expression are passed over, and so are expressions that evaluate to Null.
    // The second bound guards against a defaults list shorter than the field list.
    for (int i = 0; i < FieldCount() && static_cast<std::size_t>(i) < FDefaults.size(); ++i) {
        TField* field = Fields()[i];
        if (FDefaults[static_cast<std::size_t>(i)].Expression.empty())
            continue;
        try {
            const Variant value = GetFieldDefaultValue(field);
            if (!value.IsNull())
                field->SetAsVariant(value);
        } catch (const Exception&) {
            // Not tried again.
            FDefaults[static_cast<std::size_t>(i)] = TStoredDefault{};
        }
    }
    // This has to follow the loop, whose writes mark the record modified, and precede the base
    // call, so that what is written there does count as a change.
    SetModified(false); // a new record nobody typed into counts as unmodified
    TADODataSet::DoAfterInsert();
}

void TOrvADODataSetQV::Requery()
{
    // The clone belongs to the rows before the requery; the next LocateRecord makes a new one.
    FLookupCursor.reset();
    TADODataSet::Requery();
}

// ---- defaults ----

const WideString& TOrvADODataSetQV::DefaultExpression(const TField* Field) const
{
    // Static, because the method returns a reference that must outlive the call.
    static const WideString none;
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    return index < FDefaults.size() ? FDefaults[index].Expression : none;
}

// Constants were worked out by RetrieveDefaultExpressions and come back as text, which the field
// converts when it is set: "3" becomes the integer 3. Date and time functions are evaluated at the
// call, so a new record gets the time of its own insertion. getdate() is recognised only on SQL
// Server.
Variant TOrvADODataSetQV::GetFieldDefaultValue(const TField* Field) const
{
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    if (index >= FDefaults.size() || FDefaults[index].Expression.empty())
        return Null();
    const TStoredDefault& entry = FDefaults[index];
    if (entry.IsConstant) {
        if (Field->DataType() == ftBoolean)
            return Variant(JetCompareText(entry.Constant, u"True") == 0);
        return Variant(entry.Constant);
    }
    if (FIsSqlServer && JetCompareText(entry.Expression, u"getdate()") == 0)
        return Variant::FromDateTime(Now());
    if (JetCompareText(entry.Expression, u"now()") == 0)
        return Variant::FromDateTime(Now());
    if (JetCompareText(entry.Expression, u"date()") == 0)
        return Variant::FromDateTime(Date());
    return Null(); // never run as SQL
}

void TOrvADODataSetQV::UpdateFromSchemaRow(TField* Field, TAdoRecordset& Row)
{
    const std::size_t index = static_cast<std::size_t>(Field->Index());
    // A Jet yes/no column holds no null, so NOT NULL on it says nothing about what the user must
    // enter; its Required flag is left as it was.
    if (!(Field->DataType() == ftBoolean && FIsJet))
        Field->SetRequired(!Row.Value(u"IS_NULLABLE").AsBoolean());
    if (Row.Value(u"COLUMN_HASDEFAULT").AsBoolean() && index < FDefaults.size()) {
        const Variant def = Row.Value(u"COLUMN_DEFAULT");
        // Trimmed, so that the quotes stand at the very ends for Unquote and the comparisons with
        // function names match.
        FDefaults[index].Expression = def.IsNull() ? WideString() : Trim(def.AsWideString());
    }
}

// Starts from one empty entry per field, fills in the expressions from the schema and then works
// out which are constants. When all fields come from one table, a single pass over its COLUMNS
// rowset is enough; otherwise the base table of each data field is looked up by itself.
void TOrvADODataSetQV::RetrieveDefaultExpressions()
{
    FDefaults.assign(static_cast<std::size_t>(FieldCount()), TStoredDefault{});
    // Declared outside the branch because the cache and the rowsets it owns are used until the end
    // of the method.
    std::unique_ptr<TOrvADOSchemaCache> temporary;
    TOrvADOSchemaCache* cache;
    if (Connection()) {
        cache = GetSchemaCache(Connection());
    } else {
        temporary = std::make_unique<TOrvADOSchemaCache>(ActiveEngine());
        cache = temporary.get();
    }
    WideString firstTable, firstColumn;
    if (FieldCount() > 0 && Fields()[0]->FieldKind() == fkData)
        GetFieldBaseInfo(Fields()[0], firstTable, firstColumn);
    const bool tableCommand = CommandType() == cmdTable || CommandType() == cmdTableDirect;
    const WideString unique = GetUniqueTableName(CommandText());
    // True for a table command on that same table, or for a command text that names a single table
    // equal to the first field's. If the first field is not a data field, firstTable stays empty
    // and the field-by-field way is taken.
    if ((tableCommand && JetCompareText(firstTable, CommandText()) == 0) ||
        (!unique.empty() && JetCompareText(unique, firstTable) == 0)) {
        TAdoRecordset* rows = cache->Columns(u"", u"", firstTable);
        if (!rows)
            throw EOrvInternalError(u"Internal Error: No schema found.");
        for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
            if (TField* field = FindField(rows->Value(u"COLUMN_NAME").AsWideString()))
                UpdateFromSchemaRow(field, *rows);
    } else {
        for (int i = 0; i < FieldCount(); ++i) {
            TField* field = Fields()[i];
            if (field->FieldKind() != fkData)
                continue;
            WideString table, column;
            GetFieldBaseInfo(field, table, column);
            TAdoRecordset* rows = cache->Columns(u"", u"", table);
            if (!rows || rows->RecordCount() == 0)
                continue;
            // The rowset is shared through the cache and may stand past the wanted column from the
            // field before, so the search starts from the top.
            rows->MoveFirst();
            // A column name holding an apostrophe is enclosed in "#" instead, as the apostrophe
            // would end the text early.
            if (rows->Find(u"COLUMN_NAME = " + (column.find(u'\'') == WideString::npos ? u"'" + column + u"'" : u"#" + column + u"#")))
                UpdateFromSchemaRow(field, *rows);
        }
    }
    // The constant form of each default.
    for (auto& entry : FDefaults) {
        const WideString& e = entry.Expression;
        if (e.empty())
            continue;
        WideString text;
        // Quotes are tested first, so a quoted "5" or "True" is a text constant with its quotes
        // removed. What matches no branch keeps IsConstant false and is left to
        // GetFieldDefaultValue.
        if (Unquote(e, u'"', text) || Unquote(e, u'\'', text)) {
            entry.Constant = text;
            entry.IsConstant = true;
        } else if (IsNumberText(e)) {
            entry.Constant = e;
            entry.IsConstant = true;
        } else if (FIsJet && (JetCompareText(e, u"Yes") == 0 || JetCompareText(e, u"No") == 0)) {
            // Yes and No become True and False, because GetFieldDefaultValue compares a boolean
            // constant with "True" only.
            entry.Constant = JetCompareText(e, u"Yes") == 0 ? u"True" : u"False";
            entry.IsConstant = true;
        } else if (JetCompareText(e, u"True") == 0 || JetCompareText(e, u"False") == 0) {
            entry.Constant = e;
            entry.IsConstant = true;
        }
    }
}

// ---- base tables ----

void TOrvADODataSetQV::GetFieldBaseInfo(const TField* Field, WideString& Table, WideString& Column) const
{
    Variant catalog, schema;
    // The table comes from the recordset's column information, then from a table command's name,
    // then from the single table of the command text. The column falls back to the field name. No
    // table at all is an error here, while GetFieldBaseInfoEx leaves it empty.
    GetFieldBaseInfoEx(Field, catalog, schema, Table, Column);
    if (Table.empty())
        Table = GetUniqueTableName(CommandText());
    if (Table.empty())
        throw EOrvInternalError(u"Internal Error: No base table for field " + Field->FieldName() + u".");
    if (Column.empty())
        Column = Field->FieldName();
}

void TOrvADODataSetQV::GetFieldBaseInfoEx(const TField* Field, Variant& Catalog, Variant& Schema, WideString& Table,
                                          WideString& Column) const
{
    if (!Field || Field->DataSet() != this)
        throw EOrvInternalError(u"Internal Error: Field must be a member of this dataset.");
    Catalog = Null();
    Schema = Null();
    Table.clear();
    Column.clear();
    const int index = RecordsetIndex(Field);
    // A field with no column in the recordset, such as a calculated one, leaves the outputs empty.
    if (index < 0)
        return;
    const TAdoFieldDef& f = Recordset()->Field(index);
    Table = f.Info.BaseTable;
    Column = f.Info.BaseColumn;
    if (Table.empty() && (CommandType() == cmdTable || CommandType() == cmdTableDirect))
        Table = CommandText();
}

// ---- indexes ----

void TOrvADODataSetQV::UpdateIndexDefs()
{
    if (!(CommandType() == cmdTable || CommandType() == cmdTableDirect) || CommandText().empty())
        return;
    FIndexDefs.clear();
    try {
        auto rows = OpenJetSchema(ActiveEngine(), siIndexes, {u"", u"", u"", u"", CommandText()});
        for (; !rows->Eof(); rows->MoveNext()) {
            const WideString name = rows->Value(u"INDEX_NAME").AsWideString();
            const WideString column = rows->Value(u"COLUMN_NAME").AsWideString();
            TOrvIndexDef* def = nullptr;
            // The rowset has one row per index column. Rows of the same name are joined in the
            // order read, so LastName followed by FirstName gives "LastName;FirstName". The
            // pointer is used before the next push_back, which could move the elements.
            for (auto& d : FIndexDefs)
                if (d.Name == name)
                    def = &d;
            if (def) {
                def->Fields += u";" + column;
                continue;
            }
            FIndexDefs.push_back({name, column, rows->Value(u"PRIMARY_KEY").AsBoolean(), rows->Value(u"UNIQUE").AsBoolean(),
                                  !rows->Value(u"AUTO_UPDATE").AsBoolean()});
        }
    } catch (const Exception&) {
        // The definitions stay as far as they got.
    }
}

bool TOrvADODataSetQV::IndexMatches(const TOrvIndexDef& Index, const WideString& KeyFields) const
{
    // The key may be given as the index's own name instead of its fields.
    if (JetCompareText(Index.Name, KeyFields) == 0)
        return true;
    return JetCompareText(Index.Fields, KeyFields) == 0; // one field, or the same fields in the same order
}

// ---- locating ----

WideString TOrvADODataSetQV::FieldCriterion(const TField* Field, const Variant& Value, bool PartialKey)
{
    // A null and an empty text both give "=Null". A partial key "Smi" on LastName gives (LastName
    // like 'Smi*'), and O'Brien gives (LastName=#O'Brien#).
    WideString name = Field->FieldName();
    if (name.find(u' ') != WideString::npos)
        name = u"[" + name + u"]";
    WideString op = u"=", quote, text;
    const bool isNull = Value.IsNull() || Value.IsEmpty();
    const TFieldType type = Field->DataType();
    if (isNull) {
        text = u"Null";
    } else if (type == ftString || type == ftFixedChar || type == ftWideString) {
        text = Value.AsWideString();
        if (text.empty()) {
            text = u"Null";
        } else {
            if (PartialKey) {
                text += u"*";
                op = u" like ";
            }
            if (text.find(u'\'') == WideString::npos)
                quote = u"'";
            else if (text.find(u'#') == WideString::npos)
                quote = u"#";
            else {
                quote = u"'"; // both delimiters in the text: the quote doubled
                text = FixSQLText(text);
            }
        }
    } else if (type == ftDate || type == ftTime || type == ftDateTime) {
        quote = u"#";
        text = DateTimeToUSDateTimeStr(Value.AsDateTime());
    } else if (type == ftBoolean) {
        text = Value.AsBoolean() ? u"True" : u"False";
    } else {
        const double number = Value.AsDouble();
        char buffer[64];
        // std::to_chars writes a decimal point whatever the locale, and the shortest form that
        // reads back as the same number.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
        text = Utf8ToUtf16(std::string(buffer, ec == std::errc() ? end : buffer));
    }
    return u"(" + name + op + quote + text + quote + u")";
}

bool TOrvADODataSetQV::LocateRecord(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                    bool SyncCursor)
{
    try {
        // Pending edits are settled before searching. Exceptions from here on, such as an unknown
        // field name, end in the handler below and count as not found.
        CheckBrowseMode();
        UpdateCursorPos();
        CursorPosChanged();
        if (!FLookupCursor)
            FLookupCursor = Recordset()->Clone(true);
        const std::vector<TField*> fields = GetFieldList(KeyFields);
        if (CursorLocation() == clUseClient) {
            WideString sort;
            for (TField* f : fields)
                sort += (sort.empty() ? u"" : u",") +
                        (f->FieldName().find(u' ') != WideString::npos ? u"[" + f->FieldName() + u"]" : f->FieldName());
            // Sorting is set only when the key fields changed, so repeated searches on one key do
            // not sort again.
            if (FLookupCursor->Sort() != sort)
                FLookupCursor->SetSort(sort);
        }
        // A search on several fields leaves its filter on the clone, which would hide rows from
        // this one.
        FLookupCursor->ClearFilter();
        const bool partial = (Options & loPartialKey) != 0;
        if (fields.size() == 1) {
            const Variant& key = KeyValues.IsArray() ? KeyValues[KeyValues.LowBound()] : KeyValues;
            // A required field holds no null, so the answer is known without searching.
            if ((key.IsNull() || key.IsEmpty()) && fields[0]->Required() && CursorLocation() == clUseClient)
                return false;
            FLookupCursor->Find(FieldCriterion(fields[0], key, partial));
        } else {
            // Find takes a criterion on one column only, so several fields go through a filter.
            // Just the last one may be partial: Smith and A give (LastName='Smith') AND (FirstName
            // like 'A*').
            WideString criteria;
            for (std::size_t i = 0; i < fields.size(); ++i)
                criteria += (i ? u" AND " : u"") +
                            FieldCriterion(fields[i], KeyValues[KeyValues.LowBound() + static_cast<int>(i)],
                                           partial && i + 1 == fields.size());
            FLookupCursor->SetFilter(criteria);
        }
        if (FLookupCursor->Eof())
            return false;
        if (SyncCursor) {
            // The lookup cursor sees rows the data set's own view hides (its
            // filter): a row found there but not here is not found.
            InternalGotoBookmark(MakeBookmark(FLookupCursor->Bookmark()));
            if (Recordset()->Bof() || Recordset()->Eof()) {
                // The recordset has left the data set's record, so the position is marked stale.
                CursorPosChanged();
                return false;
            }
        }
        return true;
    } catch (const Exception&) {
        if (SyncCursor)
            CursorPosChanged();
        return false;
    }
}

bool TOrvADODataSetQV::Locate(const WideString& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    // The index serves only exact keys on an unfiltered data set whose current index covers the
    // key fields; anything else goes through LocateRecord.
    if (!(Options & loPartialKey) && !Filtered() && Supports("Seek") && !IndexName().empty()) {
        for (const auto& index : FIndexDefs)
            if (JetCompareText(index.Name, IndexName()) == 0 && IndexMatches(index, KeyFields))
                return Seek(KeyValues, soFirstEQ);
    }
    CheckBrowseMode();
    DoBeforeScroll();
    if (!LocateRecord(KeyFields, KeyValues, Options, true))
        return false;
    // LocateRecord moved only the cursor; the record buffers are refilled around the found row
    // here. A failed search returns before this and before DoAfterScroll.
    Resync(rmExact | rmCenter);
    DoAfterScroll();
    return true;
}

Variant TOrvADODataSetQV::Lookup(const WideString& KeyFields, const Variant& KeyValues, const WideString& ResultFields)
{
    // Without SyncCursor the data set's own record stays put and no scroll events run; the result
    // is read from the clone's row.
    if (!LocateRecord(KeyFields, KeyValues, 0, false))
        return Null();
    return LookupResult(*FLookupCursor, ResultFields);
}

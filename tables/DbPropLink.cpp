/*
 * Keeps settings as name and text pairs in the Property table and hands them out as text, numbers
 * or booleans. StartPropLink must come first: it sets the connection, the enum that names the
 * settings, their defaults and the way of access. A setting's number then leads to its name and
 * default, and the by-name methods go either through an open TPropertyTable or through single SQL
 * statements. Values read or written by number are also remembered for a limited time. A stored
 * marker stands for "the default", so such a setting follows the default if that changes.
 */
#include "DbPropLink.h"

#include "AdoConnectionString.h"
#include "Clock.h"
#include "IntegerText.h"
#include "OrvADOConnection.h"
#include "OrvDB.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"

#include <climits>

namespace {


bool StartsWithNoCase(const WideString& Text, WideStringView Prefix)
{
    // Keeps the loop below from reading past the end of a text shorter than the prefix.
    if (Text.size() < Prefix.size())
        return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i) {
        WideChar a = Text[i], b = Prefix[i];
        // Only the letters a to z are folded, by the 32 between the two cases; other characters
        // must match exactly.
        if (a >= u'a' && a <= u'z')
            a = static_cast<WideChar>(a - 32);
        if (b >= u'a' && b <= u'z')
            b = static_cast<WideChar>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// A key for a new Property row: never 0 or -1, never one the table holds.
Integer NewPropertyID(TADOConnection* Connection)
{
    // Random keys are drawn until one is free. The check and the later INSERT are separate
    // statements, so the key is not reserved in between.
    for (;;) {
        const Integer id = RandomInteger();
        if (id == 0 || id == -1)
            continue;
        Variant count;
        GetSqlResultDef(Connection, Format(u"SELECT COUNT(*) FROM Property WHERE PropertyID = %d", {id}), 0, count);
        if (count.AsInteger() == 0)
            return id;
    }
}

} // namespace

// ---- TPropertyKind ----

const TTypeInfo& TypeInfoPropertyKind()
{
    // A setting's number is its position here, and PropertyKindDefaults is read by the same
    // number, so both lists must keep the same order and length. The names matter too: GetPropName
    // cuts off the prefix and looks for the rest in the table, so with a prefix length of 2
    // skVersion is stored as Version. Renaming an entry would lose its stored value.
    static const TTypeInfo Info = EnumTypeInfo(
        u"TPropertyKind",
        {u"skVersion", u"skCountryUpdateVersion", u"skLastCompactDate", u"skWelcomeScreen", u"skDefaultExportFields",
         u"skNewManualGiftsAvailOnWeb", u"skMonthlySupportGoal", u"skFirstDayOfZelWeek", u"skRegionZipPortion",
         u"skAppealsCountTowardPledge", u"skGiftAutomation", u"skThankRecontinue", u"skThankRecontinueMonths",
         u"skThankExtraGift", u"skThankLongTermPledge", u"skThankLongTermPledgeMonths", u"skThankSpecialGift",
         u"skThankFirstGift", u"skFirstGiftCheckReceived", u"skDefaultCountryID", u"skMailingFromCountryID",
         u"skLastLoginProfileID", u"skOrgAbbrev", u"skOrgName", u"skOrvZel_Pro", u"skMailMergeLocalizedFieldNames"});
    return Info;
}

// One default per setting, in the order of TypeInfoPropertyKind. Changing a text here also changes
// what is read from databases that have no row for the setting or hold the default marker.
const std::vector<WideString>& PropertyKindDefaults()
{
    static const std::vector<WideString> Defaults = {
        u"0",                                                   // skVersion
        u"0",                                                   // skCountryUpdateVersion
        u"0",                                                   // skLastCompactDate
        u"0",                                                   // skWelcomeScreen
        u"FullName,Greeting,MailingAddressBlock,Phone,Email",   // skDefaultExportFields
        u"1",                                                   // skNewManualGiftsAvailOnWeb
        u"3000",                                                // skMonthlySupportGoal
        u"1",                                                   // skFirstDayOfZelWeek
        u"5",                                                   // skRegionZipPortion
        u"0",                                                   // skAppealsCountTowardPledge
        u"1",                                                   // skGiftAutomation
        u"1",                                                   // skThankRecontinue
        u"2",                                                   // skThankRecontinueMonths
        u"1",                                                   // skThankExtraGift
        u"1",                                                   // skThankLongTermPledge
        u"6",                                                   // skThankLongTermPledgeMonths
        u"1",                                                   // skThankSpecialGift
        u"1",                                                   // skThankFirstGift
        u"1",                                                   // skFirstGiftCheckReceived
        u"0",                                                   // skDefaultCountryID
        u"0",                                                   // skMailingFromCountryID
        u"0",                                                   // skLastLoginProfileID
        u"Org",                                                 // skOrgAbbrev
        u"Organization",                                        // skOrgName
        u"0",                                                   // skOrvZel_Pro
        u"1",                                                   // skMailMergeLocalizedFieldNames
    };
    return Defaults;
}

// ---- TPropertyTable ----

TPropertyTable::TPropertyTable(TComponent* AOwner) : TOrvSyncableTable(AOwner)
{
    // These settings belong together: ADO can use a named index only on a server-side cursor that
    // is opened directly on the table.
    SetCursorLocation(clUseServer);
    SetCommandType(cmdTableDirect);
    SetCommandText(u"Property");
    SetIndexName(u"PropName");
}

const TClassInfo& TPropertyTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TPropertyTable>(u"TPropertyTable", &TOrvSyncableTable::StaticClassInfo()).Build();
    return Info;
}

void TPropertyTable::BindQuickFields()
{
    TOrvSyncableTable::BindQuickFields();
    FPropName = FieldByName(u"PropName");
    FPropValue = FieldByName(u"PropValue");
    // Looked up with FindField, so a table without this column can still be opened; GetStreamProp
    // checks for it when it is needed.
    FPropBlob = FindField(u"PropBlob");
}

bool TPropertyTable::GotoProperty(const WideString& Name)
{
    // Saves the search when the table already stands on the row, as in a read followed by a write.
    // An empty table has no current row to compare, so that is tested first.
    if (!IsEmpty() && GetQPropName() == Name)
        return true;
    return Locate(u"PropName", Name, {});
}

void TPropertyTable::GetProperty(const WideString& Name, const WideString& Default, WideString& Value, bool UseDefault)
{
    if (!GotoProperty(Name)) {
        Value = Default;
        return;
    }
    Value = GetQPropValue();
    // Without UseDefault the caller gets the marker itself and can tell "set to the default" from
    // a value of its own.
    if (UseDefault && Value == DefaultPropertyMarker)
        Value = Default;
}

// Leaves the row in edit or insert mode so that the caller can fill in more fields; nothing is
// stored until it posts.
void TPropertyTable::StartAssertProperty(const WideString& Name, const WideString& Value, bool UseDefault,
                                         const WideString& Default)
{
    if (GotoProperty(Name))
        Edit();
    else {
        Append();
        SetQPropName(Name);
    }
    SetQPropValue(UseDefault && Value == Default ? WideString(DefaultPropertyMarker) : Value);
}

void TPropertyTable::SetProperty(const WideString& Name, const WideString& Value, bool UseDefault,
                                 const WideString& Default)
{
    WideString current;
    // Compares with the value in effect, so setting what already holds writes nothing. With
    // default 3000 and no row, setting 3000 returns here and adds no row; setting 3500 adds one;
    // going back to 3000 with UseDefault then puts the marker into that row.
    GetProperty(Name, Default, current, true);
    if (current == Value)
        return;
    StartAssertProperty(Name, Value, UseDefault, Default);
    Post();
}

void TPropertyTable::GetStreamProp(const WideString& Name, TStream* Stream)
{
    // For an unknown property the stream is left as it is, without an error.
    if (!GotoProperty(Name))
        return;
    auto* blob = dynamic_cast<TBlobField*>(FPropBlob);
    ForceAssigned(blob, u"PropBlob");
    blob->SaveToStream(Stream);
}

WideString TPropertyTable::GetQPropName() const { return GetAsWideString(FPropName); }
void TPropertyTable::SetQPropName(const WideString& Value) { SetAsWideString(FPropName, Value); }
WideString TPropertyTable::GetQPropValue() const { return GetAsWideString(FPropValue); }
void TPropertyTable::SetQPropValue(const WideString& Value) { SetAsWideString(FPropValue, Value); }

// ---- TDbPropLink ----

TDbPropLink::TDbPropLink(TComponent* AOwner) : TComponent(AOwner), FNotifier(new TOrvDataChangeNotifier(this)) {}

TDbPropLink::~TDbPropLink() = default;

const TClassInfo& TDbPropLink::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TDbPropLink>(u"TDbPropLink", &TComponent::StaticClassInfo()).Build();
    return Info;
}

// May be called again to switch connection, settings or way of access. The entries are rebuilt
// each time, which also drops every remembered value.
void TDbPropLink::StartPropLink(TOrvLinkedAdoConnection* Connection, TChannelRange Channel, bool UseTable,
                                const std::vector<WideString>& Defaults, const TTypeInfo& TypeInfo, int PrefixLength)
{
    FNotifier->SetChannel(Channel);
    FNotifier->SetOrvConnection(Connection);
    FPrefixLength = PrefixLength;
    // Only the address is kept, so the type information must live as long as this object uses it.
    FTypeInfo = &TypeInfo;
    FEntries.clear();
    for (const WideString& value : Defaults) {
        TEntry entry;
        entry.Default = value;
        FEntries.push_back(entry);
    }
    if (UseTable) {
        if (!FTable)
            FTable = new TPropertyTable(this);
        FTable->SetDataChangeType(Channel);
        FTable->SetConnection(Connection);
    } else {
        // From here on a null FTable is what tells the by-name methods to use SQL.
        delete FTable;
        FTable = nullptr;
    }
}

TOrvLinkedAdoConnection* TDbPropLink::GetConnection() const { return FNotifier->OrvConnection(); }

TChannelRange TDbPropLink::Channel() const { return FNotifier->Channel(); }

// Valid numbers run from 0 to the count of defaults given to StartPropLink minus 1. The reference
// holds only until StartPropLink rebuilds the entries.
TDbPropLink::TEntry& TDbPropLink::Entry(int Kind)
{
    if (Kind < 0 || Kind >= static_cast<int>(FEntries.size()))
        throw EOrvInternalError(Format(u"Internal Error: Setting %d is not known to the settings store.", {Kind}));
    return FEntries[static_cast<std::size_t>(Kind)];
}

WideString TDbPropLink::GetPropName(int Kind) const
{
    ForceAssigned(FTypeInfo, u"TDbPropLink.TypeInfo");
    const WideString name = GetEnumName(*FTypeInfo, Kind);
    // A name no longer than the prefix gives an empty text instead of a substr past its end.
    return name.size() > static_cast<std::size_t>(FPrefixLength) ? name.substr(static_cast<std::size_t>(FPrefixLength))
                                                                   : WideString();
}

// The current time is written differently by the two kinds of database: NOW() for Jet, GETDATE()
// for SQL Server. The provider in the connection string decides, and without one the SQL Server
// form is used.
WideString TDbPropLink::SqlDateFunction() const
{
    const TOrvLinkedAdoConnection* connection = GetConnection();
    const WideString provider =
        connection ? ConnectionStringValue(connection->ConnectionString(), u"Provider") : WideString();
    return StartsWithNoCase(provider, u"Microsoft.Jet") ? u"NOW()" : u"GETDATE()";
}

// Run before every access by name, so that a missing or closed connection is reported with the
// name of the operation and not somewhere deeper.
void TDbPropLink::CheckConnection(const WideString& Operation) const
{
    ForceAssigned(GetConnection(), Operation + u".Connection");
    Force(GetConnection()->Connected(), u"Internal Error: " + Operation + u".Connection not active.");
}

// To be called only when FTable is set. The table is opened at its first use, and again after
// ClosePropertyTable.
void TDbPropLink::OpenTableIfClosed()
{
    if (!FTable->Active())
        FTable->Open();
}

void TDbPropLink::ReadBySql(const WideString& Name, const WideString& Default, WideString& Value, bool UseDefault)
{
    Variant result;
    // FixSQLText is needed because the name stands between quotes inside the statement.
    GetSqlResultDef(GetConnection(),
                    Format(u"Select PropValue From Property Where PropName = '%s'", {FixSQLText(Name)}), Default,
                    result);
    Value = VarToWideStr(result);
    if (UseDefault && Value == DefaultPropertyMarker)
        Value = Default;
}

void TDbPropLink::GetStrPropByName(const WideString& Name, const WideString& Default, WideString& Value,
                                   bool UseDefault)
{
    CheckConnection(u"GetStrPropByName");
    if (FTable) {
        OpenTableIfClosed();
        FTable->GetProperty(Name, Default, Value, UseDefault);
    } else
        ReadBySql(Name, Default, Value, UseDefault);
}

void TDbPropLink::SetStrPropByName(const WideString& Name, const WideString& Value, bool UseDefault,
                                   const WideString& Default)
{
    CheckConnection(u"SetStrPropByName");
    if (FTable) {
        OpenTableIfClosed();
        FTable->SetProperty(Name, Value, UseDefault, Default);
        return;
    }
    WideString current;
    // Here UseDefault also governs the comparison. Without it a stored marker is compared as plain
    // text, so a value equal to the default is still written out in full.
    ReadBySql(Name, Default, current, UseDefault);
    if (current == Value)
        return;
    TOrvLinkedAdoConnection* connection = GetConnection();
    const WideString stored = UseDefault && Value == Default ? WideString(DefaultPropertyMarker) : Value;
    // The number of changed rows tells whether the setting already has a row, so no separate query
    // is needed for that.
    int changed = connection->Execute(Format(u"UPDATE Property SET PropValue = '%s', LastEdit = %s WHERE PropName = '%s'",
                                             {FixSQLText(stored), SqlDateFunction(), FixSQLText(Name)}));
    // A missing row already reads as the default, so a row is added only for a different value.
    // That is also why the INSERT can write Value itself and never the marker.
    if (changed == 0 && Value != Default)
        changed = connection->Execute(
            Format(u"INSERT INTO Property (PropertyID, PropName, PropValue, LastEdit) VALUES (%d, '%s', '%s', %s)",
                   {NewPropertyID(connection), FixSQLText(Name), FixSQLText(Value), SqlDateFunction()}));
    // Listeners are told only when a row was really written.
    if (changed > 0)
        FNotifier->BroadcastDataChange();
}

WideString TDbPropLink::GetStrProp(int Kind)
{
    TEntry& entry = Entry(Kind);
    // The unsigned difference stays right when the 32-bit millisecond counter wraps around: read
    // at 0xFFFFFFF0 and asked at 0x10, it gives 32. A remembered value is returned without
    // touching the connection.
    if (entry.Cacheable && entry.Read && GetTickCount() - entry.ReadTick < static_cast<std::uint32_t>(FCachePeriod))
        return entry.Value;
    WideString value;
    GetStrPropByName(GetPropName(Kind), entry.Default, value, true);
    entry.Value = value;
    entry.Read = true;
    entry.ReadTick = GetTickCount();
    return value;
}

void TDbPropLink::SetStrProp(int Kind, const WideString& Value, bool UseDefault)
{
    TEntry& entry = Entry(Kind);
    // The lock must be released on both ways out, hence the catch block. The remembered value is
    // replaced only after the write succeeded, so a failed write leaves the earlier one in place.
    FNotifier->LockUpdate();
    try {
        SetStrPropByName(GetPropName(Kind), Value, UseDefault, entry.Default);
        entry.Value = Value;
        entry.Read = true;
        entry.ReadTick = GetTickCount();
    } catch (...) {
        FNotifier->UnlockUpdate();
        throw;
    }
    FNotifier->UnlockUpdate();
}

// The text must be a whole number, in the stored value as well as in the default.
Integer TDbPropLink::GetIntProp(int Kind) { return StrToInt(GetStrProp(Kind)); }

void TDbPropLink::SetIntProp(int Kind, Integer Value) { SetStrProp(Kind, IntToStr(Value), true); }

Int64 TDbPropLink::GetInt64Prop(int Kind) { return StrToInt64(GetStrProp(Kind)); }

void TDbPropLink::SetInt64Prop(int Kind, Int64 Value) { SetStrProp(Kind, IntToStr(Value), true); }

// Any number other than 0 counts as true, though SetBoolProp writes only 1 and 0.
bool TDbPropLink::GetBoolProp(int Kind) { return GetIntProp(Kind) != 0; }

void TDbPropLink::SetBoolProp(int Kind, bool Value) { SetStrProp(Kind, Value ? u"1" : u"0", true); }

// Returns the stored number of this database, or draws one and stores it at the first call, so
// that later calls get the same. Text that is not a number counts as 0, that is, as none.
Integer TDbPropLink::GetDBID()
{
    WideString text;
    GetStrPropByName(WideString(DBIDPropName), u"", text, true);
    const Integer stored = StrToIntDef(text, 0);
    if (stored != 0)
        return stored;
    // The absolute value of the most negative number is not a positive
    // number, and 0 means "none": both are drawn again.
    Integer drawn;
    do
        drawn = RandomInteger();
    while (drawn == 0 || drawn == INT_MIN);
    // A negative draw is turned around, -25 becoming 25; the loop has already excluded the one
    // value for which this would overflow.
    const Integer id = drawn < 0 ? -drawn : drawn;
    SetDBID(id);
    return id;
}

void TDbPropLink::SetDBID(Integer Value) { SetStrPropByName(WideString(DBIDPropName), IntToStr(Value), true, u""); }

// The next read of each setting goes to the database again. KeepCachePeriod leaves the time limit
// as it is; any other number becomes the new limit in milliseconds.
void TDbPropLink::ResetCachedValues(int Period)
{
    for (TEntry& entry : FEntries)
        entry.Read = false;
    if (Period != KeepCachePeriod)
        FCachePeriod = Period;
}

void TDbPropLink::ClosePropertyTable()
{
    // Does nothing when SQL is used or the table is closed already. Remembered values stay, and
    // the next access that needs the table opens it again.
    if (FTable && FTable->Active())
        FTable->Close();
}

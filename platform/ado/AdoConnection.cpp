/*
 * Connects the component to a Jet engine and describes the database's structure as recordsets.
 * Connecting parses the connection string and opens the engine, which statements, transactions and
 * schema requests then reach through one check that throws while there is none. Data sets and
 * other users register as clients; on disconnecting they are told first and the engine is released
 * after them. The schema part needs only an engine: it gathers rows in memory from the engine's
 * lists of tables, queries and links, and hands them over as a recordset.
 */
#include "AdoConnection.h"

#include "ADODataSet.h"
#include "AdoConnectionString.h"
#include "ClassesErrors.h"
#include "IntegerText.h"
#include "JetText.h"

#include <algorithm>

const TClassInfo& TADOConnection::StaticClassInfo()
{
    // Built once, on the first call. ConnectionString is written through its setter, so the check
    // for an open connection holds for streamed or inspected values too, while LoginPrompt is
    // written straight to its field.
    static const TClassInfo Info = TClassInfoBuilder<TADOConnection>(u"TADOConnection", &TComponent::StaticClassInfo())
        .Property(u"ConnectionString", TypeInfoWideString(), &TADOConnection::FConnectionString, &TADOConnection::SetConnectionString)
        .Property(u"LoginPrompt", TypeInfoBoolean(), &TADOConnection::FLoginPrompt, &TADOConnection::FLoginPrompt).Default(1)
        .Event(u"BeforeConnect", &TADOConnection::BeforeConnect)
        .Event(u"AfterConnect", &TADOConnection::AfterConnect)
        .Event(u"BeforeDisconnect", &TADOConnection::BeforeDisconnect)
        .Event(u"AfterDisconnect", &TADOConnection::AfterDisconnect)
        .Build();
    return Info;
}

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection()
{
    // What it owns (a schema cache) leaves its client list as it goes: free
    // it while the list is here. Freed with delete, it is gone already.
    Destroying();
    DestroyComponents();
    if (Connected()) {
        // Walks a copy, because a client may take itself off the list during the call. Unlike
        // SetConnected(false), destruction raises no disconnect events.
        for (auto* client : std::vector<TADOConnectionClient*>(FClients))
            client->ConnectionClosing();
        FEngine.reset();
    }
}

void TADOConnection::SetConnectionString(const WideString& Value)
{
    // Refused while connected, even for an equal value, so the string cannot drift from the engine
    // opened with it.
    if (Connected())
        throw EOleException(u"Operation is not allowed when the object is open.", u"ADODB.Connection", -2146824583);
    FConnectionString = Value;
}

// Setting the present state again does nothing and raises no event. An exception from the Before
// handler or from the step itself skips what follows: if opening fails, AfterConnect does not run.
void TADOConnection::SetConnected(bool Value)
{
    if (Value == Connected())
        return;
    if (Value) {
        if (BeforeConnect)
            BeforeConnect(this);
        DoConnect();
        if (AfterConnect)
            AfterConnect(this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(this);
        DoDisconnect();
        if (AfterDisconnect)
            AfterDisconnect(this);
    }
}

void TADOConnection::DoConnect()
{
    const TJetConnectionSettings settings = ParseJetConnectionString(FConnectionString);
    // FEngine is assigned only once Open has returned, so a failed opening leaves the connection
    // closed.
    FEngine = TJetEngine::Open(settings.DataSource, settings.Password, settings.Exclusive);
}

void TADOConnection::DoDisconnect()
{
    // Clients close while the engine is still set, and only then is it let go. The list is copied
    // because clients may leave it meanwhile.
    for (auto* client : std::vector<TADOConnectionClient*>(FClients))
        client->ConnectionClosing();
    // Gives up this connection's share only; the engine lives on while another shared pointer
    // holds it.
    FEngine.reset();
}

// The calls below go through here, so on a closed connection they raise an exception instead of
// using a null engine. InTransaction is the exception: it simply answers false.
const std::shared_ptr<TJetEngine>& TADOConnection::CheckEngine() const
{
    if (!FEngine)
        throw EOleException(u"Operation is not allowed when the object is closed.", u"ADODB.Connection", -2146824584);
    return FEngine;
}

int TADOConnection::Execute(const WideString& CommandText) { return CheckEngine()->Execute(CommandText); }
int TADOConnection::BeginTrans() { return CheckEngine()->BeginTrans(); }
void TADOConnection::CommitTrans() { CheckEngine()->CommitTrans(); }
void TADOConnection::RollbackTrans() { CheckEngine()->RollbackTrans(); }
bool TADOConnection::InTransaction() const { return FEngine && FEngine->TransactionLevel() > 0; }

void TADOConnection::AddClient(TADOConnectionClient* Client)
{
    // A client is listed once however often it is added, so it hears of a closing only once.
    if (std::find(FClients.begin(), FClients.end(), Client) == FClients.end())
        FClients.push_back(Client);
}

void TADOConnection::RemoveClient(TADOConnectionClient* Client) { std::erase(FClients, Client); }

// Counts only the clients that are data sets, as other kinds may be registered too. This matches
// the numbering DataSets uses.
int TADOConnection::DataSetCount() const
{
    return static_cast<int>(std::count_if(FClients.begin(), FClients.end(), [](TADOConnectionClient* client) {
        return dynamic_cast<TCustomADODataSet*>(client) != nullptr;
    }));
}

TCustomADODataSet* TADOConnection::DataSets(int Index) const
{
    int position = 0;
    // Index skips clients of other kinds: with a data set, a schema cache and a data set in the
    // list, index 1 is the third client. A negative or too large index matches nothing and ends in
    // the exception.
    for (auto* client : FClients)
        if (auto* dataSet = dynamic_cast<TCustomADODataSet*>(client))
            if (position++ == Index)
                return dataSet;
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

namespace {

TAdoFieldDef Column(const char16_t* name, TJetType type)
{
    TAdoFieldDef f;
    f.Info.Name = name;
    f.Info.Type = type;
    return f;
}

// True means the row is to be left out. Restrictions go by position, and one that is missing or
// empty excludes nothing: with {"", "", "Contact"}, index 2 drops every other table and index 3
// lets all values pass.
bool Restricted(const std::vector<WideString>& restrictions, std::size_t index, WideStringView value)
{
    return index < restrictions.size() && !restrictions[index].empty() && JetCompareText(restrictions[index], value) != 0;
}

Variant TextOrNull(const WideString& s) { return s.empty() ? Null() : Variant(s); }

} // namespace

std::unique_ptr<TAdoRecordset> TADOConnection::OpenSchema(TSchemaInfo Schema, const std::vector<WideString>& Restrictions)
{
    // Throws when the connection is closed, before any schema work starts.
    return OpenJetSchema(CheckEngine(), Schema, Restrictions);
}

// Each case fills the column list and then rows whose values must stand in the same order, as
// nothing but position ties a value to its column. R is matched by position as well, and those
// positions differ between the cases.
std::unique_ptr<TAdoRecordset> OpenJetSchema(const std::shared_ptr<TJetEngine>& engine, TSchemaInfo Schema,
                                             const std::vector<WideString>& R)
{
    std::vector<TAdoFieldDef> fields;
    std::vector<std::vector<Variant>> rows;
    switch (Schema) {
    case siTables: {
        fields = {Column(u"TABLE_CATALOG", TJetType::Text), Column(u"TABLE_SCHEMA", TJetType::Text),
                  Column(u"TABLE_NAME", TJetType::Text), Column(u"TABLE_TYPE", TJetType::Text),
                  Column(u"DESCRIPTION", TJetType::Text)};
        auto add = [&](const WideString& name, const char16_t* type) {
            if (!Restricted(R, 2, name) && !Restricted(R, 3, type))
                rows.push_back({Null(), Null(), Variant(name), Variant(type), Null()});
        };
        for (const auto& name : engine->TableNames())
            add(name, u"TABLE");
        // These three names are fixed here rather than read from the engine; the restrictions
        // still apply to them.
        for (const char16_t* system : {u"MSysOrvQueries", u"MSysOrvSettings", u"MSysOrvTables"})
            add(system, u"SYSTEM TABLE");
        for (const auto& q : engine->Queries())
            if (q.IsView)
                add(q.Name, u"VIEW");
        for (const auto& l : engine->Links())
            add(l.Name, u"LINK");
        break;
    }
    case siColumns: {
        fields = {Column(u"TABLE_CATALOG", TJetType::Text), Column(u"TABLE_SCHEMA", TJetType::Text),
                  Column(u"TABLE_NAME", TJetType::Text), Column(u"COLUMN_NAME", TJetType::Text),
                  Column(u"ORDINAL_POSITION", TJetType::Long), Column(u"COLUMN_HASDEFAULT", TJetType::Boolean),
                  Column(u"COLUMN_DEFAULT", TJetType::Memo), Column(u"IS_NULLABLE", TJetType::Boolean),
                  Column(u"DATA_TYPE", TJetType::Integer), Column(u"CHARACTER_MAXIMUM_LENGTH", TJetType::Long)};
        for (const auto& name : engine->TableNames()) {
            if (Restricted(R, 2, name))
                continue;
            const TJetTable* table = engine->FindTable(name);
            int position = 0;
            for (const auto& c : table->Columns) {
                // Counted before the restriction is tested, so a column keeps its true place:
                // asking for just the third column gives position 3, not 1.
                ++position;
                if (Restricted(R, 3, c.Name))
                    continue;
                const bool text = c.Type == TJetType::Text;
                // An empty default is reported as no default, with a null value. The length is the
                // declared size for Text, a fixed maximum for Memo and null for other types.
                rows.push_back({Null(), Null(), Variant(table->Name), Variant(c.Name), Variant(position),
                                Variant(!c.Default.empty()), TextOrNull(c.Default), Variant(c.Nullable),
                                Variant(static_cast<std::int16_t>(c.Type)),
                                text ? Variant(c.Size) : c.Type == TJetType::Memo ? Variant(Integer(1073741823)) : Null()});
            }
        }
        break;
    }
    case siIndexes: {
        fields = {Column(u"TABLE_NAME", TJetType::Text), Column(u"INDEX_NAME", TJetType::Text),
                  Column(u"PRIMARY_KEY", TJetType::Boolean), Column(u"UNIQUE", TJetType::Boolean),
                  Column(u"AUTO_UPDATE", TJetType::Boolean), Column(u"NULLS", TJetType::Long),
                  Column(u"ORDINAL_POSITION", TJetType::Long), Column(u"COLUMN_NAME", TJetType::Text),
                  Column(u"COLLATION", TJetType::Integer)};
        for (const auto& name : engine->TableNames()) {
            // The table name is restriction 4 here and the index name is 2, whereas the tables and
            // columns above take the table name at 2.
            if (Restricted(R, 4, name))
                continue;
            const TJetTable* table = engine->FindTable(name);
            auto add = [&](const WideString& index, bool primary, bool unique, bool disallow,
                           const std::vector<WideString>& columns, const std::vector<bool>& desc) {
                if (Restricted(R, 2, index))
                    return;
                // One row for each column of the index, numbered from 1: an index on two columns
                // gives rows 1 and 2. The last value is 2 for a descending column and otherwise 1,
                // also when desc is shorter than the column list.
                for (std::size_t i = 0; i < columns.size(); ++i)
                    rows.push_back({Variant(table->Name), Variant(index), Variant(primary), Variant(unique), Variant(true),
                                    Variant(Integer(disallow || primary ? 1 : 0)), Variant(static_cast<Integer>(i + 1)),
                                    Variant(columns[i]),
                                    Variant(static_cast<std::int16_t>(i < desc.size() && desc[i] ? 2 : 1))});
            };
            // Keys of other types are left out. No directions are passed, so key columns count as
            // ascending.
            for (const auto& k : table->Keys)
                if (k.Type == jkPrimary || k.Type == jkUnique)
                    add(k.Name, k.Type == jkPrimary, true, k.Type == jkPrimary, k.Columns, {});
            for (const auto& i : table->Indexes)
                add(i.Name, false, i.Unique, i.NullsDisallowed, i.Columns, i.Descending);
        }
        break;
    }
    }
    auto rs = std::make_unique<TAdoRecordset>();
    rs->OpenRows(std::move(fields), std::move(rows));
    return rs;
}

// TADOConnection: the connection component of the ADO layer, on the Jet
// engine stand-in. It opens the file its Jet connection string names, runs
// statements, brackets transactions and answers the provider's schema
// rowsets; data sets and other clients register with it to hear when it
// closes.
//
// Invariants: Connected() is true exactly while an engine is held; the events
// run in the order BeforeConnect, (open), AfterConnect and BeforeDisconnect,
// (close), AfterDisconnect; clients hear ConnectionClosing before the engine
// goes.
#pragma once

#include "AdoRecordset.h"
#include "Components.h"
#include "NotifyEvent.h"

// The schema rowsets the suite reads.
enum TSchemaInfo { siTables, siColumns, siIndexes };

// The schema rowset of an open engine (see TADOConnection::OpenSchema).
std::unique_ptr<TAdoRecordset> OpenJetSchema(const std::shared_ptr<TJetEngine>& Engine, TSchemaInfo Schema,
                                             const std::vector<WideString>& Restrictions = {});

class TCustomADODataSet;

// Something that depends on an open connection (data sets, schema caches).
class TADOConnectionClient {
public:
    virtual ~TADOConnectionClient() = default;
    virtual void ConnectionClosing() = 0;
};

class TADOConnection : public TComponent {
public:
    explicit TADOConnection(TComponent* AOwner);
    ~TADOConnection() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& ConnectionString() const { return FConnectionString; }
    // Refused while connected ("Operation is not allowed when the object is open.").
    void SetConnectionString(const WideString& Value);
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }

    bool Connected() const { return FEngine != nullptr; }
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Runs a statement; the number of rows it changed.
    int Execute(const WideString& CommandText);
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // A static, read-only recordset of the schema rowset, filtered by the
    // restrictions (an empty restriction matches everything):
    //  siTables:  TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE",
    //             "SYSTEM TABLE", "VIEW", "LINK"), DESCRIPTION; restrictions
    //             catalog, schema, table, type.
    //  siColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
    //             ORDINAL_POSITION, COLUMN_HASDEFAULT, COLUMN_DEFAULT,
    //             IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH; restrictions
    //             catalog, schema, table, column.
    //  siIndexes: TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE, AUTO_UPDATE,
    //             NULLS, ORDINAL_POSITION, COLUMN_NAME, COLLATION (1 ascending,
    //             2 descending); restrictions catalog, schema, index, type, table.
    std::unique_ptr<TAdoRecordset> OpenSchema(TSchemaInfo Schema, const std::vector<WideString>& Restrictions = {});

    // The open engine (nullptr while closed).
    const std::shared_ptr<TJetEngine>& Engine() const { return FEngine; }
    // The engine, or "Operation is not allowed when the object is closed.".
    const std::shared_ptr<TJetEngine>& CheckEngine() const;

    void AddClient(TADOConnectionClient* Client);
    void RemoveClient(TADOConnectionClient* Client);
    // The data sets that use this connection, in the order they took it.
    int DataSetCount() const;
    TCustomADODataSet* DataSets(int Index) const;

    TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

protected:
    // The opening and closing themselves; descendants wrap them.
    virtual void DoConnect();
    virtual void DoDisconnect();

private:
    WideString FConnectionString;
    bool FLoginPrompt = true;
    std::shared_ptr<TJetEngine> FEngine;
    std::vector<TADOConnectionClient*> FClients;
};

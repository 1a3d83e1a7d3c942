// The components that run the user's own SQL into the results window.
//
// TOrvCustomSQLExporter holds the connection queries run on (through its
// notifier) and raises BeforeQuery before every query, edit or run, so the
// owner can post pending edits first.
//
// TOrvAccessLink ties a query database of the user's own (see
// OrvSqlQueryMDBUtils.h) to the partner-database connection: whenever another
// partner database opens, the links of the query database are pointed at it.
#pragma once

#include "Components.h"
#include "NotifyEvent.h"
#include "SysTypes.h"

#include <memory>

class TADOConnection;
class TDataSet;
class TOrvDataChangeNotifier;
class TOrvLinkedAdoConnection;
class TOrvMdbConnection;
class TOrvRegistryQV;
class TOrvStrings;

class TOrvCustomSQLExporter : public TComponent {
public:
    explicit TOrvCustomSQLExporter(TComponent* AOwner);
    ~TOrvCustomSQLExporter() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool AsyncFetch() const { return FAsyncFetch; }
    void SetAsyncFetch(bool Value) { FAsyncFetch = Value; }
    TOrvLinkedAdoConnection* QueryConnection() const;

    // Runs on the query connection.
    virtual void RunThisSQL(const WideString& Caption, const WideString& SQL, TDataSet* DataSet);
    // BeforeQuery, then the results window; EOrvInternalError "No database
    // open to run query." without an open connection. DataSet, when given,
    // lends its fields' display names to the result columns of the same name.
    void RunThisSQLAndConnection(TADOConnection* Connection, const WideString& Caption, const WideString& SQL,
                                 TDataSet* DataSet);

    TNotifyEvent BeforeQuery;

protected:
    void DoBeforeQuery();
    TOrvDataChangeNotifier* Notifier() const { return FNotifier.get(); }

private:
    std::unique_ptr<TOrvDataChangeNotifier> FNotifier;
    bool FAsyncFetch = true;
};

class TOrvAccessLink : public TOrvCustomSQLExporter {
public:
    explicit TOrvAccessLink(TComponent* AOwner);
    ~TOrvAccessLink() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The partner-database connection.
    TOrvMdbConnection* SrcConnection() const;
    void SetSrcConnection(TOrvMdbConnection* Value);

    const WideString& QueryMDB() const { return FQueryMDB; }
    // A name that is neither empty nor an existing file raises "Link database
    // doesn't exist."; otherwise the query connection moves to the file and,
    // with a file, opens and the links are verified. A failure there is shown
    // and the name stays.
    void SetQueryMDB(const WideString& FileName);

    // Points the links at the source database; only while the source is open
    // and a query database is set.
    void DoVerifyQueryMDB();
    // The "Set Access Database" dialog; true when closed with OK.
    bool PromptToSetQueryMDB();
    // BeforeQuery, then the query editor on the query database;
    // EOrvInternalError "No database open to run query." without one.
    void EditQueries();
    // The saved view's SQL in the results window titled with its name.
    void RunQuery(const WideString& Name);
    // On the query connection when it is open, else on the source.
    void RunThisSQL(const WideString& Caption, const WideString& SQL, TDataSet* DataSet) override;
    // The saved views of the query database.
    void GetQueryList(TOrvStrings* List);

    // The value QueryMDB of the subkey SQLExport; a file that no longer
    // exists loads as none.
    void LoadFromReg(TOrvRegistryQV* Registry);
    void SaveToReg(TOrvRegistryQV* Registry);

private:
    void OpenQueryConnection();

    std::unique_ptr<TOrvMdbConnection> FQueryConnection;
    std::unique_ptr<TOrvDataChangeNotifier> FSrcNotifier;
    WideString FQueryMDB;
};

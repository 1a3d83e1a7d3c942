/*
 * Runs the user's SQL in the results window and keeps a query database linked to a source
 * database. One notifier holds the connection that queries run on; a second one follows the source
 * and calls DoVerifyQueryMDB on its connection changes. Choosing a query database closes the query
 * connection, opens it on the new file and then checks the links. Running or editing a query
 * raises BeforeQuery first and only then requires an open connection.
 */
#include "OrvAccessLink.h"

#include "OrvADOConnection.h"
#include "OrvClasses.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSetAccessDBForm.h"
#include "OrvSqlQueryEditorForm.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSqlQueryResultsForm.h"
#include "OrvSystem.h"
#include "Forms.h"

namespace {
ORV_RESOURCESTRING(OrvAccessLink, SNoDatabaseOpen, "No database open to run query.");
ORV_RESOURCESTRING(OrvAccessLink, SLinkDatabaseMissing, "Link database doesn't exist.");

constexpr WideStringView RegistrySubKey = u"SQLExport";
constexpr WideStringView RegistryValue = u"QueryMDB";
} // namespace

// ---- TOrvCustomSQLExporter ----

const TClassInfo& TOrvCustomSQLExporter::StaticClassInfo()
{
    // Built once, on first use. The default of 1 for AsyncFetch has to agree with the field's
    // initial value of true.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomSQLExporter>(u"TOrvCustomSQLExporter", &TComponent::StaticClassInfo())
            .Property(u"AsyncFetch", TypeInfoBoolean(), &TOrvCustomSQLExporter::AsyncFetch,
                      &TOrvCustomSQLExporter::SetAsyncFetch)
            .Default(1)
            .Event(u"BeforeQuery", &TOrvCustomSQLExporter::BeforeQuery)
            .Build();
    return Info;
}

TOrvCustomSQLExporter::TOrvCustomSQLExporter(TComponent* AOwner)
    : TComponent(AOwner), FNotifier(std::make_unique<TOrvDataChangeNotifier>(nullptr))
{
}

// Defined here because the header only forward-declares the notifier, and unique_ptr needs the
// complete type to delete it.
TOrvCustomSQLExporter::~TOrvCustomSQLExporter() = default;

TOrvLinkedAdoConnection* TOrvCustomSQLExporter::QueryConnection() const { return FNotifier->OrvConnection(); }

void TOrvCustomSQLExporter::DoBeforeQuery()
{
    if (BeforeQuery)
        BeforeQuery(this);
}

void TOrvCustomSQLExporter::RunThisSQL(const WideString& Caption, const WideString& SQL, TDataSet* DataSet)
{
    RunThisSQLAndConnection(QueryConnection(), Caption, SQL, DataSet);
}

void TOrvCustomSQLExporter::RunThisSQLAndConnection(TADOConnection* Connection, const WideString& Caption,
                                                    const WideString& SQL, TDataSet* DataSet)
{
    // Comes before the connection check, so the handler runs even when the query is then refused.
    DoBeforeQuery();
    if (Connection == nullptr || !Connection->Connected())
        throw EOrvInternalError(WideLoadResString(&SNoDatabaseOpen));
    RunQueryResults(Caption, Connection, SQL, FAsyncFetch, DataSet);
}

// ---- TOrvAccessLink ----

const TClassInfo& TOrvAccessLink::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvAccessLink>(u"TOrvAccessLink", &TOrvCustomSQLExporter::StaticClassInfo())
            .Property(u"SrcConnection", ClassTypeInfo<TOrvMdbConnection>(), &TOrvAccessLink::SrcConnection,
                      &TOrvAccessLink::SetSrcConnection)
            .Property(u"QueryMDB", TypeInfoWideString(), &TOrvAccessLink::QueryMDB, &TOrvAccessLink::SetQueryMDB)
            .Build();
    return Info;
}

TOrvAccessLink::TOrvAccessLink(TComponent* AOwner)
    : TOrvCustomSQLExporter(AOwner), FQueryConnection(std::make_unique<TOrvMdbConnection>(nullptr)),
      FSrcNotifier(std::make_unique<TOrvDataChangeNotifier>(nullptr))
{
    FQueryConnection->SetLoginPrompt(false);
    // Makes QueryConnection() of the base class return the connection owned here.
    Notifier()->SetOrvConnection(FQueryConnection.get());
    FSrcNotifier->OnConnectionChange = [this](TObject*) { DoVerifyQueryMDB(); };
}

TOrvAccessLink::~TOrvAccessLink()
{
    // Leaving the source's list first keeps its later connection changes
    // away from a half-destroyed link.
    FSrcNotifier->OnConnectionChange = nullptr;
    FSrcNotifier->SetOrvConnection(nullptr);
    // The base class's notifier outlives FQueryConnection, since members of this class are
    // destroyed before those of the base, so it has to let go of the connection here.
    Notifier()->SetOrvConnection(nullptr);
}

TOrvMdbConnection* TOrvAccessLink::SrcConnection() const
{
    // Null both without a source and when the connection is not a TOrvMdbConnection.
    return dynamic_cast<TOrvMdbConnection*>(FSrcNotifier->OrvConnection());
}

void TOrvAccessLink::SetSrcConnection(TOrvMdbConnection* Value) { FSrcNotifier->SetOrvConnection(Value); }

void TOrvAccessLink::SetQueryMDB(const WideString& FileName)
{
    // Checked before anything changes, so a refused name leaves the old name and its connection as
    // they were.
    Force(FileName.empty() || WideFileExists(FileName), WideLoadResString(&SLinkDatabaseMissing));
    // Stored before opening because OpenQueryConnection and DoVerifyQueryMDB read the field, not
    // the parameter.
    FQueryMDB = FileName;
    FQueryConnection->Close();
    if (FileName.empty())
        return;
    try {
        OpenQueryConnection();
        DoVerifyQueryMDB();
    } catch (...) {
        // The caller sees a normal return even after a failure, so only the connection's state
        // tells whether the file was opened.
        Application()->HandleException(this);
    }
}

void TOrvAccessLink::OpenQueryConnection()
{
    // Closing forgets the connection's file name.
    FQueryConnection->SetMdbFileName(FQueryMDB);
    FQueryConnection->Open();
}

void TOrvAccessLink::DoVerifyQueryMDB()
{
    TOrvMdbConnection* Source = SrcConnection();
    // The source also reports disconnects; those end here because a closed source has no file name
    // to link to, and the links keep their last target.
    if (Source == nullptr || !Source->Connected() || FQueryMDB.empty())
        return;
    const bool WasOpen = FQueryConnection->Connected();
    // Closed so that this connection does not hold the file while its links are being changed.
    FQueryConnection->Close();
    VerifyQueryMDB(FQueryMDB, Source->MdbFileName(), Source->Password());
    // A query connection that was closed before the check stays closed.
    if (WasOpen)
        OpenQueryConnection();
}

bool TOrvAccessLink::PromptToSetQueryMDB()
{
    TOrvSetAccessDBForm Dialog(nullptr, this);
    return Dialog.ShowModal() == mrOk;
}

void TOrvAccessLink::EditQueries()
{
    DoBeforeQuery();
    if (!FQueryConnection->Connected())
        throw EOrvInternalError(WideLoadResString(&SNoDatabaseOpen));
    DoEditQueriesForm(FQueryConnection.get());
}

void TOrvAccessLink::RunQuery(const WideString& Name)
{
    DoBeforeQuery();
    if (!FQueryConnection->Connected())
        throw EOrvInternalError(WideLoadResString(&SNoDatabaseOpen));
    // Fetches asynchronously whatever AsyncFetch says. The SQL is looked up in the file by the
    // query's name, which also becomes the caption.
    RunQueryResults(Name, FQueryConnection.get(), GetQuerySQL(FQueryMDB, Name), true, nullptr);
}

void TOrvAccessLink::RunThisSQL(const WideString& Caption, const WideString& SQL, TDataSet* DataSet)
{
    // Chosen before BeforeQuery runs, so a handler that opens or closes the query connection does
    // not change which one is used. Without a source this may be null, which
    // RunThisSQLAndConnection turns into the "no database" error.
    TADOConnection* Connection = FQueryConnection->Connected() ? static_cast<TADOConnection*>(FQueryConnection.get())
                                                               : SrcConnection();
    RunThisSQLAndConnection(Connection, Caption, SQL, DataSet);
}

void TOrvAccessLink::GetQueryList(TOrvStrings* List) { ListQueries(FQueryMDB, List, false); }

void TOrvAccessLink::LoadFromReg(TOrvRegistryQV* Registry)
{
    Registry->Descend(WideString(RegistrySubKey), true);
    WideString FileName = Registry->ReadStringDef(WideString(RegistryValue), u"");
    Registry->Ascend();
    // SetQueryMDB raises on a missing file; clearing the name first makes a stale entry load as no
    // database.
    if (!WideFileExists(FileName))
        FileName.clear();
    SetQueryMDB(FileName);
}

void TOrvAccessLink::SaveToReg(TOrvRegistryQV* Registry)
{
    Registry->Descend(WideString(RegistrySubKey), true);
    try {
        Registry->WriteString(WideString(RegistryValue), FQueryMDB);
    } catch (...) {
        // Takes the registry object back to the caller's key when the write fails too, so later
        // calls do not work in the subkey.
        Registry->Ascend();
        throw;
    }
    Registry->Ascend();
}

/*
 * Creates the user's query database, reads and changes its saved queries, and links the partner
 * database's tables into it. The routines share no state but the file itself, so each call sees
 * what the one before it wrote. The procedure variants forward to the query ones, since both kinds
 * go through the same catalog calls. For linking, CurrentZelDatabase finds the partner file in the
 * registry and VerifyQueryMDB adds missing links and redirects old ones.
 */
#include "OrvSqlQueryMDBUtils.h"

#include "AdoxCatalog.h"
#include "DaoDatabase.h"
#include "JetCompact.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"

#include <algorithm>

namespace {
ORV_RESOURCESTRING(OrvSqlQueryMDBUtils, SFileExists, "File already exists: ");
ORV_RESOURCESTRING(OrvSqlQueryMDBUtils, SDefectiveQuery, "It is possible that this database has a defective query.\r\n\r\n");
ORV_RESOURCESTRING(OrvSqlQueryMDBUtils, SCouldNotLink, "\" could not be linked to OrvZel.");
ORV_RESOURCESTRING(OrvSqlQueryMDBUtils, SNoCurrentDatabase,
                   "There is no current OrvZel database to open.  Open a database in OrvZel and try again.");

// The empty password fits only the query database. The partner file may have one and is opened
// directly in VerifyQueryMDB.
std::shared_ptr<TJetEngine> OpenQueryFile(const WideString& FileName)
{
    return TJetEngine::Open(FileName, u"", false);
}

// The object pointer carries the kind as a plain number and points at nothing, so readers must
// cast it back and not use it as an object. A view's 0 is the same as no object.
void AddItem(TOrvStrings* List, const WideString& Text, int Kind)
{
    List->AddObject(Text, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Kind)));
}
} // namespace

void CreateMDB(const WideString& FileName)
{
    if (WideFileExists(FileName))
        throw EOrvGeneralError(WideLoadResString(&SFileExists) + FileName);
    TAdoxCatalog::Create(MakeMDBConnectString(FileName, u"", false));
}

void ListQueries(const WideString& FileName, TOrvStrings* List, bool WithProcedures)
{
    // Cleared before the name is checked, so an empty file name does not leave the old items
    // standing.
    List->Clear();
    if (FileName.empty())
        return;
    TAdoxCatalog Catalog(OpenQueryFile(FileName));
    const std::vector<WideString> Views = Catalog.ViewNames();
    const std::vector<WideString> Procedures = WithProcedures ? Catalog.ProcedureNames() : std::vector<WideString>();
    // The views need a header only to set them apart from procedures. One view alone gives one
    // item; one view and one procedure give four, two of them headers.
    if (!Procedures.empty() && !Views.empty())
        AddItem(List, u"---VIEWS---", QueryListHeader);
    for (const WideString& View : Views)
        AddItem(List, View, QueryListView);
    if (Procedures.empty())
        return;
    AddItem(List, u"---PROCEDURES---", QueryListHeader);
    for (const WideString& Procedure : Procedures)
        AddItem(List, Procedure, QueryListProcedure);
}

WideString GetQuerySQL(const WideString& FileName, const WideString& Name)
{
    return TAdoxCatalog(OpenQueryFile(FileName)).CommandText(Name);
}

WideString GetProcedureSQL(const WideString& FileName, const WideString& Name)
{
    return GetQuerySQL(FileName, Name);
}

void EditQuery(const WideString& FileName, const WideString& Name, const WideString& SQL)
{
    TAdoxCatalog(OpenQueryFile(FileName)).SetCommandText(Name, SQL);
}

void EditProcedure(const WideString& FileName, const WideString& Name, const WideString& SQL)
{
    EditQuery(FileName, Name, SQL);
}

void DeleteQuery(const WideString& FileName, const WideString& Name)
{
    TAdoxCatalog(OpenQueryFile(FileName)).DeleteQuery(Name);
}

void DeleteProcedure(const WideString& FileName, const WideString& Name)
{
    DeleteQuery(FileName, Name);
}

void CreateDAOQueryDef(const WideString& FileName, const WideString& Password, const WideString& Name,
                       const WideString& SQL)
{
    // The database object is a temporary, so the file is released at the end of the statement.
    TDaoDatabase::OpenDatabase(FileName, false, false, u";pwd=" + Password)->CreateQueryDef(Name, SQL);
}

void RenameQuery(const WideString& FileName, const WideString& OldName, const WideString& NewName)
{
    // The order protects the query: if NewName is taken, creating it raises and the old query is
    // still there. Should the deletion fail, both names remain. Renaming a query to its own name
    // raises as well.
    const WideString SQL = GetQuerySQL(FileName, OldName);
    CreateDAOQueryDef(FileName, u"", NewName, SQL);
    DeleteQuery(FileName, OldName);
}

void VerifyQueryMDB(const WideString& QueryMdb, const WideString& ZelFile, const WideString& Password)
{
    ForceFileExists(QueryMdb);
    ForceFileExists(ZelFile);
    std::vector<WideString> Wanted;
    {
        // Tables that are themselves links in the partner file are skipped. The block ends the
        // catalog's life before the query database is opened.
        TAdoxCatalog Partner(TJetEngine::Open(ZelFile, Password, false));
        for (const WideString& Name : Partner.TableNames())
            if (!Partner.Table(Name).IsLink())
                Wanted.push_back(Name);
    }
    bool Changed = false;
    {
        TAdoxCatalog Catalog(OpenQueryFile(QueryMdb));
        std::vector<WideString> Present;
        // Guarded apart from the linking below, so that a failure to read the tables gets the hint
        // at a defective query.
        try {
            Present = Catalog.TableNames();
        } catch (const Exception& E) {
            throw EOrvGeneralError(WideLoadResString(&SDefectiveQuery) + E.Message());
        }
        try {
            for (const WideString& Name : Wanted) {
                // Case is ignored, as Jet does in table names: "contact" in the file counts as
                // "Contact" and gets no second link.
                const bool Found = std::any_of(Present.begin(), Present.end(), [&](const WideString& Table) {
                    return Orv_WideUpperCase(Table) == Orv_WideUpperCase(Name);
                });
                if (!Found) {
                    TAdoxTable Link(Name);
                    Link.SetProperty(u"Jet OLEDB:Create Link", true);
                    Link.SetProperty(u"Jet OLEDB:Link Datasource", ZelFile);
                    Link.SetProperty(u"Jet OLEDB:Remote Table Name", Name);
                    // Jet opens the partner file through the link, so a password has to be stored
                    // with the link.
                    if (!Password.empty())
                        Link.SetProperty(u"Jet OLEDB:Link Provider String", u"MS Access;PWD=" + Password);
                    Catalog.AppendTable(Link);
                    Changed = true;
                    continue;
                }
                TAdoxTable& Table = Catalog.Table(Name);
                // A local table that shares a partner table's name is left alone. A link already
                // at ZelFile is not written, so repeating the call changes nothing and skips the
                // compaction. Paths are compared exactly, so another letter case counts as a
                // different file.
                if (Table.IsLink() && Table.Property(u"Jet OLEDB:Link Datasource").AsWideString() != ZelFile) {
                    Table.SetProperty(u"Jet OLEDB:Link Datasource", ZelFile);
                    Changed = true;
                }
            }
        } catch (const Exception& E) {
            throw EOrvGeneralError(u"\"" + QueryMdb + WideLoadResString(&SCouldNotLink) + u"\r\n\r\n" + E.Message());
        }
    }
    // The catalog is gone by now, which matters because compacting needs the file to itself.
    if (Changed) {
        try {
            CompactJetFile(QueryMdb, u"");
        } catch (const Exception&) {
            // The links are in place; a file left uncompacted only stays larger.
        }
    }
}

WideString CurrentZelDatabase()
{
    TOrvRegistryQV Registry(KEY_READ);
    WideString FileName;
    if (Registry.OpenKeyReadOnly(u"\\Software\\Orv\\OrvZel\\OrvZelDB"))
        FileName = Registry.ReadStringDef(u"MdbFileName", u"");
    // A missing key, a missing value and a path whose file is gone all end in the same exception.
    if (FileName.empty() || !WideFileExists(FileName))
        throw ENoOrvZelDatabase(WideLoadResString(&SNoCurrentDatabase));
    return FileName;
}

void CreateLinkedMDB(const WideString& QueryMdb, const WideString& ZelPassword)
{
    // Asked first, so that without a partner database no file is left behind.
    const WideString ZelFile = CurrentZelDatabase();
    CreateMDB(QueryMdb);
    VerifyQueryMDB(QueryMdb, ZelFile, ZelPassword);
}

void UpdateLinkedMDB(const WideString& QueryMdb, const WideString& ZelPassword)
{
    // The partner is looked up before VerifyQueryMDB starts, so without one the query database
    // stays untouched.
    VerifyQueryMDB(QueryMdb, CurrentZelDatabase(), ZelPassword);
}

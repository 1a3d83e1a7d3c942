// The query database: a database file of the user's own, without password,
// holding one link to every table of the current partner database and the
// user's saved queries (views for select queries, procedures for the
// others), so users can write their own queries on their data. Tables of the
// file that are not links to the partner database are left alone.
//
// Every routine opens the file itself for the length of the call.
#pragma once

#include "OrvSysUtils.h"

class TOrvStrings;

class ENoOrvZelDatabase : public EOrvGeneralError {
public:
    using EOrvGeneralError::EOrvGeneralError;
};

// Header items of ListQueries carry 1 as object, views 0, procedures 2.
inline constexpr int QueryListHeader = 1;
inline constexpr int QueryListView = 0;
inline constexpr int QueryListProcedure = 2;

// A new, empty database without password; EOrvGeneralError "File already
// exists: " + name when the file exists.
void CreateMDB(const WideString& FileName);
// The saved queries: with WithProcedures and at least one procedure,
// "---VIEWS---" (when there are views), the views, "---PROCEDURES---" and the
// procedures; else the views alone. An empty file name lists nothing.
void ListQueries(const WideString& FileName, TOrvStrings* List, bool WithProcedures);
WideString GetQuerySQL(const WideString& FileName, const WideString& Name);
WideString GetProcedureSQL(const WideString& FileName, const WideString& Name);
void EditQuery(const WideString& FileName, const WideString& Name, const WideString& SQL);
void EditProcedure(const WideString& FileName, const WideString& Name, const WideString& SQL);
void DeleteQuery(const WideString& FileName, const WideString& Name);
void DeleteProcedure(const WideString& FileName, const WideString& Name);
// A saved query through DAO; an existing name raises.
void CreateDAOQueryDef(const WideString& FileName, const WideString& Password, const WideString& Name,
                       const WideString& SQL);
// The view's SQL under the new name; the old view is gone.
void RenameQuery(const WideString& FileName, const WideString& OldName, const WideString& NewName);

// Links every table of the partner database ZelFile into QueryMdb and points
// every existing link of those names at ZelFile; compacts the file when it
// changed. Failures raise EOrvGeneralError ("... could not be linked to OrvZel.").
void VerifyQueryMDB(const WideString& QueryMdb, const WideString& ZelFile, const WideString& Password);
// The partner database the main program last opened (MdbFileName under the
// current user's "Software\Orv\OrvZel\OrvZelDB"); ENoOrvZelDatabase when it
// names no existing file.
WideString CurrentZelDatabase();
// CreateMDB, then UpdateLinkedMDB; without a current partner database
// (ENoOrvZelDatabase) no file is created.
void CreateLinkedMDB(const WideString& QueryMdb, const WideString& ZelPassword);
// VerifyQueryMDB with the current partner database.
void UpdateLinkedMDB(const WideString& QueryMdb, const WideString& ZelPassword);


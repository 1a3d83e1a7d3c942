// Creating an empty partner database: the file with every table, key, index
// and relation, the column defaults and required Yes/No columns set through
// queued SQL, and the saved queries.
//
// Invariant: a creation starts only on an empty command queue (see
// AdoxUtils.h) and leaves it empty, whether it succeeds or fails.
#pragma once

#include "SysTypes.h"

#include <vector>

class TAdoxCatalog;
class TJetEngine;

// One saved query of a partner database: its name and its Jet text.
struct TOrvZelSavedQuery {
    const char16_t* Name;
    const char16_t* JetText;
};

// The saved queries of the current schema, in the order they are created
// (a query may read the ones before it).
const std::vector<TOrvZelSavedQuery>& OrvZelSavedQueries();

// Creates the file, protected by the password, with the tables of the
// current schema in their order. Defaults and required Yes/No columns are
// only queued (see PerformCommands in AdoxUtils.h).
void InternalCreateOrvZel(const WideString& FileName, const WideString& Password);

// Builds the named table of the current schema, as a new database has it,
// and appends it to the catalog (its defaults are queued).
void AddOrvZelTable(TAdoxCatalog& Catalog, const WideString& Name);
// The columns of the named table of the current schema, in their order.
std::vector<WideString> OrvZelColumnNames(const WideString& Table);

// True when the open database holds every table and saved query that
// CreateOrvZelSchema makes.
bool HasWholeOrvZelSchema(const TJetEngine& Engine);

// The whole schema of a new database, without rows: checks the command queue
// is empty, creates the tables, runs the queued commands on the new file and
// stores the saved queries. The file is made under a temporary name in the
// target's folder and takes the target's name (mode 0600) only when
// complete. A taken name raises "Database already exists." and that file is
// never touched; on any failure the temporary file is deleted and the error
// passes on.
void CreateOrvZelSchema(const WideString& FileName, const WideString& Password);

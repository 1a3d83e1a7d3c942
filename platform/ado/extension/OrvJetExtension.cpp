// The Jet functions and the text collation of the suite's databases as a
// loadable extension of the stock sqlite3 shell, so a partner database can be
// checked (PRAGMA integrity_check needs the collation of its text indexes)
// and queried outside the suite:
//
//     sqlite3 Partners.zel '.load build/lib/orvjet' 'PRAGMA integrity_check'
//
// The functions call the engine's library directly, so the shell must use the
// shared library the suite links (the distribution's sqlite3 does).
#include "JetFunctions.h"

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

extern "C" int sqlite3_orvjet_init(sqlite3* Db, char**, const sqlite3_api_routines* Api)
{
    SQLITE_EXTENSION_INIT2(Api);
    RegisterJetFunctions(Db);
    return SQLITE_OK;
}

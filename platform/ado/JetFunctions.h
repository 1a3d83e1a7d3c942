// The Jet functions, LIKE and the text collation, registered on every
// connection the engine opens (see JetSql.h for the names statements use),
// and the stamp that keeps text indexes valid across changes of the collation.
#pragma once

#include <string>

struct sqlite3;

void RegisterJetFunctions(sqlite3* Db);

// A Jet file records in MSysOrvSettings ("TextOrder") the text order its
// indexes were built in (JetTextOrderStamp). When the stamp of the schema
// ("main" or an attached file) names another order, or is missing, as in
// files made before text sorted by the Unicode collation, the indexes of every
// table that compares text with the collation are rebuilt and the file is
// stamped, in one transaction. Equality of texts never changed, so no unique
// index can fail on the rebuild. The engine's result code; SQLITE_OK also
// when the schema is no Jet file.
int RefreshJetTextOrder(sqlite3* Db, const std::string& Schema);

// The Jet functions, LIKE and the text collation, registered on every
// connection the engine opens (see JetSql.h for the names statements use).
#pragma once

struct sqlite3;

void RegisterJetFunctions(sqlite3* Db);

// The two places where opening a partner database hands over to the schema
// upgrade: the upgrade driver for a database of an older version, and the
// one-time foreign-key repair for databases whose country data was last
// refreshed by version 1.6.0.0.
//
// Both hold the upgrade module's routines. A program (or test) that empties
// one gets the plain behaviour: an older database is refused by the version
// check like any other database of a format this program cannot open, and
// the repair is skipped.
#pragma once

#include <functional>

class TOrvZelConnection;

using TZelUpgradeProc = std::function<void(TOrvZelConnection* Connection)>;

// Brings the database to the running program's version (backup first).
extern TZelUpgradeProc UpgradeDatabase;
// Repairs the relations that version 1.6.0.0 created wrongly.
extern TZelUpgradeProc FixForeignKeysBlunderBefore_1_6_1;

// Bringing a partner database of an older schema to the running program's
// version: a byte-exact backup beside the file, then one step per version,
// and the backup put back when anything fails.
//
// Invariants:
//  - Nothing is changed before the backup exists; the backup stays in the
//    folder after a success and after a failure.
//  - After a failure the database file holds exactly the bytes it had when
//    the upgrade began (restored after its connection was closed, and
//    compared with the backup).
//  - A step runs only on a database at exactly its starting version; the
//    version setting advances after each step.
#pragma once

#include "SysTypes.h"

#include <functional>

class TAdoxCatalog;
class TOrvFlashForm;
class TOrvZelConnection;

// A database version: major in the high 16 bits, minor in the low ones. A
// negative result raises a range error.
Integer MakeDbVer(Integer Major, Integer Minor);
// "1.5".
WideString GetDbVerString(Integer Version);
// The Version setting; a negative stored value raises a range error.
Integer GetDbVer(TOrvZelConnection* Connection);
void SetDbVer(TOrvZelConnection* Connection, Integer Version);

// The Number-th backup name beside FileName for a database at Version:
// "Pre-Upgrade (1.4) Backup of Partners.zel", then
// "Pre-Upgrade (1.4) Backup of Partners (2).zel", ...
WideString GetBackupName(const WideString& FileName, Integer Version, int Number);

// The first of those names, from 1 upwards, that no file has.
WideString FreeBackupName(const WideString& FileName, Integer Version);

// The upgrade driver behind the connection's upgrade hook: the connection is
// open on a database older than the program.
void UpgradeOrvZelDatabase(TOrvZelConnection* Connection);

// Runs the step that starts at the database's version and advances the version setting; returns the new version. The flash
// window (may be nullptr) shows the step's text.
Integer RunUpgradeStep(TOrvZelConnection* Connection, Integer StartVersion, TOrvFlashForm* Flash);

// One schema step: the open connection and a catalog bound to it.
using TUpgradeStep = std::function<void(TOrvZelConnection* Connection, TAdoxCatalog& Catalog, Integer StartVersion,
                                        TOrvFlashForm* Flash)>;
// Replaces the step that starts at FromVersion (tests make a step fail);
// returns the one it replaces.
TUpgradeStep SetUpgradeStep(Integer FromVersion, TUpgradeStep Step);

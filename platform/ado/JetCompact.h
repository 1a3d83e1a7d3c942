// Compaction and backups of Jet files.
//
// Invariant: a compaction writes a complete copy first (into the database's
// own folder, so the final rename never crosses file systems) and only then
// puts it in the original's place; any failure leaves the original as it
// was and removes the partial copy.
#pragma once

#include "SysTypes.h"

// The replication object's CompactDatabase: a compacted copy of the source
// file at the destination, which must not exist ("Database already exists.").
// The copy takes the destination's password.
void JetCompactDatabase(const WideString& SourceConnectionString, const WideString& DestConnectionString);

// Compacts the file in place.
void CompactJetFile(const WideString& FileName, const WideString& Password);

// Copies a database through the engine's backup interface (safe while the
// source is open); the destination is replaced.
void BackupJetFile(const WideString& SourceFileName, const WideString& DestFileName);

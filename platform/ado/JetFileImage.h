// Byte-exact images of a Jet file: the pre-upgrade backup and its restore.
//
// A backup taken through the engine's page-copying interface is a valid
// database but not the same bytes (the engine renumbers its change counters
// in the copy), so putting it back would not give the user the file he had.
// An image is the file itself, read while the engine holds a read lock on it,
// so no writer can change it half-way.
//
// Invariants: an image is made under a name nobody else holds (O_EXCL) with
// mode 0600; a restore writes a whole copy beside the target first and only
// then renames it into place, and checks that the target now holds exactly the
// image's bytes.
#pragma once

#include "SysTypes.h"

class TJetEngine;

// Writes the open database's file to DestFileName, which must not exist
// ("Database already exists."). The engine must not be inside a transaction.
void SaveJetFileImage(TJetEngine& Engine, const WideString& DestFileName);

// Puts the image back as FileName (no connection may have FileName open):
// a leftover rollback journal of FileName is removed first, so it can never
// be played onto the restored file. Raises when the result differs from the
// image.
void RestoreJetFileImage(const WideString& ImageFileName, const WideString& FileName);

// True when both files hold the same bytes.
bool SameFileBytes(const WideString& A, const WideString& B);

// The database password of a Jet file is a compatibility setting, not
// protection: the file is not encrypted. The file keeps only a digest of it,
// so the password is never stored in the clear.
#pragma once

#include "SysTypes.h"

#include <string>

// Hex SHA-256 of the password's UTF-8 form, with a fixed prefix.
std::string JetPasswordDigest(WideStringView Password);

// Files that hold what a user synchronises (state files and their checks):
// written whole or not at all, readable by their owner only.
#pragma once

#include "SysTypes.h"

#include <string>

struct TPrivateFileRead {
    bool Missing = false; // nothing of that name
    bool Folder = false;  // the name is taken by a folder
    std::string Bytes;
};

TPrivateFileRead ReadPrivateFile(const WideString& FileName);
// Writes FileName + ".new" with mode 0600, flushes it to the
// disk and renames it over FileName, so a kill leaves the old file or the
// new one, never a part; a private file that holds the bytes already is left
// as it is. EFCreateError or EInOutError naming the file.
void WritePrivateFile(const WideString& FileName, std::string_view Bytes);

// Who holds a file open: the descriptors of the processes this user may look
// at (the system's process table), this process included. A program that
// must not change a file under another writer asks before it opens it.
#pragma once

#include "SysTypes.h"

// Whether some open descriptor of a process of this user refers to the file
// (the same file, by device and inode, whatever the name it was opened by)
// with write access. False for a missing file.
bool FileOpenForWriting(const WideString& FileName);

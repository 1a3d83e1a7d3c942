// Telling whether a file read before is still the same file, so that what
// was read from it may be used again.
#pragma once

#include <sys/stat.h>

// Whether two looks at a file (stat) saw the same file, unchanged between
// them: the same device and inode, size, modification and change times. A
// file replaced by a rename, or written in place, is not the same.
bool SameUnchangedFile(const struct stat& Before, const struct stat& Now);

/*
 * Compares two stat results field by field, with times to the nanosecond, so a same-sized rewrite
 * within one second can show.
 */
#include "FileIdentity.h"

bool SameUnchangedFile(const struct stat& Before, const struct stat& Now)
{
    return Before.st_dev == Now.st_dev && Before.st_ino == Now.st_ino && Before.st_size == Now.st_size &&
           Before.st_mtim.tv_sec == Now.st_mtim.tv_sec && Before.st_mtim.tv_nsec == Now.st_mtim.tv_nsec &&
           Before.st_ctim.tv_sec == Now.st_ctim.tv_sec && Before.st_ctim.tv_nsec == Now.st_ctim.tv_nsec;
}

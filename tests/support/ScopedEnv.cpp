/*
 * Copies the old value before overwriting it, since setenv may invalidate getenv's pointer; an
 * unset variable stays distinct from an empty one.
 */
#include "ScopedEnv.h"

#include <cstdlib>

TScopedEnv::TScopedEnv(std::string name, const std::string& value) : FName(std::move(name))
{
    if (const char* previous = std::getenv(FName.c_str()))
        FPrevious = previous;
    ::setenv(FName.c_str(), value.c_str(), 1);
}

TScopedEnv::~TScopedEnv()
{
    if (FPrevious)
        ::setenv(FName.c_str(), FPrevious->c_str(), 1);
    else
        ::unsetenv(FName.c_str());
}

// The class registry: the component classes that form streams may create by
// name.
//
// Registration is explicit (a program or library registers the classes its
// forms contain before the first form loads). Names compare without regard to
// case; registering a second, different class under a name already taken is
// refused, registering the same class again is harmless.
#pragma once

#include "ClassesErrors.h"
#include "TypInfo.h"

#include <initializer_list>

// "Class %s not found"
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};

void RegisterClass(const TClassInfo& Class);
void RegisterClasses(std::initializer_list<const TClassInfo*> Classes);
// The registered class of that name, nullptr when there is none.
const TClassInfo* GetClass(WideStringView ClassName);
// The same, raising EClassNotFound when there is none.
const TClassInfo& FindClass(WideStringView ClassName);

// The root of the class library's object classes.
//
// Lists, components and streams hold TObject pointers; ClassName gives the
// class's own name ("TOrvStringList"), which messages and the class registry use.
#pragma once

#include "SysTypes.h"

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    // The name of the most derived class, without namespaces.
    WideString ClassName() const;
};

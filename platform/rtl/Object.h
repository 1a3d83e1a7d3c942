// The root of the class library's object classes.
//
// Lists, components and streams hold TObject pointers; ClassName gives the
// class's own name ("TOrvStringList"), which messages and the class registry use.
//
// Invariant: an object freed with delete gets BeforeDestruction while it is
// still whole, before any of its destructors runs. C++ tears an object down
// from the most derived class upward, so a base destructor can no longer reach
// the derived part; work that needs the whole object (freeing what it owns,
// when those call back into it; events handled by the derived class) belongs
// in BeforeDestruction. An object that is not freed with delete (on the stack,
// a member) gets no BeforeDestruction: its destructors must stand alone.
#pragma once

#include "SysTypes.h"

#include <new>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    // delete runs BeforeDestruction on the whole object, then the destructors.
    void operator delete(TObject* Instance, std::destroying_delete_t);
    // The allocation that pairs with it (compilers check that a class's
    // delete frees what the class's new allocated), and the plain delete that
    // frees the memory of an object whose constructor threw: a destroying
    // delete cannot serve there.
    void* operator new(std::size_t Size);
    void operator delete(void* Memory) noexcept;

    // The name of the most derived class, without namespaces.
    WideString ClassName() const;

protected:
    // The last moment the whole object exists; overrides call the inherited
    // one last, so the most derived class goes first, as its destructor would.
    virtual void BeforeDestruction();
};

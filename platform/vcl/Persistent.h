// TPersistent: an object that can be assigned from another, that describes its
// published properties (TypInfo.h) and that stores them in form streams.
#pragma once

#include "Object.h"
#include "SysUtils.h"
#include "TypInfo.h"

class TFiler;


class TPersistent : public TObject {
public:
    // Copies Source into this object. The default asks Source to assign itself
    // to this object (AssignTo) and fails when neither side knows how.
    virtual void Assign(TPersistent* Source);

    // The description of this class; every described class overrides it with
    // its own StaticClassInfo().
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    virtual void AssignTo(TPersistent* Dest);
    // Adds properties that are not published (custom data) to a form stream.
    virtual void DefineProperties(TFiler* Filer);

private:
    [[noreturn]] void AssignError(TPersistent* Source);
    friend class TFiler;
};

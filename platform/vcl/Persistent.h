// TPersistent: an object that can be assigned from another and that stores
// properties in form streams.
#pragma once

#include "Object.h"
#include "SysUtils.h"

class TFiler;


class TPersistent : public TObject {
public:
    // Copies Source into this object. The default asks Source to assign itself
    // to this object (AssignTo) and fails when neither side knows how.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
    // Adds properties that are not published (custom data) to a form stream.
    virtual void DefineProperties(TFiler* Filer);

private:
    [[noreturn]] void AssignError(TPersistent* Source);
    friend class TFiler;
};

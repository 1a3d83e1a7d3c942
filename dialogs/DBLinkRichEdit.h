// The notes edit: a data-aware rich edit over a contact's notes, whose plain
// text shows in the control's own font.
#pragma once

#include "OrvRichEditQV.h"

class TDBFixedFontRichEdit : public TOrvDBRichEditQV {
public:
    using TOrvDBRichEditQV::TOrvDBRichEditQV;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    // A font the screen does not have gives way to the usual dialog font.
    void Loaded() override;
};

void RegisterDBFixedFontRichEditClass();

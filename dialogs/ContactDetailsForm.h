// "Contact Details": the shown contact's job, history and gift summary
// fields on three pages, most of them read-only.
#pragma once

#include "OrvToolWindowFrm.h"

class TContactDetailsForm : public TOrvToolWindowForm {
public:
    explicit TContactDetailsForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

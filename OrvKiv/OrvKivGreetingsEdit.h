// The contact's derived name texts: greeting, full name and short name, one
// labelled line each. The edit button and a double click open the name and
// address editor, where the names they come from are edited.
#pragma once

#include "OrvKivContactDisplay.h"

class TOrvContactGreetingEdit : public TOrvKivContactDisplay {
public:
    using TOrvKivContactDisplay::TOrvKivContactDisplay;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void InternalUpdateInfo() override;
    void DoEditBtnClick() override;
};

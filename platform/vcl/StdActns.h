// Standard actions: the hint action, which the application executes with
// each new hint so that hint targets (status bars) can show it.
#pragma once

#include "ActnList.h"

class TCustomHintAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class THintAction : public TCustomHintAction {
public:
    using TCustomHintAction::TCustomHintAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

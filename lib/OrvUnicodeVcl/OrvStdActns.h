// The layer's standard actions: the hint action that carries the
// application's wide hint to hint targets such as status bars.
#pragma once

#include "OrvActnList.h"
#include "StdActns.h"

class TOrvHintAction : public THintAction, public IWideCustomAction {
public:
    using THintAction::THintAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

protected:
    void DefineProperties(TFiler* Filer) override;
};

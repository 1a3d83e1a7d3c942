// The Unicode forms of the class library's common controls: a Unicode
// window with the layer's wide hint.
#pragma once

#include "ComCtrls.h"
#include "OrvControls.h"

class TOrvProgressBar : public TProgressBar {
public:
    explicit TOrvProgressBar(TComponent* AOwner) : TProgressBar(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString Hint() const { return OrvControl_GetHint(const_cast<TOrvProgressBar*>(this)); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvProgressBar*>(this)); }
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
};

void RegisterOrvComCtrlClasses();

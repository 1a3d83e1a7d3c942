// The Unicode forms of the class library's standard controls: a Unicode
// window with the layer's wide caption and hint.
#pragma once

#include "OrvControls.h"

// The push button: a Unicode "BUTTON" window; its mnemonic is the native
// button's own.
class TOrvButton : public TButton {
public:
    explicit TOrvButton(TComponent* AOwner) : TButton(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString Caption() const { return OrvControl_GetText(const_cast<TOrvButton*>(this)); }
    void SetCaption(const WideString& Value) { OrvControl_SetText(this, Value); }
    WideString Hint() const { return OrvControl_GetHint(const_cast<TOrvButton*>(this)); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsCaptionStored() const { return OrvControl_IsCaptionStored(const_cast<TOrvButton*>(this)); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvButton*>(this)); }
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
};

void RegisterOrvStdControlClasses();

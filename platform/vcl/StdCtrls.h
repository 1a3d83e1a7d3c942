// The standard controls the layer's own windows need: the push button over
// the widget set's native button.
#pragma once

#include "ActnList.h"
#include "Controls.h"

// The result a button gives its modal form when clicked (mrNone: none).
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
const TTypeInfo& TypeInfoModalResult();

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    const TActionLinkClass& GetActionLinkClass() const override;
};

// The link of a button control: adds the checked state.
class TButtonActionLink : public TWinControlActionLink {
public:
    using TWinControlActionLink::TWinControlActionLink;
    static const TActionLinkClass& LinkClass();
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    // Clicks the button and gives its form the button's modal result.
    void Click() override;

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    bool NativePaint() const override { return true; }

private:
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
};

void RegisterStdControlClasses();

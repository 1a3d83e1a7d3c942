#include "StdCtrls.h"

#include "ClassRegistry.h"
#include "Forms.h"

const TTypeInfo& TypeInfoModalResult()
{
    static const TTypeInfo Info = IntegerTypeInfo(
        u"TModalResult", {{u"mrNone", mrNone}, {u"mrOk", mrOk}, {u"mrCancel", mrCancel}, {u"mrAbort", mrAbort},
                          {u"mrRetry", mrRetry}, {u"mrIgnore", mrIgnore}, {u"mrYes", mrYes}, {u"mrNo", mrNo},
                          {u"mrAll", mrAll}});
    return Info;
}

// ---- TButtonControl --------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
}

const TClassInfo& TButtonControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TButtonControl>(u"TButtonControl", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

const TActionLinkClass& TButtonControl::GetActionLinkClass() const
{
    return TButtonActionLink::LinkClass();
}

const TActionLinkClass& TButtonActionLink::LinkClass()
{
    static const TActionLinkClass Class{u"TButtonActionLink", &TWinControlActionLink::LinkClass(),
                                        [](TObject* Client) -> TBasicActionLink* {
                                            return new TButtonActionLink(static_cast<TControl*>(Client));
                                        }};
    return Class;
}

// ---- TButton -----------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner)
{
    // The native button reports its clicks (CN_COMMAND); mouse-up clicks
    // of the control itself would count them twice.
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetBounds(Left(), Top(), 75, 25);
}

const TClassInfo& TButton::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TButton>(u"TButton", &TButtonControl::StaticClassInfo())
        .Property(u"Cancel", TypeInfoBoolean(), &TButton::Cancel, &TButton::SetCancel).Default(false)
        .Property(u"Default", TypeInfoBoolean(), &TButton::Default, &TButton::SetDefault).Default(false)
        .Property(u"ModalResult", TypeInfoModalResult(), &TButton::ModalResult, &TButton::SetModalResult)
        .Default(mrNone)
        .Build();
    return Info;
}

void TButton::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeButton, MakeWindowProcedure()));
}

void TButton::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_COMMAND && Message.WParamHi() == BN_CLICKED) {
        Click();
        return;
    }
    TButtonControl::Dispatch(Message);
}

void TButton::Click()
{
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && FModalResult != mrNone)
        Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void RegisterStdControlClasses()
{
    RegisterClasses({&TButton::StaticClassInfo()});
}

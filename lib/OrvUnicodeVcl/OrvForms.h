// Wide forms and frames and the application object of the Unicode layer.
//
// Every form of the suite descends from TOrvForm, whose window is made by
// CreateUnicodeHandle and whose caption and hint are the layer's wide ones;
// a form class with a form resource loads it through ConstructBaseClassForm
// from its constructor. TOrvApplication keeps the program's wide title and
// hint: the long part of the hint of the control under the mouse at idle
// time, of a highlighted menu item while a menu is open.
#pragma once

#include "Forms.h"
#include "OrvControls.h"

// The form construction with RootAncestorClass as root: the form resources
// of every class below it down to Form's class are read (a class that is
// the root itself reads none). Raises EResNotFound "Resource %s not found".
void ConstructBaseClassForm(TCustomForm* Form, const TClassInfo& RootAncestorClass);

class TOrvForm : public TForm {
public:
    // An empty form: TOrvForm itself has no form resource.
    explicit TOrvForm(TComponent* AOwner) : TForm(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString Caption() const { return OrvControl_GetText(const_cast<TOrvForm*>(this)); }
    void SetCaption(const WideString& Value) { OrvControl_SetText(this, Value); }
    WideString Hint() const { return OrvControl_GetHint(const_cast<TOrvForm*>(this)); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsCaptionStored() const { return OrvControl_IsCaptionStored(const_cast<TOrvForm*>(this)); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvForm*>(this)); }

    // The inherited update, then the application's idle work.
    void UpdateActions() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    // The highlighted item's long hint becomes the application's hint.
    virtual void WMMenuSelect(TMessage& Message);
};

class TOrvCustomFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    WideString Hint() const { return OrvControl_GetHint(const_cast<TOrvCustomFrame*>(this)); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvCustomFrame*>(this)); }
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvFrame : public TOrvCustomFrame {
public:
    using TOrvCustomFrame::TOrvCustomFrame;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvScrollBox : public TScrollBox {
public:
    using TScrollBox::TScrollBox;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    WideString Hint() const { return OrvControl_GetHint(const_cast<TOrvScrollBox*>(this)); }
    void SetHint(const WideString& Value) { OrvControl_SetHint(this, Value); }
    bool IsHintStored() const { return OrvControl_IsHintStored(const_cast<TOrvScrollBox*>(this)); }
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

protected:
    void DefineProperties(TFiler* Filer) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    // Size messages nest when children resize the box in turn: the 32nd
    // nested one and deeper are not handled.
    void Dispatch(TMessage& Message) override;

private:
    Integer FSizeNesting = 0;
};

class TOrvAppIdleEventControl;

class TOrvApplication : public TComponent {
public:
    TOrvApplication();
    ~TOrvApplication() override;

    WideString Title() const;
    void SetTitle(const WideString& Value);
    // The program file's full path.
    WideString GetExeName() const;
    WideString Hint() const;
    void SetHint(const WideString& Value);
    // The long part of the hint of the control under the mouse becomes the
    // application's hint.
    void DoIdle();
    // Looks at a message taken from the queue: the first one after the main
    // form exists gives a main form that is not a TOrvForm the idle control.
    // Characters arrive whole from the message layer, so no message needs
    // the layer's handling (the result is always false).
    bool ProcessMessage(TMsg& Msg);
    TOrvAppIdleEventControl* IdleControl() const { return FIdleControl; }

private:
    friend class TOrvAppIdleEventControl;
    bool WndProc(TMessage& Message);

    TWindowHook FWindowHook;
    TGetMessageHook FMessageHook;
    bool FMainFormChecked = false;
    TOrvAppIdleEventControl* FIdleControl = nullptr;
};

// An invisible control on a main form that is not a TOrvForm, whose action
// runs the application's idle work when the form updates its actions.
class TOrvAppIdleEventControl : public TGraphicControl {
public:
    explicit TOrvAppIdleEventControl(TCustomForm* MainForm);
    ~TOrvAppIdleEventControl() override;
};

TOrvApplication* OrvApplication();

// While the count is above 0 the application's message hook leaves every
// message alone (editors that take messages from the queue themselves).
void EnableManualPeekMessageWithRemove();
void DisableManualPeekMessageWithRemove();
int ManualPeekMessageWithRemoveCount();

// The layer's start: system updates, the default font, the hint window.
void InitOrvEnvironment();
// "Tahoma" when the screen has it, else the desktop's default font.
WideString GetDefaultFont();

void RegisterOrvFormClasses();

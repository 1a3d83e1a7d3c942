// Wide actions: the layer's action and action list, the marker interface
// of actions whose captions and hints the layer treats as wide, and the
// steps every Unicode control takes when an action is linked to it.
//
// The class library's actions hold their captions and hints as UTF-16 and
// tell their links of a change before they store it, so the links compare
// the clients with the old value and give them the new one; the layer adds
// the wide form-stream companions and the control-side rules below.
#pragma once

#include "ActnList.h"
#include "Controls.h"

// The marker of actions with wide captions and hints.
class IWideCustomAction {
public:
    static constexpr const char16_t* IID = u"{59D0AE37-8161-4AD6-9102-14B28E5761EB}";
    virtual ~IWideCustomAction() = default;
};

// The caption and hint of an action (empty for one that has none).
WideString OrvAction_GetCaption(TBasicAction* Action);
void OrvAction_SetCaption(TBasicAction* Action, const WideString& Caption);
WideString OrvAction_GetHint(TBasicAction* Action);
void OrvAction_SetHint(TBasicAction* Action, const WideString& Hint);
// After the inherited Assign: the caption and hint from a custom action, or
// the wide text and hint of a control.
void OrvAction_AfterInherited_Assign(TBasicAction* Action, TPersistent* Source);
// Before the inherited ActionChange of every Unicode control, for an action
// of the layer: the control takes the action's caption unless CheckDefaults
// is set and it has a text of its own (one other than its name), and the
// action's hint unless CheckDefaults is set and it has a hint.
void OrvControl_BeforeInherited_ActionChange(TControl* Control, TBasicAction* Action, bool CheckDefaults);

class TOrvAction : public TAction, public IWideCustomAction {
public:
    using TAction::TAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

protected:
    void DefineProperties(TFiler* Filer) override;
};

class TOrvActionList : public TActionList {
public:
    using TActionList::TActionList;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvActionClasses();

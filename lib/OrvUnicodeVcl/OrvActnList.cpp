/*
 * Reads and writes captions and hints through the general action type, and carries them from an
 * action or control to an action, and from an action to a control. The accessors cast to
 * TCustomAction; for any other action the getters give empty text and the setters do nothing.
 * TOrvAction hooks the copying and streaming steps in after the inherited ones.
 */
#include "OrvActnList.h"

#include "ClassRegistry.h"
#include "OrvControls.h"
#include "OrvFormStreaming.h"

WideString OrvAction_GetCaption(TBasicAction* Action)
{
    auto* Custom = dynamic_cast<TCustomAction*>(Action);
    return Custom == nullptr ? WideString() : Custom->Caption();
}

void OrvAction_SetCaption(TBasicAction* Action, const WideString& Caption)
{
    if (auto* Custom = dynamic_cast<TCustomAction*>(Action))
        Custom->SetCaption(Caption);
}

WideString OrvAction_GetHint(TBasicAction* Action)
{
    auto* Custom = dynamic_cast<TCustomAction*>(Action);
    return Custom == nullptr ? WideString() : Custom->Hint();
}

void OrvAction_SetHint(TBasicAction* Action, const WideString& Hint)
{
    if (auto* Custom = dynamic_cast<TCustomAction*>(Action))
        Custom->SetHint(Hint);
}

// A custom action is tried first, then a control, whose text becomes the caption. Any other
// source, null included, leaves caption and hint as they are.
void OrvAction_AfterInherited_Assign(TBasicAction* Action, TPersistent* Source)
{
    if (auto* Custom = dynamic_cast<TCustomAction*>(Source)) {
        OrvAction_SetCaption(Action, Custom->Caption());
        OrvAction_SetHint(Action, Custom->Hint());
    } else if (auto* Control = dynamic_cast<TControl*>(Source)) {
        OrvAction_SetCaption(Action, OrvControl_GetText(Control));
        OrvAction_SetHint(Action, OrvControl_GetHint(Control));
    }
}

void OrvControl_BeforeInherited_ActionChange(TControl* Control, TBasicAction* Action, bool CheckDefaults)
{
    // Both casts must succeed: the action has to hold a caption and carry the wide marker. A null
    // Action ends here as well.
    if (dynamic_cast<TCustomAction*>(Action) == nullptr || dynamic_cast<IWideCustomAction*>(Action) == nullptr)
        return;
    const WideString Text = OrvControl_GetText(Control);
    // A text equal to the control's name counts as a default, not as the user's own: a button
    // SaveButton that still reads SaveButton takes the caption, one with another text keeps it.
    if (!CheckDefaults || Text.empty() || Text == Control->Name())
        OrvControl_SetText(Control, OrvAction_GetCaption(Action));
    if (!CheckDefaults || OrvControl_GetHint(Control).empty())
        OrvControl_SetHint(Control, OrvAction_GetHint(Action));
}

const TClassInfo& TOrvAction::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvAction>(u"TOrvAction", &TAction::StaticClassInfo()).Build();
    return Info;
}

void TOrvAction::Assign(TPersistent* Source)
{
    TAction::Assign(Source);
    OrvAction_AfterInherited_Assign(this, Source);
}

void TOrvAction::DefineProperties(TFiler* Filer)
{
    TAction::DefineProperties(Filer);
    OrvPersistent_AfterInherited_DefineProperties(Filer, this);
}

const TClassInfo& TOrvActionList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvActionList>(u"TOrvActionList", &TActionList::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvActionClasses()
{
    RegisterClasses({&TOrvAction::StaticClassInfo(), &TOrvActionList::StaticClassInfo()});
}

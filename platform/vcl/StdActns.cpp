/*
 * Closes the main form for the exit action and lets the edit actions drive a text edit. At an
 * update TEditAction takes the edit set by SetControl, or else the screen's active control, checks
 * it with HandlesTarget and passes it to UpdateTarget, which sets the enabled state. Execution
 * comes from the other side: TCustomEdit::ExecuteAction calls HandlesTarget and then
 * ExecuteTarget. The hint actions add just their class information here.
 */
#include "StdActns.h"

#include "Clipbrd.h"
#include "Forms.h"
#include "StdCtrls.h"

const TClassInfo& TCustomHintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomHintAction>(u"TCustomHintAction", &TCustomAction::StaticClassInfo()).Build();
    return Info;
}

const TClassInfo& THintAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<THintAction>(u"THintAction", &TCustomHintAction::StaticClassInfo()).Build();
    return Info;
}

// ---- exit action ---------------------------------------------------------------------------

const TClassInfo& TFileExit::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TFileExit>(u"TFileExit", &TCustomAction::StaticClassInfo()).Build();
    return Info;
}

bool TFileExit::Execute()
{
    // The base goes first, so when something else carries out the action the main form stays open.
    // A disabled action, or a program without a main form yet, answers false and closes nothing.
    if (TCustomAction::Execute())
        return true;
    TCustomForm* Main = Application()->MainForm();
    if (!Enabled() || Main == nullptr)
        return false;
    Main->Close();
    return true;
}

// ---- edit actions ----------------------------------------------------------------------------

namespace {
// The cast is unchecked: Target must already have passed HandlesTarget, as it has in
// TEditAction::Update and TCustomEdit::ExecuteAction.
TCustomEdit* Edit(TObject* Target)
{
    return static_cast<TCustomEdit*>(Target);
}
} // namespace

const TClassInfo& TEditAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TEditAction>(u"TEditAction", &TCustomAction::StaticClassInfo()).Build();
    return Info;
}

void TEditAction::SetControl(TCustomEdit* Value)
{
    FControl = Value;
    // Makes the edit announce its destruction, which Notification needs to clear FControl before
    // the pointer dangles.
    if (Value != nullptr)
        Value->FreeNotification(this);
}

bool TEditAction::HandlesTarget(TObject* Target)
{
    auto* Candidate = dynamic_cast<TCustomEdit*>(Target);
    if (Candidate == nullptr)
        return false;
    // A set control wins wherever the focus is; without one the candidate must hold the focus
    // itself.
    return FControl != nullptr ? Candidate == FControl : Candidate->Focused();
}

bool TEditAction::Update()
{
    if (TCustomAction::Update())
        return true;
    // With FControl set the focus plays no part. With neither a set edit nor a focused one the
    // action disables itself, and the update still counts as done (true).
    TObject* Target = FControl;
    if (Target == nullptr)
        Target = Screen()->ActiveControl();
    if (Target != nullptr && HandlesTarget(Target))
        UpdateTarget(Target);
    else
        SetEnabled(false);
    return true;
}

void TEditAction::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomAction::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FControl)
        FControl = nullptr;
}

const TClassInfo& TEditCut::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TEditCut>(u"TEditCut", &TEditAction::StaticClassInfo()).Build();
    return Info;
}

void TEditCut::ExecuteTarget(TObject* Target)
{
    Edit(Target)->CutToClipboard();
}

void TEditCut::UpdateTarget(TObject* Target)
{
    SetEnabled(Edit(Target)->SelLength() > 0 && !Edit(Target)->ReadOnly());
}

const TClassInfo& TEditCopy::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TEditCopy>(u"TEditCopy", &TEditAction::StaticClassInfo()).Build();
    return Info;
}

void TEditCopy::ExecuteTarget(TObject* Target)
{
    Edit(Target)->CopyToClipboard();
}

void TEditCopy::UpdateTarget(TObject* Target)
{
    SetEnabled(Edit(Target)->SelLength() > 0);
}

const TClassInfo& TEditPaste::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TEditPaste>(u"TEditPaste", &TEditAction::StaticClassInfo()).Build();
    return Info;
}

void TEditPaste::ExecuteTarget(TObject* Target)
{
    Edit(Target)->PasteFromClipboard();
}

void TEditPaste::UpdateTarget(TObject* Target)
{
    // Depends on the clipboard, not on the edit's selection, so the state can change between two
    // updates without the edit being touched.
    SetEnabled(Clipboard()->HasFormat(CF_TEXT) && !Edit(Target)->ReadOnly());
}

const TClassInfo& TEditSelectAll::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TEditSelectAll>(u"TEditSelectAll", &TEditAction::StaticClassInfo()).Build();
    return Info;
}

void TEditSelectAll::ExecuteTarget(TObject* Target)
{
    Edit(Target)->SelectAll();
}

void TEditSelectAll::UpdateTarget(TObject* Target)
{
    SetEnabled(Edit(Target)->GetTextLen() > 0);
}

const TClassInfo& TEditUndo::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TEditUndo>(u"TEditUndo", &TEditAction::StaticClassInfo()).Build();
    return Info;
}

void TEditUndo::ExecuteTarget(TObject* Target)
{
    Edit(Target)->Undo();
}

void TEditUndo::UpdateTarget(TObject* Target)
{
    SetEnabled(Edit(Target)->CanUndo());
}

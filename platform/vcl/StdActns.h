// Standard actions: the exit action, the hint action, which the application executes with
// each new hint so that hint targets (status bars) can show it, and the edit
// actions (cut, copy, paste, select all, undo), which act on one edit: the
// one they are given, else the focused one.
//
// An edit action is carried out by the edit it targets (the edit's
// ExecuteAction) and takes its enabled state from it at every update; with
// no edit to act on it is disabled.
#pragma once

#include "ActnList.h"

class TCustomEdit;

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

// The standard exit action: carried out by nobody else (its list, its own
// OnExecute, the application), it closes the program's main form, which ends
// the program.
class TFileExit : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool Execute() override;
};

class TEditAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The edit acted on; nullptr: the focused edit.
    TCustomEdit* Control() const { return FControl; }
    void SetControl(TCustomEdit* Value);

    // Whether Target is the edit this action acts on now.
    virtual bool HandlesTarget(TObject* Target);
    virtual void ExecuteTarget(TObject* Target) = 0;
    // Sets the enabled state from what Target allows.
    virtual void UpdateTarget(TObject* Target) = 0;
    // The list's, the action's or the application's update when one runs;
    // else the state from the edit acted on, disabled when there is none.
    bool Update() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomEdit* FControl = nullptr;
};

// Enabled while text is selected and the edit can be changed.
class TEditCut : public TEditAction {
public:
    using TEditAction::TEditAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while text is selected.
class TEditCopy : public TEditAction {
public:
    using TEditAction::TEditAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the clipboard holds text and the edit can be changed.
class TEditPaste : public TEditAction {
public:
    using TEditAction::TEditAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the edit holds text.
class TEditSelectAll : public TEditAction {
public:
    using TEditAction::TEditAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Enabled while the edit can undo its last change.
class TEditUndo : public TEditAction {
public:
    using TEditAction::TEditAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void ExecuteTarget(TObject* Target) override;
    void UpdateTarget(TObject* Target) override;
};

// Actions: a command with its caption, hint, shortcut, checked, enabled and
// visible state, shared by the controls and menu items linked to it.
//
// A client (control, menu item) holds one action link of the class it asks
// for (GetActionLinkClass); the action tells every link of each change, and a
// link passes the new value on to its client only while the client still
// shows the action's old value (the property is "linked"). An action list
// owns actions by category and is asked first to execute and update them;
// the application comes next (CM_ACTIONEXECUTE and CM_ACTIONUPDATE, which
// components such as status bars answer).
#pragma once

#include "Components.h"
#include "Messages.h"
#include "NotifyEvent.h"

#include <vector>

class TBasicActionLink;
class TControl;

using TShortCut = Word;

// What a client asks for as its link: the class's name, its parent class and
// how to make one for a client.
struct TActionLinkClass {
    WideStringView Name;
    const TActionLinkClass* Parent = nullptr;
    TBasicActionLink* (*Create)(TObject* Client) = nullptr;
    bool InheritsFrom(const TActionLinkClass& Ancestor) const;
};

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner);
    ~TBasicAction() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // True when something handled the action.
    virtual bool Execute();
    virtual bool Update();
    void RegisterChanges(TBasicActionLink* Link);
    void UnRegisterChanges(TBasicActionLink* Link);
    int ClientCount() const { return static_cast<int>(FClients.size()); }
    TBasicActionLink* Clients(int Index) const { return FClients.at(static_cast<std::size_t>(Index)); }
    // The component that started the current Execute.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* Value) { FActionComponent = Value; }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnChange;

protected:
    void Change();

private:
    std::vector<TBasicActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

class TBasicActionLink : public TObject {
public:
    TBasicActionLink() = default;
    ~TBasicActionLink() override;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    virtual bool Execute(TComponent* AComponent);
    virtual bool Update();

    // The action's change of a property, passed on when the client still
    // shows the action's value (the Is…Linked tests).
    virtual bool IsCaptionLinked() const { return FAction != nullptr; }
    virtual bool IsCheckedLinked() const { return FAction != nullptr; }
    virtual bool IsEnabledLinked() const { return FAction != nullptr; }
    virtual bool IsHintLinked() const { return FAction != nullptr; }
    virtual bool IsShortCutLinked() const { return FAction != nullptr; }
    virtual bool IsVisibleLinked() const { return FAction != nullptr; }
    virtual void SetCaption(const WideString&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const WideString&) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}

private:
    TBasicAction* FAction = nullptr;
};

class TCustomActionList;

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
public:
    using TBasicAction::TBasicAction;
    ~TContainedAction() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool Execute() override;
    bool Update() override;
    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* Value);
    const WideString& Category() const { return FCategory; }
    void SetCategory(const WideString& Value) { FCategory = Value; }
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void ReadState(TReader* Reader) override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    WideString FCategory;
};

class TCustomAction : public TContainedAction {
public:
    using TContainedAction::TContainedAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;
    bool Execute() override;

    const WideString& Caption() const { return FCaption; }
    virtual void SetCaption(const WideString& Value);
    const WideString& Hint() const { return FHint; }
    virtual void SetHint(const WideString& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    Integer GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value) { FImageIndex = Value; }

    // Runs OnHint; false when a handler took the hint for itself.
    bool DoHint(WideString& HintStr);
    std::function<void(WideString& HintStr, bool& CanShow)> OnHint;

private:
    WideString FCaption;
    WideString FHint;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    TShortCut FShortCut = 0;
    Integer FGroupIndex = 0;
    bool FAutoCheck = false;
    Integer FImageIndex = -1;
};

class TAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

class TCustomActionList : public TComponent {
public:
    explicit TCustomActionList(TComponent* AOwner);
    ~TCustomActionList() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TContainedAction* Actions(int Index) const { return FActions.at(static_cast<std::size_t>(Index)); }
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);
    // True when OnExecute (OnUpdate) of the list handled the action.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    // True while the list's actions are updated and executed; a disabled
    // list answers for its actions without running them.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // Executes the first enabled action whose shortcut is ShortCut.
    bool IsShortCut(TShortCut ShortCut);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;

    TActionEvent OnExecute;
    TActionEvent OnUpdate;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::vector<TContainedAction*> FActions;
    bool FEnabled = true;
};

class TActionList : public TCustomActionList {
public:
    using TCustomActionList::TCustomActionList;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Whether hints of controls with actions name the action's shortcut
// ("Save (Ctrl+S)"); the application's HintShortCuts.
extern bool ShowShortCutsInHints;

// A link to a TCustomAction.
class TActionLink : public TBasicActionLink {
public:
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(Action()); }
    // The action's say on its client's hint: false when the hint is not to
    // be shown; appends the shortcut as ShowShortCutsInHints asks.
    virtual bool DoShowHint(WideString& HintStr);
};

// The link of a control: caption, enabled, hint, visible and click.
class TControlActionLink : public TActionLink {
public:
    explicit TControlActionLink(TControl* Client) : FClient(Client) {}
    static const TActionLinkClass& LinkClass();
    TControl* Client() const { return FClient; }

    bool IsCaptionLinked() const override;
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsVisibleLinked() const override;
    void SetCaption(const WideString& Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const WideString& Value) override;
    void SetVisible(bool Value) override;

private:
    TControl* FClient;
};

class TWinControlActionLink : public TControlActionLink {
public:
    using TControlActionLink::TControlActionLink;
    static const TActionLinkClass& LinkClass();
};

// The answer of the application to an action that no list handled
// (CM_ACTIONEXECUTE / CM_ACTIONUPDATE with LParam the action); set by Forms.
extern std::function<LRESULT(Cardinal Msg, TBasicAction* Action)> SendAppActionMessage;

void RegisterActionClasses();

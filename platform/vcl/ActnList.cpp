/*
 * Lets one action object drive many controls: links registered with the action carry its changes
 * to their clients, and a client's click goes back through its link to the action. Executing a
 * contained action asks its list first, then its own handler, then the application, stopping at
 * the first that reports it handled. Actions, links and lists hold plain pointers to each other,
 * so each destructor must undo its registrations. Setters pass a new value to the links before
 * storing it, which is how a link tells whether its client still follows the action.
 */
#include "ActnList.h"

#include "ClassRegistry.h"
#include "Controls.h"
#include "Menus.h"
#include "Reader.h"

#include <algorithm>

// May be left empty; Execute and Update test it before calling. An answer of 1 means the
// application handled the action, any other answer that it did not.
std::function<LRESULT(Cardinal Msg, TBasicAction* Action)> SendAppActionMessage;
bool ShowShortCutsInHints = true;

// A class counts as its own ancestor. Classes are compared by address, so each must exist as a
// single object, as the static ones in the LinkClass functions do.
bool TActionLinkClass::InheritsFrom(const TActionLinkClass& Ancestor) const
{
    for (const TActionLinkClass* C = this; C != nullptr; C = C->Parent)
        if (C == &Ancestor)
            return true;
    return false;
}

// ---- TBasicAction ----------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction()
{
    // SetAction(nullptr) makes the link unregister itself, which shortens FClients; that is what
    // ends the loop. The links themselves survive, without an action.
    while (!FClients.empty())
        FClients.back()->SetAction(nullptr);
}

const TClassInfo& TBasicAction::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBasicAction>(u"TBasicAction", &TComponent::StaticClassInfo())
        .Event(u"OnExecute", &TBasicAction::OnExecute)
        .Event(u"OnUpdate", &TBasicAction::OnUpdate)
        .Build();
    return Info;
}

// True means that a handler was there and ran, not that it achieved anything. Without one the
// answer is false, so TContainedAction::Execute can go on to the application.
bool TBasicAction::Execute()
{
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Link)
{
    FClients.push_back(Link);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Link)
{
    std::erase(FClients, Link);
}

void TBasicAction::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- TBasicActionLink -------------------------------------------------------------------

TBasicActionLink::~TBasicActionLink()
{
    // Otherwise the action would keep a dangling pointer in FClients and call it at its next
    // change.
    if (FAction != nullptr)
        FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value)
{
    // Setting the same action again must not register the link twice, or it would get every change
    // twice.
    if (Value == FAction)
        return;
    if (FAction != nullptr)
        FAction->UnRegisterChanges(this);
    FAction = Value;
    if (FAction != nullptr)
        FAction->RegisterChanges(this);
}

namespace {
// Tells whether a component still exists after a call that may free it.
class TFreeWatch : public TComponent {
public:
    // Asks the watched component to report its removal, which arrives in Notification. The watch
    // has no owner, since it lives on the stack.
    explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr), FWatched(Watched) { Watched->FreeNotification(this); }
    ~TFreeWatch() override
    {
        // After the component has gone FWatched is null, and there is nothing left to withdraw the
        // request from.
        if (FWatched != nullptr)
            FWatched->RemoveFreeNotification(this);
    }
    bool Alive() const { return FWatched != nullptr; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FWatched)
            FWatched = nullptr;
    }

private:
    TComponent* FWatched;
};
} // namespace

bool TBasicActionLink::Execute(TComponent* AComponent)
{
    TBasicAction* Action = FAction;
    if (Action == nullptr)
        return false;
    // The command may free this link with its client (closing the window of
    // the menu item clicked), and the action with its owner: nothing of
    // either is touched afterwards unless it is still there.
    TFreeWatch Watch(Action);
    // Lets the handler find out which component set the action off. It is valid only during the
    // call, so both the normal and the exceptional way out clear it.
    Action->SetActionComponent(AComponent);
    bool Result = false;
    try {
        Result = Action->Execute();
    } catch (...) {
        if (Watch.Alive())
            Action->SetActionComponent(nullptr);
        throw;
    }
    if (Watch.Alive())
        Action->SetActionComponent(nullptr);
    return Result;
}

bool TBasicActionLink::Update()
{
    return FAction != nullptr && FAction->Update();
}


// ---- TContainedAction ------------------------------------------------------------------

TContainedAction::~TContainedAction()
{
    if (FActionList != nullptr)
        FActionList->RemoveAction(this);
}

const TClassInfo& TContainedAction::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TContainedAction>(u"TContainedAction", &TBasicAction::StaticClassInfo())
            .Property(u"Category", TypeInfoWideString(), &TContainedAction::Category, &TContainedAction::SetCategory)
            .Build();
    return Info;
}

// Null just takes the action out of its list. FActionList is not written here: RemoveAction and
// AddAction change it together with the list's own FActions, so the two sides agree.
void TContainedAction::SetActionList(TCustomActionList* Value)
{
    if (Value == FActionList)
        return;
    if (FActionList != nullptr)
        FActionList->RemoveAction(this);
    if (Value != nullptr)
        Value->AddAction(this);
}

TComponent* TContainedAction::GetParentComponent() const
{
    return FActionList;
}

void TContainedAction::SetParentComponent(TComponent* Value)
{
    // A parent that is not an action list casts to null, so the action then leaves its present
    // list.
    SetActionList(dynamic_cast<TCustomActionList*>(Value));
}

void TContainedAction::ReadState(TReader* Reader)
{
    // The action joins the list being read before the base class reads its state. With any other
    // parent it keeps the list it has.
    if (auto* List = dynamic_cast<TCustomActionList*>(Reader->Parent()))
        SetActionList(List);
    TBasicAction::ReadState(Reader);
}

// The list can stop the chain in two ways: its OnExecute sets Handled, or the list is disabled,
// which also counts as handled. True therefore does not prove that a command ran.
bool TContainedAction::Execute()
{
    if (FActionList != nullptr && FActionList->ExecuteAction(this))
        return true;
    if (TBasicAction::Execute())
        return true;
    return SendAppActionMessage && SendAppActionMessage(CM_ACTIONEXECUTE, this) == 1;
}

bool TContainedAction::Update()
{
    if (FActionList != nullptr && FActionList->UpdateAction(this))
        return true;
    if (TBasicAction::Update())
        return true;
    return SendAppActionMessage && SendAppActionMessage(CM_ACTIONUPDATE, this) == 1;
}

// ---- TCustomAction ---------------------------------------------------------------------

const TClassInfo& TCustomAction::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCustomAction>(u"TCustomAction", &TContainedAction::StaticClassInfo())
        .Property(u"AutoCheck", TypeInfoBoolean(), &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false)
        .Property(u"Caption", TypeInfoWideString(), &TCustomAction::Caption, &TCustomAction::SetCaption)
        .Property(u"Checked", TypeInfoBoolean(), &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false)
        .Property(u"Enabled", TypeInfoBoolean(), &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true)
        .Property(u"GroupIndex", TypeInfoInteger(), &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0)
        .Property(u"Hint", TypeInfoWideString(), &TCustomAction::Hint, &TCustomAction::SetHint)
        .Property(u"ImageIndex", TypeInfoInteger(), &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1)
        .Property(u"ShortCut", TypeInfoInteger(), &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(0)
        .Property(u"Visible", TypeInfoBoolean(), &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true)
        .Build();
    return Info;
}

// Values go through the setters so that this action's links and OnChange hear of them; equal
// values cause no notice. A source of another kind is left to the base class.
void TCustomAction::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TCustomAction*>(Source);
    if (Other == nullptr)
        return TContainedAction::Assign(Source);
    SetAutoCheck(Other->AutoCheck());
    SetCaption(Other->Caption());
    SetChecked(Other->Checked());
    SetEnabled(Other->Enabled());
    SetGroupIndex(Other->GroupIndex());
    SetHint(Other->Hint());
    SetImageIndex(Other->ImageIndex());
    SetShortCut(Other->ShortCut());
    SetVisible(Other->Visible());
    OnExecute = Other->OnExecute;
    OnUpdate = Other->OnUpdate;
}

// Update comes first because an OnUpdate handler may change Enabled, and the test must see the
// current state. The toggle comes before the handlers, so they read the new value: an unchecked
// action is seen as Checked in its OnExecute.
bool TCustomAction::Execute()
{
    // A disabled action does nothing; an auto-checked one toggles first.
    Update();
    if (!FEnabled)
        return false;
    if (FAutoCheck)
        SetChecked(!FChecked);
    return TContainedAction::Execute();
}

// Each setter tells every link before it stores the value, so that a link
// still compares its client with the old value (the Is…Linked tests).
void TCustomAction::SetCaption(const WideString& Value)
{
    if (Value == FCaption)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetCaption(Value);
    FCaption = Value;
    Change();
}

void TCustomAction::SetHint(const WideString& Value)
{
    if (Value == FHint)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetHint(Value);
    FHint = Value;
    Change();
}

// With A checked and B in the same group, B.SetChecked(true) stores B's value, then calls
// A.SetChecked(false). That inner call goes no further, because only checking looks at the group.
// Group 0 means no group, and an action outside a list has no others to uncheck.
void TCustomAction::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetChecked(Value);
    FChecked = Value;
    // Checking one action of a group unchecks the others of its list.
    if (Value && FGroupIndex > 0 && ActionList() != nullptr)
        for (int I = 0; I < ActionList()->ActionCount(); ++I)
            if (auto* Other = dynamic_cast<TCustomAction*>(ActionList()->Actions(I));
                Other != nullptr && Other != this && Other->FGroupIndex == FGroupIndex)
                Other->SetChecked(false);
    Change();
}

void TCustomAction::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetEnabled(Value);
    FEnabled = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetVisible(Value);
    FVisible = Value;
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value)
{
    if (Value == FShortCut)
        return;
    for (int I = 0; I < ClientCount(); ++I)
        Clients(I)->SetShortCut(Value);
    FShortCut = Value;
    Change();
}

// Neither links nor OnChange are told. The new group matters from the next time an action is
// checked; nothing is unchecked here.
void TCustomAction::SetGroupIndex(Integer Value)
{
    FGroupIndex = Value;
}

// Without a handler the hint is shown. The handler may rewrite HintStr in place as well as refuse
// it.
bool TCustomAction::DoHint(WideString& HintStr)
{
    bool CanShow = true;
    if (OnHint)
        OnHint(HintStr, CanShow);
    return CanShow;
}

const TClassInfo& TAction::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TAction>(u"TAction", &TCustomAction::StaticClassInfo()).Build();
    return Info;
}

// ---- TCustomActionList -----------------------------------------------------------------

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

// The list does not own its actions: they are detached, not deleted, and their FActionList becomes
// null so they do not call a list that has gone.
TCustomActionList::~TCustomActionList()
{
    while (!FActions.empty())
        RemoveAction(FActions.back());
}

const TClassInfo& TCustomActionList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomActionList>(u"TCustomActionList", &TComponent::StaticClassInfo())
            .Event(u"OnExecute", &TCustomActionList::OnExecute)
            .Event(u"OnUpdate", &TCustomActionList::OnUpdate)
            .Build();
    return Info;
}

// An action belongs to one list at a time, so it leaves the old one first. The free notification
// lets Notification drop the pointer when the action is destroyed.
void TCustomActionList::AddAction(TContainedAction* Action)
{
    if (Action->FActionList != nullptr)
        Action->FActionList->RemoveAction(Action);
    FActions.push_back(Action);
    Action->FActionList = this;
    Action->FreeNotification(this);
}

void TCustomActionList::RemoveAction(TContainedAction* Action)
{
    // The back pointer is cleared only if the action really was in this list; a repeated removal,
    // or one meant for another list, changes nothing.
    if (std::erase(FActions, Action) != 0)
        Action->FActionList = nullptr;
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove)
        if (auto* Action = dynamic_cast<TContainedAction*>(AComponent))
            RemoveAction(Action);
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action)
{
    bool Handled = false;
    if (FEnabled && OnExecute)
        OnExecute(Action, Handled);
    // A disabled list claims the action as handled without calling OnExecute. This keeps
    // TContainedAction::Execute from reaching the action's own handler or the application.
    return Handled || !FEnabled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action)
{
    bool Handled = false;
    if (FEnabled && OnUpdate)
        OnUpdate(Action, Handled);
    // Same rule as in ExecuteAction: while the list is disabled, its actions' OnUpdate handlers
    // are not reached.
    return Handled || !FEnabled;
}

// The first action with the shortcut decides; if it is disabled or hidden, later ones with the
// same shortcut are not tried. Zero means "no shortcut" and must not match the actions that have
// none.
bool TCustomActionList::IsShortCut(TShortCut ShortCut)
{
    if (ShortCut == 0 || !FEnabled)
        return false;
    for (TContainedAction* A : FActions)
        if (auto* Action = dynamic_cast<TCustomAction*>(A); Action != nullptr && Action->ShortCut() == ShortCut) {
            // Brings Enabled and Visible up to date before they are tested. Both ways out return
            // at once, so the loop does not continue over a list that a handler may have changed.
            Action->Update();
            if (Action->Enabled() && Action->Visible())
                return Action->Execute();
            return false;
        }
    return false;
}

void TCustomActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    // Reports only the actions owned by Root, in list order; an action in the list but owned by
    // another component is passed over.
    for (TContainedAction* Action : FActions)
        if (Action->Owner() == Root)
            Proc(Action);
}

void TCustomActionList::SetChildOrder(TComponent* Child, int Order)
{
    auto It = std::find(FActions.begin(), FActions.end(), Child);
    if (It == FActions.end())
        return;
    TContainedAction* A = *It;
    FActions.erase(It);
    // The limit is taken after the removal. With three actions, two remain, so an Order of 9
    // becomes 2 and puts the action last, while a negative one puts it first.
    FActions.insert(FActions.begin() + std::clamp(Order, 0, static_cast<int>(FActions.size())), A);
}

const TClassInfo& TActionList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TActionList>(u"TActionList", &TCustomActionList::StaticClassInfo()).Build();
    return Info;
}

// Without an action the hint is shown unchanged. Otherwise the shortcut is added after DoHint, so
// it follows the handler's text: "Open" can become "Open (Ctrl+O)". An emptied hint stays empty.
bool TActionLink::DoShowHint(WideString& HintStr)
{
    TCustomAction* A = CustomAction();
    if (A == nullptr)
        return true;
    const bool Show = A->DoHint(HintStr);
    if (Show && ShowShortCutsInHints && A->ShortCut() != 0 && !HintStr.empty())
        HintStr += u" (" + ShortCutToText(A->ShortCut()) + u")";
    return Show;
}

// ---- TControlActionLink -----------------------------------------------------------------

const TActionLinkClass& TControlActionLink::LinkClass()
{
    // The client arrives as a plain TObject and the cast is unchecked, so this class may be used
    // only for a TControl. The null parent ends the walk in InheritsFrom.
    static const TActionLinkClass Class{u"TControlActionLink", nullptr, [](TObject* Client) -> TBasicActionLink* {
                                            return new TControlActionLink(static_cast<TControl*>(Client));
                                        }};
    return Class;
}

const TActionLinkClass& TWinControlActionLink::LinkClass()
{
    // Naming the control link class as parent makes InheritsFrom accept this class wherever that
    // one is asked for.
    static const TActionLinkClass Class{u"TWinControlActionLink", &TControlActionLink::LinkClass(),
                                        [](TObject* Client) -> TBasicActionLink* {
                                            return new TWinControlActionLink(static_cast<TControl*>(Client));
                                        }};
    return Class;
}

// The caption is linked while control and action show the same text. If the action says "Save" and
// the control was changed to "Save as", the link no longer holds, and later captions of the action
// leave the control alone.
bool TControlActionLink::IsCaptionLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsCaptionLinked() && A != nullptr && FClient->Caption() == A->Caption();
}

bool TControlActionLink::IsEnabledLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsEnabledLinked() && A != nullptr && FClient->Enabled() == A->Enabled();
}

bool TControlActionLink::IsHintLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsHintLinked() && A != nullptr && FClient->Hint() == A->Hint();
}

bool TControlActionLink::IsVisibleLinked() const
{
    auto* A = CustomAction();
    return TActionLink::IsVisibleLinked() && A != nullptr && FClient->Visible() == A->Visible();
}

// Called by the action while it still holds its old caption, which IsCaptionLinked needs. If the
// action stored the new one first, a following control would look different and never be updated.
void TControlActionLink::SetCaption(const WideString& Value)
{
    if (IsCaptionLinked())
        FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value)
{
    if (IsEnabledLinked())
        FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const WideString& Value)
{
    if (IsHintLinked())
        FClient->SetHint(Value);
}

// As with the caption, a control whose visibility was set apart from the action's keeps its own.
void TControlActionLink::SetVisible(bool Value)
{
    if (IsVisibleLinked())
        FClient->SetVisible(Value);
}

void RegisterActionClasses()
{
    // Only the two concrete classes are listed; their base classes are described through the
    // parent links of their class information.
    RegisterClasses({&TActionList::StaticClassInfo(), &TAction::StaticClassInfo()});
}

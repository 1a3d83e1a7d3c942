/*
 * Implements forms, MDI frames, scrolling windows, frames, data modules and hint windows, with the
 * application's message loop and the screen they share. TApplication::Run shows the main form and
 * handles messages until WM_QUIT is taken; when none is waiting, Idle tracks hints and updates
 * actions. Forms and data modules enter Screen()'s lists when constructed and leave them when
 * destroyed. LoadFormResource fills a constructed form and then runs OnCreate. Showing or hiding
 * passes through CMVisibleChanged, which places the form, makes its window, runs the handlers and
 * changes the active form.
 */
#include "Forms.h"

#include "ClassRegistry.h"
#include "UnicodeText.h"
#include "ClassesErrors.h"
#include "FormResources.h"
#include "Graphics.h"
#include "Identifiers.h"
#include "Resources.h"
#include "StdActns.h"
#include "UserInputHook.h"
#include "WidgetSet.h"

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <utility>

// The class for hints unless a control asks for another. ActivateHint compares it with the
// existing window's class on every hint, so a new value takes effect with the next one.
const TClassInfo* HintWindowClass = &THintWindow::StaticClassInfo();

namespace {
// The screen once Screen() has made it.
TScreen* GScreen = nullptr;

// Built on the first call, like the other descriptions here, so the order in which static objects
// are initialised does not matter.
const TTypeInfo& TypeInfoFormStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TFormStyle", {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"});
    return Info;
}

const TTypeInfo& TypeInfoBorderStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TFormBorderStyle", {u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"});
    return Info;
}

const TTypeInfo& TypeInfoBorderIcons()
{
    // The element type comes first, as the set's description is made from it.
    static const TTypeInfo Icon = EnumTypeInfo(u"TBorderIcon", {u"biSystemMenu", u"biMinimize", u"biMaximize", u"biHelp"});
    static const TTypeInfo Info = SetTypeInfo(u"TBorderIcons", Icon);
    return Info;
}

const TTypeInfo& TypeInfoPosition()
{
    static const TTypeInfo Info =
        EnumTypeInfo(u"TPosition", {u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                                    u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter", u"poOwnerFormCenter"});
    return Info;
}

const TTypeInfo& TypeInfoWindowState()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"});
    return Info;
}

// Loads the resources of Instance's classes below RootAncestor; none is an
// error for a class that is not the root itself.
void LoadResources(TComponent* Instance, const TClassInfo& RootAncestor)
{
    // An object of the root class itself has no resource of its own, so there is nothing to load.
    if (&Instance->ClassInfo() == &RootAncestor)
        return;
    if (!InitInheritedComponent(Instance, RootAncestor))
        throw EResNotFound(u"Resource " + Instance->ClassName() + u" not found");
}

// OnDestroy runs while its object is being freed, which cannot fail: an
// error it raises (a setting that could not be saved) is shown instead.
void RunDestroyHandler(const TNotifyEvent& Handler, TObject* Sender)
{
    if (!Handler)
        return;
    try {
        Handler(Sender);
    } catch (...) {
        // HandleException rethrows the current exception to look at it, so it has to be called
        // from inside this handler.
        Application()->HandleException(Sender);
    }
}

// Visits a control before the controls inside it, at every depth. Proc must not free the control
// it is given, as the control is used again afterwards.
void ForEachControl(TWinControl* Parent, const std::function<void(TControl*)>& Proc)
{
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        TControl* C = Parent->Controls(I);
        Proc(C);
        if (auto* W = dynamic_cast<TWinControl*>(C))
            ForEachControl(W, Proc);
    }
}
} // namespace

// Climbs to the outermost parent, so a control on a docked form yields the form around it. The
// result is null if the outermost control is no form; Control itself must not be null.
TCustomForm* GetParentForm(TControl* Control)
{
    TControl* Top = Control;
    while (Top->Parent() != nullptr)
        Top = Top->Parent();
    return dynamic_cast<TCustomForm*>(Top);
}

// ---- scrolling windows -------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner)
{
}

const TClassInfo& TScrollingWinControl::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TScrollingWinControl>(u"TScrollingWinControl", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

void TScrollingWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeScrollBox, MakeWindowProcedure()));
}

// Without a window there is nothing scrolled, so the position is 0.
int TScrollingWinControl::VertScrollPosition()
{
    return HandleAllocated() ? WidgetSet().GetScrollOffset(Handle()).Y : 0;
}

void TScrollingWinControl::SetVertScrollPosition(int Value)
{
    // The offset is set as a pair, so the horizontal part is read and passed back unchanged.
    const TPoint offset = WidgetSet().GetScrollOffset(Handle());
    WidgetSet().SetScrollOffset(Handle(), {offset.X, Value});
}

// Sets the scroll range to the far edges of the visible children, measured after the base class
// has moved them. Children spanning 10 to 110 and 50 to 130 give a width of 130.
void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    TWinControl::AlignControls(AControl, Rect);
    if (!HandleAllocated())
        return;
    int Right = 0;
    int Bottom = 0;
    for (int I = 0; I < ControlCount(); ++I)
        if (Controls(I)->Visible()) {
            Right = std::max(Right, Controls(I)->Left() + Controls(I)->Width());
            Bottom = std::max(Bottom, Controls(I)->Top() + Controls(I)->Height());
        }
    WidgetSet().SetScrollRange(Handle(), Right, Bottom);
}

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

const TClassInfo& TScrollBox::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TScrollBox>(u"TScrollBox", &TScrollingWinControl::StaticClassInfo()).Build();
    return Info;
}

// ---- TCustomForm -----------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner)
{
    FFormState |= fsCreating;
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    // The first form made also makes the screen. The destructor takes the entry out again, so the
    // list does not keep a freed form.
    Screen()->FForms.push_back(this);
    FFormState &= ~fsCreating;
}

// Runs OnDestroy while the form is still intact, then removes the references that the frame's
// menu, the screen and the application hold to it, and destroys the window last.
TCustomForm::~TCustomForm()
{
    Destroying();
    DoDestroy();
    if (FFormStyle == fsMDIChild)
        MergeIntoFrame(false);
    TScreen* S = Screen();
    std::erase(S->FForms, this);
    if (S->FActiveForm == this)
        S->FActiveForm = nullptr;
    if (S->FActiveControl != nullptr && ContainsControl(S->FActiveControl))
        S->FActiveControl = nullptr;
    if (Application()->MainForm() == this)
        Application()->SetMainForm(nullptr);
    // While this destructor runs, virtual calls still reach this class's overrides; from the base
    // destructor they no longer would.
    DestroyHandle();
}

void TCustomForm::DoDestroy()
{
    // The handler is emptied before it runs, so the calls from BeforeDestruction and from the
    // destructor run it once between them, even if it leads back here.
    RunDestroyHandler(std::exchange(OnDestroy, nullptr), this);
}

void TCustomForm::BeforeDestruction()
{
    Destroying();
    DoDestroy();
    TWinControl::BeforeDestruction();
}

// Describes the published properties and events for streaming. Each Default or Stored call
// qualifies the property just before it. A Default has to agree with the state of a new form, such
// as Visible, which the constructor sets to false.
const TClassInfo& TCustomForm::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TCustomForm>(u"TCustomForm", &TWinControl::StaticClassInfo())
        .Property(u"ActiveControl", ClassTypeInfo<TWinControl>(), &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
        .Property(u"BorderIcons", TypeInfoBorderIcons(), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(static_cast<int>(BorderIcon(biSystemMenu) | BorderIcon(biMinimize) | BorderIcon(biMaximize)))
        .Property(u"BorderStyle", TypeInfoBorderStyle(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(bsSizeable)
        .Property(u"ClientHeight", TypeInfoInteger(), &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
        .Stored(false)
        .Property(u"ClientWidth", TypeInfoInteger(), &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
        .Stored(false)
        .Property(u"FormStyle", TypeInfoFormStyle(), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal)
        .Property(u"KeyPreview", TypeInfoBoolean(), &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false)
        .Property(u"Menu", ClassTypeInfo<TMainMenu>(), &TCustomForm::Menu, &TCustomForm::SetMenu)
        .Property(u"Position", TypeInfoPosition(), &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned)
        .Property(u"Visible", TypeInfoBoolean(), &TCustomForm::Visible, &TCustomForm::SetVisible).Default(false)
        .Property(u"WindowState", TypeInfoWindowState(), &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(wsNormal)
        .Event(u"OnActivate", &TCustomForm::OnActivate)
        .Event(u"OnClose", &TCustomForm::OnClose)
        .Event(u"OnCloseQuery", &TCustomForm::OnCloseQuery)
        .Event(u"OnCreate", &TCustomForm::OnCreate)
        .Event(u"OnDeactivate", &TCustomForm::OnDeactivate)
        .Event(u"OnDestroy", &TCustomForm::OnDestroy)
        .Event(u"OnHide", &TCustomForm::OnHide)
        .Event(u"OnShow", &TCustomForm::OnShow)
        .Build();
    return Info;
}

// Loads the resource with fsCreating set and clears the flag on failure too. OnCreate runs last,
// when the components and handlers from the resource are in place; after a failed load it does not
// run.
void TCustomForm::LoadFormResource(const TClassInfo& RootAncestor)
{
    FFormState |= fsCreating;
    try {
        LoadResources(this, RootAncestor);
    } catch (...) {
        FFormState &= ~fsCreating;
        throw;
    }
    FFormState &= ~fsCreating;
    DoCreate();
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    // If the window came into being during loading, the finished menu is attached now; otherwise
    // CreateWnd does it.
    if (FMenu != nullptr && HandleAllocated())
        AttachMenu();
}

// Drops each pointer this form or the screen holds to a component that is going away. Code that
// stores such a pointer calls FreeNotification so that this is reached for components of other
// owners too.
void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FMenu) {
        // The merged items must leave the frame while FMenu still names the menu.
        if (FFormStyle == fsMDIChild)
            MergeIntoFrame(false);
        FMenu = nullptr;
        if (HandleAllocated())
            WidgetSet().SetWindowMenu(Handle(), nullptr);
    }
    if (AComponent == FActiveControl)
        FActiveControl = nullptr;
    if (AComponent == Screen()->FActiveControl)
        Screen()->FActiveControl = nullptr;
}

// Adds owned components that have no parent component, such as non-visual ones, to the controls
// the base class reports. The others are reached through their parents and would appear twice.
void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    TWinControl::GetChildren(Proc, Root);
    for (int I = 0; I < ComponentCount(); ++I)
        if (Components(I)->GetParentComponent() == nullptr)
            Proc(Components(I));
}

// Turns border style, icons, form style and position into window styles. These are read only when
// the window is made, so the setters for style and border recreate it.
void TCustomForm::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // A form docked into another control is a child window without a frame.
    if (Parent() != nullptr)
        return;
    Params.Style &= ~WS_CHILD;
    Params.WndParent = nullptr;
    switch (FBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX; break;
    case bsSizeable: Params.Style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_SYSMENU;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // Icons can only take buttons away, never add them: a bsDialog form has no minimize box even
    // though biMinimize is on by default.
    if ((FBorderIcons & BorderIcon(biSystemMenu)) == 0)
        Params.Style &= ~WS_SYSMENU;
    if ((FBorderIcons & BorderIcon(biMinimize)) == 0)
        Params.Style &= ~WS_MINIMIZEBOX;
    if ((FBorderIcons & BorderIcon(biMaximize)) == 0)
        Params.Style &= ~WS_MAXIMIZEBOX;
    if (FFormStyle == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    // The window system's choice of place and size, when the form leaves it
    // to it, for its first showing; a window made again keeps its place.
    if (FFormStyle != fsMDIChild && !FPlaced) {
        if (FPosition == poDefault || FPosition == poDefaultPosOnly)
            Params.X = Params.Y = CW_USEDEFAULT;
        if (FPosition == poDefault || FPosition == poDefaultSizeOnly)
            Params.Width = Params.Height = CW_USEDEFAULT;
    }
    // An MDI child lives in the client window of the main form, so the main form must be an
    // fsMDIForm and must already have its window.
    if (FFormStyle == fsMDIChild) {
        TCustomForm* Frame = Application()->MainForm();
        if (Frame == nullptr || Frame->FFormStyle != fsMDIForm || Frame->ClientHandle() == nullptr)
            throw EInvalidOperation(u"Cannot create form. No MDI forms are currently active");
        Params.ExStyle |= WS_EX_MDICHILD;
        Params.WndParent = Frame->ClientHandle();
    }
}

// After the form's own window, an MDI frame gets a client window in which its children live. It
// fills the client area at first; AlignControls later fits it between the aligned controls.
void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (FFormStyle == fsMDIChild)
        FFormState |= fsCreatedMDIChild;
    if (FFormStyle == fsMDIForm) {
        TCreateParams Client;
        Client.Style = WS_CHILD | WS_VISIBLE;
        Client.WndParent = Handle();
        Client.WinClassName = u"MDIClient";
        const TRect R = ClientRect();
        Client.Width = R.Width();
        Client.Height = R.Height();
        // Keys pressed where no child has the focus are the frame's shortcuts.
        FClientHandle = WidgetSet().CreateWindow(Client, NativeMdiClient, [this](TMessage& Message) {
            if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) &&
                IsMenuKey(static_cast<Word>(Message.WParam), WidgetSet().GetShiftState()))
                return;
            WidgetSet().DefWindowProc(FClientHandle, Message);
        });
    }
    // Done last, as AttachMenu needs the window and SetMenu could only remember the menu until
    // now.
    AttachMenu();
}

void TCustomForm::DestroyWnd()
{
    // The MDI children live inside the client: their windows go first.
    if (FClientHandle != nullptr) {
        for (TCustomForm* Child : Screen()->FForms)
            if (Child->FFormStyle == fsMDIChild && Child->HandleAllocated())
                Child->DestroyHandle();
        WidgetSet().DestroyWindow(FClientHandle);
        FClientHandle = nullptr;
    }
    // The menu belongs to FMenu and outlives this window, so it is detached while the window still
    // exists; CreateWnd attaches it to the next one.
    if (FMenu != nullptr)
        WidgetSet().SetWindowMenu(Handle(), nullptr);
    TWinControl::DestroyWnd();
    FFormState &= ~fsCreatedMDIChild;
}

// Gives the window its menu, or takes the menu away when there is none. An MDI child shows no menu
// of its own, as MergeIntoFrame puts its items into the frame's.
void TCustomForm::AttachMenu()
{
    if (!HandleAllocated() || FFormStyle == fsMDIChild)
        return;
    if (FMenu == nullptr) {
        WidgetSet().SetWindowMenu(Handle(), nullptr);
        return;
    }
    // Messages that the menu raises go through the form's window procedure and so reach WMCommand.
    FMenu->SetMessageTarget([this](TMessage& Message) { MainWndProc(Message); });
    // Building the menu can reach the window (its caption texts), so the menu
    // is made before the window's handle is taken.
    HMENU MenuHandle = FMenu->Handle();
    WidgetSet().SetWindowMenu(Handle(), MenuHandle);
}

// For an MDI child the old menu is unmerged before FMenu changes, as MergeIntoFrame works on
// FMenu. The new one is merged only if the child is active; otherwise Activate does it later.
void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (Value == FMenu)
        return;
    if (FFormStyle == fsMDIChild)
        MergeIntoFrame(false);
    FMenu = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
    if (FFormStyle == fsMDIChild) {
        if (FActive)
            MergeIntoFrame(true);
    } else
        AttachMenu();
}

// Merges this form's menu into the main form's or takes it out again. Nothing happens if there is
// no main form, if it is this form, or if it has no menu.
void TCustomForm::MergeIntoFrame(bool Merge)
{
    TCustomForm* Frame = Application()->MainForm();
    if (Frame == nullptr || Frame == this || Frame->FMenu == nullptr)
        return;
    if (Merge)
        Frame->FMenu->Merge(FMenu);
    else if (FMenu != nullptr)
        Frame->FMenu->Unmerge(FMenu);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect)
{
    TWinControl::AlignControls(AControl, Rect);
    // Rect is what the aligned controls have left over, so toolbars and status bars stay outside
    // the MDI area.
    if (FClientHandle != nullptr)
        WidgetSet().SetBounds(FClientHandle, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

// A form that becomes an MDI child leaves its place to the window system. The window is made
// again, as CreateParams alone applies the style.
void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    if (Value == fsMDIChild)
        SetPosition(poDefault);
    RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value)
{
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value)
{
    if (Value == FBorderIcons)
        return;
    FBorderIcons = Value;
    RecreateWnd();
}

// The state is always stored but applied only to a visible window; CMVisibleChanged applies a
// stored one when the form is shown.
void TCustomForm::SetWindowState(TWindowState Value)
{
    FWindowState = Value;
    if (HandleAllocated() && Visible())
        WidgetSet().SetWindowState(Handle(), static_cast<int>(Value));
}

void TCustomForm::SetActiveControl(TWinControl* Value)
{
    FActiveControl = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
        // On an inactive form the control is only remembered, and Activate gives it the focus.
        if (FActive && Value->CanFocus())
            Value->SetFocus();
    }
}

bool TCustomForm::Showing() const
{
    if (Parent() != nullptr)
        return TWinControl::Showing();
    // A form without a parent shows when its own window exists and is visible; no parent can hide
    // it.
    return HandleAllocated() && Visible();
}

// Shrinks the rectangle to the work area, then moves it inside. In an area 1920 wide, one at 1800
// with width 400 moves to 1520. Shrinking comes first, as std::clamp needs a lower bound that is
// not above the upper one.
TRect KeepOnWorkArea(const TRect& R)
{
    const TRect Area = WidgetSet().GetWorkArea();
    const int Width = std::min(R.Width(), Area.Width());
    const int Height = std::min(R.Height(), Area.Height());
    const int Left = std::clamp(R.Left, Area.Left, Area.Right - Width);
    const int Top = std::clamp(R.Top, Area.Top, Area.Bottom - Height);
    return Bounds(Left, Top, Width, Height);
}

// Centres the form on the screen, the work area or another form, as FPosition asks; other
// positions and MDI children are left alone. In an area of 1000 by 800 at the origin, a form of
// 320 by 240 goes to 340, 280.
void TCustomForm::PlaceOnScreen()
{
    if (FFormStyle == fsMDIChild)
        return;
    TPoint Origin{0, 0};
    TSize Area = WidgetSet().GetScreenSize();
    switch (FPosition) {
    case poScreenCenter: break;
    case poDesktopCenter: {
        const TRect Work = WidgetSet().GetWorkArea();
        Origin = {Work.Left, Work.Top};
        Area = {Work.Width(), Work.Height()};
        break;
    }
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // An owner that is not a form is replaced by the main form. With no form to centre on, or
        // only this one, the whole screen set above is used.
        TCustomForm* Center = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (Center == nullptr)
            Center = Application()->MainForm();
        if (Center == nullptr || Center == this)
            break;
        Origin = {Center->Left(), Center->Top()};
        Area = {Center->Width(), Center->Height()};
        break;
    }
    default: return;
    }
    SetBounds(Origin.X + (Area.cx - Width()) / 2, Origin.Y + (Area.cy - Height()) / 2, Width(), Height());
}

void TCustomForm::Show()
{
    // Read before the change, because a form shown just now has already been activated by
    // CMVisibleChanged.
    const bool WasVisible = Visible();
    SetVisible(true);
    if (!HandleAllocated())
        return;
    WidgetSet().BringToFront(Handle());
    // An MDI child shown again comes forward as the active child, as one
    // shown for the first time does.
    if (WasVisible && FFormStyle == fsMDIChild && Application()->MainForm() != nullptr)
        WidgetSet().ActivateMdiChild(Application()->MainForm()->ClientHandle(), Handle());
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

// Carries out a change of Visible for a docked or a free form. OnShow runs once the window exists
// but before it appears, so what the handler changes is there from the start; OnHide runs while
// the window still shows.
void TCustomForm::CMVisibleChanged(TMessage& Message)
{
    if (Parent() != nullptr) {
        // Docked: shown and hidden as a child, within its site.
        if (Visible())
            DoShow();
        else if (HandleAllocated())
            DoHide();
        TWinControl::CMVisibleChanged(Message);
        return;
    }
    if (Visible()) {
        // Placed when first shown, whether or not its window exists already
        // (a modal form's does).
        if (!FPlaced)
            PlaceOnScreen();
        HandleNeeded();
        // Set only after HandleNeeded, as CreateParams asks for the system's default place only
        // while FPlaced is false.
        FPlaced = true;
        DoShow();
        WidgetSet().ShowWindow(Handle(), true);
        if (FWindowState != wsNormal)
            WidgetSet().SetWindowState(Handle(), static_cast<int>(FWindowState));
        if (FFormStyle == fsMDIChild) {
            TCustomForm* Frame = Application()->MainForm();
            WidgetSet().ActivateMdiChild(Frame->ClientHandle(), Handle());
        }
        Activate();
    } else if (HandleAllocated()) {
        DoHide();
        WidgetSet().ShowWindow(Handle(), false);
        if (FActive)
            Deactivate();
    }
    TControl::CMVisibleChanged(Message);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

// Makes this the active form, focuses its remembered control and runs OnActivate. Showing the form
// and WM_ACTIVATE both lead here, and the test of FActive keeps OnActivate from running twice.
void TCustomForm::Activate()
{
    TScreen* S = Screen();
    // An MDI child does not take the place of the active form. Any other form first deactivates
    // the one before it.
    if (FFormStyle != fsMDIChild && S->FActiveForm != this) {
        if (S->FActiveForm != nullptr && S->FActiveForm->FActive)
            S->FActiveForm->Deactivate();
        S->FActiveForm = this;
    }
    if (FActive)
        return;
    FActive = true;
    if (FFormStyle == fsMDIChild)
        MergeIntoFrame(true);
    if (FActiveControl != nullptr && FActiveControl->CanFocus())
        FActiveControl->SetFocus();
    if (OnActivate)
        OnActivate(this);
}

// Leaves the screen's FActiveForm as it is, so the last active form stays known until another one
// takes over.
void TCustomForm::Deactivate()
{
    if (!FActive)
        return;
    FActive = false;
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CLOSE: WMClose(Message); return;
    case WM_COMMAND: WMCommand(Message); return;
    case WM_MDIACTIVATE: WMMDIActivate(Message); return;
    case WM_ACTIVATE: WMActivate(Message); return;
    case CM_RELEASE: CMRelease(Message); return;
    case CM_DIALOGKEY:
        // Tab and Shift+Tab walk the controls in tab order; Ctrl+Tab and
        // Alt+Tab belong to others.
        if (Message.WParam == VK_TAB && (WidgetSet().GetShiftState() & (ssCtrl | ssAlt)) == 0) {
            SelectNext(FActiveControl, (WidgetSet().GetShiftState() & ssShift) == 0, true);
            // Marks the key as handled for the sender.
            Message.Result = 1;
            return;
        }
        TWinControl::Dispatch(Message);
        return;
    case CM_FOCUSCHANGED: {
        auto* Focused = reinterpret_cast<TWinControl*>(Message.LParam);
        // When the form itself gets the focus, FActiveControl keeps the last control, so that
        // Activate can return to it.
        if (Focused != this) {
            FActiveControl = Focused;
            Focused->FreeNotification(this);
        }
        Screen()->FActiveControl = Focused;
        Screen()->FActiveForm = this;
        return;
    }
    default: TWinControl::Dispatch(Message);
    }
}

void TCustomForm::WMClose(TMessage&)
{
    // The window stays; Close decides whether the form hides or goes.
    Close();
}

void TCustomForm::WMCommand(TMessage& Message)
{
    if (FMenu != nullptr && FMenu->DispatchCommand(static_cast<Cardinal>(Message.WParam)))
        return;
    DefaultHandler(Message);
}

// Both the child that gains and the one that loses activation receive this message. LParam names
// the first and WParam the second, so each form compares them with its own handle.
void TCustomForm::WMMDIActivate(TMessage& Message)
{
    DefaultHandler(Message);
    if (reinterpret_cast<HWND>(Message.LParam) == Handle())
        Activate();
    else if (reinterpret_cast<HWND>(Message.WParam) == Handle())
        Deactivate();
}

void TCustomForm::WMActivate(TMessage& Message)
{
    DefaultHandler(Message);
    // The low word is zero when the window is being deactivated.
    if (Message.WParamLo() != 0)
        Activate();
    else
        Deactivate();
}

void TCustomForm::CMRelease(TMessage&)
{
    // Nothing may touch the form after this line; Dispatch returns at once.
    delete this;
}

// Offers the key to the menu and then to the form's action lists, and stops at the first that
// takes it.
bool TCustomForm::IsShortCut(Word Key, TShiftState Shift)
{
    const TShortCut Pressed = ShortCut(Key, Shift);
    // The low byte holds the key itself, so modifiers alone are no shortcut.
    if (Pressed == 0 || (Pressed & 0xFF) == 0)
        return false;
    if (FMenu != nullptr && FMenu->IsShortCut(Pressed))
        return true;
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* List = dynamic_cast<TCustomActionList*>(Components(I)); List != nullptr && List->IsShortCut(Pressed))
            return true;
    return false;
}

void TCustomForm::SetModalResult(TModalResult Value)
{
    FModalResult = Value;
    // The loop in ShowModal may be waiting for events, and it sees the result only after it wakes.
    if (Value != mrNone)
        WidgetSet().WakeUp();
}

// Runs a message loop of its own until a result is set and CloseModal accepts it. The form must be
// hidden, enabled, not yet modal and no MDI child.
int TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || (FFormState & fsModal) != 0 || FFormStyle == fsMDIChild)
        throw EInvalidOperation(u"Cannot make a visible window modal");
    TApplication* App = Application();
    App->CancelHint();
    FFormState |= fsModal;
    App->ModalStarted();
    // Undoes the modal state; both the normal way out and the handler for exceptions call it, so
    // the application's modal count stays balanced.
    const auto Finish = [&] {
        if (HandleAllocated())
            WidgetSet().SetWindowModal(Handle(), false);
        FFormState &= ~fsModal;
        App->ModalFinished();
    };
    try {
        // Placed here, as making the window modal makes its handle first and
        // Show would then take the form as placed already.
        PlaceOnScreen();
        WidgetSet().SetWindowModal(Handle(), true);
        Show();
        // Cleared after Show, so a result left from an earlier run or set while showing does not
        // end the loop.
        FModalResult = mrNone;
        do {
            App->HandleMessage();
            // When the application ends, the form is cancelled without asking CloseQuery.
            if (App->Terminated())
                FModalResult = mrCancel;
            else if (FModalResult != mrNone)
                CloseModal();
        } while (FModalResult == mrNone);
        Hide();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
    return FModalResult;
}

// Asks whether the modal form may close with its current result. A refusal by CloseQuery or caNone
// from OnClose resets the result to mrNone, and the loop in ShowModal goes on.
void TCustomForm::CloseModal()
{
    TCloseAction Action = caNone;
    if (CloseQuery()) {
        Action = caHide;
        DoClose(Action);
    }
    if (Action == caNone)
        FModalResult = mrNone;
    else if (Action == caFree)
        Release();
}

// An MDI frame asks its children first, and the first refusal ends the questions. Without a
// handler the form agrees.
bool TCustomForm::CloseQuery()
{
    if (FFormStyle == fsMDIForm)
        for (int I = 0; I < MDIChildCount(); ++I)
            if (!MDIChildren(I)->CloseQuery())
                return false;
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

// A modal form only gets the result mrCancel here; CloseModal asks the questions later. Otherwise
// OnClose may change the action, which starts as caMinimize for an MDI child and as caHide for
// other forms.
void TCustomForm::Close()
{
    if ((FFormState & fsModal) != 0) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = FFormStyle == fsMDIChild ? caMinimize : caHide;
    DoClose(Action);
    if (Action == caNone)
        return;
    // Closing the main form ends the program, whichever action other than caNone was chosen.
    if (Application()->MainForm() == this)
        Application()->Terminate();
    else if (Action == caHide)
        Hide();
    else if (Action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

// Frees the form by a posted message, so that an event handler of the form can call it and still
// finish before the form goes.
void TCustomForm::Release()
{
    PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

// Counts only children with a window. MDIChildren uses the same test and order, so its indices run
// from 0 to this count less one.
int TCustomForm::MDIChildCount() const
{
    if (FFormStyle != fsMDIForm)
        return 0;
    return static_cast<int>(std::count_if(Screen()->FForms.begin(), Screen()->FForms.end(), [](TCustomForm* F) {
        return F->FFormStyle == fsMDIChild && F->HandleAllocated();
    }));
}

TCustomForm* TCustomForm::MDIChildren(int Index) const
{
    if (FFormStyle == fsMDIForm)
        for (TCustomForm* F : Screen()->FForms)
            if (F->FFormStyle == fsMDIChild && F->HandleAllocated() && Index-- == 0)
                return F;
    throw EListError(u"List index out of bounds");
}

// Finds the form behind the window the client reports as active; null if this form has no client
// window or no child matches.
TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (FClientHandle == nullptr)
        return nullptr;
    HWND Active = WidgetSet().GetActiveMdiChild(FClientHandle);
    for (TCustomForm* F : Screen()->FForms)
        if (F->FFormStyle == fsMDIChild && F->HandleAllocated() && const_cast<TCustomForm*>(F)->Handle() == Active)
            return F;
    return nullptr;
}

// Lets the actions behind the visible top menu items and the visible controls refresh their state.
// It is called in idle time for every visible form, so update handlers should be quick.
void TCustomForm::UpdateActions()
{
    if (FMenu != nullptr)
        for (TMenuItem* Item : FMenu->TopItems())
            if (Item->Visible() && Item->ActionLink() != nullptr)
                Item->ActionLink()->Update();
    ForEachControl(this, [](TControl* C) {
        if (C->Visible() && C->ActionLink() != nullptr)
            C->ActionLink()->Update();
    });
}

// Offers an action to the visible controls and then to the form itself. ForEachControl cannot stop
// early, so Done makes it pass over the rest after the first control that accepts.
bool TCustomForm::DispatchAction(TBasicAction* Action)
{
    bool Done = false;
    ForEachControl(this, [&](TControl* C) {
        if (!Done && C->Visible() && C->ExecuteAction(Action))
            Done = true;
    });
    return Done || ExecuteAction(Action);
}

// The form itself handles no action unless a derived class overrides this.
bool TCustomForm::ExecuteAction(TBasicAction*)
{
    return false;
}

const TClassInfo& TForm::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TForm>(u"TForm", &TCustomForm::StaticClassInfo()).Build();
    return Info;
}

// ---- frames and data modules -------------------------------------------------------

TCustomFrame::TCustomFrame(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 320, 240);
}

const TClassInfo& TCustomFrame::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomFrame>(u"TCustomFrame", &TWinControl::StaticClassInfo()).Build();
    return Info;
}

void TCustomFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    TWinControl::GetChildren(Proc, Root);
    // Components without a parent are reported only when the frame is the root. Within a form's
    // stream the frame adds just its controls.
    if (Root == this)
        for (int I = 0; I < ComponentCount(); ++I)
            if (Components(I)->GetParentComponent() == nullptr)
                Proc(Components(I));
}

void TCustomFrame::LoadFormResource(const TClassInfo& RootAncestor)
{
    LoadResources(this, RootAncestor);
}

const TClassInfo& TFrame::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TFrame>(u"TFrame", &TCustomFrame::StaticClassInfo()).Build();
    return Info;
}

// Entered in the screen's list so that FindFormOrDataModule can find the module by name.
TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner)
{
    Screen()->FDataModules.push_back(this);
}

// Follows the form's pattern: OnDestroy first, unless BeforeDestruction has run it already, and
// only then out of the screen's list, so the module can still be found by name from the handler.
TDataModule::~TDataModule()
{
    Destroying();
    DoDestroy();
    std::erase(Screen()->FDataModules, this);
}

void TDataModule::DoDestroy()
{
    RunDestroyHandler(std::exchange(OnDestroy, nullptr), this);
}

void TDataModule::BeforeDestruction()
{
    Destroying();
    DoDestroy();
    TComponent::BeforeDestruction();
}

const TClassInfo& TDataModule::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TDataModule>(u"TDataModule", &TComponent::StaticClassInfo())
        .Event(u"OnCreate", &TDataModule::OnCreate)
        .Event(u"OnDestroy", &TDataModule::OnDestroy)
        .Build();
    return Info;
}

// A data module has no controls, so it reports just its components without a parent: all of them
// when it is the root, otherwise those that the root owns.
void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (int I = 0; I < ComponentCount(); ++I)
        if (Components(I)->GetParentComponent() == nullptr && (Root == this || Components(I)->Owner() == Root))
            Proc(Components(I));
}

void TDataModule::LoadFormResource(const TClassInfo& RootAncestor)
{
    LoadResources(this, RootAncestor);
    // Runs after loading, as the handler itself usually comes from the resource.
    if (OnCreate)
        OnCreate(this);
}

// ---- THintWindow -----------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetVisible(false);
    SetColor(clInfoBk);
    Font()->Assign(Screen()->HintFont());
}

const TClassInfo& THintWindow::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<THintWindow>(u"THintWindow", &TCustomControl::StaticClassInfo()).Build();
    return Info;
}

void THintWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Replaces the style instead of adding to it, so no caption, border or child flag from the
    // base class remains.
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
}

// Text and bounds are set before the window is made, so it appears at its place. Invalidate makes
// a window already showing draw the new text.
void THintWindow::ActivateHint(const TRect& Rect, const WideString& AHint)
{
    SetCaption(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    HandleNeeded();
    SetVisible(true);
    Invalidate();
}

// The extra data is ignored here; it lets a derived hint window receive what a control put into
// HintData.
void THintWindow::ActivateHintData(const TRect& Rect, const WideString& AHint, void*)
{
    ActivateHint(Rect, AHint);
}

// Measures the text without a window, wrapped at MaxWidth, and adds room for the margins: a text
// of 100 by 15 gives 106 by 17.
TRect THintWindow::CalcHintRect(int MaxWidth, const WideString& AHint, void*)
{
    TMeasureCanvas Measure;
    Measure.Font()->Assign(Font());
    TRect R{0, 0, MaxWidth, 0};
    Measure.DrawText(AHint, R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

// Draws from 2, 2 with the same wrapping as CalcHintRect. In a window of 106 by 17 that leaves 104
// by 15, enough for the measured 100 by 15. The offset and the added margins must change together.
void THintWindow::Paint()
{
    TRect R = ClientRect();
    R.Left += 2;
    R.Top += 2;
    Canvas()->Font()->Assign(Font());
    Canvas()->Font()->SetColor(Screen()->HintFont()->Color());
    Canvas()->Brush()->SetStyle(TBrushKind::Clear);
    Canvas()->DrawText(Caption(), R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

// Destroys the window but keeps the object, so the next ActivateHint only makes a new handle.
void THintWindow::ReleaseHandle()
{
    SetVisible(false);
    DestroyHandle();
}

// ---- TApplication ----------------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    ApplicationHandleException = [this](TObject* Sender) { HandleException(Sender); };
    SendAppActionMessage = [this](Cardinal Msg, TBasicAction* Action) {
        return Perform(Msg, 0, reinterpret_cast<LPARAM>(Action));
    };
    SetThreadMessageHandler([this](TMessage& Message) { WndProc(Message); });
    // A click or a key hides the hint, and one still waiting to show stays
    // away until the mouse moves to another control.
    ApplicationUserInput = [this] {
        if (FHintTimer != 0) {
            WidgetSet().KillTimer(FHintTimer);
            FHintTimer = 0;
        }
        CancelHint();
    };
    // Shortcuts reach the main form from every window, as its commands are
    // the program's; not while a modal window holds the input.
    ApplicationIsShortCut = [this](Word Key, TShiftState Shift) {
        return FMainForm != nullptr && FModalLevel == 0 && FMainForm->HandleAllocated() && FMainForm->Enabled() &&
               FMainForm->IsShortCut(Key, Shift);
    };
}

TApplication::~TApplication()
{
    Destroying();
    if (FHintTimer != 0)
        WidgetSet().KillTimer(FHintTimer);
    // Owned components go while the callbacks are still set, so an error raised in their
    // destruction can still be reported through them.
    DestroyComponents();
    ApplicationHandleException = nullptr;
    ApplicationIsShortCut = nullptr;
    ApplicationUserInput = nullptr;
    SendAppActionMessage = nullptr;
    SetThreadMessageHandler(nullptr);
}

const TClassInfo& TApplication::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TApplication>(u"TApplication", &TComponent::StaticClassInfo()).Build();
    return Info;
}

namespace {

// Set by the signal handler and read by the timer; this type is the one the language allows a
// handler to write.
volatile std::sig_atomic_t GTerminateRequested = 0;

void NoteTerminateRequest(int)
{
    GTerminateRequested = 1;
}

// How often a pending request to end is looked at: soon enough for a setup
// that waits on the program, rare enough to cost nothing.
constexpr Cardinal TerminateCheckMilliseconds = 200;

// Looks at the flag once and then sets the timer again, as each timer fires a single time. The
// next one is set only after Close returns, so a question to the user is not asked twice at once.
void WatchTerminateRequest()
{
    WidgetSet().SetTimer(TerminateCheckMilliseconds, [] {
        if (GTerminateRequested != 0) {
            // Cleared before closing, so a request the user refuses is not repeated; a later
            // signal asks anew.
            GTerminateRequested = 0;
            if (TCustomForm* Main = Application()->MainForm())
                Main->Close();
            else
                Application()->Terminate();
        }
        WatchTerminateRequest();
    });
}

// A request to end (SIGTERM, as a setup or the session sends) closes the
// main form the way the user would, so its close questions keep unsaved
// work; the handler only notes the request, a timer acts on it.
void CloseMainFormOnTerminateRequest()
{
    // Run may be called again, but the handler and the timer chain are installed once.
    static bool Watching = false;
    if (Watching)
        return;
    Watching = true;
    struct sigaction action {};
    action.sa_handler = NoteTerminateRequest;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where possible, so other code does not
    // see them fail.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    WatchTerminateRequest();
}

} // namespace

void TApplication::Run()
{
    CloseMainFormOnTerminateRequest();
    // The icon is optional, so its presence is checked before loading.
    if (FindResourceW(HInstance, u"MAINICON", RT_BITMAP) != nullptr) {
        TBitmap Icon;
        Icon.LoadFromResourceName(HInstance, u"MAINICON");
        WidgetSet().SetApplicationIcon(Icon.Handle());
    }
    if (FMainForm != nullptr)
        FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
    // The program ends as the platform's does: the application frees what it
    // owns, the last made first, so every form and data module runs its
    // destroy-time work (saving its settings) while the others it uses are
    // still there.
    CancelHint();
    DestroyComponents();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The hint window is owned by the application and can go with the other components;
    // ActivateHint and CancelHint rely on null meaning that there is none.
    if (Operation == opRemove && AComponent == FHintWindow)
        FHintWindow = nullptr;
}

// Only posts WM_QUIT. Messages posted before it are still handled, and FTerminated changes when
// ProcessMessage takes it from the queue.
void TApplication::Terminate()
{
    PostMessageW(nullptr, WM_QUIT, 0, 0);
}

// Delivers waiting window system events without blocking, then takes at most one posted message.
// The result is true if either did something, which tells the callers whether to go on or to idle.
bool TApplication::ProcessMessage()
{
    const bool Delivered = WidgetSet().ProcessEvents(false);
    TMsg Msg;
    if (!PeekMessageW(Msg, nullptr, 0, 0, PM_REMOVE))
        return Delivered;
    // The list is copied, as a hook may add or remove hooks while it runs.
    for (const TGetMessageHook* Hook : std::vector<const TGetMessageHook*>(FGetMessageHooks))
        (*Hook)(Msg);
    if (Msg.Message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    // An empty message counts as processed but reaches neither OnMessage nor a window.
    if (Msg.Message == WM_NULL)
        return true;
    try {
        bool Handled = false;
        if (OnMessage)
            OnMessage(Msg, Handled);
        if (!Handled)
            DispatchMessageW(Msg);
    } catch (...) {
        // An error in a handler is shown, and the loop goes on with the next message.
        HandleException(this);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    while (ProcessMessage()) {
    }
}

// One step of a message loop, used by Run and ShowModal: handle something, or else idle.
void TApplication::HandleMessage()
{
    if (!ProcessMessage())
        Idle();
}

// One timer serves both the pause before a hint and the time it stays, so starting it replaces the
// one still running.
void TApplication::StartHintTimer(int Milliseconds, std::function<void()> Then)
{
    if (FHintTimer != 0)
        WidgetSet().KillTimer(FHintTimer);
    FHintTimer = WidgetSet().SetTimer(static_cast<Cardinal>(Milliseconds), [this, Then = std::move(Then)] {
        // Cleared first, as Then may start the next timer and its number must not be overwritten.
        FHintTimer = 0;
        Then();
    });
}

// Notices when the mouse has moved to another control, hides the old hint and starts the wait for
// the new one.
void TApplication::MouseIdle()
{
    // A hint belongs to a control that shows, and gives way to a drop-down.
    TControl* Control = MouseControl();
    if (Control != nullptr && !Control->Showing())
        Control = nullptr;
    if (WidgetSet().IsPopupOpen()) {
        CancelHint();
        Control = nullptr;
    }
    // While the mouse stays on one control nothing restarts, so a hint that has timed out does not
    // return.
    if (Control == FHintControl)
        return;
    FHintControl = Control;
    CancelHint();
    if (Control == nullptr || !FShowHint)
        return;
    StartHintTimer(FHintPause, [this, Control] {
        // Much can change during the pause. The comparison comes first, so Control is used only
        // while it is still the one under the mouse.
        if (MouseControl() != Control || !Control->Showing() || WidgetSet().IsPopupOpen())
            return;
        ActivateHint(WidgetSet().GetCursorPos(), Control);
        // The same timer now limits how long the hint stays.
        StartHintTimer(FHintHidePause, [this] { CancelHint(); });
    });
}

void TApplication::DoIdleWork(bool& Done)
{
    MouseIdle();
    if (TControl* Control = MouseControl())
        SetHint(GetLongHint(GetControlHint(Control)));
    // A program that has made no form yet (an automation server) has no
    // screen to make here: making it costs the system's font list.
    if (GScreen != nullptr)
        for (TCustomForm* Form : std::vector<TCustomForm*>(GScreen->FForms))
            if (Form->HandleAllocated() && Form->Visible())
                Form->UpdateActions();
    if (OnIdle)
        OnIdle(this, Done);
}

// Does the idle work and then waits for events. OnIdle can set Done to false to be called again
// without a wait.
void TApplication::Idle()
{
    bool Done = true;
    try {
        DoIdleWork(Done);
    } catch (...) {
        HandleException(this);
    }
    TMsg Pending;
    // A message posted during the idle work would otherwise lie in the queue until the next window
    // system event. PM_NOREMOVE leaves it there for ProcessMessage.
    if (Done && !FTerminated && !PeekMessageW(Pending, nullptr, 0, 0, PM_NOREMOVE))
        WidgetSet().ProcessEvents(true);
}

// Must be called from inside a catch block, since it rethrows the current exception to learn its
// type. EAbort ends silently; other errors go to OnException or, without a handler, to a message
// box.
void TApplication::HandleException(TObject* Sender)
{
    try {
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        if (OnException)
            OnException(Sender, E);
        else
            ShowException(E);
    }
}

void TApplication::ShowException(const std::exception& E)
{
    WideString Message;
    if (auto* Ex = dynamic_cast<const Exception*>(&E))
        Message = Ex->Message();
    else
        Message = Utf8ToUtf16(E.what());
    // A message ending in a letter or digit gets a full stop, while one ending in a full stop or
    // an exclamation mark stays as it is.
    if (!Message.empty() && Message.back() > u'.')
        Message += u'.';
    MessageBoxW(nullptr, Message, FTitle, MB_OK | MB_ICONERROR);
}

// Hooks see a message first, the latest added in front, and the first to return true keeps it from
// the application.
void TApplication::WndProc(TMessage& Message)
{
    for (const TWindowHook* Hook : std::vector<const TWindowHook*>(FWindowHooks))
        if ((*Hook)(Message))
            return;
    switch (Message.Msg) {
    case CM_ACTIONEXECUTE:
    case CM_ACTIONUPDATE: DispatchAppAction(Message); return;
    default: return;
    }
}

// Offers an action to the active form and then to the main form; Result 1 tells the sender that
// one of them executed it. Updates are left unanswered, with Result 0.
void TApplication::DispatchAppAction(TMessage& Message)
{
    auto* Action = reinterpret_cast<TBasicAction*>(Message.LParam);
    if (Message.Msg == CM_ACTIONUPDATE)
        return;
    TCustomForm* Forms[] = {Screen()->ActiveForm(), FMainForm};
    for (TCustomForm* Form : Forms)
        if (Form != nullptr && Form->DispatchAction(Action)) {
            Message.Result = 1;
            return;
        }
}

// Calls the window procedure directly, without the queue, so the result is ready on return.
LRESULT TApplication::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage Message{Msg, WParam, LParam, 0};
    WndProc(Message);
    return Message.Result;
}

// The list keeps the pointer, so the hook must live until it is unhooked with the same pointer.
void TApplication::HookMainWindow(const TWindowHook* Hook)
{
    FWindowHooks.insert(FWindowHooks.begin(), Hook);
}

void TApplication::UnhookMainWindow(const TWindowHook* Hook)
{
    std::erase(FWindowHooks, Hook);
}

void TApplication::AddGetMessageHook(const TGetMessageHook* Hook)
{
    FGetMessageHooks.insert(FGetMessageHooks.begin(), Hook);
}

void TApplication::RemoveGetMessageHook(const TGetMessageHook* Hook)
{
    std::erase(FGetMessageHooks, Hook);
}

// Called in idle time with the hint under the mouse, so an unchanged text returns at once. OnHint
// takes the place of the hint action, which runs only without such a handler.
void TApplication::SetHint(const WideString& Value)
{
    if (Value == FHint)
        return;
    FHint = Value;
    if (OnHint) {
        OnHint(this);
        return;
    }
    THintAction Action(this);
    Action.SetHint(Value);
    Action.Execute();
}

// Shows the hint of Control, or of the control under the mouse if it is null. CursorPos is in
// screen coordinates; for a cursor at 300, 200 the hint is proposed at 300, 220.
void TApplication::ActivateHint(TPoint CursorPos, TControl* Control)
{
    if (Control == nullptr)
        Control = MouseControl();
    if (Control == nullptr || !FShowHint || !Control->ShowHint())
        return;
    THintInfo Info;
    Info.HintControl = Control;
    Info.HintWindowClass = HintWindowClass;
    Info.HintPos = {CursorPos.X, CursorPos.Y + 20};
    Info.HintMaxWidth = Screen()->Width();
    Info.CursorPos = Control->ScreenToClient(CursorPos);
    Info.CursorRect = Control->ClientRect();
    Info.HintStr = GetShortHint(GetControlHint(Control));
    // The control gets Info by address and may change the text, the place, the width or the window
    // class. A result other than 0 or an empty text means no hint.
    if (Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) != 0 || Info.HintStr.empty()) {
        CancelHint();
        return;
    }
    // The window is reused as long as the class matches exactly; a derived class counts as another
    // one.
    if (FHintWindow == nullptr || &FHintWindow->ClassInfo() != Info.HintWindowClass) {
        delete FHintWindow;
        // Set to null before the new window is made, so an error there leaves no pointer to the
        // deleted one.
        FHintWindow = nullptr;
        FHintWindow = dynamic_cast<THintWindow*>(Info.HintWindowClass->CreateComponent(this));
        if (FHintWindow == nullptr)
            throw EInvalidOperation(u"The hint window class is not a hint window");
    }
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
    // CalcHintRect supplies only the size; the place comes from HintPos.
    R = Bounds(Info.HintPos.X, Info.HintPos.Y, R.Width(), R.Height());
    FHintWindow->ActivateHintData(R, Info.HintStr, Info.HintData);
}

// Harmless without a hint window, so callers need not test first.
void TApplication::CancelHint()
{
    if (FHintWindow != nullptr && FHintWindow->HandleAllocated())
        FHintWindow->ReleaseHandle();
}

// ---- TScreen ----------------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner)
{
    FHintFont.SetColor(clInfoText);
}

const TClassInfo& TScreen::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TScreen>(u"TScreen", &TComponent::StaticClassInfo()).Build();
    return Info;
}

void TScreen::SetCursor(TCursor Value)
{
    FCursor = Value;
    // The default value removes the cursor set for the whole application instead of setting
    // another.
    if (Value == crDefault)
        WidgetSet().SetAppCursor(std::nullopt);
    else
        WidgetSet().SetAppCursor(CursorToSystemCursor(Value));
}

int TScreen::Width() const
{
    return WidgetSet().GetScreenSize().cx;
}

int TScreen::Height() const
{
    return WidgetSet().GetScreenSize().cy;
}

// The system is asked once and the sorted list is kept, so fonts installed later do not appear in
// it.
const std::vector<WideString>& TScreen::Fonts()
{
    if (FFonts.empty()) {
        FFonts = WidgetSet().GetFontFamilies();
        std::sort(FFonts.begin(), FFonts.end());
    }
    return FFonts;
}

// ---- globals ----------------------------------------------------------------------------

namespace {
// Forms and data modules are found by name from anywhere, so a second
// instance of a form class reads its resource under a name of its own.
TComponent* FindFormOrDataModule(WideStringView Name)
{
    TScreen* S = Screen();
    // Forms are searched before data modules, so with equal names the form is found.
    for (int I = 0; I < S->FormCount(); ++I)
        if (SameName(S->Forms(I)->Name(), Name))
            return S->Forms(I);
    for (int I = 0; I < S->DataModuleCount(); ++I)
        if (SameName(S->DataModules(I)->Name(), Name))
            return S->DataModules(I);
    return nullptr;
}
} // namespace

// Makes the screen on the first call and registers the search by name along with it. GScreen is
// set too, so DoIdleWork can tell whether a screen exists without making one.
TScreen* Screen()
{
    static TScreen* Instance = [] {
        RegisterFindGlobalComponentProc(&FindFormOrDataModule);
        return GScreen = new TScreen(nullptr);
    }();
    return Instance;
}

// Made on the first call and not deleted here, so forms freed late can still ask for the main
// form.
TApplication* Application()
{
    static TApplication* Instance = new TApplication(nullptr);
    return Instance;
}

// Makes these classes known by name, so that a stream can create them from the class name it
// holds.
void RegisterFormClasses()
{
    RegisterClasses({&TForm::StaticClassInfo(), &TFrame::StaticClassInfo(), &TDataModule::StaticClassInfo(),
                     &TScrollBox::StaticClassInfo()});
}

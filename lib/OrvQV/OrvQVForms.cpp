/*
 * Extends the base form with an owner window, a task bar button, modal runs that return to the
 * caller, and the docking of a maximised MDI child's bars into the main form. Window relations are
 * stored in fields and take effect when the window is created, so changing them recreates an
 * existing window. Forms with a button are kept in one list, which also decides when a hidden main
 * form finally closes. The form pointers held here are not owned; removal notifications and the
 * destructor clear them. Bars are moved back before a form, a bar or a style changes, because
 * undocking needs the same bars that were docked.
 */
#include "OrvQVForms.h"

#include "OrvMenus.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "StatusBars.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <algorithm>
#include <utility>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvQVForms, SNoTaskBarButton, "A MDI child or a contained form can not have its own task bar button.");
ORV_RESOURCESTRING(OrvQVForms, SCannotMakeDisabledModal, "Cannot make a disabled window modal");
} // namespace

namespace {

// In the order in which the forms got their buttons. The entries are not owned; SetTaskBarButton
// and the destructor take them out.
std::vector<TOrvFormQV*>& TaskBarList()
{
    static std::vector<TOrvFormQV*> list;
    return list;
}

// The main window hid instead of closing while other windows with their own
// button were open; it closes when the last of them goes.
bool GMainFormHidden = false;

// Depth of the nested client updates; the redraw happens when it returns to 0.
int GClientUpdates = 0;

// A simple status bar, or one without panels, counts as one panel 100 wide.
int FirstPanelWidth(const TCustomStatusBar* Bar)
{
    if (Bar->SimplePanel() || Bar->Panels()->Count() == 0)
        return 100;
    return Bar->Panels()->Items(0)->Width();
}

// Two panels of 60 and 40 give 100. The docking code uses this sum both to size the docked bar and
// to shift the main bar's parts.
int TotalPanelWidth(const TCustomStatusBar* Bar)
{
    if (Bar->SimplePanel() || Bar->Panels()->Count() == 0)
        return FirstPanelWidth(Bar);
    int Total = 0;
    for (int I = 0; I < Bar->Panels()->Count(); ++I)
        Total += Bar->Panels()->Items(I)->Width();
    return Total;
}

// A modal dialog of Owner: a visible, enabled form other than Owner that runs
// modally (shown modally or started with StartModal) and is owned by Owner's
// window; with no Owner, any such form.
TCustomForm* ModalDialogOf(TCustomForm* Owner)
{
    for (int I = 0; I < Screen()->FormCount(); ++I) {
        TCustomForm* Form = Screen()->Forms(I);
        if (Form == Owner || (Form->FormState() & fsModal) == 0 || !Form->Visible() || !Form->Enabled())
            continue;
        // Only forms of this class know an owner form, so a modal form of another class matches
        // just the search without an owner.
        auto* OrvForm = dynamic_cast<TOrvFormQV*>(Form);
        if (Owner == nullptr || (OrvForm != nullptr && OrvForm->OwnerForm() == Owner))
            return Form;
    }
    return nullptr;
}

// Windows with their own button that a modal dialog disabled while the program
// was elsewhere; they come to the front, with the dialog over them, once the
// program is active again.
std::vector<TOrvFormQV*>& BringToFrontList()
{
    static std::vector<TOrvFormQV*> list;
    return list;
}

Cardinal BringToFrontMessage()
{
    // The system returns the same number for the same name, so registering once is enough.
    static const Cardinal message = RegisterWindowMessageW(u"Orv.BringToFront");
    return message;
}

// The form whose window is Window, while it has one.
TCustomForm* FormOfWindow(HWND Window)
{
    // The handle may come from a message posted earlier, whose form has since gone; looking it up
    // avoids using a stale one. Allocation is tested first because asking for the handle could
    // create a window.
    for (int I = 0; I < Screen()->FormCount(); ++I)
        if (TCustomForm* Form = Screen()->Forms(I); Form->HandleAllocated() && Form->Handle() == Window)
            return Form;
    return nullptr;
}

// The caption flashes three times, 70 milliseconds apart.
void FlashDialog(TCustomForm* Dialog)
{
    WidgetSet().FlashWindow(Dialog->Handle(), 3, 70);
}

void LeaveTaskBarList(TOrvFormQV* Form)
{
    auto& list = TaskBarList();
    // A form that is not listed ends here, so the destructor may call this for forms without a
    // button too.
    if (std::erase(list, Form) == 0)
        return;
    TCustomForm* mainForm = Application()->MainForm();
    // With the hidden main form and one other listed, the other's leaving makes the main form the
    // last, and it closes. The mark is cleared before Close so that this branch cannot run again
    // from within it.
    if (GMainFormHidden && mainForm != nullptr && mainForm != Form && list.size() == 1 && list.front() == mainForm) {
        GMainFormHidden = false;
        mainForm->Close();
    }
}

} // namespace

const std::vector<TOrvFormQV*>& TaskBarButtonForms()
{
    return TaskBarList();
}

void CloseAllNonModalFormsExcept(TCustomForm* Form, bool FreeThem)
{
    // Walked as a copy, newest first, because closing or deleting a form changes the list itself.
    const std::vector<TOrvFormQV*> forms = TaskBarList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        // A form closed or freed by an earlier one is gone from the list.
        if (*it == Form || std::find(TaskBarList().begin(), TaskBarList().end(), *it) == TaskBarList().end())
            continue;
        if (FreeThem)
            delete *it;
        else
            (*it)->Close();
    }
}

TOrvFormQV::~TOrvFormQV()
{
    // Brackets both undockings so that they end in one redraw.
    BeginClientUpdate();
    // Bars go home while both forms still exist: this form's own bars out of the main form, and a
    // docked child's bars out of this one.
    if (FDocked)
        SetDocked(nullptr, false);
    if (FDockedChild != nullptr)
        FDockedChild->SetDocked(nullptr, false);
    EndClientUpdate();
    // The variable is cleared only while it still points here; it may have been given a newer
    // form.
    if (FFormRef != nullptr && *FFormRef == this)
        *FFormRef = nullptr;
    std::erase(BringToFrontList(), this);
    LeaveTaskBarList(this);
    // A form freed in the middle of its modal run (an operation that ended
    // with an exception) must not leave the other windows disabled.
    if ((FFormState & fsModal) == 0)
        return;
    // A run with an owner disabled only that owner, which goes back to the state it had before the
    // run; a run without one left the list below.
    if (FOwnerForm != nullptr)
        FOwnerForm->SetEnabled(FOwnerWasEnabled);
    for (TCustomForm* Form : FDisabledForms)
        Form->SetEnabled(true);
}

const TClassInfo& TOrvFormQV::StaticClassInfo()
{
    // FormStyle and Menu are published again with this class's setters, so values set through the
    // class information also pass the checks and the redocking here.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFormQV>(u"TOrvFormQV", &TOrvForm::StaticClassInfo())
            .Property(u"TaskBarButton", TypeInfoBoolean(), &TOrvFormQV::TaskBarButton, &TOrvFormQV::SetTaskBarButton)
            .Default(0)
            .Property(u"FormStyle", *TCustomForm::StaticClassInfo().FindProperty(u"FormStyle")->PropType,
                      &TCustomForm::FormStyle, &TOrvFormQV::SetFormStyle)
            .Default(fsNormal)
            .Property(u"Menu", ClassTypeInfo<TMainMenu>(), &TCustomForm::Menu, &TOrvFormQV::SetMenu)
            .Property(u"MDIControlBar", ClassTypeInfo<TWinControl>(), &TOrvFormQV::MDIControlBar,
                      &TOrvFormQV::SetMDIControlBar)
            .Property(u"MDIToolBar", ClassTypeInfo<TWinControl>(), &TOrvFormQV::MDIToolBar, &TOrvFormQV::SetMDIToolBar)
            .Property(u"MDIStatusBar", ClassTypeInfo<TCustomStatusBar>(), &TOrvFormQV::MDIStatusBar,
                      &TOrvFormQV::SetMDIStatusBar)
            .Build();
    return Info;
}

// An owner or a modal run would conflict with the place these forms already have as the main
// window or inside it.
void TOrvFormQV::CheckNotMainOrMDIForm() const
{
    if (Application()->MainForm() == this || FormStyle() == fsMDIForm || FormStyle() == fsMDIChild)
        throw EOrvInternalError(u"Internal Error: This operation is not valid for a main or MDI form.");
}

void TOrvFormQV::SetOwnerForm(TCustomForm* Value)
{
    if (Value == FOwnerForm)
        return;
    CheckNotMainOrMDIForm();
    if (FTaskBarButton)
        throw EOrvInternalError(u"Internal Error: This operation is not valid for a form with a TaskBar button.");
    // The notification moves with the pointer: the new owner must report its removal, since this
    // form does not control how long it lives.
    if (FOwnerForm != nullptr)
        FOwnerForm->RemoveFreeNotification(this);
    FOwnerForm = Value;
    if (FOwnerForm != nullptr)
        FOwnerForm->FreeNotification(this);
    // The owner enters the window only in CreateParams, so an existing window has to be made anew.
    if (HandleAllocated())
        RecreateWnd();
}

void TOrvFormQV::SetOwnerForm_IsParent(bool Value)
{
    if (Value == FOwnerFormIsParent)
        return;
    CheckNotMainOrMDIForm();
    if (FTaskBarButton)
        throw EOrvInternalError(u"Internal Error: This operation is not valid for a form with a TaskBar button.");
    FOwnerFormIsParent = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TOrvFormQV::SetFormStyle(TFormStyle Value)
{
    if (Value == FormStyle())
        return;
    if (FOwnerForm != nullptr && (Value == fsMDIChild || Value == fsMDIForm))
        throw EOrvInternalError(u"Internal Error: An owned form can not be a main or MDI form.");
    if (Value == fsMDIChild && FTaskBarButton)
        throw EOrvInternalError(u"Internal Error: An MDI child form can not have a taskbar button.");
    // The change runs between undocking and a fresh look at the dock state, so a child that stops
    // being one gets its bars back first.
    Redock([&] { TOrvForm::SetFormStyle(Value); });
}

void TOrvFormQV::SetMenu(TMainMenu* Value)
{
    TOrvForm::SetMenu(Value);
    NoOwnerDrawTopLevelItems(Value);
}

void TOrvFormQV::SetTaskBarButton(bool Value)
{
    if (Value == FTaskBarButton)
        return;
    if (Value && (FormStyle() == fsMDIChild || FOwnerForm != nullptr))
        throw EOrvGeneralError(WideLoadResString(&SNoTaskBarButton));
    FTaskBarButton = Value;
    // The list is brought up to date before the window is recreated. Leaving it may also close a
    // hidden main form.
    if (Value)
        TaskBarList().push_back(this);
    else
        LeaveTaskBarList(this);
    if (HandleAllocated() && (ComponentState() & csDestroying) == 0)
        RecreateWnd();
}

// The button decides first and leaves the window without an owner; otherwise the owner form,
// unless this is an MDI child, becomes the window's parent; the remaining forms keep what the base
// class chose.
void TOrvFormQV::CreateParams(TCreateParams& Params)
{
    TOrvForm::CreateParams(Params);
    if (FTaskBarButton) {
        // A window of its own on the task bar: no owner.
        Params.ExStyle |= WS_EX_APPWINDOW;
        Params.WndParent = nullptr;
    } else if (FOwnerForm != nullptr && FormStyle() != fsMDIChild) {
        Params.WndParent = FOwnerForm->Handle();
        if (FOwnerFormIsParent)
            Params.Style |= WS_CHILD | WS_POPUP;
    }
}

void TOrvFormQV::DoClose(TCloseAction& Action)
{
    // The base class goes first, so a close that was refused there arrives as caNone and is not
    // turned into hiding.
    TOrvForm::DoClose(Action);
    if (FormStyle() == fsMDIChild) {
        Action = caFree;
        return;
    }
    // Closing the main window while another window with its own button is
    // open only hides it; the program ends when that one closes.
    if (Action != caNone && Application()->MainForm() == this && FTaskBarButton && TaskBarList().size() >= 2) {
        // No further close action may follow, since the form is hidden here and must stay alive
        // until LeaveTaskBarList closes it.
        Action = caNone;
        GMainFormHidden = true;
        Hide();
    }
}

void TOrvFormQV::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvForm::Notification(AComponent, Operation);
    if (Operation == opRemove)
        ForgetWindow(AComponent);
}

// Called for each component whose removal is announced. One component may fill several roles, so
// the tests do not exclude each other.
void TOrvFormQV::ForgetWindow(TComponent* AComponent)
{
    if (AComponent == FMDIControlBar || AComponent == FMDIToolBar || AComponent == FMDIStatusBar) {
        // The bars go back before one of them goes: a docked child's bar must
        // not be freed with the main form's bar it lies on.
        if (FDocked)
            SetDocked(nullptr, false);
        if (FDockedChild != nullptr)
            FDockedChild->SetDocked(nullptr, false);
        if (AComponent == FMDIControlBar)
            FMDIControlBar = nullptr;
        if (AComponent == FMDIToolBar)
            FMDIToolBar = nullptr;
        if (AComponent == FMDIStatusBar)
            FMDIStatusBar = nullptr;
    }
    // A window freed during the modal run must not be enabled when the run ends.
    std::erase(FDisabledForms, AComponent);
    if (AComponent == FSavedActiveForm)
        FSavedActiveForm = nullptr;
    if (AComponent == FOwnerForm) {
        FOwnerForm = nullptr;
        // The window was made with the vanished owner as its parent, so it is recreated without
        // one, unless this form is itself being destroyed.
        if (HandleAllocated() && (ComponentState() & csDestroying) == 0)
            RecreateWnd();
    }
}

// Makes the form modal without a loop of its own: it returns once the form is shown, and the
// caller handles events until it calls StopModal. The form must be hidden and enabled at the
// start.
void TOrvFormQV::StartModal()
{
    CheckNotMainOrMDIForm();
    if (Visible())
        throw EInvalidOperation(u"Cannot make a visible window modal");
    if (!Enabled())
        throw EOrvGeneralError(WideLoadResString(&SCannotMakeDisabledModal));
    if (FOwnerForm != nullptr) {
        // Remembered because the owner may already be disabled, by an outer modal run for
        // instance, and must then stay so afterwards.
        FOwnerWasEnabled = FOwnerForm->Enabled();
        FOwnerForm->SetEnabled(false);
    } else {
        FSavedActiveForm = Screen()->ActiveForm();
        if (FSavedActiveForm != nullptr)
            FSavedActiveForm->FreeNotification(this);
        for (int I = 0; I < Screen()->FormCount(); ++I) {
            TCustomForm* Form = Screen()->Forms(I);
            // Only windows that are enabled now are noted. When a second run starts over a first,
            // the windows disabled by the first are passed over and stay disabled when the second
            // ends. MDI children are left out because they lie in the main window.
            if (Form == this || Form->FormStyle() == fsMDIChild || !Form->Showing() || !Form->Enabled())
                continue;
            Form->FreeNotification(this);
            FDisabledForms.push_back(Form);
        }
        for (TCustomForm* Form : FDisabledForms)
            Form->SetEnabled(false);
    }
    // Set before Show, so that StopModal in the handler below finds a run to undo if showing
    // fails.
    FFormState |= fsModal;
    try {
        Show();
    } catch (...) {
        StopModal();
        throw;
    }
}

void TOrvFormQV::StopModal()
{
    CheckNotMainOrMDIForm();
    // If another window is active by now, the focus is left there instead of being pulled back.
    if (!Active())
        FSavedActiveForm = nullptr;
    Hide();
    // Only a modal run has anything to give back.
    if ((FFormState & fsModal) == 0)
        return;
    FFormState &= ~fsModal;
    if (FOwnerForm != nullptr) {
        // An owned run gives back its owner alone, as it never filled the list of disabled forms
        // or the saved active form.
        FOwnerForm->SetEnabled(FOwnerWasEnabled);
        if (FOwnerForm->CanFocus())
            FOwnerForm->SetFocus();
        return;
    }
    // Moved out before any window is enabled; the clear is needed because a moved-from vector has
    // no promised content.
    const std::vector<TCustomForm*> Disabled = std::move(FDisabledForms);
    FDisabledForms.clear();
    for (TCustomForm* Form : Disabled)
        Form->SetEnabled(true);
    // The saved form is taken out of the field before it gets the focus, so the next run does not
    // start with an old pointer.
    if (TCustomForm* Saved = std::exchange(FSavedActiveForm, nullptr); Saved != nullptr && Saved->CanFocus())
        Saved->SetFocus();
}

// ---- MDI bar docking ----

void TOrvFormQV::BeginClientUpdate()
{
    // Drawing waits for the event loop anyway, so nothing is painted half
    // rearranged; the bracket only makes the final redraw happen once.
    ++GClientUpdates;
}

void TOrvFormQV::EndClientUpdate()
{
    // An end without a begin is ignored. In a nested pair the count goes from 2 to 1 without a
    // redraw, and only the step to 0 goes on.
    if (GClientUpdates == 0 || --GClientUpdates > 0)
        return;
    TCustomForm* Main = Application()->MainForm();
    // A main form that has no window or is being destroyed has nothing to redraw.
    if (Main == nullptr || !Main->HandleAllocated() || (Main->ComponentState() & csDestroying) != 0)
        return;
    if (Main->ClientHandle() != nullptr)
        WidgetSet().Invalidate(Main->ClientHandle());
    Main->Invalidate();
}

// Undocking works on the current bar fields, so it must come before Change replaces them;
// otherwise the old bar would stay in the main form. Afterwards the dock state is worked out anew
// rather than restored, as the change may have altered its conditions.
template <class TChange>
void TOrvFormQV::Redock(TChange Change)
{
    const bool Docked = FDocked;
    if (Docked)
        SetDocked(nullptr, false);
    Change();
    if (FormStyle() == fsMDIChild)
        MDIChild_UpdateMdiDockState();
}

void TOrvFormQV::SetMDIControlBar(TWinControl* Value)
{
    Redock([&] {
        // The notification lets ForgetWindow clear the field when the bar is freed elsewhere.
        FMDIControlBar = Value;
        if (Value != nullptr)
            Value->FreeNotification(this);
    });
}

void TOrvFormQV::SetMDIToolBar(TWinControl* Value)
{
    Redock([&] {
        FMDIToolBar = Value;
        if (Value != nullptr)
            Value->FreeNotification(this);
    });
}

void TOrvFormQV::SetMDIStatusBar(TCustomStatusBar* Value)
{
    Redock([&] {
        FMDIStatusBar = Value;
        if (Value != nullptr)
            Value->FreeNotification(this);
    });
}

void TOrvFormQV::Loaded()
{
    TOrvForm::Loaded();
    // Dock updates are ignored while the form is loading, so one is made up for here with an empty
    // change.
    if (FormStyle() == fsMDIChild)
        Redock([] {});
}

void TOrvFormQV::ClickedWhileDisabled()
{
    // Read first, because bringing the dialog forward may itself activate the program.
    const bool WasActive = WidgetSet().IsApplicationActive();
    // A dialog owned by this form is preferred, and then any modal dialog. Only the first case
    // beeps, and neither flashes when the click merely brought the user back from another program.
    if (TCustomForm* Dialog = ModalDialogOf(this)) {
        WidgetSet().BringToFront(Dialog->Handle());
        if (WasActive) {
            WidgetSet().Beep();
            FlashDialog(Dialog);
        }
    } else if (TCustomForm* AppDialog = ModalDialogOf(nullptr)) {
        WidgetSet().BringToFront(AppDialog->Handle());
        if (WasActive)
            FlashDialog(AppDialog);
    }
}

void TOrvFormQV::Dispatch(TMessage& Message)
{
    // A disabled window gets no mouse messages of its own; the click shows only in the cursor
    // message, with the error hit code and the button press in its two halves.
    if (Message.Msg == WM_SETCURSOR && Message.LParamLo() == HTERROR && Message.LParamHi() == WM_LBUTTONDOWN &&
        !Enabled()) {
        ClickedWhileDisabled();
        return;
    }
    if (Message.Msg == BringToFrontMessage()) {
        // Several windows may each have posted this message. The first one takes the whole list
        // and the later ones find it empty.
        const std::vector<TOrvFormQV*> Listed = std::exchange(BringToFrontList(), {});
        // Raised from last to first, so the window listed first ends on top of the others, and the
        // dialog is then put over them all.
        for (auto It = Listed.rbegin(); It != Listed.rend(); ++It)
            if ((*It)->HandleAllocated())
                WidgetSet().BringToFront((*It)->Handle());
        if (TCustomForm* Dialog = FormOfWindow(reinterpret_cast<HWND>(Message.WParam)))
            WidgetSet().BringToFront(Dialog->Handle());
        return;
    }
    TOrvForm::Dispatch(Message);
    // Only activation is looked at after the dispatch: other messages (a
    // close that frees the form) may have ended this form's life.
    if ((Message.Msg == WM_ACTIVATEAPP || Message.Msg == WM_ACTIVATE) && Message.WParam != 0 && FTaskBarButton &&
        Visible() && !Enabled()) {
        if (TCustomForm* Dialog = ModalDialogOf(nullptr)) {
            if (Message.Msg == WM_ACTIVATE) {
                // The window itself cannot be used: the dialog takes its place.
                WidgetSet().BringToFront(Dialog->Handle());
            } else {
                // Each window is listed once, however often the activation repeats before the
                // message is handled.
                if (std::find(BringToFrontList().begin(), BringToFrontList().end(), this) == BringToFrontList().end())
                    BringToFrontList().push_back(this);
                // Posted rather than sent, so the windows are reordered after the current
                // activation has finished.
                PostMessageW(Handle(), BringToFrontMessage(), reinterpret_cast<WPARAM>(Dialog->Handle()), 0);
            }
        }
    }
    if (Message.Msg == CM_MENUCHANGED)
        NoOwnerDrawTopLevelItems(Menu());
    // Maximising and restoring reach the form as a resize.
    if (Message.Msg == WM_SIZE && FormStyle() == fsMDIChild)
        MDIChild_UpdateMdiDockState();
}

// Both the child that loses activation and the one that gains it receive this message, so each can
// settle its own bars.
void TOrvFormQV::WMMDIActivate(TMessage& Message)
{
    TOrvForm::WMMDIActivate(Message);
    if (FormStyle() == fsMDIChild)
        MDIChild_UpdateMdiDockState();
}

void TOrvFormQV::MDIChild_UpdateMdiDockState()
{
    if (FormStyle() != fsMDIChild)
        throw EOrvInternalError(u"Internal Error: MDIChild_UpdateMdiDockState can only be called from MDI child forms.");
    // While loading, the bars may not be set yet; during destruction the destructor undocks.
    if ((ComponentState() & (csLoading | csDestroying)) != 0)
        return;
    auto* Main = dynamic_cast<TOrvFormQV*>(Application()->MainForm());
    // Docking needs a main form of this class, a window, and this child being both active and
    // maximised. When one of these fails, the bars go home.
    const bool Dock = Main != nullptr && HandleAllocated() && Main->ActiveMDIChild() == this &&
                      WidgetSet().GetWindowState(Handle()) == static_cast<int>(wsMaximized);
    SetDocked(Main, Dock);
}

void TOrvFormQV::SetDocked(TOrvFormQV* Main, bool Dock)
{
    // Moving bars can cause resizes that lead back here; the second test stops such a call in the
    // middle of a change.
    if (Dock == FDocked || FChangingDock)
        return;
    // Undocking goes back to the form that was docked into, so callers may pass null even when the
    // application's main form has changed or gone.
    if (!Dock)
        Main = FDockedInto;
    BeginClientUpdate();
    FChangingDock = true;
    try {
        if (Main != nullptr) {
            DockToolBar(Main, Dock);
            DockStatusBar(Main, Dock);
        }
        // Recorded after the bars have moved, so an exception on the way leaves the old state in
        // place.
        FDocked = Dock;
        FDockedInto = Dock ? Main : nullptr;
        if (Main != nullptr)
            Main->FDockedChild = Dock ? this : nullptr;
    } catch (...) {
        FChangingDock = false;
        EndClientUpdate();
        throw;
    }
    FChangingDock = false;
    EndClientUpdate();
}

void TOrvFormQV::DockToolBar(TOrvFormQV* Main, bool Dock)
{
    // The tool bar moves only if both forms have a tool bar and a control bar; the status bars are
    // handled apart from this.
    if (FMDIToolBar == nullptr || FMDIControlBar == nullptr || Main->FMDIToolBar == nullptr ||
        Main->FMDIControlBar == nullptr)
        return;
    // Hidden during the move so that it is not seen in a half-changed place.
    FMDIToolBar->Hide();
    if (Dock) {
        FMDIToolBar->SetParent(Main->FMDIControlBar);
        // Just right of the main tool bar's left edge: the control bar puts
        // it in the main tool bar's row, after it.
        FMDIToolBar->SetLeft(Main->FMDIToolBar->Left() + 1);
    } else {
        FMDIToolBar->SetParent(FMDIControlBar);
        FMDIToolBar->SetLeft(0);
    }
    FMDIControlBar->SetTop(0);
    FMDIToolBar->Show();
}

void TOrvFormQV::DockStatusBar(TOrvFormQV* Main, bool Dock)
{
    TCustomStatusBar* Bar = FMDIStatusBar;
    TCustomStatusBar* MainBar = Main->FMDIStatusBar;
    if (Bar == nullptr || MainBar == nullptr)
        return;
    if (Dock) {
        // Kept for the way back, because the docked bar loses its bounds, alignment and grip
        // below.
        FSavedStatusBounds = Bar->BoundsRect();
        FSavedStatusAlign = Bar->Align();
        FSavedSizeGrip = Bar->SizeGrip();
        Bar->SetSizeGrip(false);
        // An aligned bar would be laid out by its new parent, which would override the bounds set
        // next.
        Bar->SetAlign(alNone);
        Bar->SetParent(MainBar);
        // With a first main panel of 100 and child panels of 60 and 40, the docked bar starts at
        // 102 and is 98 wide, so it ends at 200. The 2 pixels left free hold the separators.
        Bar->SetBounds(FirstPanelWidth(MainBar) + 2, 0, TotalPanelWidth(Bar) - 2, MainBar->Height());
        // SetDocked records this only at the end, but the replaced window procedure already needs
        // it when the parts are updated below.
        Main->FDockedChild = this;
        Main->FSavedStatusBarWndProc = MainBar->WindowProc;
        MainBar->WindowProc = [Main](TMessage& Message) { Main->DockedStatusBarWndProc(Message); };
    } else {
        // The main bar's own procedure is back before its parts are updated, so they are no longer
        // shifted.
        MainBar->WindowProc = std::move(Main->FSavedStatusBarWndProc);
        Main->FSavedStatusBarWndProc = nullptr;
        Bar->SetParent(this);
        // The bounds kept at docking are those of the maximised window: the
        // alignment, set afterwards, places the bar in the window as it is now.
        Bar->SetBounds(FSavedStatusBounds.Left, FSavedStatusBounds.Top, FSavedStatusBounds.Width(),
                       FSavedStatusBounds.Height());
        Bar->SetAlign(FSavedStatusAlign);
        Bar->SetSizeGrip(FSavedSizeGrip);
    }
    MainBar->UpdateParts();
}

// Stands in for the main bar's window procedure while a child is docked. It makes room for the
// docked bar by moving the parts, and passes the other messages on unchanged.
void TOrvFormQV::DockedStatusBarWndProc(TMessage& Message)
{
    TCustomStatusBar* ChildBar = FDockedChild != nullptr ? FDockedChild->FMDIStatusBar : nullptr;
    if (Message.Msg == SB_SETPARTS && ChildBar != nullptr) {
        const auto* Edges = reinterpret_cast<const int*>(Message.LParam);
        // Copied because the array belongs to the sender; WParam is its length and each entry the
        // right edge of a part.
        std::vector<int> Moved(Edges, Edges + Message.WParam);
        // An edge of -1 means up to the bar's right end and must stay as it is. With a docked
        // width of 100, the edges 100, 250 and -1 become 200, 350 and -1.
        for (int& Edge : Moved)
            if (Edge != -1)
                Edge += TotalPanelWidth(ChildBar);
        TMessage Shifted = Message;
        Shifted.LParam = reinterpret_cast<LPARAM>(Moved.data());
        FSavedStatusBarWndProc(Shifted);
        Message.Result = Shifted.Result;
        return;
    }
    // The main bar paints first, so the separators lie on top of its drawing.
    FSavedStatusBarWndProc(Message);
    if (Message.Msg == WM_PAINT && ChildBar != nullptr)
        PaintDockedStatusBarEdges();
}

// Separators around the docked bar, which lies over the end of the first panel.
void TOrvFormQV::PaintDockedStatusBarEdges()
{
    TCustomStatusBar* MainBar = FMDIStatusBar;
    TCustomStatusBar* ChildBar = FDockedChild->FMDIStatusBar;
    const HDC DC = WidgetSet().BeginPaint(MainBar->Handle());
    if (DC == nullptr)
        return;
    TControlCanvas Canvas(MainBar);
    Canvas.SetHandle(DC);
    const int First = FirstPanelWidth(MainBar);
    const int Bottom = MainBar->Height();
    const auto Line = [&](int X, TColor Color) {
        Canvas.Pen()->SetColor(Color);
        Canvas.MoveTo(X, 2);
        Canvas.LineTo(X, Bottom);
    };
    // With a first panel of 100 and a docked width of 100, the lines fall on 100, 101 and 102 at
    // the left and on 200 at the right, just past the docked bar's last pixel.
    Line(First, ChildBar->Color());
    Line(First + 1, MainBar->Color());
    Line(First + 2, clBtnHighlight);
    Line(First + TotalPanelWidth(ChildBar), clBtnShadow);
    // The canvas lets go of the device context before EndPaint gives it back.
    Canvas.SetHandle(nullptr);
    WidgetSet().EndPaint(MainBar->Handle(), DC);
}

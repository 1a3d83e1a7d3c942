// The suite's base form, between the Unicode form and the translatable form.
//
// A form owned by another form (OwnerForm); a form with its own task-bar
// button (the main windows and the independent tool windows), listed so that
// CloseAllNonModalFormsExcept can reach them and so that closing the main
// window while another such window is open only hides it, until that one
// closes too; the caller's variable that holds the form (FormRef), cleared
// when the form goes; and the modal mode without a nested message loop:
// StartModal disables what a modal dialog disables and shows the form, then
// returns at once, so the caller goes on working (a long loop that steps a
// progress window, say); StopModal undoes it. An MDI child is freed when it
// is closed.
//
// While an MDI child is maximised it has no room of its own for bars, so its
// MDI tool bar moves into the main form's control bar and its MDI status bar
// onto the main form's status bar, beside the first panel, the main bar's
// other panels moving right to make room; both go back when the child is
// restored, deactivated or freed.
//
// A click on a window that a modal dialog disabled activates that dialog and
// flashes it, so the user sees what waits for an answer; when the user comes
// back to the program, its windows with their own button that the dialog
// disabled come to the front with the dialog over them (the registered
// message "Orv.BringToFront" carries the dialog's window).
//
// Invariant: between StartModal and StopModal the form carries the modal
// mark (fsModal) and holds the windows it disabled, so StopModal enables
// exactly those again; a form among them that is freed meanwhile is dropped.
// A docked child's bars are parented into its main form's bars exactly while
// FDocked is set, and that main form (FDockedInto) records the child.
#pragma once

#include "OrvForms.h"

#include <memory>
#include <vector>

class TCustomStatusBar;

class TOrvFormQV : public TOrvForm {
public:
    // An empty form: TOrvFormQV itself has no form resource.
    explicit TOrvFormQV(TComponent* AOwner) : TOrvForm(AOwner) {}
    ~TOrvFormQV() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The form whose window owns this form's window (nullptr: none). Refused
    // for the main form and MDI forms ("Internal Error: This operation is not
    // valid for a main or MDI form.") and for a form with its own task-bar
    // button; freeing the owner clears it.
    TCustomForm* OwnerForm() const { return FOwnerForm; }
    void SetOwnerForm(TCustomForm* Value);

    // A contained form: its window sits inside the owner form's window rather
    // than over it. Refused as OwnerForm is.
    bool OwnerForm_IsParent() const { return FOwnerFormIsParent; }
    void SetOwnerForm_IsParent(bool Value);

    // An owned or contained form cannot become an MDI form or child ("Internal
    // Error: An owned form can not be a main or MDI form."), nor a form with
    // its own button an MDI child ("Internal Error: An MDI child form can not
    // have a taskbar button.").
    void SetFormStyle(TFormStyle Value);

    // The form's menu bar. Its top-level items are plain text items that
    // carry their captions, set again whenever the menu changes.
    void SetMenu(TMainMenu* Value);

    // The bars that move while an MDI child is maximised: on the child its
    // tool bar, the control bar that holds it and its status bar; on the main
    // form the control bar and tool bar the child's tool bar joins and the
    // status bar the child's status bar lies on.
    TWinControl* MDIControlBar() const { return FMDIControlBar; }
    void SetMDIControlBar(TWinControl* Value);
    TWinControl* MDIToolBar() const { return FMDIToolBar; }
    void SetMDIToolBar(TWinControl* Value);
    TCustomStatusBar* MDIStatusBar() const { return FMDIStatusBar; }
    void SetMDIStatusBar(TCustomStatusBar* Value);
    // Docks the bars when this child is the main form's active child and
    // maximised, else undocks them. Raises EOrvInternalError for a form that
    // is not an MDI child.
    void MDIChild_UpdateMdiDockState();
    bool MDIDocked() const { return FDocked; }

    // Brackets a rearrangement of MDI children; the last EndClientUpdate of
    // nested calls redraws the main form's MDI client and the main form once.
    static void BeginClientUpdate();
    static void EndClientUpdate();

    // Whether the form has its own task-bar button (a top-level window of its
    // own). An MDI child or an owned form raises EOrvGeneralError "A MDI child
    // or a contained form can not have its own task bar button.".
    bool TaskBarButton() const { return FTaskBarButton; }
    void SetTaskBarButton(bool Value);

    // The caller's variable that holds this form; set to nullptr when the form goes.
    void SetFormRef(TCustomForm** Value) { FFormRef = Value; }

    // Shows the form modally and returns at once. Raises EOrvInternalError
    // for the main form or an MDI form, EInvalidOperation "Cannot make a
    // visible window modal" for a visible form and EOrvGeneralError "Cannot
    // make a disabled window modal" for a disabled one. With an owner form
    // only the owner is disabled, else every other visible top-level form.
    void StartModal();
    // Hides the form, enables again what StartModal disabled and activates
    // the owner form, or the form that was active when StartModal ran unless
    // another form became active meanwhile.
    void StopModal();

protected:
    void CreateParams(TCreateParams& Params) override;
    void DoClose(TCloseAction& Action) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    void WMMDIActivate(TMessage& Message) override;

private:
    void SetDocked(TOrvFormQV* Main, bool Dock);
    void DockToolBar(TOrvFormQV* Main, bool Dock);
    void DockStatusBar(TOrvFormQV* Main, bool Dock);
    // The window procedure of the main form's status bar while a child's bar
    // lies on it: the panels after the first make room for the child's bar.
    void DockedStatusBarWndProc(TMessage& Message);
    void PaintDockedStatusBarEdges();
    // Undocks, runs Change (a bar or the style changing) and docks again.
    template <class TChange>
    void Redock(TChange Change);
    // The refusal of operations that a main or MDI form cannot take.
    void CheckNotMainOrMDIForm() const;
    // A click on this form's window while a modal dialog disables it.
    void ClickedWhileDisabled();
    void ForgetWindow(TComponent* AComponent);

    TCustomForm* FOwnerForm = nullptr;
    TCustomForm** FFormRef = nullptr;
    bool FTaskBarButton = false;
    bool FOwnerFormIsParent = false;
    TWinControl* FMDIControlBar = nullptr;
    TWinControl* FMDIToolBar = nullptr;
    TCustomStatusBar* FMDIStatusBar = nullptr;
    bool FDocked = false;
    // Set while the bars move: the resizes that moving them causes (a bar
    // that grows to show a wrapped band) start no second move.
    bool FChangingDock = false;
    TOrvFormQV* FDockedInto = nullptr;
    TRect FSavedStatusBounds;
    TAlign FSavedStatusAlign = alNone;
    bool FSavedSizeGrip = false;
    // On a main form: the child whose bars are docked into this form's, and
    // its status bar's own window procedure, replaced meanwhile.
    TOrvFormQV* FDockedChild = nullptr;
    TWindowProcedure FSavedStatusBarWndProc;
    bool FOwnerWasEnabled = true;
    TCustomForm* FSavedActiveForm = nullptr;
    std::vector<TCustomForm*> FDisabledForms;
};

// The forms with their own task-bar button, in the order they got it.
const std::vector<TOrvFormQV*>& TaskBarButtonForms();
// Closes every form with its own task-bar button except Form, from the last
// listed to the first, or frees them when FreeThem.
void CloseAllNonModalFormsExcept(TCustomForm* Form, bool FreeThem);

// Makes a TFormClass owned by the application, shows it modally and frees it
// (also when showing fails); the modal result.
template <class TFormClass>
int ShowModalAndFree()
{
    std::unique_ptr<TFormClass> Form(new TFormClass(Application()));
    return Form->ShowModal();
}

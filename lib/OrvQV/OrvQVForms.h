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
// Invariant: between StartModal and StopModal the form carries the modal
// mark (fsModal) and holds the windows it disabled, so StopModal enables
// exactly those again; a form among them that is freed meanwhile is dropped.
#pragma once

#include "OrvForms.h"

#include <vector>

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

private:
    // The refusal of operations that a main or MDI form cannot take.
    void CheckNotMainOrMDIForm() const;
    void ForgetWindow(TComponent* AComponent);

    TCustomForm* FOwnerForm = nullptr;
    TCustomForm** FFormRef = nullptr;
    bool FTaskBarButton = false;
    bool FOwnerWasEnabled = true;
    TCustomForm* FSavedActiveForm = nullptr;
    std::vector<TCustomForm*> FDisabledForms;
};

// The forms with their own task-bar button, in the order they got it.
const std::vector<TOrvFormQV*>& TaskBarButtonForms();
// Closes every form with its own task-bar button except Form, from the last
// listed to the first, or frees them when FreeThem.
void CloseAllNonModalFormsExcept(TCustomForm* Form, bool FreeThem);

#include "OrvQVForms.h"

#include "OrvSysUtils.h"

#include <algorithm>
#include <utility>

TOrvFormQV::~TOrvFormQV()
{
    // A form freed in the middle of its modal run (an operation that ended
    // with an exception) must not leave the other windows disabled.
    if ((FFormState & fsModal) == 0)
        return;
    if (FOwnerForm != nullptr)
        FOwnerForm->SetEnabled(FOwnerWasEnabled);
    for (TCustomForm* Form : FDisabledForms)
        Form->SetEnabled(true);
}

const TClassInfo& TOrvFormQV::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvFormQV>(u"TOrvFormQV", &TOrvForm::StaticClassInfo()).Build();
    return Info;
}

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
    if (FOwnerForm != nullptr)
        FOwnerForm->RemoveFreeNotification(this);
    FOwnerForm = Value;
    if (FOwnerForm != nullptr)
        FOwnerForm->FreeNotification(this);
    if (HandleAllocated())
        RecreateWnd();
}

void TOrvFormQV::CreateParams(TCreateParams& Params)
{
    TOrvForm::CreateParams(Params);
    if (FOwnerForm != nullptr && FormStyle() != fsMDIChild)
        Params.WndParent = FOwnerForm->Handle();
}

void TOrvFormQV::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvForm::Notification(AComponent, Operation);
    if (Operation == opRemove)
        ForgetWindow(AComponent);
}

void TOrvFormQV::ForgetWindow(TComponent* AComponent)
{
    std::erase(FDisabledForms, AComponent);
    if (AComponent == FSavedActiveForm)
        FSavedActiveForm = nullptr;
    if (AComponent == FOwnerForm) {
        FOwnerForm = nullptr;
        if (HandleAllocated() && (ComponentState() & csDestroying) == 0)
            RecreateWnd();
    }
}

void TOrvFormQV::StartModal()
{
    CheckNotMainOrMDIForm();
    if (Visible())
        throw EInvalidOperation(u"Cannot make a visible window modal");
    if (!Enabled())
        throw EOrvGeneralError(u"Cannot make a disabled window modal");
    if (FOwnerForm != nullptr) {
        FOwnerWasEnabled = FOwnerForm->Enabled();
        FOwnerForm->SetEnabled(false);
    } else {
        FSavedActiveForm = Screen()->ActiveForm();
        if (FSavedActiveForm != nullptr)
            FSavedActiveForm->FreeNotification(this);
        for (int I = 0; I < Screen()->FormCount(); ++I) {
            TCustomForm* Form = Screen()->Forms(I);
            if (Form == this || Form->FormStyle() == fsMDIChild || !Form->Showing() || !Form->Enabled())
                continue;
            Form->FreeNotification(this);
            FDisabledForms.push_back(Form);
        }
        for (TCustomForm* Form : FDisabledForms)
            Form->SetEnabled(false);
    }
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
    if (!Active())
        FSavedActiveForm = nullptr;
    Hide();
    // Only a modal run has anything to give back.
    if ((FFormState & fsModal) == 0)
        return;
    FFormState &= ~fsModal;
    if (FOwnerForm != nullptr) {
        FOwnerForm->SetEnabled(FOwnerWasEnabled);
        if (FOwnerForm->CanFocus())
            FOwnerForm->SetFocus();
        return;
    }
    const std::vector<TCustomForm*> Disabled = std::move(FDisabledForms);
    FDisabledForms.clear();
    for (TCustomForm* Form : Disabled)
        Form->SetEnabled(true);
    if (TCustomForm* Saved = std::exchange(FSavedActiveForm, nullptr); Saved != nullptr && Saved->CanFocus())
        Saved->SetFocus();
}

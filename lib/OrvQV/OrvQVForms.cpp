#include "OrvQVForms.h"

#include "OrvSysUtils.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<TOrvFormQV*>& TaskBarList()
{
    static std::vector<TOrvFormQV*> list;
    return list;
}

// The main window hid instead of closing while other windows with their own
// button were open; it closes when the last of them goes.
bool GMainFormHidden = false;

void LeaveTaskBarList(TOrvFormQV* Form)
{
    auto& list = TaskBarList();
    if (std::erase(list, Form) == 0)
        return;
    TCustomForm* mainForm = Application()->MainForm();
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
    if (FFormRef != nullptr && *FFormRef == this)
        *FFormRef = nullptr;
    LeaveTaskBarList(this);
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
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFormQV>(u"TOrvFormQV", &TOrvForm::StaticClassInfo())
            .Property(u"TaskBarButton", TypeInfoBoolean(), &TOrvFormQV::TaskBarButton, &TOrvFormQV::SetTaskBarButton)
            .Default(0)
            .Build();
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
    if (FTaskBarButton)
        throw EOrvInternalError(u"Internal Error: This operation is not valid for a form with a TaskBar button.");
    if (FOwnerForm != nullptr)
        FOwnerForm->RemoveFreeNotification(this);
    FOwnerForm = Value;
    if (FOwnerForm != nullptr)
        FOwnerForm->FreeNotification(this);
    if (HandleAllocated())
        RecreateWnd();
}

void TOrvFormQV::SetTaskBarButton(bool Value)
{
    if (Value == FTaskBarButton)
        return;
    if (Value && (FormStyle() == fsMDIChild || FOwnerForm != nullptr))
        throw EOrvGeneralError(u"A MDI child or a contained form can not have its own task bar button.");
    FTaskBarButton = Value;
    if (Value)
        TaskBarList().push_back(this);
    else
        LeaveTaskBarList(this);
    if (HandleAllocated() && (ComponentState() & csDestroying) == 0)
        RecreateWnd();
}

void TOrvFormQV::CreateParams(TCreateParams& Params)
{
    TOrvForm::CreateParams(Params);
    if (FTaskBarButton) {
        // A window of its own on the task bar: no owner.
        Params.ExStyle |= WS_EX_APPWINDOW;
        Params.WndParent = nullptr;
    } else if (FOwnerForm != nullptr && FormStyle() != fsMDIChild) {
        Params.WndParent = FOwnerForm->Handle();
    }
}

void TOrvFormQV::DoClose(TCloseAction& Action)
{
    TOrvForm::DoClose(Action);
    if (FormStyle() == fsMDIChild) {
        Action = caFree;
        return;
    }
    // Closing the main window while another window with its own button is
    // open only hides it; the program ends when that one closes.
    if (Action != caNone && Application()->MainForm() == this && FTaskBarButton && TaskBarList().size() >= 2) {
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

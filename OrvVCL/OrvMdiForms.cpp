/*
 * Loads the two MDI window bases and opens child windows through a variable of the caller. Each
 * public constructor delegates to the deferred one, which registers the control classes, and then
 * loads the form; a descendant can start from the deferred one and load its own chain instead. The
 * variable decides the path in ShowOrvMdiChildForm: null leads to creation, a set one to showing
 * the same window again.
 */
#include "OrvMdiForms.h"

#include "ComCtrls.h"
#include "OrvQVUtils.h"

namespace {

// The initialiser of a function static runs once, however many forms are made. The constructors
// call this before a form is loaded, because loading creates the controls by their class names.
void RegisterMdiFormClasses()
{
    static const bool Registered =
        (RegisterOrvCommonControlClasses(), RegisterOrvExtControlClasses(), RegisterComCtrlClasses(), true);
    (void)Registered;
}

} // namespace

// ---- TOrvMdiMainForm ----

TOrvMdiMainForm::TOrvMdiMainForm(TComponent* AOwner) : TOrvMdiMainForm(AOwner, TDeferLoad{})
{
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

TOrvMdiMainForm::TOrvMdiMainForm(TComponent* AOwner, TDeferLoad) : TOrvVynForm(AOwner)
{
    RegisterMdiFormClasses();
}

const TClassInfo& TOrvMdiMainForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMdiMainForm>(u"TOrvMdiMainForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"StatusBar", &TOrvMdiMainForm::StatusBar)
            .Field(u"ControlBar", &TOrvMdiMainForm::ControlBar)
            .Field(u"ToolBar", &TOrvMdiMainForm::ToolBar)
            .Build();
    return Info;
}

// ---- TOrvMdiChildForm ----

TOrvMdiChildForm::TOrvMdiChildForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner, TDeferLoad{})
{
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

TOrvMdiChildForm::TOrvMdiChildForm(TComponent* AOwner, TDeferLoad) : TOrvVynForm(AOwner)
{
    RegisterMdiFormClasses();
}

const TClassInfo& TOrvMdiChildForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMdiChildForm>(u"TOrvMdiChildForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ChildControlBar", &TOrvMdiChildForm::ChildControlBar)
            .Field(u"ChildToolBar", &TOrvMdiChildForm::ChildToolBar)
            .Field(u"ChildStatusBar", &TOrvMdiChildForm::ChildStatusBar)
            .Build();
    return Info;
}

// ---- showing children ----

void ShowExistingOrvMdiChildForm(TCustomForm* Form)
{
    // Restoring comes before the border icon test, so a minimised form without icons ends
    // maximised, not normal.
    if (Form->WindowState() == wsMinimized)
        Form->SetWindowState(wsNormal);
    // Without border icons the user could not enlarge it again.
    if (Form->BorderIcons() == 0)
        Form->SetWindowState(wsMaximized);
    Form->Show();
}

bool ShowOrvMdiChildForm(TCustomForm*& FormVariable, const std::function<TOrvFormQV*(TComponent* Owner)>& CreateForm)
{
    bool created = false;
    TOrvFormQV::BeginClientUpdate();
    // Keeps the update calls paired when CreateForm throws. The variable is then still null, so
    // the next call tries again.
    try {
        if (FormVariable != nullptr) {
            TCustomForm* main = Application()->MainForm();
            if (main == nullptr || main->ActiveMDIChild() != FormVariable)
                ShowExistingOrvMdiChildForm(FormVariable);
        } else {
            THourGlass hourglass;
            TOrvFormQV* form = CreateForm(Application());
            FormVariable = form;
            // The window keeps the variable's address, so the variable must live at least as long
            // as the window.
            form->SetFormRef(&FormVariable);
            created = true;
        }
    } catch (...) {
        TOrvFormQV::EndClientUpdate();
        throw;
    }
    TOrvFormQV::EndClientUpdate();
    Application()->ProcessMessages();
    return created;
}

// The bases of the main program's windows: the MDI main form, with a status
// bar, and a control bar holding a tool bar; and the MDI child, maximised,
// whose tool bar and status bar join the main form's while it is maximised
// (the docking itself is TOrvFormQV's). ShowOrvMdiChildForm shows a child
// window or creates it on first use.
//
// Invariant: a variable handed to ShowOrvMdiChildForm holds the window it
// created until that window is freed, and nullptr afterwards, so calling it
// again never reaches a freed window.
#pragma once

#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvVynForms.h"

#include <functional>

class TToolBar;

class TOrvMdiMainForm : public TOrvVynForm {
public:
    explicit TOrvMdiMainForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvStatusBar* StatusBar = nullptr;
    TOrvControlBar* ControlBar = nullptr;
    TToolBar* ToolBar = nullptr;

protected:
    // For a descendant with a form resource of its own: it loads the whole
    // chain itself with ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo()).
    struct TDeferLoad {};
    TOrvMdiMainForm(TComponent* AOwner, TDeferLoad);
};

class TOrvMdiChildForm : public TOrvVynForm {
public:
    explicit TOrvMdiChildForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvControlBar* ChildControlBar = nullptr;
    TToolBar* ChildToolBar = nullptr;
    TOrvStatusBar* ChildStatusBar = nullptr;

protected:
    struct TDeferLoad {};
    TOrvMdiChildForm(TComponent* AOwner, TDeferLoad);
};

// Shows a form that exists: restored when minimised, then shown.
void ShowExistingOrvMdiChildForm(TCustomForm* Form);

// When FormVariable holds a window, shows it (unless it is already the
// active MDI child) and returns false. Otherwise makes one with CreateForm
// (owned by the application) under the hourglass, keeps it in FormVariable,
// which the window clears when it is freed, and returns true. Either way
// pending messages are processed afterwards, and the main form's MDI client
// is redrawn once.
bool ShowOrvMdiChildForm(TCustomForm*& FormVariable, const std::function<TOrvFormQV*(TComponent* Owner)>& CreateForm);

template <class TFormClass>
bool ShowOrvMdiChildForm(TCustomForm*& FormVariable)
{
    return ShowOrvMdiChildForm(FormVariable, [](TComponent* Owner) -> TOrvFormQV* { return new TFormClass(Owner); });
}

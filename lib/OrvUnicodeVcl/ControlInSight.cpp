/*
 * Looks up the parent chain for hidden controls, and hooks a control's window procedure to learn
 * when it is shown.
 */
#include "ControlInSight.h"

#include "Forms.h"
#include "Messages.h"

#include <utility>

bool VisibleWithinForm(const TControl* Control)
{
    for (; Control != nullptr && dynamic_cast<const TCustomForm*>(Control) == nullptr; Control = Control->Parent())
        if (!Control->Visible())
            return false;
    return true;
}

void WhenShown(TControl* Control, std::function<void()> Then)
{
    // Each call wraps the procedure found here, so several callbacks run in the order they were
    // added.
    TWindowProcedure Previous = Control->WindowProc;
    Control->WindowProc = [Previous, Then = std::move(Then)](TMessage& Message) {
        Previous(Message);
        if (Message.Msg == CM_VISIBLECHANGED && Message.WParam != 0)
            Then();
    };
}

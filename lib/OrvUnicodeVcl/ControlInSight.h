// Whether a control can be seen within its window: it and every parent up to
// its form are visible. A control on a page behind another is not; whether
// the form itself shows is left out, so a window not shown yet counts its
// front page as in sight.
#pragma once

#include <functional>

class TControl;

bool VisibleWithinForm(const TControl* Control);

// Calls Then each time Control is made visible (a page brought to the
// front), after the control has handled it: where what was left out of date
// while out of sight is brought up to date.
void WhenShown(TControl* Control, std::function<void()> Then);

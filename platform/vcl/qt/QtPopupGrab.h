// For the tests of windows with menus: the picture of the drop-down that is
// open now (a menu popped up or dropped from a menu bar), which no window
// handle of the class library names.
#pragma once

#include "WidgetSet.h"

// A new bitmap of the open drop-down (as GrabWindow makes one); nullptr
// when none is open.
HBITMAP GrabOpenPopup();
// Closes the open drop-down, as Escape would; nothing when none is open.
void CloseOpenPopup();

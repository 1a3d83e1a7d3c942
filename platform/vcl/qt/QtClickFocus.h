// Windows that a click gives no focus: a click on one leaves the focus where
// it is, as on the desktop, where a tool bar's button acts on the focused
// edit (its selection, its undo) and never takes the focus from it.
#pragma once

class QWidget;

// Widget and the windows it lies on take no focus from a click on Widget.
void KeepFocusOnClick(QWidget* Widget);

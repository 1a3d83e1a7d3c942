// A window handle of the class library is the address of its Qt widget.
#pragma once

#include "WidgetSet.h"

class QWidget;

inline QWidget* W(HWND Window)
{
    return reinterpret_cast<QWidget*>(Window);
}

inline HWND H(QWidget* Widget)
{
    return reinterpret_cast<HWND>(Widget);
}

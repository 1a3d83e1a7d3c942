// The Qt widget behind a window handle, for the *_test.cpp files.
#pragma once

#include "WinUser.h"

class QWidget;

inline QWidget* Widget(HWND Window)
{
    return reinterpret_cast<QWidget*>(Window);
}

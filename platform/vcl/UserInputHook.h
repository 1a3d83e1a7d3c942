// The application's part in the user's clicks and key presses: the controls'
// message layer calls ApplicationUserInput with every mouse-button press and
// key press the platform delivers to a window, before the control sees it.
// The application hides its hint there: a click or a key means the user is
// past reading it.
#pragma once

#include <functional>

extern std::function<void()> ApplicationUserInput;

// The font dialog: the user chooses a font's name, size and style, starting
// from a given font. A program shows the widget set's dialog; a test answers
// it with SetFontDialogHandler, as it answers the other prompts.
#pragma once

#include "Graphics.h"

#include <functional>

// Changes Font to the user's choice and answers true, or answers false and
// leaves Font as it was.
using TFontDialogHandler = std::function<bool(TFont& Font)>;

// The installed handler's answer, else the widget set's dialog; false
// without either.
bool ExecuteFontDialog(TFont& Font);
// Installs Handler (an empty one restores the widget set's dialog) and
// answers the one it replaces.
TFontDialogHandler SetFontDialogHandler(TFontDialogHandler Handler);
// The widget set's own dialog, installed when the widget set starts.
void SetWidgetSetFontDialog(TFontDialogHandler Dialog);

// Rich-edit messages between window positions and points of its client
// area, for controls that react to what lies under the mouse pointer. A memo
// answers EM_CHARFROMPOS too, with the position in its CR LF text.
#pragma once

#include "Messages.h"

// LParam: the point (x in the low word, y in the high word, both signed);
// answers the window position (paragraph breaks count one) of the character
// nearest to it.
inline constexpr Cardinal EM_CHARFROMPOS = 0x00D7;
// WParam: a window position; answers the top-left point of that character
// (x in the low word, y in the high word), -1 outside the text.
inline constexpr Cardinal EM_POSFROMCHAR = 0x00D6;

// Test support for the web-link rich edits: the links of an edit described
// as the user sees them, and the pointer moves and clicks that reach them
// through the window as the user's would.
#pragma once

#include "Graphics.h"
#include "OrvKivWebLinkRichEdit.h"
#include "RichEditPositions.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <string>

// The point over the character at text position Position.
inline LPARAM PointOfTextPosition(TCustomWebLinkRichEdit& Edit, int Position)
{
    const LRESULT Corner =
        SendMessageW(Edit.Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(Edit.RawWin32CharPos(Position)), 0);
    return static_cast<LPARAM>(((Corner & 0xFFFF) + 3) | ((((Corner >> 16) & 0xFFFF) + 5) << 16));
}

// Moves the pointer onto the middle of link Index and presses the left button there.
inline void ClickLink(TCustomWebLinkRichEdit& Edit, int Index, WPARAM Keys = 0)
{
    const TLinkPos& L = Edit.Links().at(static_cast<std::size_t>(Index));
    const LPARAM Point = PointOfTextPosition(Edit, L.Start + L.Length / 2);
    SendMessageW(Edit.Handle(), WM_MOUSEMOVE, Keys, Point);
    SendMessageW(Edit.Handle(), WM_LBUTTONDOWN, Keys | MK_LBUTTON, Point);
    SendMessageW(Edit.Handle(), WM_LBUTTONUP, Keys, Point);
}

// "[covered text|link|hint]" per link in the order found; "~" before the
// text marks a struck-out link, "!" a red one.
inline std::string DescribeLinks(TCustomWebLinkRichEdit& Edit)
{
    const WideString Text = Edit.Text();
    std::string Out;
    for (const TLinkPos& L : Edit.Links()) {
        Out += "[";
        if (L.Style & FontStyle(fsStrikeOut))
            Out += "~";
        if (L.Color == clRed)
            Out += "!";
        Out += Utf16ToUtf8(Text.substr(static_cast<std::size_t>(L.Start), static_cast<std::size_t>(L.Length))) + "|"
               + Utf16ToUtf8(L.Link) + "|" + Utf16ToUtf8(L.Hint) + "]";
    }
    return Out;
}

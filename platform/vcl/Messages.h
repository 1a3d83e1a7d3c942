// The message layer: the record every window message travels in, the window
// messages the suite sends or handles and the class library's component
// messages (CM_*) and reflected notifications (CN_*), with the numbers of the
// original platform, so that values stored or compared by the suite keep
// their meaning.
//
// A message reaches a control through its WindowProc (Controls.h), which ends
// in Dispatch and, for a message no class handles, in DefaultHandler: the
// widget's own behaviour.
#pragma once

#include "SysTypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
    Cardinal Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    Word WParamLo() const { return static_cast<Word>(WParam & 0xFFFF); }
    Word WParamHi() const { return static_cast<Word>((WParam >> 16) & 0xFFFF); }
    Word LParamLo() const { return static_cast<Word>(LParam & 0xFFFF); }
    Word LParamHi() const { return static_cast<Word>((static_cast<std::uintptr_t>(LParam) >> 16) & 0xFFFF); }
};

constexpr std::uint32_t MakeLong(Word Lo, Word Hi)
{
    return static_cast<std::uint32_t>(Lo) | (static_cast<std::uint32_t>(Hi) << 16);
}
// Points travel as two signed 16-bit halves.
constexpr LPARAM PointToLParam(int X, int Y)
{
    return static_cast<LPARAM>(MakeLong(static_cast<Word>(X), static_cast<Word>(Y)));
}
constexpr int LParamX(LPARAM L) { return static_cast<std::int16_t>(L & 0xFFFF); }
constexpr int LParamY(LPARAM L) { return static_cast<std::int16_t>((L >> 16) & 0xFFFF); }

// ---- window messages ------------------------------------------------------------
inline constexpr Cardinal WM_NULL = 0x0000;
inline constexpr Cardinal WM_CREATE = 0x0001;
inline constexpr Cardinal WM_DESTROY = 0x0002;
inline constexpr Cardinal WM_MOVE = 0x0003;
inline constexpr Cardinal WM_SIZE = 0x0005;
inline constexpr Cardinal WM_ACTIVATE = 0x0006;
// WParam: the window that lost the focus, 0 when none did.
inline constexpr Cardinal WM_SETFOCUS = 0x0007;
inline constexpr Cardinal WM_KILLFOCUS = 0x0008;
inline constexpr Cardinal WM_ENABLE = 0x000A;
inline constexpr Cardinal WM_SETTEXT = 0x000C;
inline constexpr Cardinal WM_GETTEXT = 0x000D;
inline constexpr Cardinal WM_GETTEXTLENGTH = 0x000E;
inline constexpr Cardinal WM_PAINT = 0x000F;
inline constexpr Cardinal WM_CLOSE = 0x0010;
inline constexpr Cardinal WM_QUIT = 0x0012;
inline constexpr Cardinal WM_SHOWWINDOW = 0x0018;
inline constexpr Cardinal WM_WININICHANGE = 0x001A;
inline constexpr Cardinal WM_ACTIVATEAPP = 0x001C;
// A disabled window gets no mouse input; a click on it arrives as this, with
// HTERROR and the mouse message in LParam's low and high word.
inline constexpr Cardinal WM_SETCURSOR = 0x0020;
inline constexpr Word HTERROR = static_cast<Word>(-2);
inline constexpr Cardinal WM_WINDOWPOSCHANGING = 0x0046;
// A press on a window's frame, WParam the part (HTBOTTOMRIGHT: the corner
// that sizes it): the window system then lets the user move or size it.
inline constexpr Cardinal WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr WPARAM HTBOTTOMRIGHT = 17;
inline constexpr Cardinal WM_NOTIFY = 0x004E;
inline constexpr Cardinal WM_NOTIFYFORMAT = 0x0055;
inline constexpr Cardinal WM_KEYDOWN = 0x0100;
inline constexpr Cardinal WM_KEYUP = 0x0101;
inline constexpr Cardinal WM_CHAR = 0x0102;
inline constexpr Cardinal WM_SYSKEYDOWN = 0x0104;
inline constexpr Cardinal WM_SYSKEYUP = 0x0105;
inline constexpr Cardinal WM_SYSCHAR = 0x0106;
inline constexpr Cardinal WM_COMMAND = 0x0111;
inline constexpr Cardinal WM_MENUSELECT = 0x011F;
inline constexpr Cardinal WM_MOUSEMOVE = 0x0200;
inline constexpr Cardinal WM_LBUTTONDOWN = 0x0201;
inline constexpr Cardinal WM_LBUTTONUP = 0x0202;
inline constexpr Cardinal WM_LBUTTONDBLCLK = 0x0203;
inline constexpr Cardinal WM_RBUTTONDOWN = 0x0204;
inline constexpr Cardinal WM_RBUTTONUP = 0x0205;
inline constexpr Cardinal WM_MBUTTONDOWN = 0x0207;
inline constexpr Cardinal WM_MBUTTONUP = 0x0208;
inline constexpr Cardinal WM_ENTERMENULOOP = 0x0211;
inline constexpr Cardinal WM_MDIACTIVATE = 0x0222;
inline constexpr Cardinal WM_IME_CHAR = 0x0286;
inline constexpr Cardinal WM_USER = 0x0400;
inline constexpr Cardinal WM_APP = 0x8000;

inline constexpr Cardinal WM_MOUSEFIRST = WM_MOUSEMOVE;
inline constexpr Cardinal WM_MOUSELAST = WM_MBUTTONUP;

// WM_MENUSELECT flags (high word of WParam).
inline constexpr Word MF_POPUP = 0x0010;
// WM_NOTIFYFORMAT answers.
inline constexpr LRESULT NFR_ANSI = 1;
inline constexpr LRESULT NFR_UNICODE = 2;
// Mouse-message key state (WParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
// Button notification carried by CN_COMMAND.
inline constexpr Word BN_CLICKED = 0;

// ---- component messages ---------------------------------------------------------
inline constexpr Cardinal CM_BASE = 0xB000;
inline constexpr Cardinal CM_ACTIVATE = CM_BASE + 0x00;
inline constexpr Cardinal CM_DEACTIVATE = CM_BASE + 0x01;
inline constexpr Cardinal CM_DIALOGKEY = CM_BASE + 0x05;
inline constexpr Cardinal CM_DIALOGCHAR = CM_BASE + 0x06;
inline constexpr Cardinal CM_FOCUSCHANGED = CM_BASE + 0x07;
inline constexpr Cardinal CM_PARENTFONTCHANGED = CM_BASE + 0x08;
inline constexpr Cardinal CM_VISIBLECHANGED = CM_BASE + 0x0B;
inline constexpr Cardinal CM_ENABLEDCHANGED = CM_BASE + 0x0C;
inline constexpr Cardinal CM_COLORCHANGED = CM_BASE + 0x0D;
inline constexpr Cardinal CM_FONTCHANGED = CM_BASE + 0x0E;
inline constexpr Cardinal CM_CURSORCHANGED = CM_BASE + 0x0F;
inline constexpr Cardinal CM_TEXTCHANGED = CM_BASE + 0x12;
inline constexpr Cardinal CM_MOUSEENTER = CM_BASE + 0x13;
inline constexpr Cardinal CM_MOUSELEAVE = CM_BASE + 0x14;
inline constexpr Cardinal CM_MENUCHANGED = CM_BASE + 0x15;
inline constexpr Cardinal CM_SHOWINGCHANGED = CM_BASE + 0x19;
inline constexpr Cardinal CM_ENTER = CM_BASE + 0x1A;
inline constexpr Cardinal CM_EXIT = CM_BASE + 0x1B;
inline constexpr Cardinal CM_RELEASE = CM_BASE + 0x21;
inline constexpr Cardinal CM_SHOWHINTCHANGED = CM_BASE + 0x22;
inline constexpr Cardinal CM_PARENTSHOWHINTCHANGED = CM_BASE + 0x23;
inline constexpr Cardinal CM_HINTSHOW = CM_BASE + 0x30;
inline constexpr Cardinal CM_RECREATEWND = CM_BASE + 0x33;
inline constexpr Cardinal CM_BIDIMODECHANGED = CM_BASE + 0x3C;
inline constexpr Cardinal CM_ACTIONUPDATE = CM_BASE + 0x3F;
inline constexpr Cardinal CM_ACTIONEXECUTE = CM_BASE + 0x40;

// ---- reflected notifications ----------------------------------------------------
inline constexpr Cardinal CN_BASE = 0xBC00;
inline constexpr Cardinal CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr Cardinal CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr Cardinal CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr Cardinal CN_NOTIFY = CN_BASE + WM_NOTIFY;

// Registered window messages: a name gets one number in 0xC000..0xFFFF for the
// life of the process, the same for every spelling of it without regard to
// case. An empty name gives 0.
Cardinal RegisterWindowMessageW(WideStringView Name);

// ---- virtual-key codes ----------------------------------------------------------
inline constexpr Word VK_LBUTTON = 0x01;
inline constexpr Word VK_RBUTTON = 0x02;
inline constexpr Word VK_MBUTTON = 0x04;
inline constexpr Word VK_BACK = 0x08;
inline constexpr Word VK_TAB = 0x09;
inline constexpr Word VK_RETURN = 0x0D;
inline constexpr Word VK_SHIFT = 0x10;
inline constexpr Word VK_CONTROL = 0x11;
inline constexpr Word VK_MENU = 0x12;
inline constexpr Word VK_ESCAPE = 0x1B;
inline constexpr Word VK_SPACE = 0x20;
inline constexpr Word VK_PRIOR = 0x21;
inline constexpr Word VK_NEXT = 0x22;
inline constexpr Word VK_END = 0x23;
inline constexpr Word VK_HOME = 0x24;
inline constexpr Word VK_LEFT = 0x25;
inline constexpr Word VK_UP = 0x26;
inline constexpr Word VK_RIGHT = 0x27;
inline constexpr Word VK_DOWN = 0x28;
inline constexpr Word VK_INSERT = 0x2D;
inline constexpr Word VK_DELETE = 0x2E;
inline constexpr Word VK_NUMPAD0 = 0x60;
inline constexpr Word VK_F1 = 0x70;
inline constexpr Word VK_F2 = 0x71;
inline constexpr Word VK_F24 = 0x87;

// The widget set: the toolkit beneath the class library.
//
// Class code never sees a toolkit type. A window is an opaque HWND, a painting
// surface an HDC, an image an HBITMAP, a native menu an HMENU; everything done
// with them goes through the one installed TWidgetSet. The Qt backend
// (platform/vcl/qt) installs itself when a program links it.
//
// Invariants:
//  - CreateWindow shows a child window made with WS_VISIBLE; a top-level
//    window or MDI child stays hidden until ShowWindow.
//  - Every message a window receives, from the toolkit's input, paint, size,
//    focus and close events or from the class library, enters its window
//    procedure (GetWindowProc). What reaches DefWindowProc is done by the
//    widget itself: a toolkit event whose message reaches DefWindowProc gets
//    the widget's own handling; one whose message does not is swallowed.
//  - DestroyWindow sends WM_DESTROY through the window procedure before the
//    widget goes, and destroys the window's children first.
#pragma once

#include "Geometry.h"
#include "Messages.h"
#include "SysUtils.h"

#include <functional>
#include <optional>
#include <vector>

using HWND = struct TWindowHandle*;
using HDC = struct TDeviceContext*;
using HBITMAP = struct TBitmapHandle*;
using HMENU = struct TMenuHandle*;

using DWORD = std::uint32_t;

struct TPromptRequest;
struct TPromptAnswer;

// The class library's invalid-operation error ("Cannot create form. No MDI
// forms are currently active", a canvas that cannot draw, no widget set).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// Modifier keys and mouse buttons held during an input event.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;
using TColor = std::int32_t;
using TWindowProcedure = std::function<void(TMessage&)>;

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// As a top-level window's X, Width: the window system chooses the position,
// the size.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
// Extended window styles.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Native window classes: the widget that does a window's default work. An
// empty class is a plain surface that the control paints itself.
inline constexpr WideStringView NativeButton = u"BUTTON";
inline constexpr WideStringView NativeEdit = u"EDIT";
inline constexpr WideStringView NativeMdiClient = u"MDICLIENT";
// A scrolling window: its children live on a surface that scrolls.
inline constexpr WideStringView NativeScrollBox = u"SCROLLBOX";

struct TCreateParams {
    WideString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    // The parent (for WS_CHILD), the owner of a top-level window, or the MDI
    // client of an MDI child (WS_EX_MDICHILD).
    HWND WndParent = nullptr;
    // The control's class name, which names the window's class.
    WideString WinClassName;
};

// What the canvas draws text and lines with.
struct TFontData {
    WideString Name;
    int Size = 8; // points
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontData&, const TFontData&) = default;
};

enum class TPenKind { Solid, Dash, Dot, Clear };
enum class TBrushKind { Solid, Clear };

// DrawText flags.
inline constexpr Cardinal DT_LEFT = 0x0000;
inline constexpr Cardinal DT_CENTER = 0x0001;
inline constexpr Cardinal DT_RIGHT = 0x0002;
inline constexpr Cardinal DT_VCENTER = 0x0004;
inline constexpr Cardinal DT_BOTTOM = 0x0008;
inline constexpr Cardinal DT_WORDBREAK = 0x0010;
inline constexpr Cardinal DT_SINGLELINE = 0x0020;
inline constexpr Cardinal DT_EXPANDTABS = 0x0040;
inline constexpr Cardinal DT_NOCLIP = 0x0100;
inline constexpr Cardinal DT_CALCRECT = 0x0400;
inline constexpr Cardinal DT_NOPREFIX = 0x0800;
inline constexpr Cardinal DT_HIDEPREFIX = 0x00100000;
inline constexpr Cardinal DT_RTLREADING = 0x00020000;

// One item of a native menu.
struct TMenuItemData {
    WideString Caption; // "&" marks the hot key, "&&" is an ampersand
    WideString ShortCutText;
    Cardinal Command = 0;
    HMENU SubMenu = nullptr;
    bool Separator = false;
    bool Checked = false;
    bool RadioItem = false;
    bool Enabled = true;
    bool Visible = true;
    bool Default = false;
    // The picture beside the caption (copied), nullptr for none.
    HBITMAP Image = nullptr;
};

enum class TSystemCursor { Default, Arrow, IBeam, Wait, Cross, HandPoint, SizeAll, SizeNS, SizeWE, No, Drag, NoDrop };

class TWidgetSet {
public:
    virtual ~TWidgetSet() = default;

    // ---- windows ----
    virtual HWND CreateWindow(const TCreateParams& Params, WideStringView NativeClass, TWindowProcedure Proc) = 0;
    virtual void DestroyWindow(HWND Window) = 0;
    virtual bool IsWindow(HWND Window) = 0;
    virtual TWindowProcedure GetWindowProc(HWND Window) = 0;
    // Installs Proc and answers the procedure it replaces.
    virtual TWindowProcedure SetWindowProc(HWND Window, TWindowProcedure Proc) = 0;
    // The widget's own handling of a message: the text messages (WM_SETTEXT
    // with LParam a const WideChar*, WM_GETTEXT with WParam the buffer size in
    // characters and LParam the buffer, WM_GETTEXTLENGTH) and the toolkit
    // event being delivered.
    virtual void DefWindowProc(HWND Window, TMessage& Message) = 0;
    virtual void SetBounds(HWND Window, int X, int Y, int Width, int Height) = 0;
    virtual TRect GetBounds(HWND Window) = 0;
    // The area children are laid out in, in the window's own coordinates
    // (a form's menu bar and frame excluded).
    virtual TSize GetClientSize(HWND Window) = 0;
    // The size of a scrolling window's surface (never below its client size).
    virtual void SetScrollRange(HWND Window, int Width, int Height) = 0;
    // The point of a scrolling window's surface shown at its client's top
    // left; setting it is bounded by the surface.
    virtual TPoint GetScrollOffset(HWND Window) = 0;
    virtual void SetScrollOffset(HWND Window, TPoint Offset) = 0;
    virtual void ShowWindow(HWND Window, bool Visible) = 0;
    virtual bool IsWindowVisible(HWND Window) = 0;
    virtual void EnableWindow(HWND Window, bool Enabled) = 0;
    virtual void SetFocus(HWND Window) = 0;
    virtual HWND GetFocus() = 0;
    virtual TPoint ClientToScreen(HWND Window, TPoint P) = 0;
    // The deepest visible window of the program under a screen point (a part
    // of a window, such as a list's viewport, answers as its window);
    // nullptr over no window of the program.
    virtual HWND WindowFromPoint(TPoint ScreenPos) = 0;
    // The modifier keys of the input event being delivered.
    virtual TShiftState GetShiftState() = 0;
    // Whether the key or mouse button (a VK_ value) is held down now, read
    // from the toolkit rather than from an event. Keys the toolkit cannot
    // query are reported as up.
    virtual bool IsKeyDownNow(Word VirtualKey) = 0;
    virtual void BringToFront(HWND Window) = 0;
    // Draws the user's eye to a top-level window: its caption flashes (the
    // desktop's attention request) Count times at Rate milliseconds.
    virtual void FlashWindow(HWND Window, int Count, int Rate) = 0;
    // The desktop's alert sound.
    virtual void Beep() = 0;
    // Whether one of the program's windows is the active window of the desktop.
    virtual bool IsApplicationActive() = 0;
    virtual void SetWindowModal(HWND Window, bool Modal) = 0;
    // Shows a top-level window or MDI child normal (0), minimized (1) or
    // maximized (2).
    virtual void SetWindowState(HWND Window, int State) = 0;
    // The state the window shows now, in SetWindowState's terms; the user may
    // have changed it with the window's own buttons.
    virtual int GetWindowState(HWND Window) = 0;
    virtual void Invalidate(HWND Window) = 0;
    // Paints the window now when it has invalid parts.
    virtual void UpdateWindow(HWND Window) = 0;
    virtual void SetWindowCursor(HWND Window, TSystemCursor Cursor) = 0;
    virtual void SetWindowFont(HWND Window, const TFontData& Font) = 0;
    // The window and its children as an image (the caller frees it).
    virtual HBITMAP GrabWindow(HWND Window) = 0;
    // The desktop's icon of a message box kind (MB_ICONERROR and friends) as
    // an image Size pixels square (the caller frees it); nullptr for none.
    virtual HBITMAP MessageIcon(Cardinal IconFlag, int Size) = 0;
    // The desktop's icon for the kind of file FileName names (by its MIME
    // type, from the icon theme; else the style's file or folder icon) as an
    // image Size pixels square (the caller frees it); nullptr for none.
    virtual HBITMAP FileTypeIcon(const WideString& FileName, int Size) = 0;
    // The picture every window of the program shows as its icon (nullptr:
    // the desktop's default); the widget set keeps its own copy.
    virtual void SetApplicationIcon(HBITMAP Picture) = 0;

    // ---- MDI ----
    virtual HWND GetActiveMdiChild(HWND MdiClient) = 0;
    virtual void ActivateMdiChild(HWND MdiClient, HWND Child) = 0;

    // ---- event loop ----
    // Delivers the toolkit's pending events; with Wait, sleeps until one
    // comes (or WakeUp is called) when none is pending. True when anything
    // was delivered.
    virtual bool ProcessEvents(bool Wait) = 0;
    virtual void WakeUp() = 0;
    // Calls Callback once, Milliseconds from now, from the event loop;
    // answers an id for KillTimer (never 0).
    virtual Cardinal SetTimer(Cardinal Milliseconds, std::function<void()> Callback) = 0;
    virtual void KillTimer(Cardinal Id) = 0;

    // ---- painting ----
    // Valid while the window handles WM_PAINT.
    virtual HDC BeginPaint(HWND Window) = 0;
    virtual void EndPaint(HWND Window, HDC DC) = 0;
    virtual HDC CreateBitmapDC(HBITMAP Bitmap) = 0;
    // A surface for measuring text only.
    virtual HDC CreateMeasureDC() = 0;
    // A DC drawing on DC's surface with its origin moved to Origin and
    // clipped to Size there (a graphic control painting on its parent).
    virtual HDC CreateOffsetDC(HDC DC, TPoint Origin, TSize Size) = 0;
    virtual void DeleteDC(HDC DC) = 0;
    virtual void SetFont(HDC DC, const TFontData& Font) = 0;
    virtual void SetPen(HDC DC, TColor Color, int Width, TPenKind Kind) = 0;
    virtual void SetBrush(HDC DC, TColor Color, TBrushKind Kind) = 0;
    virtual void FillRect(HDC DC, const TRect& R) = 0;
    virtual void Rectangle(HDC DC, const TRect& R) = 0;
    virtual void Line(HDC DC, TPoint From, TPoint To) = 0;
    // Outlined with the pen and filled with the brush, inside R.
    virtual void Ellipse(HDC DC, const TRect& R) = 0;
    virtual void RoundRect(HDC DC, const TRect& R, int CornerWidth, int CornerHeight) = 0;
    // Copies Source of Bitmap into Dest (scaled when the sizes differ),
    // blending by the image's alpha; Grayed draws it in shades of grey.
    virtual void DrawBitmap(HDC DC, const TRect& Dest, HBITMAP Bitmap, const TRect& Source, bool Grayed) = 0;
    // Draws Text at (X, Y) (top left), clipped to Clip when given; Opaque
    // fills Clip with the brush first.
    virtual void TextOut(HDC DC, int X, int Y, WideStringView Text, const TRect* Clip, bool Opaque) = 0;
    // DrawText with the DT_ flags; with DT_CALCRECT only measures, setting
    // R's right and bottom edges. Answers the text's height.
    virtual int DrawText(HDC DC, WideStringView Text, TRect& R, Cardinal Flags) = 0;
    virtual TSize TextExtent(HDC DC, WideStringView Text) = 0;

    // ---- images ----
    virtual HBITMAP CreateBitmap(int Width, int Height) = 0;
    virtual void DestroyBitmap(HBITMAP Bitmap) = 0;
    virtual TSize GetBitmapSize(HBITMAP Bitmap) = 0;
    // clNone for a point outside the image or a fully transparent one.
    virtual TColor GetPixel(HBITMAP Bitmap, int X, int Y) = 0;
    // PNG; false when the file cannot be written or read.
    virtual bool SaveBitmap(HBITMAP Bitmap, const WideString& FileName) = 0;
    // The bytes of a PNG file of the image.
    virtual std::vector<Byte> SaveBitmapToData(HBITMAP Bitmap) = 0;
    virtual HBITMAP LoadBitmap(const WideString& FileName) = 0;
    // An image from the bytes of a PNG, BMP or GIF file; nullptr when the
    // data is no image the toolkit reads.
    virtual HBITMAP LoadBitmapFromData(const Byte* Data, std::size_t Size) = 0;
    // An image from rows of red, green and blue bytes, top row first.
    virtual HBITMAP CreateBitmapFromRGB(int Width, int Height, const Byte* Rgb) = 0;
    virtual HBITMAP CopyBitmap(HBITMAP Bitmap) = 0;
    // Makes every pixel of Color fully transparent.
    virtual void MakeColorTransparent(HBITMAP Bitmap, TColor Color) = 0;

    // ---- menus ----
    virtual HMENU CreateMenu(bool MenuBar) = 0;
    virtual void DestroyMenu(HMENU Menu) = 0;
    virtual void ClearMenu(HMENU Menu) = 0;
    virtual void AppendMenuItem(HMENU Menu, const TMenuItemData& Item) = 0;
    virtual int GetMenuItemCount(HMENU Menu) = 0;
    // The sub-menu of the item at Index, nullptr when it has none.
    virtual HMENU GetSubMenu(HMENU Menu, int Index) = 0;
    virtual WideString GetMenuItemText(HMENU Menu, int Index) = 0;
    virtual void SetMenuItemText(HMENU Menu, int Index, const WideString& Text) = 0;
    // Where the menu's WM_COMMAND (WParam: the item's command) and
    // WM_MENUSELECT (WParam: command and flags, LParam: the menu) go.
    virtual void SetMenuTarget(HMENU Menu, TWindowProcedure Target) = 0;
    virtual void SetWindowMenu(HWND Window, HMENU MenuBar) = 0;
    // Shows a popup menu at a screen position and returns at once.
    virtual void PopupMenu(HMENU Menu, int X, int Y) = 0;

    // ---- screen, cursor, fonts ----
    virtual TSize GetScreenSize() = 0;
    // The part of the screen that windows may cover (without panels and docks).
    virtual TRect GetWorkArea() = 0;
    // Whether a drop-down (a menu, a combo box's list) is open.
    virtual bool IsPopupOpen() = 0;
    virtual TPoint GetCursorPos() = 0;
    virtual void SetAppCursor(std::optional<TSystemCursor> Cursor) = 0;
    // The cursor of a drag of the class library: shown over the application's
    // cursor while set; nullopt ends it and the application's cursor returns.
    virtual void SetDragCursor(std::optional<TSystemCursor> Cursor) = 0;
    virtual std::vector<WideString> GetFontFamilies() = 0;
    virtual WideString GetDefaultFontName() = 0;

    // A modal message box, file dialog or folder chooser (WinUser.h).
    virtual TPromptAnswer Prompt(const TPromptRequest& Request) = 0;

    // ---- clipboard ----
    virtual std::optional<WideString> GetClipboardText() = 0;
    virtual void SetClipboardText(const WideString& Text) = 0;
    virtual void ClearClipboard() = 0;
};

// The installed widget set; raises EInvalidOperation "No widget set is
// installed" when no backend was linked.
TWidgetSet& WidgetSet();
// Called by a backend as the program starts; Factory runs on first use.
void RegisterWidgetSet(TWidgetSet* (*Factory)());

// The Qt widget set: TWidgetSet on Qt 6 Widgets. Private to this folder.
//
// Handles are Qt objects by another name: an HWND is the QWidget of the
// window, an HDC a painter state (QtGraphics.cpp), an HBITMAP a QImage, an
// HMENU a QMenu or QMenuBar. The work is split by subject: windows, events
// and the event loop (QtControls.cpp), painting and images (QtGraphics.cpp),
// menus (QtMenus.cpp), clipboard and the prompts (QtDialogs.cpp), the
// progress bar (QtComCtrls.cpp), the rich edit (QtRichEdit.cpp), the list and tree views (QtListViews.cpp,
// QtTreeViews.cpp), the standard controls (QtStdCtrls.cpp), the grid's
// surface (QtGrids.cpp).
#pragma once

#include "WidgetSet.h"
#include "WinUser.h"

#include <QString>

class QFont;
class QObject;
class QPainter;
class QRect;
class QStyleOptionViewItem;
class QWidget;

// Texts cross between the class library and Qt unchanged: both are UTF-16.
inline QString Q(WideStringView S)
{
    return QString::fromUtf16(S.data(), static_cast<qsizetype>(S.size()));
}

inline WideString FromQ(const QString& S)
{
    return WideString(reinterpret_cast<const WideChar*>(S.utf16()), static_cast<std::size_t>(S.size()));
}

class TQtWidgetSet final : public TWidgetSet {
public:
    TQtWidgetSet();

    HWND CreateWindow(const TCreateParams& Params, WideStringView NativeClass, TWindowProcedure Proc) override;
    void DestroyWindow(HWND Window) override;
    bool IsWindow(HWND Window) override;
    TWindowProcedure GetWindowProc(HWND Window) override;
    TWindowProcedure SetWindowProc(HWND Window, TWindowProcedure Proc) override;
    void DefWindowProc(HWND Window, TMessage& Message) override;
    void SetBounds(HWND Window, int X, int Y, int Width, int Height) override;
    TRect GetBounds(HWND Window) override;
    TSize GetClientSize(HWND Window) override;
    void SetScrollRange(HWND Window, int Width, int Height) override;
    TPoint GetScrollOffset(HWND Window) override;
    void SetScrollOffset(HWND Window, TPoint Offset) override;
    void ShowWindow(HWND Window, bool Visible) override;
    bool IsWindowVisible(HWND Window) override;
    void EnableWindow(HWND Window, bool Enabled) override;
    void SetFocus(HWND Window) override;
    HWND GetFocus() override;
    TPoint ClientToScreen(HWND Window, TPoint P) override;
    HWND WindowFromPoint(TPoint ScreenPos) override;
    TShiftState GetShiftState() override;
    bool IsKeyDownNow(Word VirtualKey) override;
    void BringToFront(HWND Window) override;
    void FlashWindow(HWND Window, int Count, int Rate) override;
    void Beep() override;
    bool IsApplicationActive() override;
    void SetWindowModal(HWND Window, bool Modal) override;
    void SetWindowState(HWND Window, int State) override;
    int GetWindowState(HWND Window) override;
    void Invalidate(HWND Window) override;
    void UpdateWindow(HWND Window) override;
    void SetWindowCursor(HWND Window, TSystemCursor Cursor) override;
    void SetWindowFont(HWND Window, const TFontData& Font) override;
    HBITMAP GrabWindow(HWND Window) override;
    HBITMAP MessageIcon(Cardinal IconFlag, int Size) override;
    HBITMAP FileTypeIcon(const WideString& FileName, int Size) override;
    void SetApplicationIcon(HBITMAP Picture) override;

    HWND GetActiveMdiChild(HWND MdiClient) override;
    void ActivateMdiChild(HWND MdiClient, HWND Child) override;

    bool ProcessEvents(bool Wait) override;
    void WakeUp() override;
    Cardinal SetTimer(Cardinal Milliseconds, std::function<void()> Callback) override;
    void KillTimer(Cardinal Id) override;

    HDC BeginPaint(HWND Window) override;
    void EndPaint(HWND Window, HDC DC) override;
    HDC CreateBitmapDC(HBITMAP Bitmap) override;
    HDC CreateMeasureDC() override;
    HDC CreateOffsetDC(HDC DC, TPoint Origin, TSize Size) override;
    void DeleteDC(HDC DC) override;
    void SetFont(HDC DC, const TFontData& Font) override;
    void SetPen(HDC DC, TColor Color, int Width, TPenKind Kind) override;
    void SetBrush(HDC DC, TColor Color, TBrushKind Kind) override;
    void FillRect(HDC DC, const TRect& R) override;
    void Rectangle(HDC DC, const TRect& R) override;
    void Line(HDC DC, TPoint From, TPoint To) override;
    void Ellipse(HDC DC, const TRect& R) override;
    void RoundRect(HDC DC, const TRect& R, int CornerWidth, int CornerHeight) override;
    void DrawBitmap(HDC DC, const TRect& Dest, HBITMAP Bitmap, const TRect& Source, bool Grayed) override;
    void TextOut(HDC DC, int X, int Y, WideStringView Text, const TRect* Clip, bool Opaque) override;
    int DrawText(HDC DC, WideStringView Text, TRect& R, Cardinal Flags) override;
    TSize TextExtent(HDC DC, WideStringView Text) override;

    HBITMAP CreateBitmap(int Width, int Height) override;
    void DestroyBitmap(HBITMAP Bitmap) override;
    TSize GetBitmapSize(HBITMAP Bitmap) override;
    TColor GetPixel(HBITMAP Bitmap, int X, int Y) override;
    bool SaveBitmap(HBITMAP Bitmap, const WideString& FileName) override;
    std::vector<Byte> SaveBitmapToData(HBITMAP Bitmap) override;
    HBITMAP LoadBitmap(const WideString& FileName) override;
    HBITMAP LoadBitmapFromData(const Byte* Data, std::size_t Size) override;
    HBITMAP CreateBitmapFromRGB(int Width, int Height, const Byte* Rgb) override;
    HBITMAP CopyBitmap(HBITMAP Bitmap) override;
    void MakeColorTransparent(HBITMAP Bitmap, TColor Color) override;

    HMENU CreateMenu(bool MenuBar) override;
    void DestroyMenu(HMENU Menu) override;
    void ClearMenu(HMENU Menu) override;
    void AppendMenuItem(HMENU Menu, const TMenuItemData& Item) override;
    int GetMenuItemCount(HMENU Menu) override;
    HMENU GetSubMenu(HMENU Menu, int Index) override;
    WideString GetMenuItemText(HMENU Menu, int Index) override;
    void SetMenuItemText(HMENU Menu, int Index, const WideString& Text) override;
    void SetMenuTarget(HMENU Menu, TWindowProcedure Target) override;
    void SetWindowMenu(HWND Window, HMENU MenuBar) override;
    void PopupMenu(HMENU Menu, int X, int Y) override;

    TSize GetScreenSize() override;
    TRect GetWorkArea() override;
    bool IsPopupOpen() override;
    TPoint GetCursorPos() override;
    void SetAppCursor(std::optional<TSystemCursor> Cursor) override;
    void SetDragCursor(std::optional<TSystemCursor> Cursor) override;
    std::vector<WideString> GetFontFamilies() override;
    WideString GetDefaultFontName() override;

    TPromptAnswer Prompt(const TPromptRequest& Request) override;
    std::optional<WideString> GetClipboardText() override;
    void SetClipboardText(const WideString& Text) override;
    void ClearClipboard() override;

private:
    // The one override cursor shown: the drag's while there is one, else
    // the application's.
    void ShowOverrideCursor();
    std::optional<TSystemCursor> FAppCursor;
    std::optional<TSystemCursor> FDragCursor;
    bool FOverrideCursorSet = false;
};

// Frees a window, menu or menu entry: at once outside every event, else
// once control returns to the loop, so that Qt's code delivering the event
// that ran a command never meets an object the command freed. A widget
// hides at once.
void QtDispose(QObject* Object);

// The native progress bar (QtComCtrls.cpp): made as a child of Parent, and
// its answer to the progress-bar messages (false for any other message).
QWidget* QtCreateProgressBar(QWidget* Parent);
bool QtProgressBarMessage(QWidget* Widget, TMessage& Message);
// The date-time picker and month calendar (QtComCtrls.cpp): nullptr for
// another native class, and their answers to their messages.
QWidget* QtCreateDateControl(const TCreateParams& Params, WideStringView NativeClass, QWidget* Parent);
bool QtDateControlMessage(QWidget* Widget, TMessage& Message);

// The native list and tree views (QtListViews.cpp, QtTreeViews.cpp): made as
// children of Parent with their window styles, and their answers to the
// list-view and tree-view messages (false for any other message).
QWidget* QtCreateListView(QWidget* Parent, DWORD Style);
bool QtListViewMessage(QWidget* Widget, TMessage& Message);
QWidget* QtCreateTreeView(QWidget* Parent, DWORD Style);
bool QtTreeViewMessage(QWidget* Widget, TMessage& Message);

// The grid's surface with its scroll bars (QtGrids.cpp), made as a child of
// Parent, and its answer to the scroll-bar messages (false for any other).
QWidget* QtCreateGridSurface(QWidget* Parent);
bool QtGridMessage(QWidget* Widget, TMessage& Message);

// The standard controls (QtStdCtrls.cpp): the native edit, multi-line edit,
// combo box, list box, check box, radio button, group box or static text of
// NativeClass and the window styles, made as a child of Parent (nullptr for
// any other class, push buttons included), and its answer to the messages of
// its kind (false for any other message).
QWidget* QtCreateStdControl(const TCreateParams& Params, WideStringView NativeClass, QWidget* Parent);
bool QtStdControlMessage(QWidget* Widget, TMessage& Message);

// The native rich edit (QtRichEdit.cpp), made as a child of Parent, and its
// answer to the rich-edit messages (false for any other message or widget).
// Lets the class library's clipboard read and write pictures (QtDialogs.cpp).
void QtInstallClipboardImageAccess();
// Lets the class library show the toolkit's font dialog (QtDialogs.cpp).
void QtInstallFontDialog();

QWidget* QtCreateRichEdit(const TCreateParams& Params, QWidget* Parent);
bool QtRichEditMessage(QWidget* Widget, TMessage& Message);

// An owner-drawn row of a list: the control draws it (CN_DRAWITEM with a
// TDrawItemStruct) on an image of R's size, which then goes to Painter at R
// (QtStdCtrls.cpp). State holds the ODS_ flags of a view item's option.
Cardinal QtOwnerDrawState(const QStyleOptionViewItem& Option);
void QtPaintOwnerDrawnItem(QWidget* Control, QPainter* Painter, const QRect& R, int Row, Cardinal State);

// Makes the events of Part, a widget inside Window's native control (a combo
// box's edit line), Window's own: its keys, focus and mouse reach Window's
// procedure (QtControls.cpp).
void QtAddWindowPart(QWidget* Window, QWidget* Part);

// A painting DC on Widget (an HWND by this backend's convention: any
// QWidget), valid while Widget handles its paint event (QtGraphics.cpp).
HDC QtCreateWidgetDC(HWND Widget);
// A DC drawing with Painter, which stays the caller's; and the font a
// canvas last gave a DC (QtGraphics.cpp).
HDC QtCreatePainterDC(QPainter* Painter);
QFont QtDCFont(HDC DC);

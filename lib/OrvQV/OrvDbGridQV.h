// The editable data grid: Boolean cells show a check box that one click
// toggles and are edited with a real check box, every other cell is edited
// in a combo box that is plain editor, pick list and lookup list at once,
// each column decides whether Tab stops on it, focus requests between the
// grid and its in-place controls travel as one posted message that never
// piles up, and dragging the scroll box scrolls the rows live.
//
// Invariant: at most one focus request ("TOrvDbGridQV.MySetFocus") waits
// in the application's queue at any time.
#pragma once

#include "OrvDBGrids.h"
#include "OrvDbGridQVInplace.h"

#include <memory>

enum TOrvColumnTabStopMode { tsmAlways, tsmAuto, tsmNever };

class TOrvColumnQV : public TOrvColumn {
public:
    using TOrvColumn::TOrvColumn;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvColumnTabStopMode TabStopMode() const { return FTabStopMode; }
    void SetTabStopMode(TOrvColumnTabStopMode Value);

private:
    TOrvColumnTabStopMode FTabStopMode = tsmAuto;
};

// The registered message of a focus request, sent with both parameters 0.
Cardinal MySetFocusMessage();
// Removes every queued message Msg of Wnd (of any window when Wnd is
// nullptr), telling the application that it removes them itself.
void RemoveMessageFromQueue(HWND Wnd, Cardinal Msg);
// Replaces any waiting focus request by one for Wnd.
void PostMyFocusMessage(HWND Wnd);

class TOrvDbGridQV : public TOrvDBGrid {
public:
    using TOrvDBGrid::TOrvDBGrid;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvColumnQV* ColumnQV(int Index) const { return static_cast<TOrvColumnQV*>(Columns()->Items(Index)); }
    TOrvDBGridInplaceEditQV* Editor() const { return dynamic_cast<TOrvDBGridInplaceEditQV*>(InplaceEditor()); }
    void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) override;

    // A lookup list writes its key itself: editing needs only a writable link.
    bool CanEditAcceptKey(WideChar Key) override;
    bool CanEditModify() override;
    // Also while the focus is in the editor's combo box or check box.
    // (The grid or its editor having the focus counts as before.)
    bool CanEditShow() override;
    // The click that just moved the editor to a Boolean cell lay in that
    // cell: the editor toggles the box once, and the request is used up.
    bool TakeToggleOnClick();

    // Set whenever the editor moves to another lookup field.
    TOnCheckLookupFields OnCheckLookupFields;

protected:
    TDBGridColumns* CreateColumns() override;
    TInplaceEdit* CreateEditor() override;
    // A pick-list cell's combo box brings its own button: it covers the cell.
    TRect EditorRect() override;
    void ShowEditorChar(WideChar Ch) override;
    void WMVScroll(TMessage& Message) override;
    void SetColumnAttributes() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyPress(WideChar& Key) override;
    void Dispatch(TMessage& Message) override;

private:
    // The current cell's Boolean field, when it may change.
    TField* ToggleableField();
    void ToggleCurrentField();
    void MakeCheckBoxImages();

    // Made on the first Boolean cell drawn.
    std::unique_ptr<TBitmap> FTickedImage;
    std::unique_ptr<TBitmap> FEmptyImage;

    bool FToggleOnClick = false;
    bool FClickToggled = false;
    TPoint FMouseDownPoint;
};

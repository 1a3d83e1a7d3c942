// The editable data grid: Boolean cells show a check box that one click
// toggles, each column decides whether Tab stops on it, and focus requests
// between the grid and its in-place controls travel as one posted message
// that never piles up.
//
// Invariant: at most one focus request ("TOrvDbGridQV.MySetFocus") waits
// in the application's queue at any time.
#pragma once

#include "OrvDBGrids.h"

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
    void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) override;

protected:
    TDBGridColumns* CreateColumns() override;
    void SetColumnAttributes() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyPress(WideChar& Key) override;
    void Dispatch(TMessage& Message) override;

private:
    // The current cell's Boolean field, when it may change.
    TField* ToggleableField();
    void ToggleCurrentField();
};

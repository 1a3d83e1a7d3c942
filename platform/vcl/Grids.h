// The class library's grids: TCustomGrid (cells in columns and rows, fixed
// rows and columns, column widths and row heights, the current cell and the
// selection, painting of every cell on the canvas, keyboard and mouse, the
// in-place editor), TCustomDrawGrid and TDrawGrid (cells drawn by the owner)
// and TStringGrid (a byte string and an object per cell, columns and rows as
// byte-string lists).
//
// A grid paints itself on a surface of the widget set with scroll bars
// (NativeGrid); the in-place editor is a native edit that is a child of the
// grid and lies over the current cell while the grid is in editor mode.
//
// Invariants:
//  - FixedCols < ColCount and FixedRows < RowCount (setting a fixed count
//    otherwise is refused; a smaller count lowers the fixed count).
//  - The current cell is never a fixed cell; the first scrolled column
//    (LeftCol) and row (TopRow) are never fixed ones.
//  - ColWidths and TabStops have ColCount entries, RowHeights RowCount.
//  - While the editor shows a cell's text, InplaceCol/InplaceRow name that
//    cell; the editor's text goes back to the cell (SetEditText) before the
//    editor shows another cell or hides.
#pragma once

#include "StdCtrls.h"
#include "Strings.h"

#include <vector>

// The native class of a grid's window: a surface that the grid paints, with a
// horizontal and a vertical scroll bar that the grid shows and sets through
// SBM_SETSCROLLINFO and that report through WM_HSCROLL and WM_VSCROLL.
inline constexpr WideStringView NativeGrid = u"ORV.GRID";

// The scroll-bar messages, with the platform's numbers.
inline constexpr Cardinal WM_HSCROLL = 0x0114;
inline constexpr Cardinal WM_VSCROLL = 0x0115;
// WParam: SB_HORZ or SB_VERT; LParam: the TScrollInfo. Answers the position.
inline constexpr Cardinal SBM_SETSCROLLINFO = 0x00E9;
// WParam: SB_HORZ or SB_VERT. Answers the bar's thickness in pixels while the
// bar is shown, 0 while it is hidden.
inline constexpr Cardinal SBM_GETSCROLLBARSIZE = WM_USER + 0x1F0;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// The request codes of WM_HSCROLL and WM_VSCROLL (low word of WParam; the
// high word holds the position for the two thumb codes).
inline constexpr Word SB_LINEUP = 0;
inline constexpr Word SB_LINEDOWN = 1;
inline constexpr Word SB_PAGEUP = 2;
inline constexpr Word SB_PAGEDOWN = 3;
inline constexpr Word SB_THUMBPOSITION = 4;
inline constexpr Word SB_THUMBTRACK = 5;
inline constexpr Word SB_TOP = 6;
inline constexpr Word SB_BOTTOM = 7;
inline constexpr Word SB_ENDSCROLL = 8;

struct TScrollInfo {
    bool Visible = false;
    int Min = 0;
    int Max = 0;
    int Page = 0;
    int Pos = 0;
};

class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
};
using TGridOptions = unsigned;
inline constexpr TGridOptions GridOption(TGridOption O) { return 1u << O; }
inline constexpr TGridOptions DefaultGridOptions = GridOption(goFixedVertLine) | GridOption(goFixedHorzLine) |
                                                   GridOption(goVertLine) | GridOption(goHorzLine) |
                                                   GridOption(goRangeSelect);
const TTypeInfo& TypeInfoGridOptions();

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = unsigned;
inline constexpr TGridDrawState GridDrawState(TGridDrawStateItem S) { return 1u << S; }

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
const TTypeInfo& TypeInfoScrollStyle();

// How the in-place editor edits a cell: plain text, text with a button that
// calls the grid, or text with a drop-down list.
enum TEditStyle { esSimple, esEllipsis, esPickList };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class TCustomGrid;

// The grid's in-place editor: an edit over the current cell. Keys that move
// between cells go to the grid, and every change of the text goes to the cell.
class TInplaceEdit : public TCustomEdit {
public:
    explicit TInplaceEdit(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCustomGrid* Grid() const { return FGrid; }

    // Takes the text and edit limit of the grid's current cell.
    virtual void UpdateContents();
    // Shows the editor over Loc (client coordinates of the grid).
    void Move(const TRect& Loc);
    // Moves a shown editor to Loc.
    void UpdateLoc(const TRect& Loc);
    bool PosEqual(const TRect& Rect) const;
    // Hides the editor, leaving the focus with the grid when the editor had it.
    void HideEditor();
    // Puts the caret after the text and selects nothing.
    void Deselect();
    void SetFocus() override;

protected:
    // The editor's keys belong to the grid: Return and Escape end the edit;
    // Tab moves between cells only when the grid's options ask for it, else
    // it leaves the grid.
    bool WantsDialogKey(Word Key) const override;
    // Focus going elsewhere: the grid keeps what was typed.
    void DoExit() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    friend class TCustomGrid;
    void SetGrid(TCustomGrid* Value) { FGrid = Value; }

    TCustomGrid* FGrid = nullptr;
};

// An editor with a button at the right end of its cell: an ellipsis button
// that the grid handles (EditButtonClick) or a drop-down button that opens a
// list below the cell (ActiveList, shown by DropDown and closed by CloseUp).
// The grid draws the button beside the editor and passes its clicks on.
class TInplaceEditList : public TInplaceEdit {
public:
    explicit TInplaceEditList(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TEditStyle Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value) { FButtonWidth = Value; }
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value; }
    bool ListVisible() const { return FListVisible; }
    // The list that drops down (made by a descendant, on the grid's form).
    TWinControl* ActiveList() const { return FActiveList; }
    void SetActiveList(TWinControl* Value) { FActiveList = Value; }

    void UpdateContents() override;
    virtual void DropDown();
    // Hides the list; with Accept a descendant takes its choice.
    virtual void CloseUp(bool Accept);

    // The button was pressed: the list drops down or the grid is told.
    virtual void DoEditButtonClick();

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;

private:
    TEditStyle FEditStyle = esSimple;
    int FButtonWidth = 16;
    int FDropDownRows = 7;
    bool FListVisible = false;
    TWinControl* FActiveList = nullptr;
};

class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- size ----
    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    void SetColCount(int Value);
    int RowCount() const { return static_cast<int>(FRowHeights.size()); }
    void SetRowCount(int Value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int Value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int Value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Gives every column this width.
    void SetDefaultColWidth(int Value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int Value);
    int ColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int RowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int Value);
    // Whether Tab stops on a column (with goTabs); every column does at first.
    bool TabStops(int Index) const;
    void SetTabStops(int Index, bool Value);

    // ---- look and behaviour ----
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);

    // ---- the current cell, selection and view ----
    int Col() const { return FCurrent.X; }
    void SetCol(int Value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int Value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& Value);
    int TopRow() const { return FTopLeft.Y; }
    void SetTopRow(int Value);
    int LeftCol() const { return FTopLeft.X; }
    void SetLeftCol(int Value);
    // The scrolled columns (rows) wholly visible, at least 1.
    int VisibleColCount() const;
    int VisibleRowCount() const;

    // ---- geometry ----
    // Without the scroll bars.
    TRect ClientRect() const override;
    // Empty when the cell is not visible.
    TRect CellRect(int ACol, int ARow) const;
    // The cell at a client point; -1 parts beyond the cells.
    TGridCoord MouseCoord(int X, int Y) const;

    // ---- editing ----
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool Value);
    TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
    int InplaceCol() const { return FInplaceCol; }
    int InplaceRow() const { return FInplaceRow; }
    void ShowEditor();
    void HideEditor();
    // A shown editor takes its cell's text again.
    void InvalidateEditor();

    void InvalidateCell(int ACol, int ARow);

    TNotifyEvent OnTopLeftChanged;

    // Made public for the editor, which answers for the grid.
    virtual bool CanEditAcceptKey(WideChar Key);
    virtual bool CanEditModify();
    virtual bool CanEditShow();
    // The text the editor starts with, and the editor's text for the cell.
    virtual WideString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const WideString& Value);
    virtual int GetEditLimit();
    virtual TEditStyle GetEditStyle(int ACol, int ARow);
    // The editor's button was pressed.
    virtual void EditButtonClick() {}
    // The editor's text goes to its cell.
    void UpdateText();
    // The editor lost the focus to a control outside the grid.
    virtual void EditorExit() { UpdateText(); }
    // Keys and characters the editor passes on (cell movement, Enter,
    // Escape, Tab).
    void EditorKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
    void EditorKeyPress(WideChar& Key) { KeyPress(Key); }
    // Where the editor's button lies (the right end of the edited cell);
    // empty while the editor has none or is hidden.
    TRect EditButtonRect();

protected:
    // Lets go of the editor when it is freed (with the grid, or by itself).
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // ---- what descendants provide or extend ----
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
    virtual bool SelectCell(int ACol, int ARow);
    virtual TInplaceEdit* CreateEditor();
    virtual void ShowEditorChar(WideChar Ch);
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void TopLeftChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    // Moves a column (row) and its width (height) to another place.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // Shows the editor for the current cell, or moves it there.
    void UpdateEdit();
    // The editor's rectangle for the current cell.
    virtual TRect EditorRect();
    bool IsActiveControl();
    // A descendant keeps the editor's text from being read back while it
    // changes its own data.
    int FEditUpdate = 0;

    // ---- windows, painting, input ----
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;
    void DefineProperties(TFiler* Filer) override;
    virtual void WMHScroll(TMessage& Message);
    virtual void WMVScroll(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    // Scroll bars follow the grid's size and view: each bar shows what
    // GetScrollInfo answers for it (SB_HORZ, SB_VERT).
    void UpdateScrollRange();
    virtual TScrollInfo GetScrollInfo(int Bar);
    // The frame of a fixed cell and the focus rectangle.
    void DrawCellEdges(const TRect& ARect, TGridDrawState AState);

private:
    // The layout of one axis (columns or rows) for the present view.
    struct TAxis {
        int LineWidth = 0;
        int FixedCount = 0;
        int FixedBoundary = 0; // end of the fixed cells and their lines
        int First = 0;         // the first scrolled cell
        int Count = 0;
        int Extent = 0;        // the client's size along the axis
        const std::vector<int>* Sizes = nullptr;
        // The cell's start, or -1 when it is scrolled out of view.
        int CellStart(int Index) const;
        // The cell at a coordinate, -1 when none.
        int CellAt(int Pos) const;
        // The last scrolled cell that ends inside the extent (at least First).
        int LastFullVisible() const;
        // The first scrolled cell that shows Index as the last full one.
        int FirstToShowLast(int Index) const;
    };
    TAxis ColAxis() const;
    TAxis RowAxis() const;
    int ScrollBarSize(int Bar) const;
    void ClampInView(TGridCoord Coord);
    void MoveTopLeft(int ALeft, int ATop);
    void ChangeSize(int NewColCount, int NewRowCount);
    void ScrollAxis(bool Vertical, Word Code, int ThumbPos);
    void ReadColWidths(TReader* Reader);
    void WriteColWidths(TWriter* Writer);
    void ReadRowHeights(TReader* Reader);
    void WriteRowHeights(TWriter* Writer);
    // The divider under the mouse for sizing: a column (row) index, -1 none.
    int SizingIndexAt(bool Vertical, int X, int Y) const;

    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    std::vector<bool> FTabStops;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    TGridOptions FOptions = DefaultGridOptions;
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    TScrollStyle FScrollBars = ssBoth;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    bool FEditorMode = false;
    TInplaceEdit* FInplaceEdit = nullptr;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    // Mouse sizing of a column or row.
    enum class TSizing { None, Col, Row } FSizing = TSizing::None;
    int FSizingIndex = -1;
    int FSizingOrigin = 0;
    int FSizingStart = 0;
    bool FSelecting = false;
};

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, WideString& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const WideString& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

// A grid whose cells the owner draws (OnDrawCell) and edits (OnGetEditText,
// OnSetEditText).
class TCustomDrawGrid : public TCustomGrid {
public:
    explicit TCustomDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const WideString& Value) override;

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
};

class TDrawGrid : public TCustomDrawGrid {
public:
    using TCustomDrawGrid::TCustomDrawGrid;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TStringGrid;

// One column or row of a string grid as a byte-string list. Adding fills the
// first empty cell (answering -1 when none is); inserting and deleting are
// not possible.
class TStringGridStrings : public TStrings {
public:
    // Index >= 0 names a row's cells, Index < 0 column -Index - 1.
    TStringGridStrings(TStringGrid* Grid, int Index) : FGrid(Grid), FIndex(Index) {}

    AnsiString Get(int Index) override;
    void Put(int Index, const AnsiString& S) override;
    TObject* GetObject(int Index) override;
    void PutObject(int Index, TObject* AObject) override;
    int GetCount() override;
    int Add(const AnsiString& S) override;
    void Assign(TPersistent* Source) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const AnsiString& S) override;

protected:
    void SetUpdateState(bool Updating) override;

private:
    TGridCoord CellOf(int Index) const;

    TStringGrid* FGrid;
    int FIndex;
};

// Cells hold byte strings in the system code page; the editor's text is
// converted to and from them.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Cells outside the grid read as empty; writing one is refused.
    AnsiString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const AnsiString& Value);
    TObject* Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, TObject* Value);
    // The lists live as long as the grid.
    TStrings* Cols(int Index);
    TStrings* Rows(int Index);
    void SetCols(int Index, TStrings* Value) { Cols(Index)->Assign(Value); }
    void SetRows(int Index, TStrings* Value) { Rows(Index)->Assign(Value); }

    WideString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const WideString& Value) override;

    // Changes between the two calls repaint once, at the end.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    // Draws Text in the cell the way the string grid draws its cells.
    void DrawCellText(const TRect& ARect, const WideString& Text);

private:
    struct TCell {
        AnsiString Text;
        TObject* Object = nullptr;
    };
    TCell* CellAt(int ACol, int ARow);
    const TCell* CellAt(int ACol, int ARow) const;
    TCell& NeedCell(int ACol, int ARow);
    void CellChanged(int ACol, int ARow);

    // Row by row.
    std::vector<std::vector<TCell>> FData;
    std::vector<TStringGridStrings*> FColLists;
    std::vector<TStringGridStrings*> FRowLists;
    int FUpdating = 0;
    bool FNeedsRepaint = false;
};

void RegisterGridClasses();

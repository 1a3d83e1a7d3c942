/*
 * Lays out, paints, scrolls and edits a grid of cells with fixed rows and columns, and stores text
 * and objects per cell in TStringGrid. ColAxis and RowAxis snapshot the cell sizes and the first
 * scrolled cell; painting, hit tests, scrolling and the editor's place are worked out from them.
 * Moves by key or mouse go through MoveColRow, which asks SelectCell, saves or closes the editor,
 * scrolls and repaints. A single editor child serves the current cell: UpdateEdit loads it and
 * UpdateText writes it back through SetEditText, with FEditUpdate keeping the two directions from
 * setting each other off.
 */
#include "Grids.h"

#include "ClassRegistry.h"
#include "CodePages.h"
#include "Filer.h"
#include "Forms.h"
#include "Reader.h"
#include "WinUser.h"
#include "Writer.h"

#include <algorithm>

namespace {
// The names carry no numbers, so their position alone ties them to the option values. Reordering
// them would change what a stored option set means.
const TTypeInfo& TypeInfoGridOption()
{
    static const TTypeInfo Info =
        EnumTypeInfo(u"TGridOption", {u"goFixedVertLine", u"goFixedHorzLine", u"goVertLine", u"goHorzLine",
                                      u"goRangeSelect", u"goDrawFocusSelected", u"goRowSizing", u"goColSizing",
                                      u"goRowMoving", u"goColMoving", u"goEditing", u"goTabs", u"goRowSelect",
                                      u"goAlwaysShowEditor", u"goThumbTracking"});
    return Info;
}

// Being noreturn, it lets callers use the index right after their range check without an else
// branch.
[[noreturn]] void IndexOutOfRange()
{
    throw EInvalidGridOperation(u"Grid index out of range");
}

// Also true for negative sizes, which can arise when a rectangle is cut down further than its own
// width.
bool IsEmpty(const TRect& R)
{
    return R.Width() <= 0 || R.Height() <= 0;
}

// F2 opens the editor.
constexpr Word EditorKey = VK_F1 + 1;

// A divider lies within this many pixels of the mouse for sizing.
constexpr int SizingMargin = 3;
// The smallest column width or row height the mouse can size to.
constexpr int MinSizedExtent = 3;
} // namespace

const TTypeInfo& TypeInfoGridOptions()
{
    static const TTypeInfo Info = SetTypeInfo(u"TGridOptions", TypeInfoGridOption());
    return Info;
}

const TTypeInfo& TypeInfoScrollStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TScrollStyle", {u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth"});
    return Info;
}

// ---- TInplaceEdit -------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomEdit(AOwner)
{
    // The editor starts hidden and outside the form's tab order: the grid decides when it appears
    // and hands it the focus.
    SetVisible(false);
    SetTabStop(false);
}

const TClassInfo& TInplaceEdit::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TInplaceEdit>(u"TInplaceEdit", &TCustomEdit::StaticClassInfo()).Build();
    return Info;
}

// Callers raise the grid's FEditUpdate first. Setting the text may run Change, and without the
// counter UpdateText would write the text just loaded straight back to the cell.
void TInplaceEdit::UpdateContents()
{
    SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
    SetMaxLength(FGrid->GetEditLimit());
}

// Places the editor and shows it, whereas UpdateLoc moves it without touching its visibility.
void TInplaceEdit::Move(const TRect& Loc)
{
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
    SetVisible(true);
    FGrid->Invalidate(); // the cell's own painting and the button
}

void TInplaceEdit::UpdateLoc(const TRect& Loc)
{
    SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
}

// A hidden editor never matches, even at the right place, so UpdateEdit then calls Move and the
// editor is shown.
bool TInplaceEdit::PosEqual(const TRect& Rect) const
{
    return Visible() && BoundsRect() == Rect;
}

void TInplaceEdit::HideEditor()
{
    if (!Visible())
        return;
    // Read before hiding, since a hidden control may no longer report the focus. Handing the focus
    // to the grid lets the arrow keys go on working after the editor closes.
    const bool HadFocus = Focused();
    SetVisible(false);
    if (HadFocus && FGrid->CanFocus())
        FGrid->SetFocus();
    FGrid->Invalidate();
}

// Leaves the caret behind the last character with nothing selected. The grid uses it for F2, so
// that typing appends to the text that UpdateEdit had selected in full.
void TInplaceEdit::Deselect()
{
    SetSelStart(GetTextLen());
    SetSelLength(0);
}

void TInplaceEdit::SetFocus()
{
    if (Visible() && CanFocus())
        TCustomEdit::SetFocus();
}

// Each edit reaches the cell at once through UpdateText, not just when the editor closes. FGrid is
// null once the grid's destructor has detached the editor.
void TInplaceEdit::Change()
{
    TCustomEdit::Change();
    if (FGrid != nullptr)
        FGrid->UpdateText();
}

// Claims all keys but Tab for the editor. Tab is claimed only with goTabs; otherwise it is left to
// move between the form's controls.
bool TInplaceEdit::WantsDialogKey(Word Key) const
{
    return Key != VK_TAB || (FGrid != nullptr && (FGrid->Options() & GridOption(goTabs)) != 0);
}

// An editor that is already hidden does not report its exit, so closing it from the grid does not
// lead back into the grid's exit handling.
void TInplaceEdit::DoExit()
{
    TCustomEdit::DoExit();
    if (FGrid != nullptr && Visible())
        FGrid->EditorExit();
}

// Vertical movement, paging and Esc belong to the grid, while Left, Right and plain Home and End
// stay with the text. The inherited call runs first and may set Key to 0, in which case no case
// below matches.
void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomEdit::KeyDown(Key, Shift);
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        FGrid->EditorKeyDown(Key, Shift);
        break;
    case VK_TAB:
        if ((FGrid->Options() & GridOption(goTabs)) != 0)
            FGrid->EditorKeyDown(Key, Shift);
        break;
    case VK_HOME:
    case VK_END:
        if ((Shift & ssCtrl) != 0)
            FGrid->EditorKeyDown(Key, Shift);
        break;
    // Delete produces no character that KeyPress could refuse, so a read-only cell has to block it
    // here.
    case VK_DELETE:
        if (!FGrid->CanEditModify())
            Key = 0;
        break;
    default: break;
    }
}

// Enter and Esc go to the grid and Tab is dropped, as KeyDown has dealt with it. Everything else,
// Backspace included, must pass both CanEditAcceptKey and CanEditModify, so an override of the
// former sees control characters too.
void TInplaceEdit::KeyPress(WideChar& Key)
{
    TCustomEdit::KeyPress(Key);
    switch (Key) {
    case 0: return;
    case u'\r':
    case 0x1B: FGrid->EditorKeyPress(Key); return;
    case u'\t': Key = 0; return;
    default:
        if (!FGrid->CanEditAcceptKey(Key) || !FGrid->CanEditModify())
            Key = 0;
    }
}

// ---- TInplaceEditList ---------------------------------------------------------------------

TInplaceEditList::TInplaceEditList(TComponent* AOwner) : TInplaceEdit(AOwner) {}

const TClassInfo& TInplaceEditList::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TInplaceEditList>(u"TInplaceEditList", &TInplaceEdit::StaticClassInfo()).Build();
    return Info;
}

void TInplaceEditList::SetEditStyle(TEditStyle Value)
{
    if (Value == FEditStyle)
        return;
    FEditStyle = Value;
    // The button is painted by the grid, not by this control, so it is the grid that has to
    // repaint.
    if (Grid() != nullptr)
        Grid()->Invalidate();
}

// The list is closed first because it belongs to the cell being left. The style is set here,
// before UpdateEdit asks EditorRect for the place, since the style decides whether room is kept
// for a button.
void TInplaceEditList::UpdateContents()
{
    if (FListVisible)
        CloseUp(false);
    SetEditStyle(Grid()->GetEditStyle(Grid()->Col(), Grid()->Row()));
    TInplaceEdit::UpdateContents();
}

// Does nothing without a list or with the list already open. The position passes through screen
// coordinates because the list may have a different parent from the editor.
void TInplaceEditList::DropDown()
{
    if (FListVisible || FActiveList == nullptr)
        return;
    // Below the cell, in the coordinates of the list's parent.
    const TRect Cell = Grid()->CellRect(Grid()->Col(), Grid()->Row());
    TPoint Below = Grid()->ClientToScreen({Cell.Left, Cell.Bottom});
    if (FActiveList->Parent() != nullptr)
        Below = FActiveList->Parent()->ScreenToClient(Below);
    // A cell scrolled out of view has an empty rectangle; the minimum of 1 keeps the list's height
    // above zero. With a 24-pixel cell and 8 rows the list becomes 192 pixels high.
    const int RowHeight = std::max(Cell.Height(), 1);
    FActiveList->SetBounds(Below.X, Below.Y, std::max(FActiveList->Width(), Cell.Width()), FDropDownRows * RowHeight);
    FActiveList->SetVisible(true);
    FActiveList->BringToFront();
    FListVisible = true;
}

// The argument is ignored here: the list closes the same way for Enter and for Esc. The flag is
// cleared before the list is hidden, so a nested call returns at once.
void TInplaceEditList::CloseUp(bool)
{
    if (!FListVisible)
        return;
    FListVisible = false;
    if (FActiveList != nullptr)
        FActiveList->SetVisible(false);
}

void TInplaceEditList::DoEditButtonClick()
{
    switch (FEditStyle) {
    case esPickList:
        if (FListVisible)
            CloseUp(false);
        else
            DropDown();
        break;
    case esEllipsis: Grid()->EditButtonClick(); break;
    default: break;
    }
}

// Alt+Down opens or closes the pick list and Ctrl+Enter presses the ellipsis button. Both are
// consumed before the inherited handling, which would pass Down to the grid and move to another
// cell.
void TInplaceEditList::KeyDown(Word& Key, TShiftState Shift)
{
    if (FEditStyle == esPickList && Key == VK_DOWN && (Shift & ssAlt) != 0) {
        DoEditButtonClick();
        Key = 0;
        return;
    }
    if (FEditStyle == esEllipsis && Key == VK_RETURN && (Shift & ssCtrl) != 0) {
        DoEditButtonClick();
        Key = 0;
        return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

void TInplaceEditList::KeyPress(WideChar& Key)
{
    // With the list open, Enter and Esc close just the list. Clearing Key keeps the grid from
    // seeing it and closing the editor as well.
    if (FListVisible && (Key == u'\r' || Key == 0x1B)) {
        CloseUp(Key == u'\r');
        Key = 0;
        return;
    }
    TInplaceEdit::KeyPress(Key);
}

// ---- TCustomGrid: axes --------------------------------------------------------------------

int TCustomGrid::TAxis::CellStart(int Index) const
{
    // Gives the pixel where a cell begins, or -1 when it is not in view. With one fixed column of
    // 64, lines of 1 and First at 3, column 0 starts at 0, column 3 at 65 and column 4 at 130,
    // while columns 1 and 2 are scrolled away and give -1.
    if (Index < 0 || Index >= Count)
        return -1;
    int Pos = 0;
    if (Index < FixedCount) {
        for (int I = 0; I < Index; ++I)
            Pos += (*Sizes)[I] + LineWidth;
        return Pos;
    }
    if (Index < First)
        return -1;
    Pos = FixedBoundary;
    for (int I = First; I < Index; ++I) {
        Pos += (*Sizes)[I] + LineWidth;
        if (Pos >= Extent)
            return -1;
    }
    return Pos < Extent ? Pos : -1;
}

int TCustomGrid::TAxis::CellAt(int Pos) const
{
    // The line after a cell counts as part of that cell: with a width of 64 and a line of 1,
    // position 64 is still cell 0 and 65 is the next one. After the fixed cells the search goes on
    // at First, as the cells between are scrolled away.
    if (Pos < 0 || Pos >= Extent)
        return -1;
    int Start = 0;
    for (int I = 0; I < FixedCount; ++I) {
        Start += (*Sizes)[I] + LineWidth;
        if (Pos < Start)
            return I;
    }
    for (int I = First; I < Count && Start < Extent; ++I) {
        Start += (*Sizes)[I] + LineWidth;
        if (Pos < Start)
            return I;
    }
    return -1;
}

int TCustomGrid::TAxis::LastFullVisible() const
{
    // The line after the last cell need not fit. With an extent of 200, a fixed boundary of 65 and
    // cells of 64 plus 1, the cells end at 129, 194 and 259, so the answer is First + 1. When not
    // even First fits, First is returned all the same.
    int Last = First;
    int End = FixedBoundary;
    for (int I = First; I < Count; ++I) {
        End += (*Sizes)[I];
        if (End > Extent)
            break;
        Last = I;
        End += LineWidth;
    }
    return Last;
}

// Walks back from Index as long as the cells before it still fit, giving the first scrolled cell
// that puts Index last in view. With an extent of 200, a boundary of 65 and cells of 64 plus 1,
// 129 and 194 fit but 259 does not, so it is Index - 1. A cell too large to fit gives Index
// itself. Index must be a valid cell.
int TCustomGrid::TAxis::FirstToShowLast(int Index) const
{
    int Used = FixedBoundary + (*Sizes)[Index];
    int FirstCell = Index;
    while (FirstCell > FixedCount && Used + LineWidth + (*Sizes)[FirstCell - 1] <= Extent) {
        --FirstCell;
        Used += LineWidth + (*Sizes)[FirstCell];
    }
    return FirstCell;
}

// A snapshot for one calculation: later changes of FTopLeft or the client size do not show in it,
// and Sizes points into the grid's own vector. Take a new one after changing any of them.
TCustomGrid::TAxis TCustomGrid::ColAxis() const
{
    TAxis A;
    // Either option reserves the line's space after every column, fixed or not, so fixed and
    // scrolled cells share one spacing. Paint decides separately which lines are drawn.
    A.LineWidth = (FOptions & (GridOption(goVertLine) | GridOption(goFixedVertLine))) != 0 ? FGridLineWidth : 0;
    A.FixedCount = FFixedCols;
    A.First = FTopLeft.X;
    A.Count = ColCount();
    A.Extent = ClientRect().Width();
    A.Sizes = &FColWidths;
    for (int I = 0; I < FFixedCols; ++I)
        A.FixedBoundary += FColWidths[I] + A.LineWidth;
    return A;
}

TCustomGrid::TAxis TCustomGrid::RowAxis() const
{
    TAxis A;
    A.LineWidth = (FOptions & (GridOption(goHorzLine) | GridOption(goFixedHorzLine))) != 0 ? FGridLineWidth : 0;
    A.FixedCount = FFixedRows;
    A.First = FTopLeft.Y;
    A.Count = RowCount();
    A.Extent = ClientRect().Height();
    A.Sizes = &FRowHeights;
    for (int I = 0; I < FFixedRows; ++I)
        A.FixedBoundary += FRowHeights[I] + A.LineWidth;
    return A;
}

// ---- TCustomGrid --------------------------------------------------------------------------

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner)
{
    // The three vectors' lengths are what ChangeSize alters for the counts, so FColWidths and
    // FTabStops must stay equally long. Five is also the declared default of ColCount and
    // RowCount; form files leave out default values, so the two have to agree.
    FColWidths.assign(5, FDefaultColWidth);
    FRowHeights.assign(5, FDefaultRowHeight);
    FTabStops.assign(5, true);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 320, 120);
}

TCustomGrid::~TCustomGrid()
{
    Destroying();
    // The editor is a child that the grid's destruction frees; it must not
    // reach back into a grid that is half gone.
    if (FInplaceEdit != nullptr)
        FInplaceEdit->SetGrid(nullptr);
}

// Forgets an editor that is destroyed before the grid, so that later calls create a new one and do
// not use a dangling pointer.
void TCustomGrid::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FInplaceEdit)
        FInplaceEdit = nullptr;
}

const TClassInfo& TCustomGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomGrid>(u"TCustomGrid", &TCustomControl::StaticClassInfo()).Build();
    return Info;
}

void TCustomGrid::SetColCount(int Value)
{
    if (Value < 1)
        Value = 1;
    if (Value == ColCount())
        return;
    // At least one column must stay scrollable: reducing the count to 2 with 2 fixed columns
    // leaves 1 fixed. The clamps in ChangeSize depend on it, as their lower bound is FFixedCols
    // and their upper bound the last column.
    if (Value <= FFixedCols)
        FFixedCols = Value - 1;
    ChangeSize(Value, RowCount());
}

void TCustomGrid::SetRowCount(int Value)
{
    if (Value < 1)
        Value = 1;
    if (Value == RowCount())
        return;
    if (Value <= FFixedRows)
        FFixedRows = Value - 1;
    ChangeSize(ColCount(), Value);
}

void TCustomGrid::ChangeSize(int NewColCount, int NewRowCount)
{
    const int OldCols = ColCount();
    const int OldRows = RowCount();
    // Comes first because it writes the editor's text to its cell, which the resizing may remove.
    HideEditor();
    FColWidths.resize(static_cast<std::size_t>(NewColCount), FDefaultColWidth);
    FTabStops.resize(static_cast<std::size_t>(NewColCount), true);
    FRowHeights.resize(static_cast<std::size_t>(NewRowCount), FDefaultRowHeight);
    // The current cell and the anchor are pulled into the new range without asking SelectCell. The
    // axes below are taken after the vectors have their new lengths.
    FCurrent = {std::clamp(FCurrent.X, FFixedCols, NewColCount - 1), std::clamp(FCurrent.Y, FFixedRows, NewRowCount - 1)};
    FAnchor = {std::clamp(FAnchor.X, FFixedCols, NewColCount - 1), std::clamp(FAnchor.Y, FFixedRows, NewRowCount - 1)};
    // The view shows as many cells as fit.
    FTopLeft = {std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, ColAxis().FirstToShowLast(NewColCount - 1))),
                std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, RowAxis().FirstToShowLast(NewRowCount - 1)))};
    // Called once the new counts are in force: TStringGrid sizes its data by ColCount and
    // RowCount, not by the old counts passed here.
    SizeChanged(OldCols, OldRows);
    UpdateScrollRange();
    Invalidate();
}

// Negative values become 0, and a value that leaves no scrollable column raises an exception. The
// view, the current cell and the anchor all go to the first scrollable column, since the old ones
// might now lie among the fixed ones.
void TCustomGrid::SetFixedCols(int Value)
{
    if (Value < 0)
        Value = 0;
    if (Value >= ColCount())
        throw EInvalidGridOperation(u"Fixed column count must be less than column count");
    HideEditor();
    FFixedCols = Value;
    FTopLeft.X = FCurrent.X = FAnchor.X = Value;
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int Value)
{
    if (Value < 0)
        Value = 0;
    if (Value >= RowCount())
        throw EInvalidGridOperation(u"Fixed row count must be less than row count");
    HideEditor();
    FFixedRows = Value;
    FTopLeft.Y = FCurrent.Y = FAnchor.Y = Value;
    UpdateScrollRange();
    Invalidate();
}

// Overwrites the width of every column, including those set one by one, so individual widths have
// to be set afterwards.
void TCustomGrid::SetDefaultColWidth(int Value)
{
    FDefaultColWidth = Value;
    std::fill(FColWidths.begin(), FColWidths.end(), Value);
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(int Value)
{
    FDefaultRowHeight = Value;
    std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
    RowHeightsChanged();
}

int TCustomGrid::ColWidths(int Index) const
{
    if (Index < 0 || Index >= ColCount())
        IndexOutOfRange();
    return FColWidths[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetColWidths(int Index, int Value)
{
    if (Index < 0 || Index >= ColCount())
        IndexOutOfRange();
    if (FColWidths[static_cast<std::size_t>(Index)] == Value)
        return;
    // A negative width is stored as 0, which hides the column's contents but keeps its index.
    FColWidths[static_cast<std::size_t>(Index)] = std::max(Value, 0);
    ColWidthsChanged();
}

int TCustomGrid::RowHeights(int Index) const
{
    if (Index < 0 || Index >= RowCount())
        IndexOutOfRange();
    return FRowHeights[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetRowHeights(int Index, int Value)
{
    if (Index < 0 || Index >= RowCount())
        IndexOutOfRange();
    if (FRowHeights[static_cast<std::size_t>(Index)] == Value)
        return;
    FRowHeights[static_cast<std::size_t>(Index)] = std::max(Value, 0);
    RowHeightsChanged();
}

bool TCustomGrid::TabStops(int Index) const
{
    if (Index < 0 || Index >= ColCount())
        IndexOutOfRange();
    return FTabStops[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetTabStops(int Index, bool Value)
{
    if (Index < 0 || Index >= ColCount())
        IndexOutOfRange();
    FTabStops[static_cast<std::size_t>(Index)] = Value;
}

// The line width counts on both axes. ColWidthsChanged is enough for both, since it updates both
// scroll bars and repaints the whole grid.
void TCustomGrid::SetGridLineWidth(int Value)
{
    FGridLineWidth = std::max(Value, 0);
    ColWidthsChanged();
}

void TCustomGrid::SetOptions(TGridOptions Value)
{
    if (Value == FOptions)
        return;
    // Selecting whole rows rules out an editor that is always shown; the row option wins and the
    // other bit is dropped before the options are stored.
    if ((Value & GridOption(goRowSelect)) != 0)
        Value &= ~GridOption(goAlwaysShowEditor);
    FOptions = Value;
    if ((FOptions & GridOption(goEditing)) == 0 || (FOptions & GridOption(goRowSelect)) != 0)
        HideEditor();
    else if ((FOptions & GridOption(goAlwaysShowEditor)) != 0)
        ShowEditor();
    // Puts the anchor at the far end of the current row, so the selected range is this one row and
    // any earlier range over several rows is given up.
    if ((FOptions & GridOption(goRowSelect)) != 0)
        FAnchor = {ColCount() - 1, FCurrent.Y};
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value)
{
    FFixedColor = Value;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    UpdateScrollRange();
}

// Going through MoveColRow means that SelectCell may refuse the move, and that a selected range
// shrinks to the new cell.
void TCustomGrid::SetCol(int Value)
{
    if (Value != FCurrent.X)
        MoveColRow(Value, FCurrent.Y, true, true);
}

void TCustomGrid::SetRow(int Value)
{
    if (Value != FCurrent.Y)
        MoveColRow(FCurrent.X, Value, true, true);
}

// The anchor and the current cell may lie in any order, so the corners are sorted: anchor (4,2)
// and current cell (1,5) give columns 1 to 4 and rows 2 to 5. With goRowSelect the columns always
// span all the scrollable ones.
TGridRect TCustomGrid::Selection() const
{
    TGridRect R{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
                std::max(FAnchor.Y, FCurrent.Y)};
    if ((FOptions & GridOption(goRowSelect)) != 0) {
        R.Left = FFixedCols;
        R.Right = ColCount() - 1;
    }
    return R;
}

// Left and Top become the anchor, Right and Bottom the current cell, each clamped to the
// scrollable cells. Unlike MoveColRow this does not ask SelectCell.
void TCustomGrid::SetSelection(const TGridRect& Value)
{
    FAnchor = {std::clamp(Value.Left, FFixedCols, ColCount() - 1), std::clamp(Value.Top, FFixedRows, RowCount() - 1)};
    FCurrent = {std::clamp(Value.Right, FFixedCols, ColCount() - 1), std::clamp(Value.Bottom, FFixedRows, RowCount() - 1)};
    ClampInView(FCurrent);
    Invalidate();
}

void TCustomGrid::SetTopRow(int Value)
{
    MoveTopLeft(FTopLeft.X, Value);
}

void TCustomGrid::SetLeftCol(int Value)
{
    MoveTopLeft(Value, FTopLeft.Y);
}

// Counts fully visible scrolled columns, without the fixed ones. LastFullVisible gives at least
// First, so the result is 1 even when a single column is wider than the view.
int TCustomGrid::VisibleColCount() const
{
    const TAxis A = ColAxis();
    return A.First < A.Count ? A.LastFullVisible() - A.First + 1 : 0;
}

int TCustomGrid::VisibleRowCount() const
{
    const TAxis A = RowAxis();
    return A.First < A.Count ? A.LastFullVisible() - A.First + 1 : 0;
}

// The rectangle leaves out the grid line and is cut at the client's edge, so a partly visible cell
// is smaller than its stored size. An empty rectangle means that the cell is not in view, and
// callers test for that.
TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    const TAxis C = ColAxis();
    const TAxis R = RowAxis();
    const int X = C.CellStart(ACol);
    const int Y = R.CellStart(ARow);
    if (X < 0 || Y < 0)
        return {};
    return {X, Y, std::min(X + FColWidths[static_cast<std::size_t>(ACol)], C.Extent),
            std::min(Y + FRowHeights[static_cast<std::size_t>(ARow)], R.Extent)};
}

// Either part is -1 when the point lies past the last cell or outside the client. Callers that
// want a scrollable cell compare with FFixedCols and FFixedRows, which rules out -1 too.
TGridCoord TCustomGrid::MouseCoord(int X, int Y) const
{
    return {ColAxis().CellAt(X), RowAxis().CellAt(Y)};
}

// Takes the scroll bars off the inherited area. The axes use this version, so a bar that appears
// or goes changes how many cells fit.
TRect TCustomGrid::ClientRect() const
{
    TRect R = TCustomControl::ClientRect();
    R.Right = std::max(R.Left, R.Right - ScrollBarSize(SB_VERT));
    R.Bottom = std::max(R.Top, R.Bottom - ScrollBarSize(SB_HORZ));
    return R;
}

int TCustomGrid::ScrollBarSize(int Bar) const
{
    auto* Self = const_cast<TCustomGrid*>(this);
    // Without a window there are no bars, and checking first keeps a mere size query from touching
    // Handle.
    if (!Self->HandleAllocated())
        return 0;
    return static_cast<int>(SendMessageW(Self->Handle(), SBM_GETSCROLLBARSIZE, static_cast<WPARAM>(Bar), 0));
}

// Limits the view so that the last page stays full. In a client 120 high with one fixed row, 100
// rows of 24 and lines of 1, rows 97 to 99 fit below the fixed one, so asking for top row 99 gives
// 97. When nothing changes, there is no repaint and no event.
void TCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    const int MaxLeft = ColAxis().FirstToShowLast(ColCount() - 1);
    const int MaxTop = RowAxis().FirstToShowLast(RowCount() - 1);
    const TGridCoord New{std::clamp(ALeft, FFixedCols, std::max(FFixedCols, MaxLeft)),
                         std::clamp(ATop, FFixedRows, std::max(FFixedRows, MaxTop))};
    if (New == FTopLeft)
        return;
    FTopLeft = New;
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged()
{
    // Comes before the editor is placed, because a scroll bar that appears changes the client area
    // from which EditorRect is worked out.
    UpdateScrollRange();
    Invalidate();
    if (FInplaceEdit != nullptr && FInplaceEdit->Visible()) {
        const TRect R = EditorRect();
        if (IsEmpty(R))
            FInplaceEdit->UpdateLoc({-100, -100, -90, -90}); // scrolled out of view, still editing
        else
            FInplaceEdit->UpdateLoc(R);
    }
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// Scrolls no further than needed: a cell before the view becomes its first, one behind it its
// last. In a client 120 high with one fixed row of 24 and lines of 1, rows 1 to 3 are in view;
// going to row 4 makes row 2 the top.
void TCustomGrid::ClampInView(TGridCoord Coord)
{
    const TAxis C = ColAxis();
    const TAxis R = RowAxis();
    int NewLeft = FTopLeft.X;
    int NewTop = FTopLeft.Y;
    if (Coord.X < FTopLeft.X)
        NewLeft = Coord.X;
    else if (Coord.X > C.LastFullVisible())
        NewLeft = C.FirstToShowLast(Coord.X);
    if (Coord.Y < FTopLeft.Y)
        NewTop = Coord.Y;
    else if (Coord.Y > R.LastFullVisible())
        NewTop = R.FirstToShowLast(Coord.Y);
    MoveTopLeft(NewLeft, NewTop);
}

// Moves the current cell, after clamping it to the scrollable ones. MoveAnchor false extends the
// selection, provided goRangeSelect is set; Show scrolls the cell into view. SelectCell is asked
// before anything changes, so a refusal leaves the grid and its editor untouched.
void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    if (ColCount() <= FFixedCols || RowCount() <= FFixedRows)
        return;
    ACol = std::clamp(ACol, FFixedCols, ColCount() - 1);
    ARow = std::clamp(ARow, FFixedRows, RowCount() - 1);
    if (!SelectCell(ACol, ARow))
        return;
    // The old cell's text is stored while that cell is still current, so a handler of the text
    // event finds Col and Row unchanged. An editor that is always shown stays open and is just
    // reloaded at the end.
    const bool AlwaysEdit = (FOptions & GridOption(goAlwaysShowEditor)) != 0;
    if (AlwaysEdit)
        UpdateText();
    else
        HideEditor();
    FCurrent = {ACol, ARow};
    if (MoveAnchor || (FOptions & GridOption(goRangeSelect)) == 0)
        FAnchor = FCurrent;
    if (Show)
        ClampInView(FCurrent);
    Invalidate();
    // Comes after the scrolling, as the editor's place is taken from the cell's rectangle in the
    // new view.
    if (AlwaysEdit && FEditorMode)
        UpdateEdit();
}

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::ColWidthsChanged()
{
    UpdateScrollRange();
    Invalidate();
    if (FInplaceEdit != nullptr && FInplaceEdit->Visible())
        FInplaceEdit->UpdateLoc(EditorRect());
}

// Shared with the columns, since that method already handles the scroll bars of both axes, the
// repaint and the editor's whole rectangle.
void TCustomGrid::RowHeightsChanged()
{
    ColWidthsChanged();
}

void TCustomGrid::ColumnMoved(int, int) {}

void TCustomGrid::RowMoved(int, int) {}

// ToIndex is the column's final index in either direction. With widths A, B, C, D, moving 0 to 2
// removes A and inserts it at 2, giving B, C, A, D. The editor is closed first, so its text goes
// to the cell under the old numbering.
void TCustomGrid::MoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    if (FromIndex < 0 || FromIndex >= ColCount() || ToIndex < 0 || ToIndex >= ColCount())
        IndexOutOfRange();
    HideEditor();
    const int Width = FColWidths[static_cast<std::size_t>(FromIndex)];
    FColWidths.erase(FColWidths.begin() + FromIndex);
    FColWidths.insert(FColWidths.begin() + ToIndex, Width);
    const bool TabStop = FTabStops[static_cast<std::size_t>(FromIndex)];
    FTabStops.erase(FTabStops.begin() + FromIndex);
    FTabStops.insert(FTabStops.begin() + ToIndex, TabStop);
    // Derived grids move their own data here, once the widths and tab stops already have the new
    // order.
    ColumnMoved(FromIndex, ToIndex);
    Invalidate();
}

void TCustomGrid::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    if (FromIndex < 0 || FromIndex >= RowCount() || ToIndex < 0 || ToIndex >= RowCount())
        IndexOutOfRange();
    HideEditor();
    const int Height = FRowHeights[static_cast<std::size_t>(FromIndex)];
    FRowHeights.erase(FRowHeights.begin() + FromIndex);
    FRowHeights.insert(FRowHeights.begin() + ToIndex, Height);
    RowMoved(FromIndex, ToIndex);
    Invalidate();
}

// Painting a whole grid is cheap next to working out where a cell lies under
// scrolling, fixed rows and the editor.
void TCustomGrid::InvalidateCell(int, int)
{
    Invalidate();
}

// ---- editing ------------------------------------------------------------------------------

bool TCustomGrid::CanEditAcceptKey(WideChar)
{
    return true;
}

bool TCustomGrid::CanEditModify()
{
    return (FOptions & GridOption(goEditing)) != 0;
}

// An editor with the focus counts as the grid being active; otherwise showing the editor would
// itself make CanEditShow fail.
bool TCustomGrid::IsActiveControl()
{
    if (TCustomForm* Form = GetParentForm(this); Form != nullptr && Form->ActiveControl() == this)
        return true;
    return Focused() || (FInplaceEdit != nullptr && FInplaceEdit->Focused());
}

bool TCustomGrid::CanEditShow()
{
    // Comparing both bits with goEditing alone demands that editing is on and row selection off.
    // An editor that is always shown may appear in an inactive grid; otherwise the grid must be
    // the active control.
    return (FOptions & (GridOption(goRowSelect) | GridOption(goEditing))) == GridOption(goEditing) && FEditorMode &&
           HandleAllocated() && ((FOptions & GridOption(goAlwaysShowEditor)) != 0 || IsActiveControl());
}

WideString TCustomGrid::GetEditText(int, int)
{
    return {};
}

void TCustomGrid::SetEditText(int, int, const WideString&) {}

int TCustomGrid::GetEditLimit()
{
    return 0;
}

TEditStyle TCustomGrid::GetEditStyle(int, int)
{
    return esSimple;
}

// The grid is the owner, so the editor is freed with it. An editor derived from TInplaceEditList
// gets a button beside it, because EditorRect and EditButtonRect test for that type.
TInplaceEdit* TCustomGrid::CreateEditor()
{
    return new TInplaceEdit(this);
}

// Keeps room for the button at the right: a cell from 130 to 194 with a button 16 wide leaves the
// editor 130 to 178. A cell narrower than the button gives an empty width, never a negative one.
TRect TCustomGrid::EditorRect()
{
    TRect R = CellRect(FCurrent.X, FCurrent.Y);
    if (auto* List = dynamic_cast<TInplaceEditList*>(FInplaceEdit); List != nullptr && List->EditStyle() != esSimple)
        R.Right = std::max(R.Left, R.Right - List->ButtonWidth());
    return R;
}

// The strip of the cell that EditorRect leaves free. It goes by the cell the editor was loaded
// for, and a non-empty result guarantees that the editor is a visible TInplaceEditList, which
// Paint and MouseDown rely on for their casts.
TRect TCustomGrid::EditButtonRect()
{
    auto* List = dynamic_cast<TInplaceEditList*>(FInplaceEdit);
    if (List == nullptr || List->EditStyle() == esSimple || !List->Visible() || FInplaceCol < 0)
        return {};
    const TRect Cell = CellRect(FInplaceCol, FInplaceRow);
    if (IsEmpty(Cell))
        return {};
    return {std::max(Cell.Left, Cell.Right - List->ButtonWidth()), Cell.Top, Cell.Right, Cell.Bottom};
}

void TCustomGrid::SetEditorMode(bool Value)
{
    if (Value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if ((FOptions & (GridOption(goRowSelect) | GridOption(goEditing))) != GridOption(goEditing))
        return;
    // FEditorMode records that editing is wanted, even if CanEditShow refuses for now, for example
    // before there is a window. A later UpdateEdit can then show the editor.
    FEditorMode = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor()
{
    FEditorMode = false;
    if (FInplaceEdit == nullptr || FInplaceCol < 0)
        return;
    // The order matters: UpdateText needs the editor's cell to store the text, and the cell is
    // forgotten before the control is hidden, so that focus changes during the hiding have nothing
    // left to write.
    UpdateText();
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->HideEditor();
}

// Makes UpdateEdit load the cell again. As the cell is forgotten first, the editor's present text
// is not written back.
void TCustomGrid::InvalidateEditor()
{
    FInplaceCol = -1;
    FInplaceRow = -1;
    if (FEditorMode)
        UpdateEdit();
}

// Creates the editor on first use, loads it when the current cell is not the one it holds, and
// then places it. Calling it again for the same cell keeps the text and selection and just
// corrects the position.
void TCustomGrid::UpdateEdit()
{
    if (!CanEditShow())
        return;
    if (FInplaceEdit == nullptr) {
        FInplaceEdit = CreateEditor();
        FInplaceEdit->SetGrid(this);
        FInplaceEdit->SetParent(this);
    }
    if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        // Stores the text under the old FInplaceCol and FInplaceRow, so it has to come before they
        // are changed to the new cell.
        UpdateText();
        FInplaceCol = FCurrent.X;
        FInplaceRow = FCurrent.Y;
        // Raised while loading, so that changes the loading causes are not stored as if they were
        // typed. It is lowered on an exception too; a counter left raised would stop all later
        // edits from reaching the cells.
        ++FEditUpdate;
        try {
            FInplaceEdit->UpdateContents();
        } catch (...) {
            --FEditUpdate;
            throw;
        }
        --FEditUpdate;
        FInplaceEdit->SelectAll(); // typing replaces the cell's text
    }
    const TRect R = EditorRect();
    if (!FInplaceEdit->PosEqual(R))
        FInplaceEdit->Move(R);
    // The focus passes to the editor only from the grid itself. If another control has it, showing
    // the editor does not take it away.
    if (Focused())
        FInplaceEdit->SetFocus();
}

// Writes to the cell the editor was loaded for, which need not be the current one. It does nothing
// when no cell is loaded or while FEditUpdate is raised.
void TCustomGrid::UpdateText()
{
    if (FInplaceEdit == nullptr || FInplaceCol < 0 || FInplaceRow < 0 || FEditUpdate != 0)
        return;
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

// Posts the character, so the editor receives it as ordinary typing after the present message. As
// UpdateEdit has selected all the text, typing 7 over a cell holding 42 leaves 7.
void TCustomGrid::ShowEditorChar(WideChar Ch)
{
    ShowEditor();
    if (FInplaceEdit != nullptr && FInplaceEdit->Visible())
        PostMessageW(FInplaceEdit->Handle(), WM_CHAR, Ch, 0);
}

// ---- windows and painting -----------------------------------------------------------------

void TCustomGrid::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeGrid, MakeWindowProcedure()));
}

void TCustomGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    // Earlier calls returned at once because there was no window; this is the first one that can
    // set up the scroll bars.
    UpdateScrollRange();
}

void TCustomGrid::Resize()
{
    UpdateScrollRange();
    if (FInplaceEdit != nullptr && FInplaceEdit->Visible())
        FInplaceEdit->UpdateLoc(EditorRect());
    TCustomControl::Resize();
}

// The bar counts scrollable cells alone, from 0. With 100 rows, 1 fixed, 3 visible and top row 97,
// Max is 98, Page 3 and Pos 96, so the thumb covers 96 to 98 and stands at the end.
TScrollInfo TCustomGrid::GetScrollInfo(int Bar)
{
    const bool Vertical = Bar == SB_VERT;
    const int Fixed = Vertical ? FFixedRows : FFixedCols;
    const int Scrolled = (Vertical ? RowCount() : ColCount()) - Fixed;
    const int Visible = Vertical ? VisibleRowCount() : VisibleColCount();
    TScrollInfo Info;
    Info.Visible = (FScrollBars == ssBoth || FScrollBars == (Vertical ? ssVertical : ssHorizontal)) && Scrolled > Visible;
    Info.Max = std::max(Scrolled - 1, 0);
    Info.Page = std::max(Visible, 1);
    Info.Pos = (Vertical ? FTopLeft.Y : FTopLeft.X) - Fixed;
    return Info;
}

// Skipped without a window and while the grid is being loaded or destroyed, when counts and sizes
// may not yet, or no longer, belong together.
void TCustomGrid::UpdateScrollRange()
{
    if (!HandleAllocated() || (ComponentState() & (csLoading | csDestroying)) != 0)
        return;
    // Showing one bar narrows the client and may call for the other.
    for (int Pass = 0; Pass < 2; ++Pass) {
        // Sizes that stay the same over a pass mean that the client area did not change, so the
        // second pass is not needed.
        const int OldH = ScrollBarSize(SB_HORZ);
        const int OldV = ScrollBarSize(SB_VERT);
        for (int Bar : {SB_HORZ, SB_VERT}) {
            TScrollInfo Info = GetScrollInfo(Bar);
            SendMessageW(Handle(), SBM_SETSCROLLINFO, static_cast<WPARAM>(Bar), reinterpret_cast<LPARAM>(&Info));
        }
        if (OldH == ScrollBarSize(SB_HORZ) && OldV == ScrollBarSize(SB_VERT))
            break;
        Invalidate();
    }
}

void TCustomGrid::Paint()
{
    TCanvas* C = Canvas();
    const TAxis Cols = ColAxis();
    const TAxis Rows = RowAxis();
    const TGridRect Sel = Selection();
    const bool Focus = Focused();
    const bool EditorShown = FInplaceEdit != nullptr && FInplaceEdit->Visible();
    int Right = 0;
    int Bottom = 0;
    // Calls Each for the fixed cells and then for the scrolled ones in view. The first cell
    // without a start ends the walk, as those behind it lie further out still.
    const auto Visit = [](const TAxis& A, auto&& Each) {
        for (int I = 0; I < A.FixedCount && I < A.Count; ++I)
            Each(I);
        for (int I = A.First; I < A.Count; ++I) {
            if (A.CellStart(I) < 0)
                break;
            Each(I);
        }
    };
    Visit(Rows, [&](int R) {
        Visit(Cols, [&](int Cl) {
            const TRect Cell = CellRect(Cl, R);
            if (IsEmpty(Cell))
                return;
            TGridDrawState State = 0;
            const bool Fixed = Cl < FFixedCols || R < FFixedRows;
            const bool IsCurrent = Cl == FCurrent.X && R == FCurrent.Y;
            if (Fixed)
                State |= GridDrawState(gdFixed);
            else {
                if (Focus && IsCurrent)
                    State |= GridDrawState(gdFocused);
                const bool InSel = Cl >= Sel.Left && Cl <= Sel.Right && R >= Sel.Top && R <= Sel.Bottom;
                // The focused current cell normally keeps the plain background, so that it stands
                // out in a selected range. It is highlighted as well when goDrawFocusSelected or
                // goRowSelect is set, or when the grid lacks the focus.
                if (InSel && (!IsCurrent || (FOptions & (GridOption(goDrawFocusSelected) | GridOption(goRowSelect))) != 0 ||
                              !Focus))
                    State |= GridDrawState(gdSelected);
            }
            // Set anew for each cell, because the highlight colour of the last cell and whatever
            // DrawCell changed would otherwise carry over.
            C->Font()->Assign(Font());
            C->Pen()->SetStyle(TPenKind::Solid);
            C->Brush()->SetStyle(TBrushKind::Solid);
            if (Fixed)
                C->Brush()->SetColor(FFixedColor);
            else if ((State & GridDrawState(gdSelected)) != 0) {
                C->Brush()->SetColor(clHighlight);
                C->Font()->SetColor(clHighlightText);
            } else
                C->Brush()->SetColor(Color());
            if (FDefaultDrawing)
                C->FillRect(Cell);
            DrawCell(Cl, R, Cell, State);
            // Edges come after DrawCell, so they lie on top of its output. While the editor is
            // shown the focus frame is left out, but DrawCell was still told that the cell is
            // focused.
            if (FDefaultDrawing)
                DrawCellEdges(Cell, EditorShown && IsCurrent ? State & ~GridDrawState(gdFocused) : State);
            // Remembers how far the painted cells reach; the grid lines end there and the empty
            // area begins there.
            Right = std::max(Right, Cell.Right);
            Bottom = std::max(Bottom, Cell.Bottom);
        });
    });
    // Grid lines after the cells they follow; the fixed ones darker.
    const auto LineColor = [](bool Fixed) { return Fixed ? clBtnShadow : clSilver; };
    if (Cols.LineWidth > 0)
        Visit(Cols, [&](int Cl) {
            // A column's line lies just behind its cell: a column starting at 65 and 64 wide has
            // its line at 129. CellRect leaves that strip out, so the cells did not paint it.
            const int X = Cols.CellStart(Cl) + FColWidths[static_cast<std::size_t>(Cl)];
            const bool Fixed = Cl < FFixedCols;
            if ((FOptions & GridOption(Fixed ? goFixedVertLine : goVertLine)) == 0)
                return;
            C->Brush()->SetStyle(TBrushKind::Solid);
            C->Brush()->SetColor(LineColor(Fixed));
            C->FillRect({X, 0, X + Cols.LineWidth, Bottom});
        });
    if (Rows.LineWidth > 0)
        Visit(Rows, [&](int R) {
            const int Y = Rows.CellStart(R) + FRowHeights[static_cast<std::size_t>(R)];
            const bool Fixed = R < FFixedRows;
            if ((FOptions & GridOption(Fixed ? goFixedHorzLine : goHorzLine)) == 0)
                return;
            C->Brush()->SetStyle(TBrushKind::Solid);
            C->Brush()->SetColor(LineColor(Fixed));
            C->FillRect({0, Y, Right, Y + Rows.LineWidth});
        });
    // What lies beyond the last cells.
    const TRect Client = ClientRect();
    C->Brush()->SetStyle(TBrushKind::Solid);
    C->Brush()->SetColor(Color());
    // Five columns of 64 with lines of 1 end at 324, so in a client 400 wide the area from 325 to
    // 400 is filled over its full height. The strip below the rows then stops at 325 and does not
    // paint that part twice.
    if (Right + Cols.LineWidth < Client.Right)
        C->FillRect({Right + Cols.LineWidth, 0, Client.Right, Client.Bottom});
    if (Bottom + Rows.LineWidth < Client.Bottom)
        C->FillRect({0, Bottom + Rows.LineWidth, std::min(Right + Cols.LineWidth, Client.Right), Client.Bottom});
    // The editor's button.
    if (const TRect Button = EditButtonRect(); !IsEmpty(Button)) {
        DrawCellEdges(Button, GridDrawState(gdFixed));
        C->Brush()->SetColor(clBtnFace);
        C->FillRect({Button.Left + 1, Button.Top + 1, Button.Right - 1, Button.Bottom - 1});
        C->Brush()->SetStyle(TBrushKind::Clear);
        C->Font()->Assign(Font());
        C->Font()->SetColor(clBtnText);
        TRect Glyph = Button;
        // The cast holds because EditButtonRect gives a non-empty rectangle only for this type.
        const auto* List = static_cast<TInplaceEditList*>(FInplaceEdit);
        C->DrawText(List->EditStyle() == esPickList ? u"\u25BE" : u"\u2026", Glyph,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// Fixed cells get a raised edge only when both fixed line options are set. The focus frame is left
// out with goRowSelect, where no single cell is marked.
void TCustomGrid::DrawCellEdges(const TRect& ARect, TGridDrawState AState)
{
    TCanvas* C = Canvas();
    if ((AState & GridDrawState(gdFixed)) != 0 &&
        (FOptions & (GridOption(goFixedVertLine) | GridOption(goFixedHorzLine))) ==
            (GridOption(goFixedVertLine) | GridOption(goFixedHorzLine))) {
        // A raised edge.
        C->Brush()->SetStyle(TBrushKind::Solid);
        C->Brush()->SetColor(clBtnHighlight);
        C->FillRect({ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1});
        C->FillRect({ARect.Left, ARect.Top, ARect.Left + 1, ARect.Bottom});
        // The shadow is drawn second, so it takes the two corners where it meets the highlight.
        C->Brush()->SetColor(clBtnShadow);
        C->FillRect({ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom});
        C->FillRect({ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom});
    }
    if ((AState & GridDrawState(gdFocused)) != 0 && (FOptions & GridOption(goRowSelect)) == 0) {
        C->Pen()->SetColor(clWindowText);
        C->Pen()->SetStyle(TPenKind::Dot);
        // The clear brush keeps Rectangle from filling the cell and covering its text. The pen
        // goes back to solid for the drawing that follows.
        C->Brush()->SetStyle(TBrushKind::Clear);
        C->Rectangle(ARect);
        C->Pen()->SetStyle(TPenKind::Solid);
    }
}

// ---- input --------------------------------------------------------------------------------

void TCustomGrid::Dispatch(TMessage& Message)
{
    // Scroll and character messages go to their own methods. WMChar calls the inherited Dispatch
    // by its qualified name; calling this one would lead back to WMChar without end.
    switch (Message.Msg) {
    case WM_HSCROLL: WMHScroll(Message); return;
    case WM_VSCROLL: WMVScroll(Message); return;
    case WM_CHAR: WMChar(Message); return;
    default: TCustomControl::Dispatch(Message);
    }
}

void TCustomGrid::WMChar(TMessage& Message)
{
    TCustomControl::Dispatch(Message);
}

void TCustomGrid::WMHScroll(TMessage& Message)
{
    ScrollAxis(false, Message.WParamLo(), static_cast<std::int16_t>(Message.WParamHi()));
}

void TCustomGrid::WMVScroll(TMessage& Message)
{
    ScrollAxis(true, Message.WParamLo(), static_cast<std::int16_t>(Message.WParamHi()));
}

// Turns a scroll code into a wanted first cell and leaves the limits to MoveTopLeft, so stepping
// past either end does no harm. Thumb positions count from the first scrollable cell, so Fixed is
// added: with 1 fixed row, position 96 means row 97.
void TCustomGrid::ScrollAxis(bool Vertical, Word Code, int ThumbPos)
{
    const int Fixed = Vertical ? FFixedRows : FFixedCols;
    const int First = Vertical ? FTopLeft.Y : FTopLeft.X;
    const int Page = std::max(Vertical ? VisibleRowCount() : VisibleColCount(), 1);
    const int Count = Vertical ? RowCount() : ColCount();
    int New = First;
    switch (Code) {
    case SB_LINEUP: New = First - 1; break;
    case SB_LINEDOWN: New = First + 1; break;
    case SB_PAGEUP: New = First - Page; break;
    case SB_PAGEDOWN: New = First + Page; break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the view waits for the thumb's release, which arrives as
        // SB_THUMBPOSITION.
        if ((FOptions & GridOption(goThumbTracking)) == 0)
            return;
        New = Fixed + ThumbPos;
        break;
    case SB_THUMBPOSITION: New = Fixed + ThumbPos; break;
    case SB_TOP: New = Fixed; break;
    case SB_BOTTOM: New = Count - 1; break;
    default: return;
    }
    if (Vertical)
        MoveTopLeft(FTopLeft.X, New);
    else
        MoveTopLeft(New, FTopLeft.Y);
    UpdateScrollRange(); // the bar shows where the view really went
}

// Works out a target that may lie outside the grid, as MoveColRow clamps it. Movement keys are
// consumed even when the cell stays where it is, while keys not handled here keep their value for
// others. The inherited call comes first, so an event handler can take the key by setting it to 0.
void TCustomGrid::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool Ctrl = (Shift & ssCtrl) != 0;
    const bool Extend = (Shift & ssShift) != 0 && (FOptions & GridOption(goRangeSelect)) != 0;
    TGridCoord Target = FCurrent;
    const int Page = std::max(VisibleRowCount(), 1);
    switch (Key) {
    case VK_UP: --Target.Y; break;
    case VK_DOWN: ++Target.Y; break;
    case VK_LEFT:
        // With whole rows selected there is no current column to move, so Left and Right scroll
        // the view and Target stays equal to FCurrent.
        if ((FOptions & GridOption(goRowSelect)) != 0)
            MoveTopLeft(FTopLeft.X - 1, FTopLeft.Y);
        else
            --Target.X;
        break;
    case VK_RIGHT:
        if ((FOptions & GridOption(goRowSelect)) != 0)
            MoveTopLeft(FTopLeft.X + 1, FTopLeft.Y);
        else
            ++Target.X;
        break;
    case VK_PRIOR: Target.Y -= Page; break;
    case VK_NEXT: Target.Y += Page; break;
    case VK_HOME:
        if (Ctrl)
            Target.Y = FFixedRows;
        Target.X = FFixedCols;
        break;
    case VK_END:
        if (Ctrl)
            Target.Y = RowCount() - 1;
        Target.X = ColCount() - 1;
        break;
    case VK_TAB: {
        if ((FOptions & GridOption(goTabs)) == 0)
            return;
        // The next column that takes Tab, in the rows around.
        const bool Back = (Shift & ssShift) != 0;
        // Steps past columns whose tab stop is off, wrapping at the row's end and from the last
        // row to the first: with 5 columns, 5 rows and one of each fixed, Tab goes from (4,4) to
        // (1,1). The limit of twice the column count tries every scrollable column and ends the
        // loop when none takes Tab.
        for (int Tries = ColCount() * 2; Tries > 0; --Tries) {
            if (Back) {
                if (--Target.X < FFixedCols) {
                    Target.X = ColCount() - 1;
                    if (--Target.Y < FFixedRows)
                        Target.Y = RowCount() - 1;
                }
            } else if (++Target.X >= ColCount()) {
                Target.X = FFixedCols;
                if (++Target.Y >= RowCount())
                    Target.Y = FFixedRows;
            }
            if (FTabStops[static_cast<std::size_t>(Target.X)])
                break;
        }
        MoveColRow(Target.X, Target.Y, true, true);
        Key = 0;
        return;
    }
    case EditorKey:
        if ((FOptions & GridOption(goEditing)) != 0) {
            ShowEditor();
            // There may be no editor even after ShowEditor, as CanEditShow can refuse. F2 is
            // consumed in either case.
            if (FInplaceEdit != nullptr)
                FInplaceEdit->Deselect();
            Key = 0;
        }
        return;
    case VK_ESCAPE:
        // Esc is consumed only when it closes an editor; otherwise it stays available, for
        // instance to a dialog's cancel button.
        if (FEditorMode && (FOptions & GridOption(goAlwaysShowEditor)) == 0) {
            HideEditor();
            Key = 0;
        }
        return;
    default: return;
    }
    Key = 0;
    if (Target == FCurrent)
        return;
    MoveColRow(Target.X, Target.Y, !Extend, true);
}

// Enter opens or closes the editor, or just stores the text when the editor is always shown. Any
// printable character or Backspace opens it and is passed on, so typing over a cell starts
// editing.
void TCustomGrid::KeyPress(WideChar& Key)
{
    TCustomControl::KeyPress(Key);
    if (Key == 0 || (FOptions & GridOption(goEditing)) == 0)
        return;
    if (Key == u'\r') {
        if ((FOptions & GridOption(goAlwaysShowEditor)) == 0) {
            if (FEditorMode)
                HideEditor();
            else
                ShowEditor();
        } else
            UpdateText();
        Key = 0;
    } else if (Key == 0x1B) {
        // Reuses the Esc branch of KeyDown, so the rule for closing the editor stands in one
        // place.
        Word Escape = VK_ESCAPE;
        KeyDown(Escape, 0);
        Key = 0;
    } else if (Key == u'\b' || Key >= 0x20) {
        if (!FEditorMode || FInplaceEdit == nullptr || !FInplaceEdit->Visible()) {
            ShowEditorChar(Key);
            Key = 0;
        }
    }
}

// Finds the column, or with Vertical the row, whose divider is near the point, or -1. Without
// fixed cells across the axis the boundary is 0, so nothing can be sized with the mouse.
int TCustomGrid::SizingIndexAt(bool Vertical, int X, int Y) const
{
    const TAxis Along = Vertical ? RowAxis() : ColAxis();
    const TAxis Across = Vertical ? ColAxis() : RowAxis();
    // Sizing happens in the fixed cells across the axis only.
    if ((Vertical ? X : Y) >= Across.FixedBoundary)
        return -1;
    const int Pos = Vertical ? Y : X;
    const auto Check = [&](int I) {
        const int Start = Along.CellStart(I);
        if (Start < 0)
            return false;
        const int End = Start + (*Along.Sizes)[static_cast<std::size_t>(I)];
        // A column from 65 to 129 with a line of 1 and a margin of 3 reacts from 126 to 133. Where
        // two such zones overlap, the cell with the lower index is found first.
        return Pos >= End - SizingMargin && Pos <= End + Along.LineWidth + SizingMargin;
    };
    for (int I = 0; I < Along.FixedCount; ++I)
        if (Check(I))
            return I;
    for (int I = Along.First; I < Along.Count && Along.CellStart(I) >= 0; ++I)
        if (Check(I))
            return I;
    return -1;
}

// The order of tests gives priority: editor button, column divider, row divider, then cell. The
// inherited call comes last, so a mouse event handler already sees the new current cell.
void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        // Needed before ShowEditor below, since CanEditShow asks whether the grid is active. An
        // editor that has the focus keeps it.
        if (CanFocus() && !Focused() && !(FInplaceEdit != nullptr && FInplaceEdit->Focused()))
            SetFocus();
        if (const TRect B = EditButtonRect(); !IsEmpty(B) && B.Contains({X, Y})) {
            static_cast<TInplaceEditList*>(FInplaceEdit)->DoEditButtonClick();
        } else if (int I = (FOptions & GridOption(goColSizing)) != 0 ? SizingIndexAt(false, X, Y) : -1; I >= 0) {
            // The starting position and width are kept so that MouseMove works from the whole
            // distance moved; adding up single steps would drift once the minimum width is
            // reached.
            FSizing = TSizing::Col;
            FSizingIndex = I;
            FSizingOrigin = X;
            FSizingStart = FColWidths[static_cast<std::size_t>(I)];
        } else if (I = (FOptions & GridOption(goRowSizing)) != 0 ? SizingIndexAt(true, X, Y) : -1; I >= 0) {
            FSizing = TSizing::Row;
            FSizingIndex = I;
            FSizingOrigin = Y;
            FSizingStart = FRowHeights[static_cast<std::size_t>(I)];
        } else {
            const TGridCoord Cell = MouseCoord(X, Y);
            if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows) {
                // A single click on the cell that is already current opens the editor; a click
                // elsewhere only moves there.
                if (Cell == FCurrent && (FOptions & GridOption(goEditing)) != 0 && (Shift & ssDouble) == 0 &&
                    !FEditorMode) {
                    ShowEditor();
                } else {
                    const bool Extend = (Shift & ssShift) != 0 && (FOptions & GridOption(goRangeSelect)) != 0;
                    MoveColRow(Cell.X, Cell.Y, !Extend, true);
                    FSelecting = (FOptions & GridOption(goRangeSelect)) != 0;
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    switch (FSizing) {
    // Pressed at 129 on a column 64 wide and dragged to 150, the width becomes 64 + 150 - 129 =
    // 85. Dragging far left stops at 3, so the column can still be seen and caught again.
    case TSizing::Col: SetColWidths(FSizingIndex, std::max(MinSizedExtent, FSizingStart + X - FSizingOrigin)); break;
    case TSizing::Row: SetRowHeights(FSizingIndex, std::max(MinSizedExtent, FSizingStart + Y - FSizingOrigin)); break;
    case TSizing::None:
        // Dragging moves the current cell but not the anchor, so the range grows from where the
        // button went down. Staying within one cell causes no repeated moves.
        if (FSelecting && (Shift & ssLeft) != 0) {
            const TGridCoord Cell = MouseCoord(X, Y);
            if (Cell.X >= FFixedCols && Cell.Y >= FFixedRows && !(Cell == FCurrent))
                MoveColRow(Cell.X, Cell.Y, false, true);
        } else if (HandleAllocated()) {
            TSystemCursor Shape = TSystemCursor::Default;
            if ((FOptions & GridOption(goColSizing)) != 0 && SizingIndexAt(false, X, Y) >= 0)
                Shape = TSystemCursor::SizeWE;
            else if ((FOptions & GridOption(goRowSizing)) != 0 && SizingIndexAt(true, X, Y) >= 0)
                Shape = TSystemCursor::SizeNS;
            WidgetSet().SetWindowCursor(Handle(), Shape == TSystemCursor::Default ? CursorToSystemCursor(Cursor()) : Shape);
        }
        break;
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        FSizing = TSizing::None;
        FSelecting = false;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---- form streams -------------------------------------------------------------------------

void TCustomGrid::DefineProperties(TFiler* Filer)
{
    TCustomControl::DefineProperties(Filer);
    const auto* Ancestor = dynamic_cast<const TCustomGrid*>(Filer->Ancestor());
    // Decides whether sizes need storing. In an inherited form they are compared with the
    // ancestor's; otherwise a single size that is not the default is enough, and then the whole
    // list is written.
    const auto Differs = [&](const std::vector<int>& Sizes, const std::vector<int> TCustomGrid::*Field, int Default) {
        if (Ancestor != nullptr)
            return Sizes != Ancestor->*Field;
        return std::any_of(Sizes.begin(), Sizes.end(), [Default](int V) { return V != Default; });
    };
    Filer->DefineProperty(
        u"ColWidths", [this](TReader* R) { ReadColWidths(R); }, [this](TWriter* W) { WriteColWidths(W); },
        Differs(FColWidths, &TCustomGrid::FColWidths, FDefaultColWidth));
    Filer->DefineProperty(
        u"RowHeights", [this](TReader* R) { ReadRowHeights(R); }, [this](TWriter* W) { WriteRowHeights(W); },
        Differs(FRowHeights, &TCustomGrid::FRowHeights, FDefaultRowHeight));
}

// Reads to the end of the list even when it holds more widths than there are columns, so the
// reader stands in the right place afterwards. Surplus values are dropped and missing ones leave
// the column as it was, so the column count has to be set before.
void TCustomGrid::ReadColWidths(TReader* Reader)
{
    Reader->ReadListBegin();
    for (std::size_t I = 0; !Reader->EndOfList(); ++I) {
        const int Width = Reader->ReadInteger();
        if (I < FColWidths.size())
            FColWidths[I] = Width;
    }
    Reader->ReadListEnd();
}

void TCustomGrid::WriteColWidths(TWriter* Writer)
{
    Writer->WriteListBegin();
    for (int Width : FColWidths)
        Writer->WriteInteger(Width);
    Writer->WriteListEnd();
}

// Stores the heights directly, without RowHeightsChanged, so reading a form causes no scroll bar
// update or repaint for each row.
void TCustomGrid::ReadRowHeights(TReader* Reader)
{
    Reader->ReadListBegin();
    for (std::size_t I = 0; !Reader->EndOfList(); ++I) {
        const int Height = Reader->ReadInteger();
        if (I < FRowHeights.size())
            FRowHeights[I] = Height;
    }
    Reader->ReadListEnd();
}

void TCustomGrid::WriteRowHeights(TWriter* Writer)
{
    Writer->WriteListBegin();
    for (int Height : FRowHeights)
        Writer->WriteInteger(Height);
    Writer->WriteListEnd();
}

// ---- TCustomDrawGrid, TDrawGrid -----------------------------------------------------------

const TClassInfo& TCustomDrawGrid::StaticClassInfo()
{
    // The defaults have to match what a new grid holds, as default values are not stored. Order
    // counts when a form is read: SetFixedCols raises an exception unless the column count is
    // already larger, so 6 fixed columns need ColCount set first, a new grid having just 5.
    static const TClassInfo Info = TClassInfoBuilder<TCustomDrawGrid>(u"TCustomDrawGrid", &TCustomGrid::StaticClassInfo())
        .Property(u"ColCount", TypeInfoInteger(), &TCustomDrawGrid::ColCount, &TCustomDrawGrid::SetColCount).Default(5)
        .Property(u"DefaultColWidth", TypeInfoInteger(), &TCustomDrawGrid::DefaultColWidth, &TCustomDrawGrid::SetDefaultColWidth)
        .Default(64)
        .Property(u"DefaultRowHeight", TypeInfoInteger(), &TCustomDrawGrid::DefaultRowHeight,
                  &TCustomDrawGrid::SetDefaultRowHeight)
        .Default(24)
        .Property(u"DefaultDrawing", TypeInfoBoolean(), &TCustomDrawGrid::DefaultDrawing, &TCustomDrawGrid::SetDefaultDrawing)
        .Default(true)
        .Property(u"FixedColor", TypeInfoColor(), &TCustomDrawGrid::FixedColor, &TCustomDrawGrid::SetFixedColor)
        .Default(clBtnFace)
        .Property(u"FixedCols", TypeInfoInteger(), &TCustomDrawGrid::FixedCols, &TCustomDrawGrid::SetFixedCols).Default(1)
        .Property(u"RowCount", TypeInfoInteger(), &TCustomDrawGrid::RowCount, &TCustomDrawGrid::SetRowCount).Default(5)
        .Property(u"FixedRows", TypeInfoInteger(), &TCustomDrawGrid::FixedRows, &TCustomDrawGrid::SetFixedRows).Default(1)
        .Property(u"GridLineWidth", TypeInfoInteger(), &TCustomDrawGrid::GridLineWidth, &TCustomDrawGrid::SetGridLineWidth)
        .Default(1)
        .Property(u"Options", TypeInfoGridOptions(), &TCustomDrawGrid::Options, &TCustomDrawGrid::SetOptions)
        .Default(DefaultGridOptions)
        .Property(u"ScrollBars", TypeInfoScrollStyle(), &TCustomDrawGrid::ScrollBars, &TCustomDrawGrid::SetScrollBars)
        .Default(ssBoth)
        .Event(u"OnTopLeftChanged", static_cast<TNotifyEvent TCustomDrawGrid::*>(&TCustomGrid::OnTopLeftChanged))
        .Event(u"OnDrawCell", &TCustomDrawGrid::OnDrawCell)
        .Event(u"OnSelectCell", &TCustomDrawGrid::OnSelectCell)
        .Event(u"OnGetEditText", &TCustomDrawGrid::OnGetEditText)
        .Event(u"OnSetEditText", &TCustomDrawGrid::OnSetEditText)
        .Event(u"OnColumnMoved", &TCustomDrawGrid::OnColumnMoved)
        .Event(u"OnRowMoved", &TCustomDrawGrid::OnRowMoved)
        .Build();
    return Info;
}

// Without a handler the editor opens empty, as this class keeps no text of its own.
WideString TCustomDrawGrid::GetEditText(int ACol, int ARow)
{
    WideString Value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, Value);
    return Value;
}

void TCustomDrawGrid::SetEditText(int ACol, int ARow, const WideString& Value)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, Value);
}

// Paint has already set the font and brush for the cell's state, so a handler can draw straight
// away. With default drawing the background is filled by then too.
void TCustomDrawGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

// A handler refuses the cell by clearing the flag, which makes MoveColRow stop before it changes
// anything.
bool TCustomDrawGrid::SelectCell(int ACol, int ARow)
{
    bool CanSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, CanSelect);
    return CanSelect;
}

void TCustomDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomDrawGrid::RowMoved(int FromIndex, int ToIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, FromIndex, ToIndex);
}

const TClassInfo& TDrawGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDrawGrid>(u"TDrawGrid", &TCustomDrawGrid::StaticClassInfo()).Build();
    return Info;
}

// ---- TStringGridStrings -------------------------------------------------------------------

TGridCoord TStringGridStrings::CellOf(int Index) const
{
    // One number tells rows from columns: zero and above is a row, below zero a column stored as
    // -column - 1. Column 0 is stored as -1 and column 2 as -3, which turns back into 3 - 1 = 2.
    // Cols and Rows must encode it the same way.
    return FIndex >= 0 ? TGridCoord{Index, FIndex} : TGridCoord{-FIndex - 1, Index};
}

AnsiString TStringGridStrings::Get(int Index)
{
    const TGridCoord C = CellOf(Index);
    return FGrid->Cells(C.X, C.Y);
}

void TStringGridStrings::Put(int Index, const AnsiString& S)
{
    const TGridCoord C = CellOf(Index);
    FGrid->SetCells(C.X, C.Y, S);
}

TObject* TStringGridStrings::GetObject(int Index)
{
    const TGridCoord C = CellOf(Index);
    return FGrid->Objects(C.X, C.Y);
}

void TStringGridStrings::PutObject(int Index, TObject* AObject)
{
    const TGridCoord C = CellOf(Index);
    FGrid->SetObjects(C.X, C.Y, AObject);
}

// A row list has one entry for each column and a column list one for each row, fixed cells
// included.
int TStringGridStrings::GetCount()
{
    return FIndex >= 0 ? FGrid->ColCount() : FGrid->RowCount();
}

// The list cannot grow, so adding fills the first empty cell and returns its index, or -1 when no
// cell is empty. An empty string therefore leaves its cell still counting as free.
int TStringGridStrings::Add(const AnsiString& S)
{
    for (int I = 0; I < GetCount(); ++I)
        if (Get(I).empty()) {
            Put(I, S);
            return I;
        }
    return -1;
}

// Copies text and objects as far as both lists reach. Clearing first leaves the cells behind a
// shorter source empty, and the guard joins all the changes into one repaint.
void TStringGridStrings::Assign(TPersistent* Source)
{
    auto* From = dynamic_cast<TStrings*>(Source);
    if (From == nullptr)
        return TStrings::Assign(Source);
    TUpdateGuard<TStrings> Guard(this);
    Clear();
    const int Count = std::min(GetCount(), From->Count());
    for (int I = 0; I < Count; ++I) {
        Put(I, From->Get(I));
        PutObject(I, From->GetObject(I));
    }
}

void TStringGridStrings::Clear()
{
    TUpdateGuard<TStrings> Guard(this);
    for (int I = 0; I < GetCount(); ++I) {
        Put(I, {});
        PutObject(I, nullptr);
    }
}

// The list is a view of the grid's cells, so its length changes only with the grid's row or column
// count.
void TStringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(u"Cannot insert or delete rows from grid");
}

void TStringGridStrings::Insert(int, const AnsiString&)
{
    throw EInvalidGridOperation(u"Cannot insert or delete rows from grid");
}

// Hands the list's update state to the grid, whose counter then holds back repaints for changes
// made by any route.
void TStringGridStrings::SetUpdateState(bool Updating)
{
    if (Updating)
        FGrid->BeginUpdate();
    else
        FGrid->EndUpdate();
}

// ---- TStringGrid --------------------------------------------------------------------------

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner)
{
    // The data is stored by row, then column. The base constructor has set the counts by now, and
    // SizeChanged keeps the data in step with them from here on.
    FData.assign(static_cast<std::size_t>(RowCount()), std::vector<TCell>(static_cast<std::size_t>(ColCount())));
}

// The lists from Cols and Rows belong to the grid, so callers must not free them. Entries never
// asked for are null, which delete accepts. Objects attached to cells are not freed.
TStringGrid::~TStringGrid()
{
    for (TStringGridStrings* List : FColLists)
        delete List;
    for (TStringGridStrings* List : FRowLists)
        delete List;
}

const TClassInfo& TStringGrid::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TStringGrid>(u"TStringGrid", &TDrawGrid::StaticClassInfo()).Build();
    return Info;
}

// The shared bounds check: null for a cell outside the data. Readers turn that into an empty
// result, while writers go through NeedCell and raise an exception.
TStringGrid::TCell* TStringGrid::CellAt(int ACol, int ARow)
{
    if (ARow < 0 || ACol < 0 || static_cast<std::size_t>(ARow) >= FData.size())
        return nullptr;
    auto& Line = FData[static_cast<std::size_t>(ARow)];
    return static_cast<std::size_t>(ACol) < Line.size() ? &Line[static_cast<std::size_t>(ACol)] : nullptr;
}

const TStringGrid::TCell* TStringGrid::CellAt(int ACol, int ARow) const
{
    return const_cast<TStringGrid*>(this)->CellAt(ACol, ARow);
}

TStringGrid::TCell& TStringGrid::NeedCell(int ACol, int ARow)
{
    TCell* Cell = CellAt(ACol, ARow);
    if (Cell == nullptr)
        IndexOutOfRange();
    return *Cell;
}

AnsiString TStringGrid::Cells(int ACol, int ARow) const
{
    const TCell* Cell = CellAt(ACol, ARow);
    return Cell == nullptr ? AnsiString() : Cell->Text;
}

// Reports a change even when the text is the same; SetEditText makes its own comparison before it
// calls this.
void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& Value)
{
    TCell& Cell = NeedCell(ACol, ARow);
    Cell.Text = Value;
    CellChanged(ACol, ARow);
}

TObject* TStringGrid::Objects(int ACol, int ARow) const
{
    const TCell* Cell = CellAt(ACol, ARow);
    return Cell == nullptr ? nullptr : Cell->Object;
}

// Needs no repaint, as the object is not part of what the grid draws. The grid keeps just the
// pointer.
void TStringGrid::SetObjects(int ACol, int ARow, TObject* Value)
{
    NeedCell(ACol, ARow).Object = Value;
}

// During an update only a flag is set, and EndUpdate repaints once for all the cells changed.
void TStringGrid::CellChanged(int ACol, int ARow)
{
    if (FUpdating > 0) {
        FNeedsRepaint = true;
        return;
    }
    InvalidateCell(ACol, ARow);
    // A shown editor of this cell follows the new text.
    if (InplaceEditor() != nullptr && InplaceCol() == ACol && InplaceRow() == ARow && FEditUpdate == 0) {
        ++FEditUpdate;
        try {
            InplaceEditor()->UpdateContents();
        } catch (...) {
            --FEditUpdate;
            throw;
        }
        --FEditUpdate;
    }
}

// Repaints only when the outermost update ends and something changed in between. A call without a
// matching BeginUpdate has no effect.
void TStringGrid::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0 && FNeedsRepaint) {
        FNeedsRepaint = false;
        Invalidate();
    }
}

// Creates the list on first request and returns the same one afterwards. The vector holds
// pointers, so lists handed out earlier stay valid when it grows.
TStrings* TStringGrid::Cols(int Index)
{
    if (Index < 0 || Index >= ColCount())
        IndexOutOfRange();
    if (FColLists.size() <= static_cast<std::size_t>(Index))
        FColLists.resize(static_cast<std::size_t>(Index) + 1, nullptr);
    TStringGridStrings*& List = FColLists[static_cast<std::size_t>(Index)];
    if (List == nullptr)
        List = new TStringGridStrings(this, -Index - 1);
    return List;
}

TStrings* TStringGrid::Rows(int Index)
{
    if (Index < 0 || Index >= RowCount())
        IndexOutOfRange();
    if (FRowLists.size() <= static_cast<std::size_t>(Index))
        FRowLists.resize(static_cast<std::size_t>(Index) + 1, nullptr);
    TStringGridStrings*& List = FRowLists[static_cast<std::size_t>(Index)];
    if (List == nullptr)
        List = new TStringGridStrings(this, Index);
    return List;
}

// The stored text is in the system's byte encoding and converted for the editor. A handler
// receives it already filled in and may replace it.
WideString TStringGrid::GetEditText(int ACol, int ARow)
{
    WideString Value = SystemBytesToWide(Cells(ACol, ARow));
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, Value);
    return Value;
}

// Compares in the stored encoding and writes only a real difference. The event fires in either
// case, so a handler is also called when an editor closes with its text unchanged.
void TStringGrid::SetEditText(int ACol, int ARow, const WideString& Value)
{
    if (const AnsiString Bytes = WideToSystemBytes(Value); Bytes != Cells(ACol, ARow)) {
        ++FEditUpdate; // the editor holds this text already
        try {
            SetCells(ACol, ARow, Bytes);
        } catch (...) {
            --FEditUpdate;
            throw;
        }
        --FEditUpdate;
    }
    TDrawGrid::SetEditText(ACol, ARow, Value);
}

// Cells cut off lose their text and object, and making the grid larger again brings back empty
// ones. The inner loop also gives newly added rows their columns.
void TStringGrid::SizeChanged(int, int)
{
    FData.resize(static_cast<std::size_t>(RowCount()));
    for (auto& Line : FData)
        Line.resize(static_cast<std::size_t>(ColCount()));
}

// Moves the cell in each row just as MoveColumn moved the width, so text and width stay together.
// The event follows last, when a handler already sees the new order.
void TStringGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    for (auto& Line : FData) {
        TCell Moving = std::move(Line[static_cast<std::size_t>(FromIndex)]);
        Line.erase(Line.begin() + FromIndex);
        Line.insert(Line.begin() + ToIndex, std::move(Moving));
    }
    TDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(int FromIndex, int ToIndex)
{
    auto Moving = std::move(FData[static_cast<std::size_t>(FromIndex)]);
    FData.erase(FData.begin() + FromIndex);
    FData.insert(FData.begin() + ToIndex, std::move(Moving));
    TDrawGrid::RowMoved(FromIndex, ToIndex);
}

// The text is drawn before the event, so a handler draws on top of it. With default drawing off,
// nothing but the handler's output appears.
void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (DefaultDrawing())
        DrawCellText(ARect, SystemBytesToWide(Cells(ACol, ARow)));
    TDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TStringGrid::DrawCellText(const TRect& ARect, const WideString& Text)
{
    // The text starts 2 pixels in from the left and top edges, and the cell's rectangle is passed
    // along to limit it.
    Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Text);
}

// Makes the two grid classes known by name, so it has to run before a form file that contains one
// of them is read.
void RegisterGridClasses()
{
    RegisterClasses({&TDrawGrid::StaticClassInfo(), &TStringGrid::StaticClassInfo()});
}

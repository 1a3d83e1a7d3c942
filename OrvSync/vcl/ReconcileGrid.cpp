// The reconcile grid.
#include "ReconcileGrid.h"

#include "ClassRegistry.h"
#include "DateTimeText.h"
#include "Forms.h"
#include "ImgList.h"
#include "OrvMsgDialogs.h"
#include "OrvSysUtils.h"
#include "Pictures.h"
#include "SyncItemList.h"

#include <algorithm>

// ---- the frame with the glyphs and the menu ---------------------------------------------------

namespace {

// Shows the items of a synchronisation in four columns and lets the user change the proposed
// actions before the run goes on. ReloadRows copies item numbers from the synchronizer into a row
// map, and painting, the popup menu and double-clicks go through that map back to the
// synchronizer's own items. A menu choice is turned into an action row by row, from the sides on
// which each item exists, and is written straight into the item. The value of a menu entry also
// serves as array index and glyph index, so these orders must stay the same. ModalActivate
// attaches a synchronizer, handles messages until a request flag is set, and detaches it again.
constexpr int GlyphSize = 16;

// The four glyphs of the menu entries: an arrow to the local side, an arrow
// to the remote side, a cross, and a bar for "leave it".
void DrawGlyph(TCanvas& Canvas, TReconcileMenuEntry Entry)
{
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(TRect{0, 0, GlyphSize, GlyphSize});
    Canvas.Pen()->SetWidth(2);
    auto Line = [&](int X1, int Y1, int X2, int Y2) {
        Canvas.MoveTo(X1, Y1);
        Canvas.LineTo(X2, Y2);
    };
    // An arrow whose head is at Tip, Dir pointing away from the shaft.
    auto Arrow = [&](int Tip, int Dir) {
        // The shaft runs from the mirror point of Tip to Tip at half height. Tip 2 with Dir -1
        // gives a line from x 14 to x 2 and head strokes ending at x 7, which points left; Tip 14
        // with Dir 1 ends them at x 9 and points right.
        Line(16 - Tip, 8, Tip, 8);
        Line(Tip, 8, Tip - 5 * Dir, 3);
        Line(Tip, 8, Tip - 5 * Dir, 13);
    };
    switch (Entry) {
    case rmL:
        Canvas.Pen()->SetColor(clNavy);
        Arrow(2, -1);
        break;
    case rmR:
        Canvas.Pen()->SetColor(clNavy);
        Arrow(14, 1);
        break;
    case rmDelete:
        Canvas.Pen()->SetColor(clRed);
        Line(3, 3, 13, 13);
        Line(13, 3, 3, 13);
        break;
    case rmSkip:
        Canvas.Pen()->SetColor(clGray);
        Canvas.Brush()->SetColor(clWhite);
        Canvas.Ellipse(TRect{2, 2, 14, 14});
        Line(5, 8, 11, 8);
        break;
    }
}

} // namespace

TReconcileGridForm::TReconcileGridForm(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // The static local registers the menu classes once, however many frames are created, and does
    // so before the form resource is loaded.
    static const bool Registered = (RegisterOrvMenuClasses(), true);
    (void)Registered;
    // The menu and its entries are used without a null check further down, so the load must come
    // before them.
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
    ImageList1 = new TImageList(this);
    ImageList1->SetName(u"ImageList1");
    // Glyphs are added in the order of the enum values, so an entry's value is its index in the
    // image list. The image indexes set below and the action column in DrawCell both rely on this.
    for (TReconcileMenuEntry Entry : {rmL, rmR, rmDelete, rmSkip}) {
        TBitmap Glyph(GlyphSize, GlyphSize);
        DrawGlyph(*Glyph.Canvas(), Entry);
        ImageList1->Add(&Glyph);
    }
    // The row's pop-up shows each choice's direction glyph beside it.
    PopupMenu1->SetImages(ImageList1);
    L1->SetImageIndex(rmL);
    R1->SetImageIndex(rmR);
    Delete1->SetImageIndex(rmDelete);
    Skip1->SetImageIndex(rmSkip);
}

// Ties the component names to the members that hold them. ImageList1 is not listed because the
// constructor builds it in code.
const TClassInfo& TReconcileGridForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TReconcileGridForm>(u"TReconcileGridForm", &TOrvVynFrame::StaticClassInfo())
            .Field(u"PopupMenu1", &TReconcileGridForm::PopupMenu1)
            .Field(u"L1", &TReconcileGridForm::L1)
            .Field(u"R1", &TReconcileGridForm::R1)
            .Field(u"Delete1", &TReconcileGridForm::Delete1)
            .Field(u"Skip1", &TReconcileGridForm::Skip1)
            .Build();
    return Info;
}

// ---- actions and menu entries ----------------------------------------------------------------

std::vector<TSyncAction> PossibleActionsForTimeStamps(TSyncSides Sides)
{
    // An item on both sides can be replaced either way, while an item on one side can be copied to
    // the other or deleted where it is. With neither side present the list is empty, so
    // GetActionForMenu raises for every entry.
    const TSyncSides Local = SyncSideBit(sdLocal);
    const TSyncSides Remote = SyncSideBit(sdRemote);
    if (Sides == (Local | Remote))
        return {saSkip, saReplaceLocal, saReplaceRemote};
    if (Sides == Local)
        return {saSkip, saCreateRemote, saDeleteLocal};
    if (Sides == Remote)
        return {saSkip, saCreateLocal, saDeleteRemote};
    return {};
}

// Both directions of a delete share one entry, while creating and replacing are told apart only by
// the side they write to. saNone, saAbsentBoth and saSameChange end in the exception, so callers
// must filter them out first.
TReconcileMenuEntry MenuItemTypeForAction(TSyncAction Action)
{
    switch (Action) {
    case saCreateLocal:
    case saReplaceLocal:
        return rmL;
    case saCreateRemote:
    case saReplaceRemote:
        return rmR;
    case saDeleteLocal:
    case saDeleteRemote:
        return rmDelete;
    case saSkip:
        return rmSkip;
    default:
        throw EOrvInternalError(u"No MenuItem type for this action.");
    }
}

TSyncAction GetActionForMenu(TSyncSides Sides, TReconcileMenuEntry Entry)
{
    const std::vector<TSyncAction> Permitted = PossibleActionsForTimeStamps(Sides);
    auto Allowed = [&](TSyncAction Action) {
        return std::find(Permitted.begin(), Permitted.end(), Action) != Permitted.end();
    };
    // The rows are indexed by the menu entry and must follow the enum's order. The sides permit at
    // most one distinct action of a row: with only the local side present, rmR skips no choice and
    // gives saCreateRemote, while with both sides it passes over that and gives saReplaceRemote.
    const TSyncAction Choices[4][2] = {{saCreateLocal, saReplaceLocal},
                                       {saCreateRemote, saReplaceRemote},
                                       {saDeleteLocal, saDeleteRemote},
                                       {saSkip, saSkip}};
    for (TSyncAction Action : Choices[Entry])
        if (Allowed(Action))
            return Action;
    // Reached when the entry makes no sense for the sides, such as rmDelete for an item present on
    // both.
    throw EOrvInternalError(u"Couldn't find an action.");
}

// ---- the grid --------------------------------------------------------------------------------

namespace {

constexpr int ItemColWidth = 174;
constexpr int ActionColWidth = 86;
constexpr int HeaderHeight = 20;

// Joins captions without repeating one.
void AddCaption(WideString& Caption, const WideString& Text)
{
    // The test looks for Text anywhere in the caption, which is enough for the few action words
    // used here: "Replace", "Create" and again "Replace" give "Replace, Create".
    if (Caption.empty())
        Caption = Text;
    else if (Caption.find(Text) == WideString::npos)
        Caption += u", " + Text;
}

// Text cut in the middle with "..." until it fits Width, as a long path is shown.
WideString PathEllipsis(TCanvas& Canvas, const WideString& Text, int Width)
{
    if (Canvas.TextWidth(Text) <= Width)
        return Text;
    // Keep counts the characters of Text that stay, and drops by one per try until the result
    // fits. When it is odd the tail gets the extra one, so 9 kept characters are 4 from the start
    // and 5 from the end.
    std::size_t Keep = Text.size();
    while (Keep > 0) {
        --Keep;
        const std::size_t Head = Keep / 2;
        const WideString Shown = Text.substr(0, Head) + u"..." + Text.substr(Text.size() - (Keep - Head));
        if (Canvas.TextWidth(Shown) <= Width)
            return Shown;
    }
    // Returned even when the dots alone are wider than Width, so the result is not certain to fit.
    return u"...";
}

} // namespace

TReconcileGrid::TReconcileGrid(TComponent* AOwner)
    : TOrvDrawGrid(AOwner), FRowItems(std::make_unique<TOrvIntegerList>())
{
    // The grid is passed as owner of the frame, and FForm is just a plain pointer to it.
    FForm = new TReconcileGridForm(this);
    // Each slot is the entry of the same enum value; MenuItemClick turns the position found here
    // back into that value.
    FEntries[rmL] = FForm->L1;
    FEntries[rmR] = FForm->R1;
    FEntries[rmDelete] = FForm->Delete1;
    FEntries[rmSkip] = FForm->Skip1;
    for (TOrvMenuItem* Entry : FEntries)
        Entry->OnClick = [this](TObject* Sender) { MenuItemClick(Sender); };
    FForm->PopupMenu1->OnPopup = [this](TObject* Sender) { PopupMenu1Popup(Sender); };
    SetColCount(4);
    SetFixedCols(0);
    SetFixedRows(1);
    SetRowCount(2);
    SetOptions(GridOption(goRangeSelect) | GridOption(goColSizing) | GridOption(goRowSelect) |
               GridOption(goThumbTracking));
    SetScrollBars(ssVertical);
    SetRowHeights(0, HeaderHeight);
    // The columns are item, local side, action and remote side. The two widths of 120 are starting
    // values that Resize replaces.
    const int Widths[4] = {ItemColWidth, 120, ActionColWidth, 120};
    for (int C = 0; C < 4; ++C)
        SetColWidths(C, Widths[C]);
}

TReconcileGrid::~TReconcileGrid() = default;

const TClassInfo& TReconcileGrid::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TReconcileGrid>(u"TReconcileGrid", &TOrvDrawGrid::StaticClassInfo()).Build();
    return Info;
}

// Attaches the grid to a synchronizer and loads its rows. A null only detaches: the row map and
// row count stay as they were.
void TReconcileGrid::SetSynchronizer(ISynchronizer* Value)
{
    FSynchronizer = Value;
    if (!Value)
        return;
    try {
        // Passing the switch its own value checks it against the new synchronizer and reloads the
        // rows, which is why FSynchronizer is set beforehand.
        SetOnlyShowConflicts(FOnlyShowConflicts);
        // Four line heights leave room for the path, the status and the date that DrawSide puts
        // below a small top margin. The header gets its own height back afterwards.
        SetDefaultRowHeight(4 * Canvas()->TextHeight(u"Zy"));
        SetRowHeights(0, HeaderHeight);
    } catch (...) {
        // A failed load leaves the grid detached, so no later paint reads through a synchronizer
        // whose rows were not loaded.
        FSynchronizer = nullptr;
        throw;
    }
}

void TReconcileGrid::SetOnlyShowConflicts(bool Value)
{
    // Without a synchronizer the wish is just remembered, and SetSynchronizer applies it later.
    // With one that has no conflicts the switch falls back to false, and stays so for later
    // synchronizers until it is set again.
    FOnlyShowConflicts = Value;
    if (!FSynchronizer)
        return;
    FOnlyShowConflicts = Value && ConflictsAvailable();
    ReloadRows();
}

void TReconcileGrid::ReloadRows()
{
    FRowItems->Clear();
    FRowItems->SetSorted(false);
    TOrvIntegerList* Source =
        FOnlyShowConflicts ? FSynchronizer->GetConflictReconIDs() : FSynchronizer->GetReconIDs();
    FRowItems->LoadFromIntList(Source);
    // A grid keeps one row below its header even when there is nothing to show.
    SetRowCount(std::max(FRowItems->Count() + 1, 2));
    // The base class's setter is called by name because the grid's own one only shows a message.
    // With no items there is no menu to open.
    TOrvDrawGrid::SetPopupMenu(FRowItems->Count() > 0 ? FForm->PopupMenu1 : nullptr);
    Invalidate();
}

bool TReconcileGrid::ConflictsAvailable() const
{
    return FSynchronizer && FSynchronizer->GetConflictReconIDs()->Count() > 0;
}

void TReconcileGrid::SetPopupMenu(TPopupMenu*) { WideShowMessage(u"The Popup Menu property has been disabled."); }

// Needs a synchronizer and a Row from 1 to ItemRowCount(); neither is checked here.
TSyncItem& TReconcileGrid::ItemAtRow(int Row) const
{
    return *FSynchronizer->GetSyncItemList()->GetSyncItem(ItemOfRow(Row));
}

void TReconcileGrid::PopupMenu1Popup(TObject*)
{
    // An entry stays visible only if every selected row allows it. For one item on both sides and
    // one that is only local, the rows allow L, R, Skip and R, Delete, Skip, so R and Skip remain
    // and R reads "Replace, Create".
    bool Allowed[4] = {true, true, true, true};
    WideString LCaption, RCaption;
    const TGridRect Sel = Selection();
    // The bounds leave out the header row and the blank row that an empty grid keeps.
    for (int Row = std::max(Sel.Top, 1); Row <= Sel.Bottom && Row <= ItemRowCount(); ++Row) {
        bool RowAllows[4] = {};
        for (TSyncAction Action : PossibleActionsForTimeStamps(ItemAtRow(Row).GetTimeStampSet())) {
            const TReconcileMenuEntry Entry = MenuItemTypeForAction(Action);
            RowAllows[Entry] = true;
            if (Entry == rmL)
                AddCaption(LCaption, GetCaptionForAction(Action));
            else if (Entry == rmR)
                AddCaption(RCaption, GetCaptionForAction(Action));
        }
        for (int E = 0; E < 4; ++E)
            Allowed[E] = Allowed[E] && RowAllows[E];
    }
    FEntries[rmL]->SetCaption(LCaption);
    FEntries[rmR]->SetCaption(RCaption);
    for (int E = 0; E < 4; ++E)
        FEntries[E]->SetVisible(Allowed[E]);
}

void TReconcileGrid::MenuItemClick(TObject* Sender)
{
    const auto Found = std::find(std::begin(FEntries), std::end(FEntries), Sender);
    if (Found == std::end(FEntries) || !FSynchronizer)
        return;
    // The distance from the start of FEntries is the enum value of the clicked entry.
    const auto Entry = static_cast<TReconcileMenuEntry>(Found - std::begin(FEntries));
    const TGridRect Sel = Selection();
    for (int Row = std::max(Sel.Top, 1); Row <= Sel.Bottom && Row <= ItemRowCount(); ++Row) {
        TSyncItem& Item = ItemAtRow(Row);
        // The action is worked out anew for each row, so one click on R may give saReplaceRemote
        // to one item and saCreateRemote to another. GetActionForMenu raises for a row that does
        // not permit the entry, which PopupMenu1Popup prevents by hiding such entries.
        Item.Action = GetActionForMenu(Item.GetTimeStampSet(), Entry);
    }
    Invalidate();
    // Called once per click, after all selected rows have their new action.
    if (OnActionChange)
        OnActionChange(this);
}

void TReconcileGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Button == mbRight) {
        // The row under the mouse becomes the selection unless it is part of it.
        const TGridRect Sel = Selection();
        if (Cell.Y >= 1 && (Cell.Y < Sel.Top || Cell.Y > Sel.Bottom)) {
            // The base class is given a complete left click, press and release, so that it moves
            // the selection itself. The double-click flag is removed so that it counts as a single
            // click.
            TOrvDrawGrid::MouseDown(mbLeft, Shift & ~ssDouble, X, Y);
            TOrvDrawGrid::MouseUp(mbLeft, Shift, X, Y);
        }
        return;
    }
    TOrvDrawGrid::MouseDown(Button, Shift, X, Y);
    // A double-click opens the item under the mouse; the header and the blank row of an empty grid
    // are ruled out by the row bounds.
    if (Button == mbLeft && (Shift & ssDouble) && FSynchronizer && Cell.Y >= 1 && Cell.Y <= ItemRowCount()) {
        FSynchronizer->DisplayItem(ItemOfRow(Cell.Y));
        Invalidate();
    }
}

void TReconcileGrid::Resize()
{
    if (ColCount() == 4) {
        // The two sides share what the fixed columns leave: a client width of 700 gives (700 - 174
        // - 86) / 2 = 220 each. A grid narrower than the fixed columns gives 0 instead of a
        // negative width.
        const int Half = std::max((ClientRect().Width() - ItemColWidth - ActionColWidth) / 2, 0);
        SetColWidths(0, ItemColWidth);
        SetColWidths(1, Half);
        SetColWidths(2, ActionColWidth);
        SetColWidths(3, Half);
    }
    TOrvDrawGrid::Resize();
}

void TReconcileGrid::DrawSide(TCanvas& Canvas, const TRect& Rect, const WideString& Path, const TSyncItem& Item,
                              TSyncSide Side)
{
    const int LineHeight = Canvas.TextHeight(u"Zy");
    Canvas.TextOut(Rect.Left + 2, Rect.Top + 7, PathEllipsis(Canvas, Path, Rect.Width() - 4));
    TRect Below{Rect.Left + 2, Rect.Top + 7 + LineHeight, Rect.Right - 2, Rect.Bottom};
    WideString Status = Item.GetSyncStatus(Side);
    // A stamp of 0 means the item is absent on this side, so there is no date to show.
    if (Item.GetTimeStamp(Side) != 0)
        Status += u"\r\n" + DateTimeToStr(Item.GetTimeStamp(Side));
    Canvas.DrawText(Status, Below, DT_LEFT | DT_NOPREFIX);
}

void TReconcileGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    TCanvas& Canvas = *this->Canvas();
    if (FSynchronizer) {
        // The header row is never painted as selected, even if the grid reports it so.
        const bool Selected = (AState & GridDrawState(gdSelected)) != 0 && ARow > 0;
        Canvas.Brush()->SetColor(ARow == 0 ? FixedColor() : Selected ? clHighlight : clWindow);
        Canvas.Font()->SetColor(Selected ? clHighlightText : clWindowText);
        Canvas.FillRect(ARect);
        // With a clear brush the text is drawn without a box of its own over the background just
        // filled. The brush is made solid again before the base class draws.
        Canvas.Brush()->SetStyle(TBrushKind::Clear);
        if (ARow == 0) {
            const WideString Title = ACol == 1 ? u"Local" : ACol == 3 ? u"Remote" : u"";
            TRect R{ARect.Left, ARect.Top + 5, ARect.Right, ARect.Bottom};
            Canvas.DrawText(Title, R, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        } else if (ARow <= ItemRowCount()) {
            const int Index = ItemOfRow(ARow);
            const TSyncItem& Item = ItemAtRow(ARow);
            const WideString Name = FSynchronizer->GetItemName(Index);
            const WideString LocalText = FSynchronizer->GetLocalPath(Index);
            const WideString RemoteText = FSynchronizer->GetRemotePath(Index);
            TRect R{ARect.Left, ARect.Top + 7, ARect.Right, ARect.Bottom};
            switch (ACol) {
            case 0:
                // An item may have no icon; the name then uses the full width of the cell.
                if (const TGraphic* Icon = FSynchronizer->GetIcon(Index)) {
                    Icon->Draw(&Canvas, TRect{ARect.Left, ARect.Top, ARect.Left + Icon->Width(),
                                              ARect.Top + Icon->Height()});
                    R.Left += Icon->Width();
                }
                R.Right -= 10;
                Canvas.DrawText(Name, R, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
                break;
            case 1:
                DrawSide(Canvas, ARect, LocalText, Item, sdLocal);
                break;
            case 2:
                // The excluded actions have neither a glyph nor a caption, and both lookups below
                // would raise an exception in the middle of painting.
                if (Item.Action >= saSkip && Item.Action != saAbsentBoth && Item.Action != saSameChange) {
                    FForm->ImageList1->Draw(&Canvas, ARect.Left + 37, ARect.Top + 7,
                                            MenuItemTypeForAction(Item.Action));
                    // The glyph covers 7 to 23 pixels below the cell's top, so the caption starts
                    // at 25.
                    R.Top += GlyphSize + 2;
                    Canvas.DrawText(GetCaptionForAction(Item.Action), R, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
                }
                break;
            case 3:
                DrawSide(Canvas, ARect, RemoteText, Item, sdRemote);
                break;
            }
        }
        Canvas.Brush()->SetStyle(TBrushKind::Solid);
    }
    TOrvDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

bool TReconcileGrid::ModalActivate(ISynchronizer* Value)
{
    // Cleared first, so that a request left from an earlier review cannot end this one at once.
    FSkipAllRequested = FSyncRequested = FCancelRequested = false;
    SetSynchronizer(Value);
    SetVisible(true);
    try {
        // The request methods only set flags. They are called from handlers that run inside
        // HandleMessage, and the loop sees the change once the message is done.
        while (!FSkipAllRequested && !FSyncRequested && !FCancelRequested && !Application()->Terminated())
            Application()->HandleMessage();
    } catch (...) {
        // An exception from a handler also hides and detaches the grid before it goes on to the
        // caller.
        SetVisible(false);
        SetSynchronizer(nullptr);
        throw;
    }
    SetVisible(false);
    SetSynchronizer(nullptr);
    // Both aborts come after the grid is detached, so it keeps no pointer to the synchronizer on
    // any way out.
    if (Application()->Terminated())
        Abort();
    CheckCancel();
    return FSyncRequested;
}

void TReconcileGrid::CheckCancel()
{
    if (!FCancelRequested)
        return;
    // Reset before the abort, so one request aborts once and a later check passes.
    FCancelRequested = false;
    Abort();
}

void RegisterReconcileGridClasses()
{
    static const bool Registered = (RegisterClasses({&TReconcileGrid::StaticClassInfo()}), true);
    (void)Registered;
}

/*
 * Gives list view rows a value and a look of their own, and keeps marked rows free of a check box.
 * New items get the class AddQVItem last stored, handed out through OnCreateItemClass.
 * CustomDrawItem sets font and colours before the window draws a row and adds the bottom line
 * afterwards. A check box is kept away in two places: RowState clears it when the window is
 * filled, and ItemChanged calls HideCheckBox when the window reports a new state. FHidingCheckBox
 * keeps that call from setting itself off again.
 */
#include "OrvListViewQV.h"

#include "ClassRegistry.h"
#include "OrvMenus.h"
#include "OrvSysUtils.h"
#include "WinUser.h"

// ---- items ---------------------------------------------------------------------------

const TClassInfo& OrvListViewItemQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<OrvListViewItemQV>(u"OrvListViewItemQV", &TOrvListItem::StaticClassInfo()).Build();
    return Info;
}

void OrvListViewItemQV::Assign(TPersistent* Source)
{
    TOrvListItem::Assign(Source);
    // From a source of another class only the base part is taken, and this item's value and look
    // stay as they were.
    if (auto* Other = dynamic_cast<OrvListViewItemQV*>(Source)) {
        FItemValue = Other->FItemValue;
        FCheckBoxHidden = Other->FCheckBoxHidden;
        FBottomLine = Other->FBottomLine;
        FFontStyle = Other->FFontStyle;
        FFontColor = Other->FFontColor;
        FBackgroundColor = Other->FBackgroundColor;
    }
}

// ---- the view ------------------------------------------------------------------------

TOrvCustomListViewQV::TOrvCustomListViewQV(TComponent* AOwner)
    : TOrvCustomListView(AOwner), FItemClass(&ListItemClassOf<OrvListViewItemQV>()),
      // Not owned as a component: it belongs to the view's machinery, not to
      // the form that holds the view, so it is never written with it.
      FColumnPopup(std::make_unique<TOrvPopupMenu>(nullptr))
{
    // FItemClass is read at each call, so a class set later applies to items added the ordinary
    // way too. AddQVItem's cast relies on this handler staying in place.
    OnCreateItemClass = [this](TCustomListView*, const TListItemClass*& ItemClass) { ItemClass = FItemClass; };
    // Goes through the virtual method, so a descendant's override runs.
    FColumnPopup->OnPopup = [this](TObject* Sender) { ColumnPopupPopup(Sender); };
}

// Defined here because the header only forward-declares TOrvPopupMenu, and unique_ptr needs the
// complete type to delete it.
TOrvCustomListViewQV::~TOrvCustomListViewQV() = default;

const TClassInfo& TOrvCustomListViewQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomListViewQV>(u"TOrvCustomListViewQV", &TOrvCustomListView::StaticClassInfo())
            .Build();
    return Info;
}

OrvListViewItemQV* TOrvCustomListViewQV::AddQVItem(const TListItemClass& ItemClass, Integer Value)
{
    // Checked before FItemClass changes, so a refused class leaves the view as it was and the cast
    // below holds.
    if (!ItemClass.Info().InheritsFrom(OrvListViewItemQV::StaticClassInfo()))
        throw EOrvInternalError(u"Internal Error: AddQVItem's item class must inherit from OrvListViewItemQV.");
    // Only the address is kept, so ItemClass has to outlive its use by the view.
    FItemClass = &ItemClass;
    auto* Item = static_cast<OrvListViewItemQV*>(Items()->Add());
    Item->SetItemValue(Value);
    return Item;
}

void TOrvCustomListViewQV::HideCheckBox(OrvListViewItemQV* Item)
{
    // The window's echo of this change must not come back here.
    FHidingCheckBox = true;
    try {
        // Without a window there is nothing to take away yet; RowState deals with marked items
        // when the window is filled.
        if (HandleAllocated()) {
            LVITEMW State;
            // The mask confines the change to the state image, so selection and focus stay. Image
            // 0 means no check box, while image 1, an unticked box, would be 1 << 12 = 0x1000.
            State.stateMask = LVIS_STATEIMAGEMASK;
            State.state = INDEXTOSTATEIMAGEMASK(0);
            SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(Item->Index()), reinterpret_cast<LPARAM>(&State));
        }
    } catch (...) {
        // Left set, the flag would make ItemChanged ignore every later change.
        FHidingCheckBox = false;
        throw;
    }
    FHidingCheckBox = false;
    Item->Update();
}

void TOrvCustomListViewQV::SetFontColor(OrvListViewItemQV* Item, TColor Colour)
{
    Item->SetFontColor(Colour);
    // The item only stores the colour; the repaint makes it visible.
    Invalidate();
}

void TOrvCustomListViewQV::ColumnPopupPopup(TObject*) {}

bool TOrvCustomListViewQV::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage)
{
    // The stage after painting has to be asked for as well, or the bottom line would never be
    // drawn.
    return Target == dtItem && (Stage == cdPrePaint || Stage == cdPostPaint);
}

bool TOrvCustomListViewQV::CustomDrawItem(TListItem* Item, TCustomDrawState State, TCustomDrawStage Stage)
{
    auto* Look = dynamic_cast<OrvListViewItemQV*>(Item);
    if (Look == nullptr)
        return TOrvCustomListView::CustomDrawItem(Item, State, Stage);
    TCanvas* Drawing = Canvas();
    if (Stage == cdPrePaint) {
        Drawing->Font()->SetStyle(Look->FontStyle());
        // With clDefault the canvas keeps the colour it already has.
        if (Look->FontColor() != clDefault)
            Drawing->Font()->SetColor(Look->FontColor());
        if (Look->BackgroundColor() != clDefault)
            Drawing->Brush()->SetColor(Look->BackgroundColor());
        // The base call comes after the look is set, so whatever it puts on the canvas wins.
        return TOrvCustomListView::CustomDrawItem(Item, State, Stage);
    }
    const bool DefaultDraw = TOrvCustomListView::CustomDrawItem(Item, State, Stage);
    if (Stage == cdPostPaint && Look->BottomLine()) {
        // Black whatever the row's colours: the line separates groups of rows.
        const TRect Bounds = Item->DisplayRect();
        Drawing->Pen()->SetColor(clBlack);
        Drawing->Pen()->SetStyle(TPenKind::Solid);
        Drawing->Pen()->SetWidth(2);
        // Bottom lies just outside the row: for a row from 20 to 37 the line runs along 36.
        Drawing->MoveTo(Bounds.Left, Bounds.Bottom - 1);
        Drawing->LineTo(Bounds.Right, Bounds.Bottom - 1);
    }
    return DefaultDraw;
}

void TOrvCustomListViewQV::ItemChanged(const NMLISTVIEW& Change)
{
    if (FHidingCheckBox)
        return;
    // A virtual list has no stored items to look up, and an index of -1 in this notification means
    // all items, so both are left out.
    if ((Change.uChanged & LVIF_STATE) != 0 && !OwnerData() && Change.iItem >= 0 && Change.iItem < Items()->Count()) {
        auto* Changed = dynamic_cast<OrvListViewItemQV*>(Items()->Item(Change.iItem));
        if (Changed != nullptr && Changed->CheckBoxHidden())
            HideCheckBox(Changed);
    }
    // The base class still gets the change, so its selection handling works for rows without a
    // check box too.
    TOrvCustomListView::ItemChanged(Change);
}

Cardinal TOrvCustomListViewQV::RowState(const TListItem* Item) const
{
    Cardinal State = TOrvCustomListView::RowState(Item);
    const auto* Look = dynamic_cast<const OrvListViewItemQV*>(Item);
    // Clearing these bits leaves image 0: 0x1000 & ~0xF000 is 0.
    if (Checkboxes() && Look != nullptr && Look->CheckBoxHidden())
        State &= ~LVIS_STATEIMAGEMASK;
    return State;
}

void TOrvCustomListViewQV::ColRightClick(TListColumn* Column, const TPoint& Point)
{
    TOrvCustomListView::ColRightClick(Column, Point);
    // Point is relative to the view, while Popup expects screen coordinates.
    const TPoint Screen = ClientToScreen(Point);
    FColumnPopup->Popup(Screen.X, Screen.Y);
}

const TClassInfo& TOrvListViewQV::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvListViewQV>(u"TOrvListViewQV", &TOrvCustomListViewQV::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvListViewQVClasses()
{
    RegisterClasses({&TOrvListViewQV::StaticClassInfo()});
}

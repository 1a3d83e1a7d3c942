/*
 * Draws a status bar from its panels or one simple text and keeps the panels' positions in FParts.
 * A change to a panel goes through its collection's Update to UpdateParts, which sends SB_SETPARTS
 * to the bar itself; WndProc stores the edges and invalidates, and PaintWindow then asks PanelRect
 * where to draw. FParts is therefore written in WndProc only, and it can differ from the panels'
 * widths when a replaced window procedure alters the message. Hint actions that the bar takes
 * itself end in panel 0 or the simple text.
 */
#include "StatusBars.h"

#include "ClassRegistry.h"
#include "ExtCtrls.h"
#include "StdActns.h"

namespace {
// The size grip's square in the bar's bottom-right corner.
constexpr int GripSize = 16;
} // namespace

const TTypeInfo& TypeInfoStatusPanelStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TStatusPanelStyle", {u"psText", u"psOwnerDraw"});
    return Info;
}

const TTypeInfo& TypeInfoStatusPanelBevel()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TStatusPanelBevel", {u"pbNone", u"pbLowered", u"pbRaised"});
    return Info;
}

// ---- panels ---------------------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

const TClassInfo& TStatusPanel::StaticClassInfo()
{
    // The defaults repeat the field initialisers of TStatusPanel, so change both together.
    static const TClassInfo Info =
        TClassInfoBuilder<TStatusPanel>(u"TStatusPanel", &TCollectionItem::StaticClassInfo())
            .Property(u"Alignment", TypeInfoAlignment(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
            .Default(taLeftJustify)
            .Property(u"Bevel", TypeInfoStatusPanelBevel(), &TStatusPanel::Bevel, &TStatusPanel::SetBevel)
            .Default(pbLowered)
            .Property(u"Style", TypeInfoStatusPanelStyle(), &TStatusPanel::Style, &TStatusPanel::SetStyle)
            .Default(psText)
            .Property(u"Text", TypeInfoWideString(), &TStatusPanel::Text, &TStatusPanel::SetText)
            .Property(u"Width", TypeInfoInteger(), &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50)
            .Build();
    return Info;
}

void TStatusPanel::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TStatusPanel*>(Source);
    if (Other == nullptr) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Copies the fields directly rather than through the setters, so the bar is told once, not
    // five times.
    FText = Other->FText;
    FWidth = Other->FWidth;
    FAlignment = Other->FAlignment;
    FStyle = Other->FStyle;
    FBevel = Other->FBevel;
    Changed(false);
}

void TStatusPanel::SetText(const WideString& Value)
{
    if (FText != Value) {
        FText = Value;
        Changed(false);
    }
}

void TStatusPanel::SetWidth(int Value)
{
    FWidth = Value;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value)
{
    FStyle = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value)
{
    FBevel = Value;
    Changed(false);
}

TStatusPanels::TStatusPanels(TCustomStatusBar* StatusBar, const TClassInfo& ItemClass)
    : TCollection(ItemClass), FStatusBar(StatusBar)
{
}

const TClassInfo& TStatusPanels::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TStatusPanels>(u"TStatusPanels", &TCollection::StaticClassInfo()).Build();
    return Info;
}

// The item is ignored: a new text or style also resends all the edges, which is what repaints the
// bar.
void TStatusPanels::Update(TCollectionItem*)
{
    if (FStatusBar != nullptr)
        FStatusBar->UpdateParts();
}

// ---- status bar -----------------------------------------------------------------------

TCustomStatusBar::TCustomStatusBar(TComponent* AOwner)
    : TWinControl(AOwner),
      FPanels(std::make_unique<TStatusPanels>(this, TStatusPanel::StaticClassInfo())),
      FCanvas(std::make_unique<TControlCanvas>(this))
{
    SetBounds(Left(), Top(), 200, 19);
    SetColor(clBtnFace);
    SetAlign(alBottom);
    UpdateParts();
}

TCustomStatusBar::~TCustomStatusBar() = default;

const TClassInfo& TCustomStatusBar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomStatusBar>(u"TCustomStatusBar", &TWinControl::StaticClassInfo())
            .Property(u"AutoHint", TypeInfoBoolean(), &TCustomStatusBar::AutoHint, &TCustomStatusBar::SetAutoHint)
            .Default(false)
            .Property(u"Panels", ClassTypeInfo<TStatusPanels>(), &TCustomStatusBar::Panels,
                      &TCustomStatusBar::SetPanels)
            .Property(u"SimplePanel", TypeInfoBoolean(), &TCustomStatusBar::SimplePanel,
                      &TCustomStatusBar::SetSimplePanel)
            .Default(false)
            .Property(u"SimpleText", TypeInfoWideString(), &TCustomStatusBar::SimpleText,
                      &TCustomStatusBar::SetSimpleText)
            .Property(u"SizeGrip", TypeInfoBoolean(), &TCustomStatusBar::SizeGrip, &TCustomStatusBar::SetSizeGrip)
            .Default(true)
            .Event(u"OnHint", &TCustomStatusBar::OnHint)
            .Build();
    return Info;
}

void TCustomStatusBar::SetSimplePanel(bool Value)
{
    FSimplePanel = Value;
    Invalidate();
}

void TCustomStatusBar::SetSimpleText(const WideString& Value)
{
    FSimpleText = Value;
    Invalidate();
}

void TCustomStatusBar::SetSizeGrip(bool Value)
{
    FSizeGrip = Value;
    Invalidate();
}

TRect TCustomStatusBar::PanelRect(int Index)
{
    // FParts may hold fewer edges than there are panels if a window procedure changed the request;
    // a panel without an edge gets an empty rectangle.
    if (Index < 0 || Index >= FPanels->Count() || static_cast<size_t>(Index) >= FParts.size())
        return {};
    // Edges 50, 112 and -1 in a bar 200 wide give panel 1 the span 52 to 112 and panel 2 the span
    // 114 to 200.
    const int Left = Index == 0 ? 0 : FParts[static_cast<size_t>(Index - 1)] + 2;
    const int Edge = FParts[static_cast<size_t>(Index)];
    return Rect(Left, 2, Edge < 0 || Index == FPanels->Count() - 1 ? Width() : Edge, Height());
}

void TCustomStatusBar::UpdateParts()
{
    std::vector<int> Edges;
    int X = 0;
    for (int I = 0; I < FPanels->Count(); ++I) {
        const bool Last = I == FPanels->Count() - 1;
        // Widths 50, 60 and 70 give the edges 50, 112 and -1: each later panel starts 2 pixels
        // past the previous edge, and the last one's own width is not used.
        Edges.push_back(Last ? -1 : X + FPanels->Items(I)->Width());
        X = Edges.back() + 2;
    }
    // Edges is local, so the receiver must copy the numbers before Perform returns.
    Perform(SB_SETPARTS, static_cast<WPARAM>(Edges.size()), reinterpret_cast<LPARAM>(Edges.data()));
}

void TCustomStatusBar::WndProc(TMessage& Message)
{
    // A press on the size grip sizes the bar's window, as its corner would.
    if (Message.Msg == WM_LBUTTONDOWN && FSizeGrip && LParamX(Message.LParam) >= Width() - GripSize &&
        LParamY(Message.LParam) >= Height() - GripSize) {
        // In a bar of 200 by 19 the grip takes presses from x 184 and y 3. The outermost parent
        // receives the sizing message; if the bar has no parent, or that parent has no handle yet,
        // the press is handled as an ordinary one.
        TWinControl* Top = this;
        while (Top->Parent() != nullptr)
            Top = Top->Parent();
        if (Top != this && Top->HandleAllocated()) {
            Top->Perform(WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, Message.LParam);
            return;
        }
    }
    if (Message.Msg != SB_SETPARTS) {
        TWinControl::WndProc(Message);
        return;
    }
    const auto* Edges = reinterpret_cast<const int*>(Message.LParam);
    // Copies WParam edges out of the sender's array in place of the old ones; zero parts empties
    // FParts.
    FParts.assign(Edges, Edges + Message.WParam);
    Invalidate();
    Message.Result = 1;
}

bool TCustomStatusBar::ExecuteAction(TBasicAction* Action)
{
    auto* Hint = dynamic_cast<THintAction*>(Action);
    // An assigned OnHint turns this shortcut off and leaves the action to the base class.
    if (FAutoHint && Hint != nullptr && !OnHint) {
        SetHintText(Hint->Hint());
        return true;
    }
    return TWinControl::ExecuteAction(Action);
}

void TCustomStatusBar::SetHintText(const WideString& Hint)
{
    // A changed panel text leads back to UpdateParts, so the hint is repainted without a call to
    // Invalidate here.
    if (!FSimplePanel && FPanels->Count() > 0)
        FPanels->Items(0)->SetText(Hint);
    else
        SetSimpleText(Hint);
}

void TCustomStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect)
{
    if (OnDrawPanel)
        OnDrawPanel(this, Panel, Rect);
}

void TCustomStatusBar::PaintWindow(TCanvas* Canvas)
{
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(Rect(0, 0, Width(), Height()));
    Canvas->Font()->Assign(Font());
    const auto Text = [Canvas](const WideString& S, TRect R, TAlignment A) {
        Cardinal Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        Flags |= A == taCenter ? DT_CENTER : A == taRightJustify ? DT_RIGHT : DT_LEFT;
        R = {R.Left + 3, R.Top, R.Right - 3, R.Bottom};
        // The clear brush keeps the text from painting over its background; solid is restored for
        // whatever is filled next.
        Canvas->Brush()->SetStyle(TBrushKind::Clear);
        Canvas->DrawText(S, R, Flags);
        Canvas->Brush()->SetStyle(TBrushKind::Solid);
    };
    // A bar without panels shows the simple text even when SimplePanel is off, which matches where
    // SetHintText puts the hint.
    if (FSimplePanel || FPanels->Count() == 0) {
        TRect R = Rect(0, 2, Width(), Height());
        Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, 1);
        Text(FSimpleText, R, taLeftJustify);
    } else {
        for (int I = 0; I < FPanels->Count(); ++I) {
            TStatusPanel* Panel = FPanels->Items(I);
            TRect R = PanelRect(I);
            if (Panel->Bevel() != pbNone) {
                const bool Lowered = Panel->Bevel() == pbLowered;
                // Dark on the top left and light on the bottom right looks sunken; a raised panel
                // swaps the two.
                Frame3D(Canvas, R, Lowered ? clBtnShadow : clBtnHighlight, Lowered ? clBtnHighlight : clBtnShadow, 1);
            }
            if (Panel->Style() == psOwnerDraw) {
                // FCanvas borrows the paint handle only while the panel is drawn, so OnDrawPanel
                // can draw through the bar's Canvas().
                FCanvas->SetHandle(Canvas->Handle());
                FCanvas->Font()->Assign(Font());
                try {
                    DrawPanel(Panel, R);
                } catch (...) {
                    // The handle is taken back even when the handler throws, since FCanvas
                    // outlives this paint.
                    FCanvas->SetHandle(nullptr);
                    throw;
                }
                FCanvas->SetHandle(nullptr);
            } else {
                Text(PanelText(Panel), R, Panel->Alignment());
            }
        }
    }
    if (FSizeGrip) {
        // Three diagonal pairs of lines in the bottom-right corner, GripSize
        // square.
        const int W = Width();
        const int H = Height();
        for (int I = 0; I < 3; ++I) {
            // D is 4, 8 and 12: in a bar of 200 by 19 the first light line runs from (196, 18)
            // towards (199, 15), with its shadow one pixel nearer the corner.
            const int D = 4 + I * 4;
            Canvas->Pen()->SetColor(clBtnHighlight);
            Canvas->MoveTo(W - D, H - 1);
            Canvas->LineTo(W - 1, H - D);
            Canvas->Pen()->SetColor(clBtnShadow);
            Canvas->MoveTo(W - D + 1, H - 1);
            Canvas->LineTo(W - 1, H - D + 1);
        }
    }
}

const TClassInfo& TStatusBar::StaticClassInfo()
{
    // OnDrawPanel is declared in the base class, so its member pointer is cast to the TStatusBar
    // form.
    static const TClassInfo Info =
        TClassInfoBuilder<TStatusBar>(u"TStatusBar", &TCustomStatusBar::StaticClassInfo())
            .Event(u"OnDrawPanel", static_cast<TDrawPanelEvent TStatusBar::*>(&TCustomStatusBar::OnDrawPanel))
            .Build();
    return Info;
}

void RegisterStatusBarClasses()
{
    RegisterClasses({&TStatusBar::StaticClassInfo()});
}

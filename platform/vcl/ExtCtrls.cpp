/*
 * Draws the extra controls and lists their properties and events for the class registry. The
 * setters defined here store a value and ask for a repaint or a new layout; drawing happens later
 * in Paint, from the stored fields. The panel and the control bar place children in AlignControls
 * and draw around them in Paint, so the two methods must agree on their measures. The splitter
 * instead carries state from mouse press through moves to release.
 */
#include "ExtCtrls.h"

#include "ClassRegistry.h"

#include <algorithm>

// ---- shape ----------------------------------------------------------------------------

const TTypeInfo& TypeInfoShapeType()
{
    // Built once, on the first call. The names carry no numbers, so their order has to follow
    // TShapeType; a value added to the enum needs its name at the same place.
    static const TTypeInfo Info = EnumTypeInfo(
        u"TShapeType", {u"stRectangle", u"stSquare", u"stRoundRect", u"stRoundSquare", u"stEllipse", u"stCircle"});
    return Info;
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    SetBounds(Left(), Top(), 65, 65);
    // Callers change the pen and brush directly through Pen() and Brush(), so these hooks are what
    // brings a repaint. The shape owns both objects, so the hooks do not outlive the pointer they
    // capture.
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

const TClassInfo& TShape::StaticClassInfo()
{
    // Brush and Pen have no setter: their objects are changed in place. Default repeats the
    // field's initial value in the header, here and in the tables below, so the two have to change
    // together.
    static const TClassInfo Info = TClassInfoBuilder<TShape>(u"TShape", &TGraphicControl::StaticClassInfo())
        .Property(u"Brush", ClassTypeInfo<TBrush>(), &TShape::Brush, nullptr)
        .Property(u"Pen", ClassTypeInfo<TPen>(), &TShape::Pen, nullptr)
        .Property(u"Shape", TypeInfoShapeType(), &TShape::Shape, &TShape::SetShape).Default(stRectangle)
        .Build();
    return Info;
}

void TShape::SetShape(TShapeType Value)
{
    if (FShape != Value) {
        FShape = Value;
        Invalidate();
    }
}

void TShape::Paint()
{
    TCanvas* C = Canvas();
    C->Pen()->Assign(FPen.get());
    C->Brush()->Assign(FBrush.get());
    // The pen lies inside the control.
    const int Inset = FPen->Width() / 2;
    // The outline is centred on the rectangle's edge, so half the pen is kept free on each side. A
    // 65 pixel control with a 3 pixel pen gives an inset of 1 and a width of 63: the line runs
    // along pixels 1 and 63 and covers 0 to 64.
    int W = Width() - FPen->Width() + 1;
    int H = Height() - FPen->Width() + 1;
    int X = Inset;
    int Y = Inset;
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        const int Side = std::min(W, H);
        X += (W - Side) / 2;
        Y += (H - Side) / 2;
        W = H = Side;
    }
    const TRect R = Bounds(X, Y, W, H);
    switch (FShape) {
    case stRectangle:
    case stSquare: C->Rectangle(R); break;
    case stRoundRect:
    case stRoundSquare: C->RoundRect(R, std::min(W, H) / 4, std::min(W, H) / 4); break;
    case stEllipse:
    case stCircle: C->Ellipse(R); break;
    }
}

// ---- bevel ----------------------------------------------------------------------------

const TTypeInfo& TypeInfoBevelShape()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TBevelShape", {u"bsBox", u"bsFrame", u"bsTopLine", u"bsBottomLine", u"bsLeftLine", u"bsRightLine", u"bsSpacer"});
    return Info;
}

const TTypeInfo& TypeInfoBevelStyle()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TBevelStyle", {u"bsLowered", u"bsRaised"});
    return Info;
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 50, 50);
}

const TClassInfo& TBevel::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBevel>(u"TBevel", &TGraphicControl::StaticClassInfo())
        .Property(u"Shape", TypeInfoBevelShape(), &TBevel::Shape, &TBevel::SetShape).Default(bsBox)
        .Property(u"Style", TypeInfoBevelStyle(), &TBevel::Style, &TBevel::SetStyle).Default(bsLowered)
        .Build();
    return Info;
}

void TBevel::SetShape(TBevelShape Value)
{
    if (FShape != Value) {
        FShape = Value;
        Invalidate();
    }
}

void TBevel::SetStyle(TBevelStyle Value)
{
    if (FStyle != Value) {
        FStyle = Value;
        Invalidate();
    }
}

void TBevel::Paint()
{
    TCanvas* C = Canvas();
    const TColor Dark = clBtnShadow;
    const TColor Light = clBtnHighlight;
    const TColor First = FStyle == bsLowered ? Dark : Light;
    const TColor Second = FStyle == bsLowered ? Light : Dark;
    const int W = Width();
    const int H = Height();
    // The end points used below lie one past the last pixel, since a line stops short of its end
    // point.
    const auto LineAt = [C](TColor Color, int X1, int Y1, int X2, int Y2) {
        C->Pen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    switch (FShape) {
    case bsBox: C->FrameRect3D(Rect(0, 0, W, H), First, Second); break;
    case bsFrame:
        // Two frames one pixel apart: an engraved (or embossed) line.
        C->FrameRect3D(Rect(0, 0, W - 1, H - 1), First, First);
        C->FrameRect3D(Rect(1, 1, W, H), Second, Second);
        break;
    case bsTopLine:
        LineAt(First, 0, 0, W, 0);
        LineAt(Second, 0, 1, W, 1);
        break;
    case bsBottomLine:
        LineAt(First, 0, H - 2, W, H - 2);
        LineAt(Second, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        LineAt(First, 0, 0, 0, H);
        LineAt(Second, 1, 0, 1, H);
        break;
    case bsRightLine:
        LineAt(First, W - 2, 0, W - 2, H);
        LineAt(Second, W - 1, 0, W - 1, H);
        break;
    case bsSpacer: break;
    }
}

// ---- image ----------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 105, 105);
    // A picture has to exist from here on: painting, sizing and SetPicture use FPicture without
    // asking whether it is there.
    ReplacePicture(std::make_unique<TPicture>());
}

TImage::~TImage() = default;

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 105, 105);
}

const TClassInfo& TPaintBox::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TPaintBox>(u"TPaintBox", &TGraphicControl::StaticClassInfo())
        .Event(u"OnPaint", &TPaintBox::OnPaint)
        .Build();
    return Info;
}

void TPaintBox::Paint()
{
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetColor(Color());
    if (OnPaint)
        OnPaint(this);
}

const TClassInfo& TImage::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TImage>(u"TImage", &TGraphicControl::StaticClassInfo())
        .Property(u"AutoSize", TypeInfoBoolean(), &TImage::AutoSize, &TImage::SetAutoSize).Default(false)
        .Property(u"Center", TypeInfoBoolean(), &TImage::Center, &TImage::SetCenter).Default(false)
        .Property(u"IncrementalDisplay", TypeInfoBoolean(), &TImage::IncrementalDisplay,
                  &TImage::SetIncrementalDisplay)
        .Default(false)
        .Property(u"Proportional", TypeInfoBoolean(), &TImage::Proportional, &TImage::SetProportional)
        .Default(false)
        .Property(u"Stretch", TypeInfoBoolean(), &TImage::Stretch, &TImage::SetStretch).Default(false)
        .Property(u"Transparent", TypeInfoBoolean(), &TImage::Transparent, &TImage::SetTransparent).Default(false)
        .Event(u"OnDblClick", &TImage::OnDblClick)
        .Build();
    return Info;
}

void TImage::ReplacePicture(std::unique_ptr<TPicture> Value)
{
    // The old picture is destroyed here, so a pointer taken from Picture() earlier is no longer
    // valid. Value must not be null. The swap itself reports no change; later changes reach a
    // descendant's PictureChanged, as that is virtual.
    FPicture = std::move(Value);
    FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

void TImage::PictureChanged(TObject*)
{
    // A picture without width or height leaves the control at its size instead of folding it up.
    if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    Invalidate();
}

void TImage::SetStretch(bool Value)
{
    FStretch = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value)
{
    FProportional = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value)
{
    FCenter = Value;
    Invalidate();
}

void TImage::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    PictureChanged(this);
}

TRect TImage::DestRect() const
{
    int W = FPicture->Width();
    int H = FPicture->Height();
    const int CW = Width();
    const int CH = Height();
    // Proportional by itself only steps in when the picture is too wide or too high; otherwise the
    // picture keeps its own size.
    if (FStretch || (FProportional && (W > CW || H > CH))) {
        if (FProportional && W > 0 && H > 0) {
            // The larger of the two ratios decides; never enlarged.
            if (static_cast<long long>(CW) * H > static_cast<long long>(CH) * W) {
                W = W * CH / H;
                H = CH;
            } else {
                H = H * CW / W;
                W = CW;
            }
        } else {
            W = CW;
            H = CH;
        }
    }
    // The offset goes negative when the picture is larger: 300 pixels in a width of 100 start at
    // -100, so both sides are cut equally.
    if (FCenter)
        return Bounds((CW - W) / 2, (CH - H) / 2, W, H);
    return Bounds(0, 0, W, H);
}

void TImage::Paint()
{
    if (TGraphic* G = FPicture->Graphic())
        G->Draw(Canvas(), DestRect());
}

void TImage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // The second press of a double click arrives as a press with ssDouble in Shift. The inherited
    // call comes first, so the ordinary press is handled before OnDblClick.
    if (Button == mbLeft && (Shift & ssDouble) != 0 && OnDblClick)
        OnDblClick(this);
}

// ---- splitter -------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetAlign(alLeft);
    SetBounds(Left(), Top(), 3, 100);
    SetCursor(crSizeWE);
}

const TClassInfo& TSplitter::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TSplitter>(u"TSplitter", &TGraphicControl::StaticClassInfo())
        .Property(u"MinSize", TypeInfoInteger(), &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30)
        .Event(u"OnMoved", &TSplitter::OnMoved)
        .Build();
    return Info;
}

void TSplitter::Loaded()
{
    TGraphicControl::Loaded();
    // Align may have been read from a form after the constructor set the cursor, so the two are
    // matched again once loading is done.
    UpdateCursor();
}

void TSplitter::UpdateCursor()
{
    SetCursor(Align() == alTop || Align() == alBottom ? crSizeNS : crSizeWE);
}

TControl* TSplitter::FindControl() const
{
    TWinControl* P = Parent();
    if (P == nullptr)
        return nullptr;
    // The point just outside the splitter on the side of its alignment.
    TPoint Edge;
    switch (Align()) {
    // Right and Bottom of a rectangle lie outside it. With the splitter at 100, a neighbour from 0
    // to 100 holds pixel 99, hence the - 1; on the right, Left() + Width() is already the
    // neighbour's first pixel.
    case alLeft: Edge = {Left() - 1, Top()}; break;
    case alRight: Edge = {Left() + Width(), Top()}; break;
    case alTop: Edge = {Left(), Top() - 1}; break;
    case alBottom: Edge = {Left(), Top() + Height()}; break;
    default: return nullptr;
    }
    for (int I = 0; I < P->ControlCount(); ++I) {
        TControl* C = P->Controls(I);
        if (C == this || !C->Visible() || C->Align() != Align())
            continue;
        const TRect R = C->BoundsRect();
        // Only the axis the splitter moves along is compared; the first match in child order wins.
        const bool Touches = (Align() == alLeft || Align() == alRight)
                                 ? Edge.X >= R.Left && Edge.X < R.Right
                                 : Edge.Y >= R.Top && Edge.Y < R.Bottom;
        if (Touches)
            return C;
    }
    return nullptr;
}

void TSplitter::Paint()
{
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->FillRect(Rect(0, 0, Width(), Height()));
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    UpdateCursor();
    FControl = FindControl();
    // Kept in screen coordinates because the splitter itself shifts as its neighbour is resized,
    // which would falsify a difference of client coordinates.
    FDownPos = ClientToScreen({X, Y});
    if (FControl != nullptr)
        FStartSize = (Align() == alLeft || Align() == alRight) ? FControl->Width() : FControl->Height();
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FControl == nullptr)
        return;
    const TPoint Now = ClientToScreen({X, Y});
    int Delta = 0;
    // Positive means larger: a neighbour on the right or bottom grows as the mouse moves left or
    // up.
    switch (Align()) {
    case alLeft: Delta = Now.X - FDownPos.X; break;
    case alRight: Delta = FDownPos.X - Now.X; break;
    case alTop: Delta = Now.Y - FDownPos.Y; break;
    case alBottom: Delta = FDownPos.Y - Now.Y; break;
    default: return;
    }
    // Reckoned from the size at the press, so the limit does not build up an error: starting at
    // 100 with a minimum of 30, a move of -90 gives 30, and coming back to -60 gives 40.
    const int Size = std::max(FMinSize, FStartSize + Delta);
    if (Align() == alLeft || Align() == alRight)
        FControl->SetWidth(Size);
    else
        FControl->SetHeight(Size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && FControl != nullptr) {
        // Cleared before the event, so the drag is already over when the handler runs. OnMoved
        // comes once per drag, and not at all when the press found no neighbour.
        FControl = nullptr;
        if (OnMoved)
            OnMoved(this);
    }
}

// ---- panel ----------------------------------------------------------------------------

const TTypeInfo& TypeInfoPanelBevel()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TPanelBevel", {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"});
    return Info;
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width)
{
    // Rect is the caller's and moves in one pixel per pass, so calls in a row nest. {0, 0, 185,
    // 41} with a Width of 2 comes back as {2, 2, 183, 39}; a Width of 0 changes nothing.
    for (int I = 0; I < Width; ++I) {
        Canvas->FrameRect3D(Rect, TopColor, BottomColor);
        Rect = {Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    }
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(Left(), Top(), 185, 41);
    SetColor(clBtnFace);
}

const TClassInfo& TCustomPanel::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomPanel>(u"TCustomPanel", &TCustomControl::StaticClassInfo())
            .Property(u"Alignment", TypeInfoAlignment(), &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
            .Default(taCenter)
            .Property(u"BevelInner", TypeInfoPanelBevel(), &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
            .Default(bvNone)
            .Property(u"BevelOuter", TypeInfoPanelBevel(), &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
            .Default(bvRaised)
            .Property(u"BevelWidth", TypeInfoInteger(), &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
            .Default(1)
            .Property(u"BorderWidth", TypeInfoInteger(), &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth)
            .Default(0)
            .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption)
            .Property(u"FullRepaint", TypeInfoBoolean(), &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint)
            .Default(true)
            .Build();
    return Info;
}

void TCustomPanel::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value)
{
    FBevelInner = Value;
    // The bevel takes room from the aligned children, so they are laid out again before the
    // repaint; the same holds for the setters below.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value)
{
    FBevelOuter = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value)
{
    FBevelWidth = std::max(1, Value);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value)
{
    FBorderWidth = std::max(0, Value);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderSingle(bool Value)
{
    FBorderSingle = Value;
    Realign();
    Invalidate();
}

int TCustomPanel::FrameWidth() const
{
    // Has to add up to what Paint draws before its fill, or children would cover the frame or
    // stand off from it. A border of 4, the single line and two bevels of 2 make 9. bvSpace counts
    // too, as it takes room without showing.
    int W = FBorderWidth + (FBorderSingle ? 1 : 0);
    if (FBevelOuter != bvNone)
        W += FBevelWidth;
    if (FBevelInner != bvNone)
        W += FBevelWidth;
    return W;
}

void TCustomPanel::AlignControls(TControl* AControl, TRect& Rect)
{
    const int F = FrameWidth();
    Rect = {Rect.Left + F, Rect.Top + F, Rect.Right - F, Rect.Bottom - F};
    TCustomControl::AlignControls(AControl, Rect);
}

void TCustomPanel::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

void TCustomPanel::Paint()
{
    TCanvas* C = Canvas();
    TRect R = Rect(0, 0, Width(), Height());
    // Each frame shrinks R, so the calls below have to run from the outside in. bvSpace is drawn
    // in the panel's colour, which clears its ring.
    const auto Bevel = [&](TPanelBevel B) {
        if (B == bvNone)
            return;
        const TColor Top = B == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor Bottom = B == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(C, R, B == bvSpace ? Color() : Top, B == bvSpace ? Color() : Bottom, FBevelWidth);
    };
    if (FBorderSingle)
        Frame3D(C, R, clWindowText, clWindowText, 1);
    Bevel(FBevelOuter);
    Frame3D(C, R, Color(), Color(), FBorderWidth);
    Bevel(FBevelInner);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    const WideString Text = Caption();
    if (Text.empty())
        return;
    C->Font()->Assign(Font());
    // Lets the text stand on the fill already painted. Solid is put back at the end so the canvas
    // is not left with a clear brush; the early return for an empty caption comes before this
    // change.
    C->Brush()->SetStyle(TBrushKind::Clear);
    const int LineHeight = C->TextHeight(u"W");
    R.Top = R.Top + (R.Height() - LineHeight) / 2;
    R.Bottom = R.Top + LineHeight;
    Cardinal Flags = DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE;
    if (FAlignment == taCenter)
        Flags |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        Flags |= DT_RIGHT;
    C->DrawText(Text, R, Flags);
    C->Brush()->SetStyle(TBrushKind::Solid);
}

const TClassInfo& TPanel::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TPanel>(u"TPanel", &TCustomPanel::StaticClassInfo()).Build();
    return Info;
}

// ---- control bar ----------------------------------------------------------------------

TCustomControlBar::TCustomControlBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(Left(), Top(), 100, 50);
    SetColor(clBtnFace);
}

const TClassInfo& TCustomControlBar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomControlBar>(u"TCustomControlBar", &TCustomControl::StaticClassInfo())
            .Property(u"AutoSize", TypeInfoBoolean(), &TCustomControlBar::AutoSize, &TCustomControlBar::SetAutoSize)
            .Default(false)
            .Build();
    return Info;
}

void TCustomControlBar::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    Realign();
}

void TCustomControlBar::AlignControls(TControl*, TRect& Rect)
{
    // The inherited layout is not called: a child's own Align plays no part here, and its place
    // follows from its index.
    int X = Rect.Left;
    int Y = Rect.Top + RowGap;
    int RowHeight = 0;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (!C->Visible())
            continue;
        const int BandWidth = GripWidth + C->Width();
        // The first band of a row stays even if it is too wide, since a new row would not help. In
        // a width of 200, children of 100 make bands of 109: the second would run from 111 to 220
        // and wraps.
        if (X > Rect.Left && X + BandWidth > Rect.Right) {
            X = Rect.Left;
            Y += RowHeight + RowGap;
            RowHeight = 0;
        }
        C->SetBounds(X + GripWidth, Y, C->Width(), C->Height());
        X += BandWidth + RowGap;
        RowHeight = std::max(RowHeight, C->Height());
    }
    // Two rows 24 high need 2 + 24 + 2 + 24 + 2 = 54; what the bar has below Rect is added, as the
    // height set is the outer one.
    if (FAutoSize) {
        // A bar without a band to show takes no room.
        const int Needed = RowHeight > 0 ? Y + RowHeight + RowGap + (Height() - Rect.Bottom) : 0;
        // Setting the height can lay the children out again; that pass reaches the same height and
        // stops here.
        if (Needed != Height())
            SetHeight(Needed);
    }
}

void TCustomControlBar::Paint()
{
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(Rect(0, 0, Width(), Height()));
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* Band = Controls(I);
        if (!Band->Visible())
            continue;
        // The band's raised frame and two grip lines before the control.
        TRect Frame = Rect(Band->Left() - GripWidth, Band->Top() - 1, Band->Left() + Band->Width() + 1,
                           Band->Top() + Band->Height() + 1);
        // A child at (9, 2) sized 100 by 24 gets a frame from (0, 1) to (110, 27). The next band
        // starts at 111, so frames side by side do not overlap.
        C->FrameRect3D(Frame, clBtnHighlight, clBtnShadow);
        // Two grips 2 pixels wide, at 2 and 5 from the frame's left, leave 2 pixels before the
        // control at 9.
        for (int G = 0; G < 2; ++G)
            C->FrameRect3D(Rect(Frame.Left + 2 + G * 3, Frame.Top + 2, Frame.Left + 4 + G * 3, Frame.Bottom - 2),
                           clBtnHighlight, clBtnShadow);
    }
}

const TClassInfo& TControlBar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TControlBar>(u"TControlBar", &TCustomControlBar::StaticClassInfo()).Build();
    return Info;
}

void RegisterExtControlClasses()
{
    // The tables are static, so the pointers stay valid after the call. TCustomPanel and
    // TCustomControlBar are not listed themselves; they come in only as the bases of TPanel and
    // TControlBar. A new control class needs its entry here.
    RegisterClasses({&TShape::StaticClassInfo(), &TBevel::StaticClassInfo(), &TPaintBox::StaticClassInfo(),
                     &TImage::StaticClassInfo(), &TSplitter::StaticClassInfo(), &TPanel::StaticClassInfo(), &TControlBar::StaticClassInfo()});
}

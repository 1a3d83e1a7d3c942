/*
 * Runs and paints two kinds of push button that show a picture beside their caption: a graphic
 * control that can stay down within a group, and a windowed button that takes the focus. Both
 * paint in the same order: the frame, which shrinks the area left for content, then the caption's
 * measurement, the layout of picture and text, the picture and the caption. The picture comes from
 * a strip holding up to four images, one for each button state, whose choice is cached until the
 * strip changes. Mouse and focus messages change a few state fields and invalidate; the next paint
 * reads them.
 */
#include "Buttons.h"

#include "ClassRegistry.h"
#include "Forms.h"
#include "ImgList.h"

#include <algorithm>

const TTypeInfo& TypeInfoButtonLayout()
{
    static const TTypeInfo Info =
        EnumTypeInfo(u"TButtonLayout", {u"blGlyphLeft", u"blGlyphRight", u"blGlyphTop", u"blGlyphBottom"});
    return Info;
}

// ---- layout ---------------------------------------------------------------------------

TButtonLayoutResult CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize, TButtonLayout Layout,
                                     int Margin, int Spacing, TPoint Offset, bool OffsetText, bool RightToLeft)
{
    // Mirroring swaps left and right; the vertical layouts stay as they are.
    if (RightToLeft) {
        if (Layout == blGlyphLeft)
            Layout = blGlyphRight;
        else if (Layout == blGlyphRight)
            Layout = blGlyphLeft;
    }
    // Positions are worked out from the client's own corner at 0,0; its Left and Top are added at
    // the end.
    const TSize ClientSize{Client.Width(), Client.Height()};
    TPoint GlyphPos;
    TPoint TextPos;
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    // Across the layout's axis both are centred.
    if (Horizontal) {
        // The + 1 puts the odd pixel before the item: a glyph 17 high in a client of 22 starts at
        // (5 + 1) / 2 = 3.
        GlyphPos.Y = (ClientSize.cy - GlyphSize.cy + 1) / 2;
        TextPos.Y = (ClientSize.cy - TextSize.cy + 1) / 2;
    } else {
        GlyphPos.X = (ClientSize.cx - GlyphSize.cx + 1) / 2;
        TextPos.X = (ClientSize.cx - TextSize.cx + 1) / 2;
    }
    // With one of the two missing there is no gap to keep, and a leftover Spacing would push the
    // other off centre. A glyph 16 wide alone in 23 gets margin (23 - 16 + 1) / 2 = 4; with a
    // spacing of 4 it would get 2. This also replaces a Spacing of -1.
    if (TextSize.cx == 0 || GlyphSize.cx == 0)
        Spacing = 0;
    // From here on, sizes are taken along the layout's axis, so one set of formulas serves rows
    // and columns.
    const int Client1 = Horizontal ? ClientSize.cx : ClientSize.cy;
    const int Glyph1 = Horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int Text1 = Horizontal ? TextSize.cx : TextSize.cy;
    if (Margin == -1) {
        if (Spacing == -1) {
            // Margin and spacing both automatic: the free room is cut in three. Client 100, glyph
            // 16 and text 54 leave 30, so the glyph starts at 10 and the text at 36, ending at 90.
            Spacing = (Client1 - (Glyph1 + Text1)) / 3;
            Margin = Spacing;
        } else {
            // Fixed spacing: glyph, gap and text are centred as one block. With the same sizes and
            // a spacing of 4 the margin is (100 - 74 + 1) / 2 = 13.
            Margin = (Client1 - (Glyph1 + Spacing + Text1) + 1) / 2;
        }
    } else if (Spacing == -1) {
        // Fixed margin: the text is centred in what remains beside the glyph. With a margin of 5
        // the gap is (100 - 21 - 54) / 2 = 12.
        Spacing = (Client1 - (Margin + Glyph1) - Text1) / 2;
    }
    // Right and bottom layouts measure the margin from the far edge and place the text back from
    // the glyph.
    switch (Layout) {
    case blGlyphLeft:
        GlyphPos.X = Margin;
        TextPos.X = GlyphPos.X + GlyphSize.cx + Spacing;
        break;
    case blGlyphRight:
        GlyphPos.X = ClientSize.cx - Margin - GlyphSize.cx;
        TextPos.X = GlyphPos.X - Spacing - TextSize.cx;
        break;
    case blGlyphTop:
        GlyphPos.Y = Margin;
        TextPos.Y = GlyphPos.Y + GlyphSize.cy + Spacing;
        break;
    case blGlyphBottom:
        GlyphPos.Y = ClientSize.cy - Margin - GlyphSize.cy;
        TextPos.Y = GlyphPos.Y - Spacing - TextSize.cy;
        break;
    }
    TButtonLayoutResult R;
    R.GlyphPos = {GlyphPos.X + Client.Left + Offset.X, GlyphPos.Y + Client.Top + Offset.Y};
    TPoint T{TextPos.X + Client.Left, TextPos.Y + Client.Top};
    // The glyph has already taken the pressed offset; the text follows it only when the caller
    // asks.
    if (OffsetText)
        T = {T.X + Offset.X, T.Y + Offset.Y};
    R.TextBounds = Bounds(T.X, T.Y, TextSize.cx, TextSize.cy);
    return R;
}

// ---- glyph ----------------------------------------------------------------------------

TButtonGlyph::TButtonGlyph()
{
    // The handler holds this object's address, so the destructor has to take it away again.
    FGlyph.OnChange = [this](TObject*) { GlyphChanged(); };
}

TButtonGlyph::~TButtonGlyph()
{
    // FGlyph is destroyed after this body has run; without a handler it cannot call back into a
    // half-destroyed object.
    FGlyph.OnChange = nullptr;
}

void TButtonGlyph::Changed()
{
    // -1 marks the cached choice as stale; the next Draw works it out again from the current image
    // count.
    FIndexes.fill(-1);
    if (OnChange)
        OnChange(nullptr);
}

void TButtonGlyph::SetGlyph(TBitmap* Value)
{
    // FImage, the copy that is drawn, is not touched here: it follows when the bitmap's OnChange
    // runs GlyphChanged.
    if (Value == nullptr || Value->Empty())
        FGlyph.SetHandle(nullptr);
    else
        FGlyph.Assign(Value);
}

void TButtonGlyph::GlyphChanged()
{
    if (FGlyph.Empty()) {
        FImage.reset();
    } else {
        // The colour key is applied to a copy, so FGlyph keeps the pixels it was given.
        auto Copy = std::make_unique<TBitmap>();
        Copy->Assign(&FGlyph);
        // An image with an alpha channel is transparent where it says so;
        // any other has the colour of its bottom-left pixel keyed out.
        const TColor Key = Copy->Pixel(0, Copy->Height() - 1);
        if (Key != clNone)
            WidgetSet().MakeColorTransparent(Copy->Handle(), Key);
        FImage = std::move(Copy);
        // A strip of square images tells how many it holds.
        const int W = FImage->Width();
        const int H = FImage->Height();
        // A 64 x 16 strip gives 4 and a 16 x 16 image gives 1, replacing a count set earlier. An
        // 80 x 16 strip (5) or a 20 x 16 image (no whole number) leaves the count alone. The test
        // for H comes first to keep the division from meeting zero.
        if (H > 0 && W % H == 0 && W / H >= 1 && W / H <= 4)
            FNumGlyphs = W / H;
    }
    Changed();
}

void TButtonGlyph::SetNumGlyphs(int Value)
{
    // Other values are ignored without an error; GlyphSize divides by this count, so it must not
    // become 0.
    if (Value >= 1 && Value <= 4 && Value != FNumGlyphs) {
        FNumGlyphs = Value;
        Changed();
    }
}

TSize TButtonGlyph::GlyphSize() const
{
    if (!FImage)
        return {0, 0};
    // The size of one image, not of the strip. The division rounds down: 50 pixels for 3 images
    // give 16 each, and the last 2 columns are not drawn.
    return {FImage->Width() / FNumGlyphs, FImage->Height()};
}

int TButtonGlyph::ImageIndex(TButtonState State) const
{
    // Gives -1 after a change until a Draw has filled the table.
    return FIndexes[State];
}

void TButtonGlyph::UpdateInternalGlyphList()
{
    for (int S = bsUp; S <= bsExclusive; ++S) {
        // A pressed state falls back to the up image when the strip holds
        // fewer than three images.
        const bool Own = S < FNumGlyphs && !(S == bsDown && FNumGlyphs < 3);
        FIndexes[S] = Own ? S : bsUp;
        // A disabled state without an image of its own borrows the up image and is marked here for
        // Draw to gray.
        FGrayed[S] = S == bsDisabled && !Own;
    }
}

void TButtonGlyph::Draw(TCanvas* Canvas, TPoint Pos, TButtonState State)
{
    if (!FImage)
        return;
    // Filled on demand, so several changes in a row cost one rebuild.
    if (FIndexes[State] == -1)
        UpdateInternalGlyphList();
    const TSize Size = GlyphSize();
    // Images lie side by side: index 2 in a 64 x 16 strip is read from x = 32 to 48.
    const TRect Source = Bounds(FIndexes[State] * Size.cx, 0, Size.cx, Size.cy);
    Canvas->RequiredState();
    WidgetSet().DrawBitmap(Canvas->Handle(), Bounds(Pos.X, Pos.Y, Size.cx, Size.cy), FImage->Handle(), Source,
                           FGrayed[State]);
}

void DrawButtonCaption(TCanvas* Canvas, const WideString& Caption, TRect TextBounds, bool Enabled, bool WordWrap,
                       bool RightToLeft)
{
    if (Caption.empty())
        return;
    // A clear brush keeps the text from painting a background over the face and glyph.
    Canvas->Brush()->SetStyle(TBrushKind::Clear);
    // DT_VCENTER works on single lines only; wrapped text relies on TextBounds having the measured
    // height.
    Cardinal Flags = WordWrap ? DT_CENTER | DT_WORDBREAK : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (RightToLeft)
        Flags |= DT_RTLREADING;
    const TColor Saved = Canvas->Font()->Color();
    if (!Enabled) {
        // Disabled text looks engraved: a light copy one pixel down and to the right, then the
        // shadow colour over it. The light copy must come first or it would cover the dark one.
        TRect Shifted = {TextBounds.Left + 1, TextBounds.Top + 1, TextBounds.Right + 1, TextBounds.Bottom + 1};
        Canvas->Font()->SetColor(clBtnHighlight);
        Canvas->DrawText(Caption, Shifted, Flags);
        Canvas->Font()->SetColor(clBtnShadow);
    }
    Canvas->DrawText(Caption, TextBounds, Flags);
    // The font colour returns to its earlier value, but the brush is set to solid whatever style
    // it had before.
    Canvas->Font()->SetColor(Saved);
    Canvas->Brush()->SetStyle(TBrushKind::Solid);
}

TSize MeasureButtonCaption(TCanvas* Canvas, const WideString& Caption, const TRect& Client, TSize GlyphSize,
                           bool WordWrap)
{
    if (Caption.empty())
        return {0, 0};
    // The width is the wrapping limit, less the glyph and 3 pixels: a client of 75 with a glyph of
    // 16 leaves 56. The height starts at 0 because DT_CALCRECT sets it. A single line may come
    // back wider than this limit.
    TRect R = Rect(0, 0, Client.Width() - GlyphSize.cx - 3, 0);
    Canvas->DrawText(Caption, R, DT_CALCRECT | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
    return {R.Width(), R.Height()};
}

// ---- speed button ---------------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

const TClassInfo& TSpeedButton::StaticClassInfo()
{
    // Built on the first call and shared afterwards; asking for the ancestor's table as an
    // argument makes sure that one is built before this one.
    static const TClassInfo Info =
        TClassInfoBuilder<TSpeedButton>(u"TSpeedButton", &TGraphicControl::StaticClassInfo())
            .Property(u"AllowAllUp", TypeInfoBoolean(), &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
            .Default(false)
            .Property(u"Caption", TypeInfoWideString(), &TControl::Caption, &TControl::SetCaption)
            .Property(u"Down", TypeInfoBoolean(), &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false)
            .Property(u"Flat", TypeInfoBoolean(), &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false)
            .Property(u"Glyph", ClassTypeInfo<TBitmap>(), &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
            .Property(u"GroupIndex", TypeInfoInteger(), &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
            .Default(0)
            .Property(u"DropDownArrow", TypeInfoBoolean(), &TSpeedButton::DropDownArrow,
                      &TSpeedButton::SetDropDownArrow)
            .Default(false)
            .Property(u"ImageName", TypeInfoWideString(), &TSpeedButton::ImageName, &TSpeedButton::SetImageName)
            .Property(u"Images", ClassTypeInfo<TCustomImageList>(), &TSpeedButton::Images, &TSpeedButton::SetImages)
            .Property(u"Layout", TypeInfoButtonLayout(), &TSpeedButton::Layout, &TSpeedButton::SetLayout)
            .Default(blGlyphLeft)
            .Property(u"Margin", TypeInfoInteger(), &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1)
            .Property(u"NumGlyphs", TypeInfoInteger(), &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
            .Default(1)
            .Property(u"ShowCaption", TypeInfoBoolean(), &TSpeedButton::ShowCaption, &TSpeedButton::SetShowCaption)
            .Default(true)
            .Property(u"Spacing", TypeInfoInteger(), &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4)
            .Property(u"Transparent", TypeInfoBoolean(), &TSpeedButton::Transparent, &TSpeedButton::SetTransparent)
            .Default(true)
            .Build();
    return Info;
}

void TSpeedButton::SetImages(TCustomImageList* Value)
{
    // The old list is told to forget this button before the pointer changes; the new one is asked
    // to report its end, which Notification needs.
    if (FImages != nullptr)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages != nullptr)
        FImages->FreeNotification(this);
    Invalidate();
}

void TSpeedButton::SetImageName(const WideString& Value)
{
    // The name is kept as text and looked up when painting, so Images and ImageName may be set in
    // either order.
    FImageName = Value;
    Invalidate();
}

void TSpeedButton::SetDropDownArrow(bool Value)
{
    FDropDownArrow = Value;
    Invalidate();
}

void TSpeedButton::SetShowCaption(bool Value)
{
    FShowCaption = Value;
    Invalidate();
}

void TSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    // Drops the pointer when the image list goes away, so that painting does not reach a freed
    // list.
    if (Operation == opRemove && AComponent == FImages)
        SetImages(nullptr);
}

int TSpeedButton::ImageIndex() const
{
    // A negative result makes the paint code fall back to the button's own glyph.
    return FImages == nullptr ? -1 : FImages->IndexOfName(FImageName);
}

void TSpeedButton::SetFlat(bool Value)
{
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value)
{
    FTransparent = Value;
    Invalidate();
}

void TSpeedButton::SetDown(bool Value)
{
    // Outside a group (index 0) a button cannot stay down.
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // The button that is down refuses to come up unless AllowAllUp is set; it comes up when
    // another of its group goes down.
    if (FDown && !Value && !FAllowAllUp)
        return;
    FDown = Value;
    FState = Value ? bsExclusive : bsUp;
    if (Value)
        UpdateExclusive();
    Invalidate();
}

void TSpeedButton::UpdateExclusive()
{
    // Groups exist among siblings, so a button set down before it has a parent raises no other.
    if (FGroupIndex == 0 || Parent() == nullptr)
        return;
    for (int I = 0; I < Parent()->ControlCount(); ++I) {
        auto* Other = dynamic_cast<TSpeedButton*>(Parent()->Controls(I));
        if (Other != nullptr && Other != this && Other->FGroupIndex == FGroupIndex && Other->FDown) {
            // The fields are written directly because SetDown(false) would refuse when AllowAllUp
            // is off.
            Other->FDown = false;
            Other->FState = bsUp;
            Other->Invalidate();
        }
    }
}

void TSpeedButton::Click()
{
    // An up button goes down; a down one comes up with AllowAllUp and otherwise asks for true
    // again, which changes nothing. This precedes the inherited Click, so whatever that runs sees
    // the new Down.
    if (FGroupIndex != 0)
        SetDown(!FDown || !FAllowAllUp ? true : false);
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // A button that is already down keeps its look. FDragging records that the press began here,
    // for MouseUp to undo.
    if (Button == mbLeft && Enabled() && !FDown) {
        FState = bsDown;
        FDragging = true;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Enabled is not asked again, so a button disabled during the press still leaves the pressed
    // state.
    if (Button == mbLeft && FDragging) {
        FDragging = false;
        // Returns to the latched look if the button has gone down in its group meanwhile,
        // otherwise to the raised one.
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
}

void TSpeedButton::CMMouseEnter(TMessage& Message)
{
    TGraphicControl::CMMouseEnter(Message);
    // Recorded for raised buttons too, so the value is right if Flat is set later; only flat ones
    // look different under the mouse.
    FMouseInControl = true;
    if (FFlat)
        Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message)
{
    TGraphicControl::CMMouseLeave(Message);
    FMouseInControl = false;
    if (FFlat)
        Invalidate();
}

void TSpeedButton::CMEnabledChanged(TMessage& Message)
{
    TGraphicControl::CMEnabledChanged(Message);
    Invalidate();
}

TPoint TSpeedButton::PaintFrame(TRect& Client)
{
    TCanvas* C = Canvas();
    const bool Pressed = FState == bsDown || FState == bsExclusive;
    if (FFlat) {
        // Swapping the light and dark colours turns the raised frame into a sunken one. A flat
        // button at rest gets no frame, and a transparent one then paints nothing, leaving what
        // lies behind it visible.
        if (FMouseInControl || Pressed)
            Frame3D(C, Client, Pressed ? clBtnShadow : clBtnHighlight, Pressed ? clBtnHighlight : clBtnShadow, 1);
        else if (!FTransparent) {
            C->Brush()->SetColor(clBtnFace);
            C->FillRect(Client);
        }
    } else {
        Frame3D(C, Client, Pressed ? clBtnShadow : clBtnHighlight, Pressed ? clBtnHighlight : clBtnShadow, 1);
        C->Brush()->SetColor(FState == bsExclusive ? clBtnHighlight : clBtnFace);
        C->FillRect(Client);
    }
    // Moves the content one pixel down and right while the button looks pressed.
    return Pressed ? TPoint{1, 1} : TPoint{0, 0};
}

void TSpeedButton::PaintGlyphAndCaption(const WideString& FullCaption, const TRect& Client, TPoint Offset)
{
    // A hidden caption becomes an empty one, which measures 0 and so lets the layout centre the
    // picture alone.
    const WideString Caption = FShowCaption ? FullCaption : WideString();
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    TRect Content = Client;
    if (FDropDownArrow) {
        // A 5 x 3 triangle centred in the strip at the right.
        constexpr int ArrowStrip = 11;
        // The arrow's strip is taken off before the layout, so picture and text share what is
        // left; max keeps that width from going negative on a narrow button.
        Content.Right = std::max(Content.Left, Content.Right - ArrowStrip);
        const int X = Content.Right + (ArrowStrip - 5) / 2 + Offset.X;
        const int Y = Client.Top + (Client.Height() - 3) / 2 + Offset.Y;
        C->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
        // The rows are 5, 3 and 1 pixels wide, each starting one pixel further in, so the triangle
        // points down.
        for (int Row = 0; Row < 3; ++Row)
            C->FillRect(Rect(X + Row, Y + Row, X + 5 - Row, Y + Row + 1));
    }
    // A picture found in the image list wins over the glyph, and the layout must use the size of
    // the one that is drawn.
    const int Picture = ImageIndex();
    const TSize GlyphSize = Picture >= 0 ? TSize{FImages->Width(), FImages->Height()} : FGlyph.GlyphSize();
    const TSize TextSize = MeasureButtonCaption(C, Caption, Content, GlyphSize, false);
    const TButtonLayoutResult L =
        CalcButtonLayout(Content, GlyphSize, TextSize, FLayout, FMargin, FSpacing, Offset, true, false);
    if (Picture >= 0)
        FImages->Draw(C, L.GlyphPos.X, L.GlyphPos.Y, Picture, Enabled());
    else
        FGlyph.Draw(C, L.GlyphPos, Enabled() ? FState : bsDisabled);
    DrawButtonCaption(C, Caption, L.TextBounds, Enabled(), false, false);
}

void TSpeedButton::Paint()
{
    TRect Client = Rect(0, 0, Width(), Height());
    // Must come first: it shrinks Client to the inside of the frame and gives the offset for the
    // content.
    const TPoint Offset = PaintFrame(Client);
    PaintGlyphAndCaption(Caption(), Client, Offset);
}

// ---- bitmap button --------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

TBitBtn::~TBitBtn() = default;

const TClassInfo& TBitBtn::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBitBtn>(u"TBitBtn", &TButton::StaticClassInfo())
        .Property(u"Glyph", ClassTypeInfo<TBitmap>(), &TBitBtn::Glyph, &TBitBtn::SetGlyph)
        .Property(u"Layout", TypeInfoButtonLayout(), &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft)
        .Property(u"Margin", TypeInfoInteger(), &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1)
        .Property(u"NumGlyphs", TypeInfoInteger(), &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1)
        .Property(u"Spacing", TypeInfoInteger(), &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4)
        .Property(u"WordWrap", TypeInfoBoolean(), &TBitBtn::WordWrap, &TBitBtn::SetWordWrap).Default(false)
        .Build();
    return Info;
}

void TBitBtn::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    Invalidate();
}

void TBitBtn::CreateWindowHandle(const TCreateParams& Params)
{
    // A plain surface that takes the focus by keyboard too: the button draws itself.
    SetWindowHandle(WidgetSet().CreateWindow(Params, u"", MakeWindowProcedure()));
}

void TBitBtn::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_KEYDOWN:
        // The space bar clicks as the key goes down, and the message ends here so the inherited
        // code does not handle it too. A disabled button passes it on.
        if (Message.WParam == VK_SPACE && Enabled()) {
            Click();
            return;
        }
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: FMouseInControl = Message.Msg == CM_MOUSEENTER; break;
    case WM_SETFOCUS:
    // The dark frame and the dotted rectangle depend on the focus, so both gaining and losing it
    // need a repaint.
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
    }
    TButton::Dispatch(Message);
}

void TBitBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TButton::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        FPressed = true;
        Invalidate();
    }
}

void TBitBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TButton::MouseUp(Button, Shift, X, Y);
    // Reacts only to a press that MouseDown accepted, and clears it even if the button was
    // disabled in between.
    if (Button == mbLeft && FPressed) {
        FPressed = false;
        Invalidate();
    }
}

void TBitBtn::PaintWindow(TCanvas* Canvas)
{
    TRect R = Rect(0, 0, Width(), Height());
    // Focused is asked only once a window handle exists.
    const bool Focus = HandleAllocated() && Focused();
    // A focused or default button gets a dark frame; a pressed one a flat
    // shadowed frame, any other a raised one.
    if (Focus || Default()) {
        // The clear brush limits Rectangle to its outline; solid must be back before the face is
        // filled. R then moves inside the line just drawn.
        Canvas->Brush()->SetStyle(TBrushKind::Clear);
        Canvas->Pen()->SetColor(clWindowText);
        Canvas->Rectangle(R);
        Canvas->Brush()->SetStyle(TBrushKind::Solid);
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    }
    // The pressed frame is one ring and the raised one two, each narrowing R, so the face filled
    // below is a pixel larger on each side when pressed.
    if (FPressed) {
        Frame3D(Canvas, R, clBtnShadow, clBtnShadow, 1);
    } else {
        Frame3D(Canvas, R, clBtnHighlight, clWindowText, 1);
        Frame3D(Canvas, R, clBtnFace, clBtnShadow, 1);
    }
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect(R);
    const TPoint Offset = FPressed ? TPoint{1, 1} : TPoint{0, 0};
    Canvas->Font()->Assign(Font());
    const WideString Text = DrawnCaption();
    const TSize GlyphSize = FGlyph.GlyphSize();
    const TSize TextSize = MeasureButtonCaption(Canvas, Text, R, GlyphSize, FWordWrap);
    const TButtonLayoutResult L =
        CalcButtonLayout(R, GlyphSize, TextSize, FLayout, FMargin, FSpacing, Offset, true, false);
    // Disabled wins over pressed.
    FGlyph.Draw(Canvas, L.GlyphPos, !Enabled() ? bsDisabled : FPressed ? bsDown : bsUp);
    DrawButtonCaption(Canvas, Text, L.TextBounds, Enabled(), FWordWrap, false);
    // Drawn last to lie over the face and text, and measured from the control's edges rather than
    // R, so it stays put when the frame changes. Pen and brush styles are then set back to solid
    // for later drawing.
    if (Focus) {
        Canvas->Pen()->SetStyle(TPenKind::Dot);
        Canvas->Pen()->SetColor(clWindowText);
        Canvas->Brush()->SetStyle(TBrushKind::Clear);
        Canvas->Rectangle(Rect(4, 4, Width() - 4, Height() - 4));
        Canvas->Brush()->SetStyle(TBrushKind::Solid);
        Canvas->Pen()->SetStyle(TPenKind::Solid);
    }
}

void RegisterButtonClasses()
{
    // Asking for the class tables here also builds those that have not been used yet.
    RegisterClasses({&TSpeedButton::StaticClassInfo(), &TBitBtn::StaticClassInfo()});
}

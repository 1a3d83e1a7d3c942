// Buttons with a glyph and a caption: the speed button (a graphic control,
// for tool bars) and the bitmap button (a push button that draws itself).
//
// A glyph is one bitmap holding NumGlyphs images side by side: up,
// disabled, down and exclusive (held down). The colour of its bottom-left
// pixel is transparent, as in every glyph the suite draws. A state without
// its own image falls back: disabled is the up image in grey, down and
// exclusive the up image.
//
// Invariants:
//  - The per-state images are made from the glyph when first drawn and made
//    again after each change of the glyph or NumGlyphs.
//  - CalcButtonLayout is the one place that places glyph and caption.
//  - A speed button with Images and an ImageName found in them shows that
//    picture instead of its glyph.
#pragma once

#include "ExtCtrls.h"
#include "StdCtrls.h"

class TCustomImageList;

#include <algorithm>
#include <array>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
const TTypeInfo& TypeInfoButtonLayout();

// Where glyph and caption go in Client. Margin -1 centres them; Spacing -1
// spreads them (with Margin -1 too: equal gaps before, between and after).
// TextSize is the caption's measured size (0 x 0 for no caption); with
// RightToLeft the left and right layouts swap. Offset (the press offset)
// moves the glyph, and the text too when OffsetText.
struct TButtonLayoutResult {
    TPoint GlyphPos;
    TRect TextBounds;
};
TButtonLayoutResult CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize, TButtonLayout Layout,
                                     int Margin, int Spacing, TPoint Offset, bool OffsetText, bool RightToLeft);

class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();

    // The glyph as given; empty when the button has none. It is the
    // published Glyph, so a form file's Glyph.Data loads into it; loading or
    // assigning an image makes the drawn images anew (drawing on its canvas
    // does not: assign the finished picture instead).
    TBitmap* Glyph() { return &FGlyph; }
    // Takes a copy of Value (nullptr or empty clears the glyph).
    void SetGlyph(TBitmap* Value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1 to 4; other values are ignored.
    void SetNumGlyphs(int Value);
    // The size of one image; 0 x 0 without a glyph.
    TSize GlyphSize() const;
    // The image drawn for State: -1 until the per-state images are made.
    int ImageIndex(TButtonState State) const;
    // Makes the per-state images from the glyph.
    void UpdateInternalGlyphList();
    // Draws the image of State with its top left corner at Pos; grey for
    // a disabled state without its own image.
    void Draw(TCanvas* Canvas, TPoint Pos, TButtonState State);

    // After a change of the glyph or NumGlyphs.
    TNotifyEvent OnChange;

private:
    void GlyphChanged();
    void Changed();

    TBitmap FGlyph;
    // The glyph with its transparent colour keyed out; null without a glyph.
    std::unique_ptr<TBitmap> FImage;
    int FNumGlyphs = 1;
    // Per state: which of the glyph's images it shows (-1: not made yet),
    // and whether it is drawn grey.
    std::array<int, 4> FIndexes{-1, -1, -1, -1};
    std::array<bool, 4> FGrayed{};
};

// Draws Caption in TextBounds as a button caption: one line centred, or
// wrapped; a disabled caption embossed (first offset by (1, 1) in
// clBtnHighlight, then in place in clBtnShadow).
void DrawButtonCaption(TCanvas* Canvas, const WideString& Caption, TRect TextBounds, bool Enabled, bool WordWrap,
                       bool RightToLeft);
// The caption's size as CalcButtonLayout wants it: measured in the width
// left beside the glyph (client width - glyph width - 3); 0 x 0 when empty.
TSize MeasureButtonCaption(TCanvas* Canvas, const WideString& Caption, const TRect& Client, TSize GlyphSize,
                           bool WordWrap);

// The glyph and its placement beside the caption, as the speed button and
// the bit button both publish them; TButton repaints on every change.
template <class TButton>
class TGlyphButtonLayout {
public:
    TBitmap* Glyph() { return FGlyph.Glyph(); }
    void SetGlyph(TBitmap* Value) { FGlyph.SetGlyph(Value); }
    TButtonGlyph& ButtonGlyph() { return FGlyph; }
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int Value) { FGlyph.SetNumGlyphs(Value); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value)
    {
        FLayout = Value;
        Changed();
    }
    int Margin() const { return FMargin; }
    void SetMargin(int Value)
    {
        FMargin = std::max(-1, Value);
        Changed();
    }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value)
    {
        FSpacing = Value;
        Changed();
    }

protected:
    TGlyphButtonLayout() { FGlyph.OnChange = [this](TObject*) { Changed(); }; }

    TButtonGlyph FGlyph;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;

private:
    void Changed() { static_cast<TButton*>(this)->Invalidate(); }
};

class TSpeedButton : public TGraphicControl, public TGlyphButtonLayout<TSpeedButton> {
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // A picture from an image list, chosen by its name there.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    const WideString& ImageName() const { return FImageName; }
    void SetImageName(const WideString& Value);
    // A small arrow at the right edge, for a button whose click drops down
    // a menu; glyph and caption share the rest.
    bool DropDownArrow() const { return FDropDownArrow; }
    void SetDropDownArrow(bool Value);
    // False draws the picture alone, as on a tool bar of pictures; the
    // caption is still the button's (and its action's) text.
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Buttons of one group index above 0 on the same parent act as radio
    // buttons: one of them is down (none, with AllowAllUp).
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    TButtonState State() const { return FState; }

    void Click() override;

protected:
    void Paint() override;
    // Draws the frame for the state; answers the press offset.
    virtual TPoint PaintFrame(TRect& Client);
    // Draws the glyph and Caption in Client.
    void PaintGlyphAndCaption(const WideString& Caption, const TRect& Client, TPoint Offset);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    TButtonState FState = bsUp;
    bool FMouseInControl = false;

private:
    void UpdateExclusive();
    // The picture's place in Images; -1 when the glyph is shown.
    int ImageIndex() const;

    TCustomImageList* FImages = nullptr;
    WideString FImageName;
    bool FDropDownArrow = false;
    bool FShowCaption = true;
    bool FFlat = false;
    bool FTransparent = true;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    bool FDragging = false;
};

// A push button that draws its frame, glyph and caption itself.
class TBitBtn : public TButton, public TGlyphButtonLayout<TBitBtn> {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Pressed() const { return FPressed; }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    bool NativePaint() const override { return false; }
    void PaintWindow(TCanvas* Canvas) override;
    // Draws the caption; the Unicode layer draws its wide caption.
    virtual WideString DrawnCaption() { return Caption(); }
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    bool FMouseInControl = false;

private:
    bool FWordWrap = false;
    bool FPressed = false;
};

void RegisterButtonClasses();

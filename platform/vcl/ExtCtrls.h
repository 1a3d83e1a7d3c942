// The class library's extra controls: shape, bevel, paint box, image, splitter, panel
// and control bar. All of them paint themselves with the canvas; none needs
// a native widget.
//
// Invariants:
//  - What a control shows (shape, bevel style, picture, panel bevels and
//    caption) is held in its own fields, so it survives RecreateWnd.
//  - A splitter resizes only the control it is docked against (same Align,
//    touching it), and never below MinSize.
#pragma once

#include "Controls.h"
#include "DBCommon.h"
#include "Pictures.h"

// ---- shape ----------------------------------------------------------------------------

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
const TTypeInfo& TypeInfoShapeType();

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType Value);
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }

protected:
    void Paint() override;

private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// ---- bevel ----------------------------------------------------------------------------

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
const TTypeInfo& TypeInfoBevelShape();
const TTypeInfo& TypeInfoBevelStyle();

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// ---- paint box ------------------------------------------------------------------------

// A surface its owner paints on: OnPaint runs whenever the box is painted,
// with the canvas holding the box's font and colour.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// ---- image ----------------------------------------------------------------------------

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    // Scales the picture to the control (Proportional keeps its aspect and
    // never enlarges it); Center centres what is drawn.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    // Sizes the control to the picture whenever the picture changes.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { FTransparent = Value; }
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
    // Where the picture is drawn, in the control's coordinates.
    TRect DestRect() const;

    TNotifyEvent OnDblClick;

protected:
    // Replaces the picture (a descendant's own picture class); the image
    // takes it over and watches its changes.
    void ReplacePicture(std::unique_ptr<TPicture> Value);
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual void PictureChanged(TObject* Sender);

private:
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = false;
    bool FAutoSize = false;
    bool FTransparent = false;
    bool FIncrementalDisplay = false;
};

// ---- splitter -------------------------------------------------------------------------

class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }
    // The control the splitter resizes: the visible sibling with the same
    // alignment that touches it; nullptr when none.
    TControl* FindControl() const;

    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Loaded() override;

private:
    void UpdateCursor();

    int FMinSize = 30;
    TControl* FControl = nullptr; // being resized while the mouse is down
    TPoint FDownPos;
    int FStartSize = 0;
};

// ---- panel ----------------------------------------------------------------------------

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
const TTypeInfo& TypeInfoPanelBevel();

// A bevel frame of Width pixels inside Rect, which shrinks by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);
    // A single line around the panel (bsSingle of the class library).
    bool BorderSingle() const { return FBorderSingle; }
    void SetBorderSingle(bool Value);
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool Value) { FFullRepaint = Value; }
protected:
    // Aligned children go inside the bevels and the border.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // The outer bevel, the border in the panel's colour, the inner bevel,
    // the panel's colour, and the caption in one line, aligned, centred
    // vertically on the height of "W".
    void Paint() override;
    void CMTextChanged(TMessage& Message) override;

private:
    int FrameWidth() const;

    TAlignment FAlignment = taCenter;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    bool FBorderSingle = false;
    bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- control bar ----------------------------------------------------------------------

// Holds tool bars and other controls in bands: each child in creation order,
// left to right, a new row when the width is used up, with a grip before it.
class TCustomControlBar : public TCustomControl {
public:
    explicit TCustomControlBar(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    static constexpr int GripWidth = 9;
    static constexpr int RowGap = 2;

    // With AutoSize the bar is as high as its rows of bands: a band that
    // wraps to a new row stays in sight.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;

private:
    bool FAutoSize = false;
};

class TControlBar : public TCustomControlBar {
public:
    using TCustomControlBar::TCustomControlBar;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterExtControlClasses();

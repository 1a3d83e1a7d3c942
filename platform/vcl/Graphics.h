// Colours, fonts, pens, brushes, the canvas and bitmaps.
//
// A canvas draws on an HDC of the widget set: a window's while it paints, a
// bitmap's, or a measuring one. Its font, pen and brush are handed to the DC
// before each drawing call, so a change of them between calls always shows.
#pragma once

#include "NotifyEvent.h"
#include "Persistent.h"
#include "WidgetSet.h"

#include <functional>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
class TStream;

// Colours: 0x00BBGGRR, or a system colour (high byte 0x80 and the index).
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000);
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;

// A system colour's RGB value; other colours unchanged.
TColor ColorToRGB(TColor Color);
const TTypeInfo& TypeInfoColor();

// A sub-object of a control or canvas that tells its owner of each change.
class TGraphicsObject : public TPersistent {
public:
    TNotifyEvent OnChange;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Changed();
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;
inline constexpr TFontStyles FontStyle(TFontStyle S) { return 1u << S; }
// The published type of font-style sets.
const TTypeInfo& TypeInfoFontStyles();

// New fonts take this name; the program's start sets it (GetDefaultFont),
// directly or through a source asked when the first font is made: asking
// the system for its fonts is slow, and a program serving automation calls
// may never make a font at all.
extern WideString DefFontName;
void SetDefFontNameSource(std::function<WideString()> Source);
inline constexpr int ScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
public:
    TFont();

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    const WideString& Name() const { return FData.Name; }
    void SetName(const WideString& Value);
    int Size() const { return FData.Size; }
    void SetSize(int Value);
    // The character height in pixels, negative as form files store it.
    int Height() const;
    void SetHeight(int Value);
    TColor Color() const { return FData.Color; }
    void SetColor(TColor Value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles Value);
    Integer Charset() const { return FCharset; }
    void SetCharset(Integer Value) { FCharset = Value; }
    const TFontData& Data() const { return FData; }

private:
    void Set(const TFontData& Data);

    TFontData FData;
    Integer FCharset = 1; // DEFAULT_CHARSET
};

class TPen : public TGraphicsObject {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenKind Style() const { return FStyle; }
    void SetStyle(TPenKind Value);

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenKind FStyle = TPenKind::Solid;
};

class TBrush : public TGraphicsObject {
public:
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushKind Style() const { return FStyle; }
    void SetStyle(TBrushKind Value);

private:
    TColor FColor = clWhite;
    TBrushKind FStyle = TBrushKind::Solid;
};

// ExtTextOut options of a canvas.
inline constexpr Cardinal ETO_OPAQUE = 0x0002;
inline constexpr Cardinal ETO_CLIPPED = 0x0004;
inline constexpr Cardinal ETO_RTLREADING = 0x0080;

class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    // Without a handle the canvas asks CreateHandle for one when it draws.
    HDC Handle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() { return &FFont; }
    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint Value) { FPenPos = Value; }
    Cardinal TextFlags() const { return FTextFlags; }
    void SetTextFlags(Cardinal Value) { FTextFlags = Value; }
    // Right-to-left orientation of the surface (ETO_RTLREADING text).
    bool RightToLeft() const { return FRightToLeft; }
    void SetRightToLeft(bool Value) { FRightToLeft = Value; }

    void FillRect(const TRect& R);
    void Rectangle(const TRect& R);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Ellipse(const TRect& R);
    void RoundRect(const TRect& R, int CornerWidth, int CornerHeight);
    // A frame one pixel wide: TopLeft along the top and left edges,
    // BottomRight along the others.
    void FrameRect3D(const TRect& R, TColor TopLeft, TColor BottomRight);
    // Draws Bitmap (all of it) into Dest, scaled when the sizes differ.
    void StretchDraw(const TRect& Dest, const class TBitmap& Bitmap);
    void Draw(int X, int Y, const class TBitmap& Bitmap);
    void TextOut(int X, int Y, const WideString& Text);
    void TextRect(const TRect& R, int X, int Y, const WideString& Text);
    // The platform's DrawText: DT_ flags, R updated with DT_CALCRECT.
    int DrawText(const WideString& Text, TRect& R, Cardinal Flags);
    TSize TextExtent(const WideString& Text);
    int TextWidth(const WideString& Text) { return TextExtent(Text).cx; }
    int TextHeight(const WideString& Text) { return TextExtent(Text).cy; }

    // Around every drawing: OnChanging before, OnChange after.
    void Changing();
    void Changed();
    // Makes sure the handle exists and holds the font, pen and brush.
    void RequiredState();

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    virtual void CreateHandle();

private:
    HDC FHandle = nullptr;
    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    Cardinal FTextFlags = 0;
    bool FRightToLeft = false;
};

// A canvas for measuring text when no window paints: its own measuring DC.
class TMeasureCanvas : public TCanvas {
public:
    ~TMeasureCanvas() override;

protected:
    void CreateHandle() override;
};

class TBitmap : public TPersistent {
public:
    TBitmap() = default;
    TBitmap(int Width, int Height);
    ~TBitmap() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int Width() const;
    int Height() const;
    void SetSize(int Width, int Height);
    bool Empty() const { return FHandle == nullptr; }
    HBITMAP Handle() const { return FHandle; }
    // Takes over Bitmap (a widget set image), freeing the one held.
    void SetHandle(HBITMAP Bitmap);
    TCanvas* Canvas();
    TColor Pixel(int X, int Y) const;
    // PNG files. Raises EInvalidGraphic when the file cannot be read or written.
    void SaveToFile(const WideString& FileName) const;
    void LoadFromFile(const WideString& FileName);
    // The bytes of a PNG, BMP or GIF file. Raises EInvalidGraphic when they
    // are no image.
    void LoadFromData(const Byte* Data, std::size_t Size);
    // The image as the bytes of a PNG file; empty for an empty bitmap.
    std::vector<Byte> SaveToData() const;
    // A bitmap resource of Instance (its bytes a PNG, BMP or GIF file).
    // Raises EResNotFound "Resource %s not found" when there is none.
    void LoadFromResourceName(HINSTANCE Instance, const WideString& ResName);
    // A copy of Source's image (empty when Source is).
    void Assign(TPersistent* Source) override;
    // Ends drawing pending on the canvas, so that the image holds it.
    void FlushCanvas() const;

    // After the image is replaced (loaded, assigned, resized, emptied).
    TNotifyEvent OnChange;

protected:
    // Form files carry the image as the binary property "Data": its length
    // as 4 bytes, low byte first, then the bytes of a PNG, BMP or GIF file.
    void DefineProperties(TFiler* Filer) override;

private:
    class TBitmapCanvas;
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream) const;
    void FreeCanvas();

    HBITMAP FHandle = nullptr;
    TCanvas* FCanvas = nullptr;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

/*
 * Implements fonts, pens, brushes, canvases and bitmaps on top of the widget set, which does the
 * real drawing, measuring and image work. The tool objects hold plain values and report changes
 * through OnChange. A canvas pushes those values to its device context just before it draws, and
 * obtains that context on first use through CreateHandle, which subclasses override. A bitmap owns
 * its image handle and a lazily made canvas. The canvas's context has to be released before the
 * image is read, copied or saved, and deleted before the image is destroyed.
 */
#include "Graphics.h"

#include "ClassesErrors.h"
#include "Filer.h"
#include "Resources.h"
#include "Streams.h"

#include <cmath>
#include <utility>

WideString DefFontName = u"Sans Serif";

namespace {
// Holds a pending supplier of the default font name. The next TFont constructed takes it out and
// calls it, so the lookup is put off until a font is needed.
std::function<WideString()> GDefFontNameSource;
} // namespace

void SetDefFontNameSource(std::function<WideString()> Source)
{
    GDefFontNameSource = std::move(Source);
}

namespace {
// The default system colours, index by index.
TColor SystemColorRGB(int Index)
{
    switch (Index) {
    case 5: return 0xFFFFFF;  // window
    case 8: return 0x000000;  // window text
    case 13: return 0xD77800; // highlight
    case 14: return 0xFFFFFF; // highlight text
    case 15: return 0xF0F0F0; // button face
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    case 18: return 0x000000; // button text
    case 20: return 0xFFFFFF; // button highlight
    case 23: return 0x000000; // info text
    case 24: return 0xE1FFFF; // info background
    // An index without an entry comes out black.
    default: return 0x000000;
    }
}
} // namespace

TColor ColorToRGB(TColor Color)
{
    // The flag marks a symbolic colour whose low byte is the index into the table above. Other
    // values are already plain colours and pass through unchanged.
    if ((Color & clSystemColor) != 0)
        return SystemColorRGB(Color & 0xFF);
    return Color;
}

const TTypeInfo& TypeInfoColor()
{
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // returned reference.
    static const TTypeInfo Info = IntegerTypeInfo(
        u"TColor", {{u"clBlack", clBlack},       {u"clMaroon", clMaroon},   {u"clGreen", clGreen},
                    {u"clNavy", clNavy},         {u"clGray", clGray},       {u"clSilver", clSilver},
                    {u"clRed", clRed},           {u"clLime", clLime},       {u"clYellow", clYellow},
                    {u"clBlue", clBlue},         {u"clWhite", clWhite},     {u"clNone", clNone},
                    {u"clDefault", clDefault},   {u"clWindow", clWindow},   {u"clWindowText", clWindowText},
                    {u"clHighlight", clHighlight}, {u"clHighlightText", clHighlightText},
                    {u"clBtnFace", clBtnFace},   {u"clBtnShadow", clBtnShadow}, {u"clGrayText", clGrayText},
                    {u"clBtnText", clBtnText},   {u"clBtnHighlight", clBtnHighlight},
                    {u"clInfoText", clInfoText}, {u"clInfoBk", clInfoBk}});
    return Info;
}

// ---- TGraphicsObject -------------------------------------------------------------

const TClassInfo& TGraphicsObject::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TGraphicsObject>(u"TGraphicsObject", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TFont ---------------------------------------------------------------------------

const TTypeInfo& TypeInfoFontStyles()
{
    static const TTypeInfo Style = EnumTypeInfo(u"TFontStyle", {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
    static const TTypeInfo Info = SetTypeInfo(u"TFontStyles", Style);
    return Info;
}

namespace {

const TTypeInfo& TypeInfoFontCharset()
{
    static const TTypeInfo Info = IntegerTypeInfo(
        u"TFontCharset", {{u"ANSI_CHARSET", 0}, {u"DEFAULT_CHARSET", 1}, {u"SYMBOL_CHARSET", 2}});
    return Info;
}
} // namespace

TFont::TFont()
{
    // The source is emptied before it is called, so it runs once and a font built inside it would
    // not call it again. Its answer replaces DefFontName, which later fonts then reuse. Fonts that
    // already exist keep their names.
    if (GDefFontNameSource)
        DefFontName = std::exchange(GDefFontNameSource, nullptr)();
    FData.Name = DefFontName;
    FData.Color = clWindowText;
}

const TClassInfo& TFont::StaticClassInfo()
{
    // Height and Size are two views of the same stored value, so Size is marked as not stored and
    // Height carries it. The colour default has to agree with the constructor, which sets
    // clWindowText.
    static const TClassInfo Info = TClassInfoBuilder<TFont>(u"TFont", &TGraphicsObject::StaticClassInfo())
        .Property(u"Charset", TypeInfoFontCharset(), &TFont::Charset, &TFont::SetCharset).Default(1)
        .Property(u"Color", TypeInfoColor(), &TFont::Color, &TFont::SetColor).Default(clWindowText)
        .Property(u"Height", TypeInfoInteger(), &TFont::Height, &TFont::SetHeight)
        .Property(u"Name", TypeInfoWideString(), &TFont::Name, &TFont::SetName)
        .Property(u"Size", TypeInfoInteger(), &TFont::Size, &TFont::SetSize).Stored(false)
        .Property(u"Style", TypeInfoFontStyles(), &TFont::Style, &TFont::SetStyle).Default(0)
        .Build();
    return Info;
}

void TFont::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TFont*>(Source)) {
        FCharset = Other->FCharset;
        Set(Other->FData);
        return;
    }
    TPersistent::Assign(Source);
}

void TFont::Set(const TFontData& Data)
{
    // The setters for name, size, colour and style all end here, so equal data is dropped in one
    // place and OnChange fires once per real change.
    if (Data == FData)
        return;
    FData = Data;
    Changed();
}

void TFont::SetName(const WideString& Value)
{
    // Edits a copy rather than FData itself, because Set compares the new data with the old to
    // decide whether to notify.
    TFontData D = FData;
    D.Name = Value;
    Set(D);
}

void TFont::SetSize(int Value)
{
    TFontData D = FData;
    D.Size = Value;
    Set(D);
}

int TFont::Height() const
{
    // Size is in points, 72 to the inch, and the height is its pixel equivalent, negated. At 96
    // pixels per inch, size 10 gives 13.33, rounded to -13.
    return -static_cast<int>(std::lround(FData.Size * ScreenPixelsPerInch / 72.0));
}

void TFont::SetHeight(int Value)
{
    // Reverses Height(). At 96 pixels per inch, -13 gives 9.75, which rounds back to size 10.
    SetSize(static_cast<int>(std::lround(-Value * 72.0 / ScreenPixelsPerInch)));
}

void TFont::SetColor(TColor Value)
{
    TFontData D = FData;
    D.Color = Value;
    Set(D);
}

TFontStyles TFont::Style() const
{
    return (FData.Bold ? FontStyle(fsBold) : 0) | (FData.Italic ? FontStyle(fsItalic) : 0) |
           (FData.Underline ? FontStyle(fsUnderline) : 0) | (FData.StrikeOut ? FontStyle(fsStrikeOut) : 0);
}

void TFont::SetStyle(TFontStyles Value)
{
    // Bits other than these four are ignored. Gathering the flags in one copy means that changing
    // several styles at once gives a single notification.
    TFontData D = FData;
    D.Bold = (Value & FontStyle(fsBold)) != 0;
    D.Italic = (Value & FontStyle(fsItalic)) != 0;
    D.Underline = (Value & FontStyle(fsUnderline)) != 0;
    D.StrikeOut = (Value & FontStyle(fsStrikeOut)) != 0;
    Set(D);
}

// ---- TPen, TBrush --------------------------------------------------------------------

const TClassInfo& TPen::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TPen>(u"TPen", &TGraphicsObject::StaticClassInfo())
        .Property(u"Color", TypeInfoColor(), &TPen::Color, &TPen::SetColor).Default(clBlack)
        .Property(u"Width", TypeInfoInteger(), &TPen::Width, &TPen::SetWidth).Default(1)
        .Build();
    return Info;
}

void TPen::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TPen*>(Source)) {
        // Writes the fields directly instead of using the setters, so the owner gets one
        // notification for the whole pen. It is sent even if nothing differs.
        FColor = Other->FColor;
        FWidth = Other->FWidth;
        FStyle = Other->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TPen::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        Changed();
    }
}

void TPen::SetWidth(int Value)
{
    if (Value != FWidth) {
        FWidth = Value;
        Changed();
    }
}

void TPen::SetStyle(TPenKind Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

const TClassInfo& TBrush::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBrush>(u"TBrush", &TGraphicsObject::StaticClassInfo())
        .Property(u"Color", TypeInfoColor(), &TBrush::Color, &TBrush::SetColor).Default(clWhite)
        .Build();
    return Info;
}

void TBrush::Assign(TPersistent* Source)
{
    if (auto* Other = dynamic_cast<TBrush*>(Source)) {
        FColor = Other->FColor;
        FStyle = Other->FStyle;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TBrush::SetColor(TColor Value)
{
    if (Value != FColor) {
        FColor = Value;
        // A clear brush given a new colour turns solid, so red set on a clear white brush will
        // show. Code that wants a coloured but clear brush must set the style after the colour.
        if (FStyle == TBrushKind::Clear)
            FStyle = TBrushKind::Solid;
        Changed();
    }
}

void TBrush::SetStyle(TBrushKind Value)
{
    if (Value != FStyle) {
        FStyle = Value;
        Changed();
    }
}

// ---- TCanvas ---------------------------------------------------------------------------

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() = default;

HDC TCanvas::Handle()
{
    // The context is created on first use. An override of CreateHandle must store its result
    // through SetHandle, or the null is returned here.
    if (FHandle == nullptr)
        CreateHandle();
    return FHandle;
}

void TCanvas::SetHandle(HDC Value)
{
    // Stores the value without releasing the previous context. Deleting contexts is left to the
    // subclass that created them.
    FHandle = Value;
}

void TCanvas::CreateHandle()
{
    // A plain TCanvas has no way to make a context, so drawing on it fails here unless a handle
    // was set beforehand.
    throw EInvalidOperation(u"Canvas does not allow drawing");
}

void TCanvas::RequiredState()
{
    // Handle() creates the context if needed, which is why the drawing methods can use FHandle
    // directly after this call. Font, pen and brush are sent again each time, so a fresh context
    // needs no special handling.
    HDC DC = Handle();
    TWidgetSet& WS = WidgetSet();
    TFontData Font = FFont.Data();
    // System colours are resolved in the copy, so the font keeps its symbolic colour and picks up
    // the table's value at each draw.
    Font.Color = ColorToRGB(Font.Color);
    WS.SetFont(DC, Font);
    WS.SetPen(DC, ColorToRGB(FPen.Color()), FPen.Width(), FPen.Style());
    WS.SetBrush(DC, ColorToRGB(FBrush.Color()), FBrush.Style());
}

void TCanvas::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TCanvas::FillRect(const TRect& R)
{
    // The drawing methods share this order: announce the change, prepare the context, draw, then
    // report. If preparing the context throws, OnChange is not called.
    Changing();
    RequiredState();
    WidgetSet().FillRect(FHandle, R);
    Changed();
}

void TCanvas::Rectangle(const TRect& R)
{
    Changing();
    RequiredState();
    WidgetSet().Rectangle(FHandle, R);
    Changed();
}

void TCanvas::Ellipse(const TRect& R)
{
    Changing();
    RequiredState();
    WidgetSet().Ellipse(FHandle, R);
    Changed();
}

void TCanvas::RoundRect(const TRect& R, int CornerWidth, int CornerHeight)
{
    Changing();
    RequiredState();
    WidgetSet().RoundRect(FHandle, R, CornerWidth, CornerHeight);
    Changed();
}

void TCanvas::FrameRect3D(const TRect& R, TColor TopLeft, TColor BottomRight)
{
    // The frame is drawn with the canvas's own pen, so its colour is saved here and put back at
    // the end. The pen position is not restored.
    const TColor Saved = FPen.Color();
    FPen.SetColor(TopLeft);
    // Right and Bottom are exclusive, hence the - 1. For (0, 0, 10, 10) this half runs from (0, 9)
    // up to (0, 0) and across to (9, 0).
    MoveTo(R.Left, R.Bottom - 1);
    LineTo(R.Left, R.Top);
    LineTo(R.Right - 1, R.Top);
    FPen.SetColor(BottomRight);
    MoveTo(R.Right - 1, R.Top);
    LineTo(R.Right - 1, R.Bottom - 1);
    // Aims one pixel beyond the left edge, to (-1, 9) in the same example, so that a line drawn
    // without its end pixel still covers the corner at (0, 9).
    LineTo(R.Left - 1, R.Bottom - 1);
    FPen.SetColor(Saved);
}

void TCanvas::StretchDraw(const TRect& Dest, const TBitmap& Bitmap)
{
    // Nothing is drawn for an empty bitmap, so neither event fires and no context is created.
    if (Bitmap.Empty())
        return;
    Changing();
    RequiredState();
    // Releases the source bitmap's own context first, so that what was drawn on its canvas is in
    // the image being copied.
    Bitmap.FlushCanvas();
    WidgetSet().DrawBitmap(FHandle, Dest, Bitmap.Handle(), Rect(0, 0, Bitmap.Width(), Bitmap.Height()), false);
    Changed();
}

void TCanvas::Draw(int X, int Y, const TBitmap& Bitmap)
{
    // A destination of the bitmap's own size means no scaling. An empty bitmap gives an empty
    // rectangle and StretchDraw returns at once.
    StretchDraw(Bounds(X, Y, Bitmap.Width(), Bitmap.Height()), Bitmap);
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y)
{
    Changing();
    RequiredState();
    WidgetSet().Line(FHandle, FPenPos, {X, Y});
    // The end becomes the next start, so successive calls draw a connected path.
    FPenPos = {X, Y};
    Changed();
}

void TCanvas::TextOut(int X, int Y, const WideString& Text)
{
    Changing();
    RequiredState();
    WidgetSet().TextOut(FHandle, X, Y, Text, nullptr, false);
    // Leaves the pen just after the text: 40 pixels of text written at X = 10 puts it at 50, with
    // Y unchanged. TextRect leaves the pen where it was.
    FPenPos = {X + TextExtent(Text).cx, Y};
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const WideString& Text)
{
    Changing();
    RequiredState();
    // Unlike TextOut, this passes R to the widget set, and the last argument asks for a filled
    // background unless the brush is clear.
    WidgetSet().TextOut(FHandle, X, Y, Text, &R, FBrush.Style() != TBrushKind::Clear);
    Changed();
}

int TCanvas::DrawText(const WideString& Text, TRect& R, Cardinal Flags)
{
    Changing();
    RequiredState();
    const int Height = WidgetSet().DrawText(FHandle, Text, R, Flags);
    Changed();
    return Height;
}

TSize TCanvas::TextExtent(const WideString& Text)
{
    // Measuring depends on the current font, so the state is sent first. This also creates the
    // context if there is none, but no change events fire.
    RequiredState();
    return WidgetSet().TextExtent(FHandle, Text);
}

TMeasureCanvas::~TMeasureCanvas()
{
    // Without this check Handle() would create a context merely to delete it. The base destructor
    // releases nothing, so it has to happen here.
    if (HandleAllocated())
        WidgetSet().DeleteDC(Handle());
}

void TMeasureCanvas::CreateHandle()
{
    SetHandle(WidgetSet().CreateMeasureDC());
}

// ---- TBitmap ---------------------------------------------------------------------------

class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
    ~TBitmapCanvas() override { Release(); }
    void Release()
    {
        // Deletes the context but keeps the canvas with its font, pen and brush. Clearing the
        // handle makes the next drawing call create a new context for the same image.
        if (HandleAllocated()) {
            WidgetSet().DeleteDC(Handle());
            SetHandle(nullptr);
        }
    }

protected:
    void CreateHandle() override
    {
        if (FBitmap->FHandle == nullptr)
            throw EInvalidGraphic(u"Bitmap image is not valid");
        SetHandle(WidgetSet().CreateBitmapDC(FBitmap->FHandle));
    }

private:
    // Not owned. The bitmap deletes this canvas in its destructor, so the pointer stays valid for
    // the canvas's lifetime.
    TBitmap* FBitmap;
};

TBitmap::TBitmap(int Width, int Height)
{
    SetSize(Width, Height);
}

TBitmap::~TBitmap()
{
    // The canvas goes first because its context is tied to the image destroyed next.
    FreeCanvas();
    if (FHandle != nullptr)
        WidgetSet().DestroyBitmap(FHandle);
}

void TBitmap::FreeCanvas()
{
    // Pointers obtained from Canvas() dangle after this, and the font, pen and brush set there are
    // lost. SetHandle calls it, so resizing, loading or assigning a bitmap means fetching the
    // canvas again.
    delete FCanvas;
    FCanvas = nullptr;
}

int TBitmap::Width() const
{
    return FHandle == nullptr ? 0 : WidgetSet().GetBitmapSize(FHandle).cx;
}

int TBitmap::Height() const
{
    return FHandle == nullptr ? 0 : WidgetSet().GetBitmapSize(FHandle).cy;
}

void TBitmap::SetSize(int Width, int Height)
{
    // Replaces the image with a new one and does not carry over the old pixels. A zero or negative
    // side, such as 0 by 10, leaves the bitmap empty.
    SetHandle(Width > 0 && Height > 0 ? WidgetSet().CreateBitmap(Width, Height) : nullptr);
}

const TClassInfo& TBitmap::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBitmap>(u"TBitmap", &TPersistent::StaticClassInfo()).Build();
    return Info;
}

void TBitmap::SetHandle(HBITMAP Bitmap)
{
    // Takes ownership of Bitmap, which may be null for an empty bitmap. It must not be the handle
    // already held, since that one is destroyed before the new one is stored.
    FreeCanvas();
    if (FHandle != nullptr)
        WidgetSet().DestroyBitmap(FHandle);
    FHandle = Bitmap;
    if (OnChange)
        OnChange(this);
}

std::vector<Byte> TBitmap::SaveToData() const
{
    if (FHandle == nullptr)
        return {};
    FlushCanvas();
    return WidgetSet().SaveBitmapToData(FHandle);
}

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const WideString& ResName)
{
    HRSRC Found = FindResourceW(Instance, TResourceId(ResName), TResourceId(RT_BITMAP));
    if (Found == nullptr)
        throw EResNotFound(u"Resource " + ResName + u" not found");
    const auto* Data = static_cast<const Byte*>(LockResource(LoadResource(Instance, Found)));
    LoadFromData(Data, SizeofResource(Instance, Found));
}

void TBitmap::DefineProperties(TFiler* Filer)
{
    TPersistent::DefineProperties(Filer);
    // The image is streamed as one binary property, and the last argument leaves it out when the
    // bitmap is empty.
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* Stream) { ReadData(Stream); }, [this](TStream* Stream) { WriteData(Stream); },
        !Empty());
}

void TBitmap::ReadData(TStream* Stream)
{
    Byte Prefix[4];
    Stream->ReadBuffer(Prefix, 4);
    // The length is stored low byte first: 10 02 00 00 in hex is 16 + 512 = 528. The top byte is
    // widened before the shift because a value of 0x80 or more would not fit in a signed 32-bit
    // int.
    const Int64 Size = Prefix[0] | (Prefix[1] << 8) | (Prefix[2] << 16) | (static_cast<Int64>(Prefix[3]) << 24);
    // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
    // the stream has bytes left.
    if (Size > Stream->Size() - Stream->Position())
        throw EInvalidGraphic(u"Bitmap image is not valid");
    if (Size == 0) {
        SetHandle(nullptr);
        return;
    }
    std::vector<Byte> Image(static_cast<std::size_t>(Size));
    Stream->ReadBuffer(Image.data(), static_cast<int>(Size));
    LoadFromData(Image.data(), Image.size());
}

void TBitmap::WriteData(TStream* Stream) const
{
    const std::vector<Byte> Image = SaveToData();
    const auto Size = static_cast<std::uint32_t>(Image.size());
    // Must mirror ReadData: four length bytes, lowest first, then the image. An empty bitmap
    // writes a length of zero, which reads back as empty.
    const Byte Prefix[4] = {static_cast<Byte>(Size), static_cast<Byte>(Size >> 8), static_cast<Byte>(Size >> 16),
                            static_cast<Byte>(Size >> 24)};
    Stream->WriteBuffer(Prefix, 4);
    Stream->WriteBuffer(Image.data(), static_cast<int>(Image.size()));
}

TCanvas* TBitmap::Canvas()
{
    // Making the canvas is cheap, as its context waits until something is drawn. The bitmap keeps
    // ownership, so callers must not delete it.
    if (FCanvas == nullptr)
        FCanvas = new TBitmapCanvas(this);
    return FCanvas;
}

TColor TBitmap::Pixel(int X, int Y) const
{
    if (FHandle == nullptr)
        return clNone;
    // Drawing still pending on the canvas must be in the image first.
    if (FCanvas != nullptr)
        static_cast<TBitmapCanvas*>(FCanvas)->Release();
    return WidgetSet().GetPixel(FHandle, X, Y);
}

void TBitmap::SaveToFile(const WideString& FileName) const
{
    // Pending drawing is flushed before writing. An empty bitmap and a failed write raise the same
    // exception.
    if (FCanvas != nullptr)
        static_cast<TBitmapCanvas*>(FCanvas)->Release();
    if (FHandle == nullptr || !WidgetSet().SaveBitmap(FHandle, FileName))
        throw EInvalidGraphic(u"Cannot write the image " + FileName);
}

void TBitmap::LoadFromFile(const WideString& FileName)
{
    // Loads into a local handle first, so a file that cannot be read leaves the current image and
    // canvas untouched.
    HBITMAP Loaded = WidgetSet().LoadBitmap(FileName);
    if (Loaded == nullptr)
        throw EInvalidGraphic(u"Cannot read the image " + FileName);
    SetHandle(Loaded);
}

void TBitmap::LoadFromData(const Byte* Data, std::size_t Size)
{
    HBITMAP Loaded = WidgetSet().LoadBitmapFromData(Data, Size);
    if (Loaded == nullptr)
        throw EInvalidGraphic(u"Bitmap image is not valid");
    SetHandle(Loaded);
}

void TBitmap::FlushCanvas() const
{
    if (FCanvas != nullptr)
        static_cast<TBitmapCanvas*>(FCanvas)->Release();
}

void TBitmap::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TBitmap*>(Source);
    if (Other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a bitmap to itself would copy the image and throw away the canvas for nothing.
    if (Other == this)
        return;
    if (Other->Empty()) {
        SetHandle(nullptr);
        return;
    }
    // The source's pending drawing must reach its image before the copy. Each bitmap then owns a
    // separate handle, so either can be changed or destroyed alone.
    Other->FlushCanvas();
    SetHandle(WidgetSet().CopyBitmap(Other->Handle()));
}

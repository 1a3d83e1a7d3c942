/*
 * Shows, edits and paints the picture that a row keeps in a binary field, with a second field
 * naming its format. A row change reaches DataChange, which drops the old picture and, when
 * automatic display is on, has LoadPicture fetch the new one through ReadRowPicture. A replaced
 * graphic is signalled to PictureChanged, where FLoading separates a load from a user's edit; an
 * edit is later stored by UpdateData. Screen painting and PaintCopy share PaintFrame, the first
 * with the loaded state and the second with a row decoded on the spot.
 */
#include "DBJPEGImage.h"

#include "ClassRegistry.h"
#include "Clipbrd.h"
#include "DBFields.h"
#include "Forms.h"
#include "OrvSysUtils.h"
#include "Streams.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The formats a picture row may name, by file extension: JPEG through
// libjpeg, the others through the toolkit.
struct TPictureFormat {
    // Written in lower case, because NewGraphicForFormat lowers the text it looks up and then
    // compares exactly.
    WideStringView Extension;
    bool Jpeg;
};

constexpr TPictureFormat PictureFormats[] = {
    {u"ico", false}, {u"bmp", false}, {u"png", false}, {u"gif", false}, {u"jpg", true}, {u"jpeg", true},
};

// What a picture written back is stored as.
constexpr WideStringView WrittenFormat = u"png";

constexpr WideStringView NoFormatField = u"Internal Error: FormatField doesn't exist";
constexpr WideStringView NoCaptionField = u"Internal Error: CaptionField doesn't exist";
// The frame colour of windows in the standard colour schemes.
constexpr TColor WindowFrameColor = clBlack;
constexpr WideStringView BrokenPictureText = u"(Picture cannot be shown)";

int RoundHalfEven(double Value) { return static_cast<int>(std::nearbyint(Value)); }

} // namespace

// Compares height-to-width ratios to find which side of the frame limits the picture. A 200 x 100
// picture in a 105 x 105 client with border 5 has W and H of 95 and ratios 0.5 against 1, so it
// takes the full width of 95 and a height of 47.5 rounded to 48, and lands at left 5, top 28,
// right 100, bottom 76.
TRect FitPictureToFrame(int ClientWidth, int ClientHeight, int Border, int PictureWidth, int PictureHeight)
{
    // A frame smaller than its margins has nothing left to draw in.
    const int W = std::max(0, ClientWidth - 2 * Border);
    const int H = std::max(0, ClientHeight - 2 * Border);
    const double FrameRatio = W == 0 ? 1.0 : double(H) / double(W);
    const double PictureRatio = PictureWidth == 0 ? 1.0 : double(PictureHeight) / double(PictureWidth);
    int TargetWidth = W;
    int TargetHeight = RoundHalfEven(W * PictureRatio);
    // The picture is relatively taller than the frame, so height is the limit: 100 x 200 in a
    // space of 95 x 95 gives 95 high and 48 wide. PictureRatio is above zero here, which keeps the
    // division valid.
    if (PictureRatio > FrameRatio) {
        TargetHeight = H;
        TargetWidth = RoundHalfEven(H / PictureRatio);
    }
    const int Left = (ClientWidth - TargetWidth) / 2;
    const int Top = (ClientHeight - TargetHeight) / 2;
    return {Left, Top, Left + TargetWidth, Top + TargetHeight};
}

std::unique_ptr<TGraphic> NewGraphicForFormat(const WideString& Format)
{
    const WideString Lower = Orv_WideLowerCase(Format);
    for (auto It = std::rbegin(PictureFormats); It != std::rend(PictureFormats); ++It)
        if (Lower == It->Extension) {
            if (It->Jpeg)
                return std::make_unique<TJPEGImage>();
            return std::make_unique<TBitmapImage>();
        }
    return nullptr;
}

TDBJPEGImage::TDBJPEGImage(TComponent* AOwner) : TDBControl<TCustomControl>(AOwner)
{
    SetBounds(Left(), Top(), 105, 105);
    SetTabStop(true);
    SetColor(clWindow);
    FPicture.OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

// The handler holds a pointer to this control, so it is removed before FPicture, a member
// destroyed after this body, can signal a change to a half-destroyed object.
TDBJPEGImage::~TDBJPEGImage() { FPicture.OnChange = nullptr; }

const TClassInfo& TDBJPEGImage::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDBJPEGImage>(u"TDBJPEGImage", &TCustomControl::StaticClassInfo())
            .Property(u"DataSource", ClassTypeInfo<TDataSource>(), &TDBJPEGImage::DataSource,
                      &TDBJPEGImage::SetDataSource)
            .Property(u"DataField", TypeInfoWideString(), &TDBJPEGImage::DataField, &TDBJPEGImage::SetDataField)
            .Property(u"FormatField", TypeInfoWideString(), &TDBJPEGImage::FormatField,
                      &TDBJPEGImage::SetFormatField)
            .Property(u"CaptionField", TypeInfoWideString(), &TDBJPEGImage::CaptionField,
                      &TDBJPEGImage::SetCaptionField)
            .Property(u"ReadOnly", TypeInfoBoolean(), &TDBJPEGImage::DBReadOnly, &TDBJPEGImage::SetDBReadOnly)
            .Property(u"AutoDisplay", TypeInfoBoolean(), &TDBJPEGImage::AutoDisplay, &TDBJPEGImage::SetAutoDisplay)
            .Property(u"Center", TypeInfoBoolean(), &TDBJPEGImage::Center, &TDBJPEGImage::SetCenter)
            .Property(u"Stretch", TypeInfoBoolean(), &TDBJPEGImage::Stretch, &TDBJPEGImage::SetStretch)
            .Property(u"FitToFrame", TypeInfoBoolean(), &TDBJPEGImage::FitToFrame, &TDBJPEGImage::SetFitToFrame)
            .Property(u"FitToFrameBorderSize", TypeInfoInteger(), &TDBJPEGImage::FitToFrameBorderSize,
                      &TDBJPEGImage::SetFitToFrameBorderSize)
            .Build();
    return Info;
}

void RegisterDBJPEGImageClass()
{
    static const bool Registered = (RegisterClasses({&TDBJPEGImage::StaticClassInfo()}), true);
    (void)Registered;
}

// ---- settings ----

void TDBJPEGImage::SetAutoDisplay(bool Value)
{
    if (FAutoDisplay == Value)
        return;
    FAutoDisplay = Value;
    if (Value)
        LoadPicture();
}

void TDBJPEGImage::SetBorderSingle(bool Value)
{
    FBorderSingle = Value;
    Invalidate();
}

void TDBJPEGImage::SetCenter(bool Value)
{
    FCenter = Value;
    Invalidate();
}

void TDBJPEGImage::SetStretch(bool Value)
{
    FStretch = Value;
    Invalidate();
}

void TDBJPEGImage::SetFitToFrame(bool Value)
{
    FFitToFrame = Value;
    Invalidate();
}

void TDBJPEGImage::SetFitToFrameBorderSize(int Value)
{
    FFitToFrameBorderSize = Value;
    Invalidate();
}

// ---- the row ----

TField* TDBJPEGImage::CompanionField(const WideString& Name) const
{
    TDataSet* Data = FDataLink.DataSet();
    return Data != nullptr && !Name.empty() ? Data->FindField(Name) : nullptr;
}

// Reads whichever record is active and changes nothing in the control, which lets PaintCopy use it
// for rows other than the one loaded. An empty result stands for no picture; a Failure text marks
// bytes that could not be decoded.
TDBJPEGImage::TRowPicture TDBJPEGImage::ReadRowPicture() const
{
    TRowPicture Row;
    auto* Blob = dynamic_cast<TBlobField*>(Field());
    TDataSet* Data = FDataLink.DataSet();
    if (Blob == nullptr || Data == nullptr || Data->IsEmpty())
        return Row;
    const AnsiString Stored = Blob->GetAsAnsiString();
    if (Stored.empty())
        return Row;
    TField* Format = CompanionField(FFormatField);
    TField* Caption = CompanionField(FCaptionField);
    const WideString FormatText = Format != nullptr ? Format->AsString() : WideString(NoFormatField);
    // Whole kilobytes by integer division: 2047 bytes show as 1 Kb and 1000 bytes as 0 Kb.
    Row.Hint = Caption != nullptr ? WideFormat(u"(%s - %d Kb) %s", {FormatText, static_cast<int>(Stored.size() / 1024),
                                                                    Caption->AsString()})
                                  : WideString(NoCaptionField);
    if (Format != nullptr)
        Row.Graphic = NewGraphicForFormat(FormatText);
    // An unknown format leaves with a hint but no Failure, so the frame is painted blank, without
    // the placeholder.
    if (!Row.Graphic)
        return Row;
    TMemoryStream Source;
    Source.WriteBuffer(Stored.data(), static_cast<int>(Stored.size()));
    // Writing leaves the position at the end, and the decoder has to start at the first byte.
    Source.SetPosition(0);
    try {
        Row.Graphic->LoadFromStream(Source);
    } catch (const Exception& E) {
        Row.Graphic.reset();
        Row.Failure = E.Message();
        Row.FailedBytes = std::hash<AnsiString>{}(Stored);
    }
    return Row;
}

// Loads at most once per row: FPictureLoaded stops a second call until DataChange clears it. The
// flag is not set here but in PictureChanged, when FPicture signals the new graphic.
void TDBJPEGImage::LoadPicture()
{
    if (FPictureLoaded)
        return;
    TField* Bytes = Field();
    // A field that is not binary leaves the picture unloaded, so the frame keeps showing the
    // field's label. With no field at all the load goes on and yields an empty picture.
    if (Bytes != nullptr && !Bytes->IsBlob())
        return;
    TRowPicture Row = ReadRowPicture();
    FLoading = true;
    try {
        FPicture.SetGraphic(std::move(Row.Graphic));
    } catch (...) {
        // Left set, the flag would make PictureChanged take later edits for loads and not mark the
        // row as modified.
        FLoading = false;
        throw;
    }
    FLoading = false;
    FBroken = !Row.Failure.empty();
    FPictureHint = Row.Hint;
    SetHint(Row.Hint);
    // Told here, once for these bytes: painting only draws the placeholder.
    static std::size_t LastToldFailure = 0;
    // LastToldFailure is static and so shared by the program's picture controls: a second control
    // meeting the same bytes stays silent.
    if (FBroken && Row.FailedBytes != LastToldFailure) {
        LastToldFailure = Row.FailedBytes;
        Application()->ShowException(Exception(Row.Failure));
    }
}

// The order matters. Clearing the graphic under FLoading is not taken for an edit, but
// PictureChanged may set FPictureLoaded on the way, so that flag is cleared only afterwards;
// otherwise LoadPicture would return at once and the new row's picture would not appear.
void TDBJPEGImage::DataChange(TObject*)
{
    FLoading = true;
    FPicture.SetGraphic(nullptr);
    FLoading = false;
    FPictureLoaded = false;
    FBroken = false;
    FPictureHint.clear();
    if (FAutoDisplay)
        LoadPicture();
    Invalidate();
}

void TDBJPEGImage::PictureChanged(TObject*)
{
    if (FPictureLoaded && !FLoading)
        FDataLink.Modified();
    FPictureLoaded = true;
    Invalidate();
}

// A changed picture goes back as PNG, its format field with it, so the two
// always agree; an emptied picture empties the bytes (its format, which the
// row must have, then describes nothing).
void TDBJPEGImage::UpdateData(TObject*)
{
    auto* Blob = dynamic_cast<TBlobField*>(Field());
    if (Blob == nullptr)
        return;
    // A graphic that is neither a TBitmapImage nor null takes neither branch below, so its stored
    // bytes and format stay as they are.
    auto* Bitmap = dynamic_cast<TBitmapImage*>(FPicture.Graphic());
    if (Bitmap != nullptr) {
        const std::vector<Byte> Png = Bitmap->Bitmap().SaveToData();
        Blob->SetAsAnsiString(AnsiString(reinterpret_cast<const char*>(Png.data()), Png.size()));
        if (TField* Format = CompanionField(FFormatField))
            Format->SetAsString(WideString(WrittenFormat));
    } else if (FPicture.Graphic() == nullptr) {
        Blob->Clear();
    }
}

// ---- the clipboard ----

void TDBJPEGImage::CopyToClipboard()
{
    TGraphic* Graphic = FPicture.Graphic();
    if (Graphic == nullptr)
        return;
    TBitmap Copy(Graphic->Width(), Graphic->Height());
    Graphic->Draw(Copy.Canvas(), {0, 0, Graphic->Width(), Graphic->Height()});
    Clipboard()->SetAsBitmap(Copy);
}

void TDBJPEGImage::CutToClipboard()
{
    // The test for a picture comes first, so an empty control does not put the row into edit mode;
    // when editing is refused, nothing is copied or removed.
    if (FPicture.Graphic() == nullptr || !FDataLink.Edit())
        return;
    CopyToClipboard();
    FPicture.SetGraphic(nullptr);
}

void TDBJPEGImage::PasteFromClipboard()
{
    auto Pasted = std::make_unique<TBitmapImage>();
    if (!Clipboard()->GetAsBitmap(Pasted->Bitmap()) || !FDataLink.Edit())
        return;
    // PaintFrame looks at Broken first, so a leftover flag would hide the pasted picture behind
    // the placeholder.
    FBroken = false;
    FPicture.SetGraphic(std::move(Pasted));
}

// ---- painting ----

void TDBJPEGImage::Paint() { PaintTo(Canvas()); }

void TDBJPEGImage::PaintTo(TCanvas* Target)
{
    TCustomForm* Form = GetParentForm(this);
    PaintFrame(Target, ClientRect(), FPicture.Graphic(), FBroken, FPictureLoaded,
               Form != nullptr && Form->ActiveControl() == this);
}

void TDBJPEGImage::PaintCopy(TCanvas* Target, const TRect& Rect)
{
    const TRowPicture Row = ReadRowPicture();
    // Passed as loaded and unfocused, so the copy shows neither the waiting label nor the focus
    // frame. Row owns the graphic and has to outlive this call.
    PaintFrame(Target, Rect, Row.Graphic.get(), !Row.Failure.empty(), true, false);
}

void TDBJPEGImage::PaintFrame(TCanvas* Target, const TRect& Whole, const TGraphic* Graphic, bool Broken, bool Loaded,
                              bool Focused)
{
    TRect Area = Whole;
    if (FBorderSingle)
        Area = {Whole.Left + 1, Whole.Top + 1, Whole.Right - 1, Whole.Bottom - 1};
    Target->Brush()->SetColor(Color());
    Target->FillRect(Whole);
    if (FBorderSingle)
        Target->FrameRect3D(Whole, clBtnShadow, clBtnHighlight);
    // Broken is tested before Loaded because a failed load also counts as loaded.
    if (Broken)
        DrawPlaceholder(Target, Area);
    else if (Loaded)
        DrawPicture(Target, Area, Graphic);
    else
        DrawCentredText(Target, Area, u"(" + (Field() != nullptr ? Field()->DisplayLabel() : Name()) + u")");
    if (Focused)
        Target->FrameRect3D(Whole, WindowFrameColor, WindowFrameColor);
}

void TDBJPEGImage::DrawPicture(TCanvas* Target, const TRect& Area, const TGraphic* Graphic)
{
    if (Graphic == nullptr || Graphic->Width() == 0 || Graphic->Height() == 0)
        return;
    const int Width = Area.Right - Area.Left;
    const int Height = Area.Bottom - Area.Top;
    TRect Place;
    if (FFitToFrame) {
        const TRect Fitted =
            FitPictureToFrame(Width, Height, FFitToFrameBorderSize, Graphic->Width(), Graphic->Height());
        Place = {Area.Left + Fitted.Left, Area.Top + Fitted.Top, Area.Left + Fitted.Right, Area.Top + Fitted.Bottom};
    } else if (FStretch) {
        Place = Area;
    } else {
        // A picture wider than the area gets a negative offset and loses the same amount on both
        // sides: 203 pixels in 103 start at -50.
        const int Left = Area.Left + (FCenter ? (Width - Graphic->Width()) / 2 : 0);
        const int Top = Area.Top + (FCenter ? (Height - Graphic->Height()) / 2 : 0);
        Place = {Left, Top, Left + Graphic->Width(), Top + Graphic->Height()};
    }
    Graphic->Draw(Target, Place);
}

// A crossed frame with a short note: the row holds a picture that could not
// be read.
void TDBJPEGImage::DrawPlaceholder(TCanvas* Target, const TRect& Area)
{
    const TRect Frame = {Area.Left + 2, Area.Top + 2, Area.Right - 2, Area.Bottom - 2};
    Target->Pen()->SetColor(clGray);
    Target->FrameRect3D(Frame, clGray, clGray);
    Target->MoveTo(Frame.Left, Frame.Top);
    Target->LineTo(Frame.Right - 1, Frame.Bottom - 1);
    Target->MoveTo(Frame.Right - 1, Frame.Top);
    Target->LineTo(Frame.Left, Frame.Bottom - 1);
    DrawCentredText(Target, Area, WideString(BrokenPictureText));
}

// Broken into lines where the area is too narrow for it, as a header's small
// picture is.
void TDBJPEGImage::DrawCentredText(TCanvas* Target, const TRect& Area, const WideString& Text)
{
    Target->Font()->Assign(Font());
    Target->Brush()->SetColor(Color());
    constexpr Cardinal Flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    TRect Measured = Area;
    // DT_VCENTER works for single lines only, so the wrapped height is measured first. DT_CALCRECT
    // draws nothing and alters its rectangle, hence the copy.
    Target->DrawText(Text, Measured, Flags | DT_CALCRECT);
    const int Height = Measured.Bottom - Measured.Top;
    TRect R = Area;
    R.Top = Area.Top + std::max(0, (Area.Bottom - Area.Top - Height) / 2);
    Target->DrawText(Text, R, Flags);
}

// ---- keys, mouse, focus ----

void TDBJPEGImage::KeyDown(Word& Key, TShiftState Shift)
{
    TDBControl<TCustomControl>::KeyDown(Key, Shift);
    const bool Ctrl = (Shift & ssCtrl) != 0;
    const bool ShiftKey = (Shift & ssShift) != 0;
    // Ctrl is tested before Shift, so Ctrl+Shift+Insert copies. Letters are compared as capitals
    // because these are virtual key codes, not typed characters.
    if ((Key == VK_INSERT && Ctrl) || (Key == 'C' && Ctrl))
        CopyToClipboard();
    else if ((Key == VK_INSERT && ShiftKey) || (Key == 'V' && Ctrl))
        PasteFromClipboard();
    else if ((Key == VK_DELETE && ShiftKey) || (Key == 'X' && Ctrl))
        CutToClipboard();
    else if (Key == VK_RETURN)
        LoadPicture();
    else if (Key == VK_ESCAPE)
        FDataLink.Reset();
    else
        return;
    Key = 0;
}

void TDBJPEGImage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && CanFocus())
        SetFocus();
    TDBControl<TCustomControl>::MouseDown(Button, Shift, X, Y);
}

void TDBJPEGImage::DoEnter()
{
    // The focus frame depends on the form's active control, so entering and leaving both need a
    // repaint.
    Invalidate();
    TDBControl<TCustomControl>::DoEnter();
}

void TDBJPEGImage::DoExit()
{
    Invalidate();
    TDBControl<TCustomControl>::DoExit();
}

void TDBJPEGImage::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // The double-click goes on to the inherited handler, whereas the clipboard messages end here.
    case WM_LBUTTONDBLCLK: LoadPicture(); break;
    case WM_CUT: CutToClipboard(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteFromClipboard(); return;
    default: break;
    }
    TDBControl<TCustomControl>::Dispatch(Message);
}

// Painting, text measuring and images on Qt: an HDC is a painter with the
// font, pen and brush the canvas last set; an HBITMAP is a QImage.
#include "QtWidgetSet.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

// Draws, measures and handles bitmaps with QPainter, QFontMetrics and QImage. Handles are plain
// casts of the objects' addresses, so whoever creates one gives it back through DeleteDC or
// DestroyBitmap. The Set calls only store font, colours, pen and brush in the context; the drawing
// calls put them on the painter at each use, since several contexts can share one painter. A
// context without a painter draws nothing but still measures, which needs only the stored font.
// New and loaded bitmaps are premultiplied 32-bit images, and the direct pixel access relies on
// that.
struct TDeviceContext {
    QPainter* Painter = nullptr; // nullptr: a measuring DC
    bool OwnsPainter = false;
    bool Restore = false; // an offset DC restores the painter it shares
    QFont Font;
    QColor TextColor = Qt::black;
    QPen Pen{Qt::black};
    QBrush Brush{Qt::white};
};

namespace {
// The lowest byte is red and the third is blue: 0x0080FF gives red 255, green 128, blue 0. Higher
// bits are dropped.
QColor ToQColor(TColor C)
{
    return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

TDeviceContext* D(HDC DC)
{
    return reinterpret_cast<TDeviceContext*>(DC);
}

QImage* I(HBITMAP B)
{
    return reinterpret_cast<QImage*>(B);
}

// Passes width and height, not the right and bottom edges, because QRect::right() is left + width
// - 1.
QRect ToQRect(const TRect& R)
{
    return QRect(R.Left, R.Top, R.Width(), R.Height());
}

// DT_CENTER wins when DT_RIGHT is set too, and left is the fallback.
int QtTextFlags(Cardinal Flags)
{
    int F = 0;
    if (Flags & DT_CENTER)
        F |= Qt::AlignHCenter;
    else if (Flags & DT_RIGHT)
        F |= Qt::AlignRight;
    else
        F |= Qt::AlignLeft;
    // Vertical placement counts only for a single line; DT_VCENTER without DT_SINGLELINE ends at
    // the top.
    if (Flags & DT_SINGLELINE) {
        F |= Qt::TextSingleLine;
        if (Flags & DT_VCENTER)
            F |= Qt::AlignVCenter;
        else if (Flags & DT_BOTTOM)
            F |= Qt::AlignBottom;
        else
            F |= Qt::AlignTop;
    } else
        F |= Qt::AlignTop;
    if (Flags & DT_WORDBREAK)
        F |= Qt::TextWordWrap;
    if (Flags & DT_EXPANDTABS)
        F |= Qt::TextExpandTabs;
    // With DT_NOPREFIX neither mnemonic flag is set, so an ampersand is drawn as it stands and
    // DT_HIDEPREFIX has no effect.
    if (!(Flags & DT_NOPREFIX))
        F |= (Flags & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    return F;
}

// Owns says whether DeleteDC ends and deletes the painter. The context starts with the struct's
// defaults, not with the settings of another context on the same painter.
HDC NewDC(QPainter* Painter, bool Owns)
{
    auto* DC = new TDeviceContext;
    DC->Painter = Painter;
    DC->OwnsPainter = Owns;
    if (Painter != nullptr)
        Painter->setRenderHint(QPainter::TextAntialiasing);
    return reinterpret_cast<HDC>(DC);
}
} // namespace

HDC QtCreateWidgetDC(HWND Widget)
{
    return NewDC(new QPainter(reinterpret_cast<QWidget*>(Widget)), true);
}

// Wraps a painter that stays with its caller, as the list view does around a custom-draw
// notification; DeleteDC then frees only the context.
HDC QtCreatePainterDC(QPainter* Painter)
{
    return NewDC(Painter, false);
}

// Reads back what SetFont stored, as SetFont does not touch the painter.
QFont QtDCFont(HDC DC)
{
    return D(DC)->Font;
}

// Delete the DC before its bitmap, because the painter works on the QImage until it is ended.
HDC TQtWidgetSet::CreateBitmapDC(HBITMAP Bitmap)
{
    return NewDC(new QPainter(I(Bitmap)), true);
}

HDC TQtWidgetSet::CreateMeasureDC()
{
    return NewDC(nullptr, false);
}

// Shares the painter of DC and moves its origin, so until the new DC is deleted, drawing through
// the old one is moved as well. Painter states form a stack: nested offset DCs have to be deleted
// in the reverse order of their creation. From a measuring DC comes another measuring DC.
HDC TQtWidgetSet::CreateOffsetDC(HDC DC, TPoint Origin, TSize Size)
{
    QPainter* P = D(DC)->Painter;
    HDC Result = NewDC(P, false);
    if (P != nullptr) {
        P->save();
        P->translate(Origin.X, Origin.Y);
        // Set after the translation, so the rectangle is in the new coordinates: Origin (10, 20)
        // with a size of 50 by 30 covers x 10 to 59 of the old ones. Intersecting keeps an outer
        // clip in force.
        P->setClipRect(0, 0, Size.cx, Size.cy, Qt::IntersectClip);
        D(Result)->Restore = true;
    }
    return Result;
}

void TQtWidgetSet::DeleteDC(HDC DC)
{
    TDeviceContext* C = D(DC);
    if (C == nullptr)
        return;
    // Undoes the save of CreateOffsetDC, which sets Restore only when there is a painter, so no
    // null check is needed.
    if (C->Restore)
        C->Painter->restore();
    if (C->OwnsPainter) {
        C->Painter->end();
        delete C->Painter;
    }
    delete C;
}

void TQtWidgetSet::SetFont(HDC DC, const TFontData& Font)
{
    QFont F(Q(Font.Name));
    // Points to pixels at 96 per inch: size 9 gives 12, size 8 gives 10.67 and is rounded to 11.
    // Qt refuses a pixel size of 0 or less, hence the lower bound.
    F.setPixelSize(std::max(1, static_cast<int>(std::lround(Font.Size * 96 / 72.0))));
    F.setBold(Font.Bold);
    F.setItalic(Font.Italic);
    F.setUnderline(Font.Underline);
    F.setStrikeOut(Font.StrikeOut);
    D(DC)->Font = F;
    D(DC)->TextColor = ToQColor(Font.Color);
}

void TQtWidgetSet::SetPen(HDC DC, TColor Color, int Width, TPenKind Kind)
{
    QPen Pen(ToQColor(Color));
    Pen.setWidth(Width);
    switch (Kind) {
    case TPenKind::Dash: Pen.setStyle(Qt::DashLine); break;
    case TPenKind::Dot: Pen.setStyle(Qt::DotLine); break;
    case TPenKind::Clear: Pen.setStyle(Qt::NoPen); break;
    default: break;
    }
    D(DC)->Pen = Pen;
}

void TQtWidgetSet::SetBrush(HDC DC, TColor Color, TBrushKind Kind)
{
    // FillRect and an opaque TextOut test for NoBrush to leave the background alone.
    D(DC)->Brush = Kind == TBrushKind::Clear ? QBrush(Qt::NoBrush) : QBrush(ToQColor(Color));
}

void TQtWidgetSet::FillRect(HDC DC, const TRect& R)
{
    TDeviceContext* C = D(DC);
    if (C->Painter != nullptr && C->Brush.style() != Qt::NoBrush)
        C->Painter->fillRect(ToQRect(R), C->Brush);
}

void TQtWidgetSet::Rectangle(HDC DC, const TRect& R)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr)
        return;
    C->Painter->setPen(C->Pen);
    C->Painter->setBrush(C->Brush);
    // Qt's outline reaches one pixel past the given width, hence the - 1: with a one-pixel pen a
    // rectangle 10 wide at 0 covers pixels 0 to 9.
    C->Painter->drawRect(R.Left, R.Top, R.Width() - 1, R.Height() - 1);
}

void TQtWidgetSet::Line(HDC DC, TPoint From, TPoint To)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr)
        return;
    C->Painter->setPen(C->Pen);
    C->Painter->drawLine(From.X, From.Y, To.X, To.Y);
}

void TQtWidgetSet::Ellipse(HDC DC, const TRect& R)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr)
        return;
    // Saved and restored so that antialiasing ends with this shape and does not soften later lines
    // and rectangles on the same painter.
    C->Painter->save();
    C->Painter->setRenderHint(QPainter::Antialiasing);
    C->Painter->setPen(C->Pen);
    C->Painter->setBrush(C->Brush);
    C->Painter->drawEllipse(R.Left, R.Top, R.Width() - 1, R.Height() - 1);
    C->Painter->restore();
}

void TQtWidgetSet::RoundRect(HDC DC, const TRect& R, int CornerWidth, int CornerHeight)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr)
        return;
    C->Painter->save();
    C->Painter->setRenderHint(QPainter::Antialiasing);
    C->Painter->setPen(C->Pen);
    C->Painter->setBrush(C->Brush);
    // Qt takes radii where the corner sizes are diameters, so they are halved as doubles: a
    // CornerWidth of 5 gives 2.5, not 2.
    C->Painter->drawRoundedRect(QRectF(R.Left, R.Top, R.Width() - 1, R.Height() - 1), CornerWidth / 2.0,
                                CornerHeight / 2.0);
    C->Painter->restore();
}

void TQtWidgetSet::DrawBitmap(HDC DC, const TRect& Dest, HBITMAP Bitmap, const TRect& Source, bool Grayed)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr || Bitmap == nullptr)
        return;
    // A copy, so greying leaves the bitmap itself unchanged.
    QImage Part = I(Bitmap)->copy(ToQRect(Source));
    if (Grayed) {
        // Grey by lightness and half see-through, so that a disabled picture
        // differs plainly from the enabled one also when that is grey.
        for (int Y = 0; Y < Part.height(); ++Y)
            for (int X = 0; X < Part.width(); ++X) {
                const QColor P = Part.pixelColor(X, Y);
                // Lifts the grey into the upper half: black becomes 128, white 128 + 127 = 255. An
                // alpha of 255 becomes 127.
                const int Grey = 128 + qGray(P.rgb()) / 2;
                Part.setPixelColor(X, Y, QColor(Grey, Grey, Grey, P.alpha() / 2));
            }
    }
    C->Painter->save();
    C->Painter->setRenderHint(QPainter::SmoothPixmapTransform);
    C->Painter->drawImage(ToQRect(Dest), Part);
    C->Painter->restore();
}

void TQtWidgetSet::TextOut(HDC DC, int X, int Y, WideStringView Text, const TRect* Clip, bool Opaque)
{
    TDeviceContext* C = D(DC);
    if (C->Painter == nullptr)
        return;
    QPainter& P = *C->Painter;
    P.save();
    // Without Clip there is no area to fill, so Opaque then has no effect.
    if (Clip != nullptr) {
        if (Opaque && C->Brush.style() != Qt::NoBrush)
            P.fillRect(ToQRect(*Clip), C->Brush);
        P.setClipRect(ToQRect(*Clip), Qt::IntersectClip);
    }
    P.setFont(C->Font);
    P.setPen(C->TextColor);
    // Y is the top of the line but Qt draws at the baseline, so the ascent is added: top 10 with
    // an ascent of 12 draws at 22.
    P.drawText(QPoint(X, Y + QFontMetrics(C->Font).ascent()), Q(Text));
    P.restore();
}

// With DT_CALCRECT only R is changed and nothing is drawn; otherwise the text is drawn into R.
// Both ways return the text's height, which comes from the stored font when there is no painter.
int TQtWidgetSet::DrawText(HDC DC, WideStringView Text, TRect& R, Cardinal Flags)
{
    TDeviceContext* C = D(DC);
    const QFontMetrics Metrics(C->Font);
    const int QtFlags = QtTextFlags(Flags);
    const QString S = Q(Text);
    if (Flags & DT_CALCRECT) {
        // Only word wrapping is bound by the rectangle's width. Without it, or when that width is
        // not positive, 1 << 20 serves as no limit.
        const int Width = (Flags & DT_WORDBREAK) && R.Width() > 0 ? R.Width() : 1 << 20;
        const QRect Measured = Metrics.boundingRect(QRect(R.Left, R.Top, Width, 1 << 20), QtFlags, S);
        R.Right = R.Left + Measured.width();
        // An empty text still takes the height of one line.
        R.Bottom = R.Top + (S.isEmpty() ? Metrics.height() : Measured.height());
        return R.Height();
    }
    QRect Used;
    if (C->Painter != nullptr) {
        QPainter& P = *C->Painter;
        P.save();
        P.setFont(C->Font);
        P.setPen(C->TextColor);
        if (!(Flags & DT_NOCLIP))
            P.setClipRect(ToQRect(R), Qt::IntersectClip);
        P.drawText(ToQRect(R), QtFlags, S, &Used);
        P.restore();
    } else
        Used = Metrics.boundingRect(ToQRect(R), QtFlags, S);
    return Used.height();
}

// The height is the font's line height whatever the text, so an empty text has width 0 and full
// height.
TSize TQtWidgetSet::TextExtent(HDC DC, WideStringView Text)
{
    const QFontMetrics Metrics(D(DC)->Font);
    return {Metrics.horizontalAdvance(Q(Text)), Metrics.height()};
}

HBITMAP TQtWidgetSet::CreateBitmap(int Width, int Height)
{
    auto* Image = new QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it has to be filled; this white is opaque.
    Image->fill(Qt::white);
    return reinterpret_cast<HBITMAP>(Image);
}

void TQtWidgetSet::DestroyBitmap(HBITMAP Bitmap)
{
    delete I(Bitmap);
}

TSize TQtWidgetSet::GetBitmapSize(HBITMAP Bitmap)
{
    return {I(Bitmap)->width(), I(Bitmap)->height()};
}

// 0x1FFFFFFF is the answer for a point outside the image and for a fully transparent pixel.
// Otherwise red goes into the lowest byte, the reverse of ToQColor.
TColor TQtWidgetSet::GetPixel(HBITMAP Bitmap, int X, int Y)
{
    const QImage* Image = I(Bitmap);
    if (!Image->valid(X, Y))
        return 0x1FFFFFFF;
    const QRgb P = Image->pixel(X, Y);
    if (qAlpha(P) == 0)
        return 0x1FFFFFFF;
    return static_cast<TColor>(qRed(P) | (qGreen(P) << 8) | (qBlue(P) << 16));
}

bool TQtWidgetSet::SaveBitmap(HBITMAP Bitmap, const WideString& FileName)
{
    return I(Bitmap)->save(Q(FileName), "PNG");
}

std::vector<Byte> TQtWidgetSet::SaveBitmapToData(HBITMAP Bitmap)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    I(Bitmap)->save(&Buffer, "PNG");
    return std::vector<Byte>(Bytes.begin(), Bytes.end());
}

HBITMAP TQtWidgetSet::LoadBitmap(const WideString& FileName)
{
    QImage Loaded(Q(FileName));
    if (Loaded.isNull())
        return nullptr;
    return reinterpret_cast<HBITMAP>(new QImage(Loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

HBITMAP TQtWidgetSet::LoadBitmapFromData(const Byte* Data, std::size_t Size)
{
    QImage Loaded;
    if (!Loaded.loadFromData(Data, static_cast<int>(Size)))
        return nullptr;
    return reinterpret_cast<HBITMAP>(new QImage(Loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

HBITMAP TQtWidgetSet::CreateBitmapFromRGB(int Width, int Height, const Byte* Rgb)
{
    // View only borrows Rgb; the conversion makes pixels of its own, so Rgb need not outlive the
    // call. The explicit row length says that rows are packed: a width of 5 gives 15 bytes, where
    // Qt would otherwise assume 16.
    const QImage View(Rgb, Width, Height, Width * 3, QImage::Format_RGB888);
    return reinterpret_cast<HBITMAP>(new QImage(View.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

HBITMAP TQtWidgetSet::CopyBitmap(HBITMAP Bitmap)
{
    // QImage shares its pixels until one side writes. scanLine detaches, so making a colour
    // transparent in the copy leaves the original as it was.
    return reinterpret_cast<HBITMAP>(new QImage(*I(Bitmap)));
}

// Needs 32-bit pixels, as each row is read as QRgb. Only opaque pixels are compared: at alpha 255
// the premultiplied value equals the plain colour, so the match is exact.
void TQtWidgetSet::MakeColorTransparent(HBITMAP Bitmap, TColor Color)
{
    QImage* Image = I(Bitmap);
    const QRgb Key = ToQColor(Color).rgb() & 0xFFFFFF;
    for (int Y = 0; Y < Image->height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Image->scanLine(Y));
        for (int X = 0; X < Image->width(); ++X)
            if (qAlpha(Line[X]) == 255 && (Line[X] & 0xFFFFFF) == Key)
                Line[X] = 0;
    }
}

std::vector<WideString> TQtWidgetSet::GetFontFamilies()
{
    std::vector<WideString> Result;
    for (const QString& Family : QFontDatabase::families())
        Result.emplace_back(reinterpret_cast<const WideChar*>(Family.utf16()), static_cast<std::size_t>(Family.size()));
    return Result;
}

WideString TQtWidgetSet::GetDefaultFontName()
{
    const QString Family = QGuiApplication::font().family();
    return WideString(reinterpret_cast<const WideChar*>(Family.utf16()), static_cast<std::size_t>(Family.size()));
}

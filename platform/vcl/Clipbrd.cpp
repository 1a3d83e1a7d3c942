/*
 * Passes text to and from the widget set's clipboard, and images through a pair of replaceable
 * functions. Until those are set, reading an image answers false and writing one does nothing.
 */
#include "Clipbrd.h"

#include "Graphics.h"
#include "WidgetSet.h"

namespace {

TClipboardImageAccess& ImageAccess()
{
    static TClipboardImageAccess Access;
    return Access;
}

} // namespace

void SetClipboardImageAccess(TClipboardImageAccess Access)
{
    ImageAccess() = std::move(Access);
}

void TClipboard::Close()
{
    // A surplus Close is ignored, so the count never falls below zero.
    if (FOpenCount > 0)
        --FOpenCount;
}

void TClipboard::Clear()
{
    WidgetSet().ClearClipboard();
}

bool TClipboard::HasFormat(Word Format) const
{
    // The only test for an image is to fetch it, so this costs as much as reading it.
    if (Format == CF_BITMAP) {
        TBitmap Probe;
        return GetAsBitmap(Probe);
    }
    if (Format != CF_TEXT && Format != CF_UNICODETEXT)
        return false;
    return WidgetSet().GetClipboardText().has_value();
}

WideString TClipboard::AsText() const
{
    return WidgetSet().GetClipboardText().value_or(WideString());
}

void TClipboard::SetAsText(const WideString& Value)
{
    Open();
    try {
        WidgetSet().SetClipboardText(Value);
    } catch (...) {
        // Close must run on failure too, or the open count would stay raised.
        Close();
        throw;
    }
    Close();
}

bool TClipboard::GetAsBitmap(TBitmap& Bitmap) const
{
    if (!ImageAccess().Get)
        return false;
    HBITMAP Image = ImageAccess().Get();
    if (Image == nullptr)
        return false;
    Bitmap.SetHandle(Image);
    return true;
}

void TClipboard::SetAsBitmap(const TBitmap& Bitmap)
{
    if (ImageAccess().Set && !Bitmap.Empty()) {
        // Drawing still pending on the canvas must reach the bitmap before its handle is passed
        // on.
        Bitmap.FlushCanvas();
        ImageAccess().Set(Bitmap.Handle());
    }
}

TClipboard* Clipboard()
{
    static TClipboard Instance;
    return &Instance;
}

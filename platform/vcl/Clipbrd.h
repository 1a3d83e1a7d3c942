// The clipboard: text as UTF-16 and pictures, through the widget set's
// clipboard. Text on the clipboard is offered in both text formats (CF_TEXT
// and CF_UNICODETEXT), as the platform converts between them on request.
#pragma once

#include "Persistent.h"

#include <functional>

class TBitmap;
struct TBitmapHandle;

inline constexpr Word CF_TEXT = 1;
inline constexpr Word CF_BITMAP = 2;
inline constexpr Word CF_UNICODETEXT = 13;

// How the clipboard reaches the widget set's picture on the clipboard: Get
// answers a copy the caller owns (nullptr: none), Set copies the picture
// given. The widget set installs it when it starts; without one the
// clipboard holds no pictures.
struct TClipboardImageAccess {
    std::function<TBitmapHandle*()> Get;
    std::function<void(TBitmapHandle*)> Set;
};
void SetClipboardImageAccess(TClipboardImageAccess Access);

class TClipboard : public TPersistent {
public:
    // Open and Close nest; writes between them form one change.
    void Open() { ++FOpenCount; }
    void Close();
    void Clear();
    bool HasFormat(Word Format) const;
    WideString AsText() const;
    void SetAsText(const WideString& Value);
    // The picture on the clipboard into Bitmap; false (Bitmap untouched)
    // when there is none.
    bool GetAsBitmap(TBitmap& Bitmap) const;
    void SetAsBitmap(const TBitmap& Bitmap);

private:
    int FOpenCount = 0;
};

// The program's one clipboard object.
TClipboard* Clipboard();

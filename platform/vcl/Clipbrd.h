// The clipboard: text as UTF-16, through the widget set's clipboard. Text
// on the clipboard is offered in both text formats (CF_TEXT and
// CF_UNICODETEXT), as the platform converts between them on request.
#pragma once

#include "Persistent.h"

inline constexpr Word CF_TEXT = 1;
inline constexpr Word CF_UNICODETEXT = 13;

class TClipboard : public TPersistent {
public:
    // Open and Close nest; writes between them form one change.
    void Open() { ++FOpenCount; }
    void Close();
    void Clear();
    bool HasFormat(Word Format) const;
    WideString AsText() const;
    void SetAsText(const WideString& Value);

private:
    int FOpenCount = 0;
};

// The program's one clipboard object.
TClipboard* Clipboard();

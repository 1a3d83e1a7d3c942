// The clipboard's wide text.
#pragma once

#include "Clipbrd.h"

class TOrvClipboard : public TObject {
public:
    // Puts Text on the clipboard in both text formats (CF_TEXT and
    // CF_UNICODETEXT), as one change.
    void SetAsWideText(const WideString& Text);
};

// The program's one TOrvClipboard, made on first use.
TOrvClipboard* OrvClipboard();

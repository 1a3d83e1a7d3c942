// The clipboard's wide text.
#pragma once

#include "Clipbrd.h"

class TOrvClipboard : public TObject {
public:
    // Puts Text on the clipboard in both text formats (CF_TEXT and
    // CF_UNICODETEXT), as one change.
    void SetAsWideText(const WideString& Text);
    // The clipboard's text. The platform keeps one text and converts it for
    // each format on request, so the Unicode text is the ANSI text too.
    WideString GetAsWideText();
};

// The program's one TOrvClipboard, made on first use.
TOrvClipboard* OrvClipboard();

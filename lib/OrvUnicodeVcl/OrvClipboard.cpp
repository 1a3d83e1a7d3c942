/*
 * Writes and reads the clipboard's text through the class library's clipboard object.
 */
#include "OrvClipboard.h"

void TOrvClipboard::SetAsWideText(const WideString& Text)
{
    TClipboard* Clip = Clipboard();
    Clip->Open();
    try {
        Clip->SetAsText(Text);
    } catch (...) {
        // Balances Open before the exception travels on.
        Clip->Close();
        throw;
    }
    Clip->Close();
}

WideString TOrvClipboard::GetAsWideText()
{
    return Clipboard()->AsText();
}

TOrvClipboard* OrvClipboard()
{
    static TOrvClipboard Instance;
    return &Instance;
}

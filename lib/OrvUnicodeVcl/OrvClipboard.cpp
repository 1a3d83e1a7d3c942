#include "OrvClipboard.h"

void TOrvClipboard::SetAsWideText(const WideString& Text)
{
    TClipboard* Clip = Clipboard();
    Clip->Open();
    try {
        Clip->SetAsText(Text);
    } catch (...) {
        Clip->Close();
        throw;
    }
    Clip->Close();
}

TOrvClipboard* OrvClipboard()
{
    static TOrvClipboard Instance;
    return &Instance;
}

#include "Clipbrd.h"

#include "WidgetSet.h"

void TClipboard::Close()
{
    if (FOpenCount > 0)
        --FOpenCount;
}

void TClipboard::Clear()
{
    WidgetSet().ClearClipboard();
}

bool TClipboard::HasFormat(Word Format) const
{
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
        Close();
        throw;
    }
    Close();
}

TClipboard* Clipboard()
{
    static TClipboard Instance;
    return &Instance;
}

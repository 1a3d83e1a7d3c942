/*
 * Two function-local statics hold the installed handler and the widget set's dialog, each created
 * on first use, so start-up order does not matter. A non-empty handler has the last word, even
 * when it answers false.
 */
#include "FontDialogs.h"

#include <utility>

namespace {

TFontDialogHandler& Installed()
{
    static TFontDialogHandler Handler;
    return Handler;
}

TFontDialogHandler& WidgetSetDialog()
{
    static TFontDialogHandler Dialog;
    return Dialog;
}

} // namespace

bool ExecuteFontDialog(TFont& Font)
{
    if (Installed())
        return Installed()(Font);
    return WidgetSetDialog() && WidgetSetDialog()(Font);
}

TFontDialogHandler SetFontDialogHandler(TFontDialogHandler Handler)
{
    return std::exchange(Installed(), std::move(Handler));
}

void SetWidgetSetFontDialog(TFontDialogHandler Dialog)
{
    WidgetSetDialog() = std::move(Dialog);
}

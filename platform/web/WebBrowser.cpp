/*
 * Keeps one process-wide factory and makes views through it, falling back to the web engine while
 * none is set.
 */
#include "WebBrowser.h"

namespace {

TWebBrowserFactory& InstalledFactory()
{
    static TWebBrowserFactory Factory;
    return Factory;
}

} // namespace

std::unique_ptr<TWebBrowserView> CreateWebBrowserView(HWND Parent)
{
    if (InstalledFactory())
        return InstalledFactory()(Parent);
    return CreateEngineWebBrowserView(Parent);
}

TWebBrowserFactory SetWebBrowserFactory(TWebBrowserFactory Factory)
{
    // Taken out before the slot is overwritten, so the caller can restore it.
    TWebBrowserFactory previous = std::move(InstalledFactory());
    InstalledFactory() = std::move(Factory);
    return previous;
}

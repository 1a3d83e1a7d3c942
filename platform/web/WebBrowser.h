// A web page shown inside a window: the organisation's banner and portal
// pages, and the signing tool's page about digital IDs.
//
// The view is a child of a window handle and is made by the installed
// factory: the web engine by default, a recording browser in tests.
//
// Invariants:
//  - A navigation the page itself starts (a link, a script) is first offered
//    to OnBeforeNavigate; false cancels it, and the view keeps its page.
//  - Extra request headers and a POST body go only with the request that
//    Navigate makes, never with the page's later requests.
#pragma once

#include "SysTypes.h"
#include "WidgetSet.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct TWebPageRequest {
    WideString Url;
    // "Name", "value" pairs added to the request.
    std::vector<std::pair<std::string, std::string>> Headers;
    // Sent as a form POST when not empty.
    std::string PostBody;
};

class TWebBrowserView {
public:
    virtual ~TWebBrowserView() = default;
    virtual void Navigate(const TWebPageRequest& Request) = 0;
    // In the parent's client coordinates.
    virtual void SetBounds(int X, int Y, int Width, int Height) = 0;
    virtual void SetVisible(bool Visible) = 0;
    // The loaded page's body without margins and scroll bars; a page without
    // a body is left as it is.
    virtual void RemoveMarginsAndScrollBar() = 0;

    // Asked before the page goes to another address; false cancels.
    std::function<bool(const WideString& Url)> OnBeforeNavigate;
    // After a page finished loading (Ok false when it failed).
    std::function<void(bool Ok)> OnLoadFinished;
};

using TWebBrowserFactory = std::function<std::unique_ptr<TWebBrowserView>(HWND Parent)>;

// A view made by the installed factory.
std::unique_ptr<TWebBrowserView> CreateWebBrowserView(HWND Parent);
// Installs Factory (nullptr: the web engine again); returns the previous one.
TWebBrowserFactory SetWebBrowserFactory(TWebBrowserFactory Factory);
// The web engine's view.
std::unique_ptr<TWebBrowserView> CreateEngineWebBrowserView(HWND Parent);

// A browser for tests: keeps every request and load, shows nothing.
class TRecordingWebBrowser : public TWebBrowserView {
public:
    void Navigate(const TWebPageRequest& Request) override { Requests.push_back(Request); }
    void SetBounds(int X, int Y, int Width, int Height) override { Bounds = {X, Y, Width, Height}; }
    void SetVisible(bool Value) override { Visible = Value; }
    void RemoveMarginsAndScrollBar() override { ++MarginRemovals; }

    std::vector<TWebPageRequest> Requests;
    std::vector<int> Bounds;
    bool Visible = true;
    int MarginRemovals = 0;
};

// The organisation's banner and portal page inside a window: it fills its
// space without margins or scroll bar, keeps to its own page (a link opens
// in the desktop's browser), and can send Basic credentials or a POST body
// with its page request. Nothing is fetched while internet use is off.
//
// Invariants:
//  - OwnUrl is "about:blank" when no page was asked for.
//  - A navigation the page starts to an address other than OwnUrl (letter
//    case ignored) never happens in the banner.
#pragma once

#include "Controls.h"
#include "SysTypes.h"

#include <memory>
#include <string>

class TWebBrowserView;

class TOrvBannerAdBrowser : public TCustomControl {
public:
    explicit TOrvBannerAdBrowser(TComponent* AOwner);
    ~TOrvBannerAdBrowser() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The engine's view once a page was shown; nullptr before.
    TWebBrowserView* View() const { return FView.get(); }
    // Shows Url (blank for an empty one) and remembers it as the own page;
    // with an account, the request carries its Basic credentials; a body
    // goes as a form POST.
    void NavigateBanner(const WideString& Url, const WideString& Account, const WideString& Password,
                        const std::string& PostBody = {});
    const WideString& OwnUrl() const { return FOwnUrl; }

    bool RemoveMarginsAndScrollBar() const { return FRemoveMarginsAndScrollBar; }
    void SetRemoveMarginsAndScrollBar(bool Value) { FRemoveMarginsAndScrollBar = Value; }

    TNotifyEvent OnDownloadComplete;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void Resize() override;

private:
    void MakeView();
    void ShowPending();

    std::unique_ptr<TWebBrowserView> FView;
    WideString FOwnUrl = u"about:blank";
    WideString FAccount;
    WideString FPassword;
    std::string FPostBody;
    bool FRemoveMarginsAndScrollBar = true;
};

// "Authorization" and "Basic " with the Base64 form of "User:Password" in
// the system code page.
std::string BasicAuthorizationValue(const WideString& User, const WideString& Password);

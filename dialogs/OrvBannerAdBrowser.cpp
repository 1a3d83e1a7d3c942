/*
 * Shows one page at a time in an engine view that is made late and may be made again.
 * NavigateBanner stores the request, and ShowPending turns it into a navigation: at once when the
 * window exists, otherwise when CreateWnd runs. Because the request stays stored, a recreated
 * window asks for its page again, POST body included.
 */
#include "OrvBannerAdBrowser.h"

#include "Base64.h"
#include "OrvQVInet.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "WebBrowser.h"
#include "CodePages.h"

TOrvBannerAdBrowser::TOrvBannerAdBrowser(TComponent* AOwner) : TCustomControl(AOwner) {}

TOrvBannerAdBrowser::~TOrvBannerAdBrowser() = default;

const TClassInfo& TOrvBannerAdBrowser::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvBannerAdBrowser>(u"TOrvBannerAdBrowser", &TCustomControl::StaticClassInfo()).Build();
    return Info;
}

void TOrvBannerAdBrowser::CreateWnd()
{
    TCustomControl::CreateWnd();
    ShowPending();
}

// The engine starts with the first page to show: a blank banner costs
// nothing.
void TOrvBannerAdBrowser::MakeView()
{
    FView = CreateWebBrowserView(Handle());
    FView->OnBeforeNavigate = [this](const WideString& Url) {
        // The page's own load is told from a link by address alone, so FOwnUrl has to be set
        // before Navigate is called.
        if (WideSameText(Url, FOwnUrl))
            return true;
        OpenURL(Url);
        return false;
    };
    FView->OnLoadFinished = [this](bool) {
        if (OnDownloadComplete)
            OnDownloadComplete(this);
        if (FRemoveMarginsAndScrollBar && FView)
            FView->RemoveMarginsAndScrollBar();
    };
    // Earlier Resize calls found no view, so the new one gets its bounds here.
    Resize();
}

void TOrvBannerAdBrowser::DestroyWnd()
{
    // The view was made on this window's handle, so it goes before the window does.
    FView.reset();
    TCustomControl::DestroyWnd();
}

void TOrvBannerAdBrowser::Resize()
{
    TCustomControl::Resize();
    if (FView)
        FView->SetBounds(0, 0, ClientWidth(), ClientHeight());
}

void TOrvBannerAdBrowser::NavigateBanner(const WideString& Url, const WideString& Account, const WideString& Password,
                                         const std::string& PostBody)
{
    FOwnUrl = Url.empty() ? WideString(u"about:blank") : Url;
    FAccount = Account;
    FPassword = Password;
    FPostBody = PostBody;
    if (HandleAllocated())
        ShowPending();
}

void TOrvBannerAdBrowser::ShowPending()
{
    TWebPageRequest request;
    request.Url = FOwnUrl;
    if (FOwnUrl != u"about:blank" && !InternetUseAllowed())
        request.Url = u"about:blank";
    if (request.Url != u"about:blank") {
        if (!FAccount.empty())
            request.Headers.emplace_back("Authorization", BasicAuthorizationValue(FAccount, FPassword));
        request.PostBody = FPostBody;
    } else if (!FView) {
        // An existing view does not stop here: it is navigated to the blank page, which takes the
        // former page away.
        return;
    }
    if (!FView)
        MakeView();
    FView->Navigate(request);
}

std::string BasicAuthorizationValue(const WideString& User, const WideString& Password)
{
    const AnsiString pair = WideToSystemBytes(User + u":" + Password);
    const WideString encoded = Base64EncodeBytes(TCryptBytes(pair.begin(), pair.end()));
    std::string value = "Basic ";
    // A line break inside the Base64 text would split the header, so breaks are dropped; "jdoe"
    // and "pw" give "Basic amRvZTpwdw==".
    for (char16_t c : encoded)
        if (c != u'\r' && c != u'\n')
            value += static_cast<char>(c);
    return value;
}

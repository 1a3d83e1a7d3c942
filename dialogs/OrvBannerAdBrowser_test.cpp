/*
 * Checks the banner through recording views handed out by a replaced factory, so no real page is
 * loaded. The tests call NavigateBanner and read the requests, bounds and margin removals the view
 * kept, or call the view's callbacks themselves as an engine would. Internet use is switched
 * through a registry value.
 */
#include "OrvBannerAdBrowser.h"

#include "Forms.h"
#include "OrvQVInet.h"
#include "StandInOpener.h"
#include "TempRegistry.h"
#include "WebBrowser.h"

#include <gtest/gtest.h>

namespace {

// A banner on a form, its page recorded instead of shown.
class BannerAdBrowserTest : public ::testing::Test {
protected:
    BannerAdBrowserTest()
    {
        FPrevious = SetWebBrowserFactory([this](HWND) {
            auto view = std::make_unique<TRecordingWebBrowser>();
            // The banner owns the view; this raw pointer is good only until the banner drops it,
            // which happens when its window is destroyed.
            Views.push_back(view.get());
            return view;
        });
        Banner = new TOrvBannerAdBrowser(&Form);
        Banner->SetParent(&Form);
        Banner->SetBounds(0, 0, 468, 60);
        // Showing the form creates the banner's window, so the tests' NavigateBanner calls act at
        // once.
        Form.Show();
    }
    // The factory captures this fixture, so the former one is put back before the fixture goes.
    ~BannerAdBrowserTest() override { SetWebBrowserFactory(FPrevious); }
    void AllowInternet(bool Allowed)
    {
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", Allowed);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    }

    TTempRegistry FRegistry;
    TForm Form{nullptr};
    TOrvBannerAdBrowser* Banner;
    std::vector<TRecordingWebBrowser*> Views;
    TWebBrowserFactory FPrevious;
};

TEST_F(BannerAdBrowserTest, ABlankBannerStartsNoEngineAndRemembersAboutBlank)
{
    Banner->NavigateBanner({}, {}, {});
    EXPECT_EQ(Banner->OwnUrl(), u"about:blank");
    EXPECT_TRUE(Views.empty());
}

TEST_F(BannerAdBrowserTest, APageGoesWithItsCredentialsOnlyWhileInternetUseIsOn)
{
    AllowInternet(true);
    Banner->NavigateBanner(u"http://acme.example/portal", u"jdoe", u"pw", "Account=jdoe");
    ASSERT_EQ(Views.size(), 1u);
    ASSERT_EQ(Views[0]->Requests.size(), 1u);
    const TWebPageRequest& request = Views[0]->Requests[0];
    EXPECT_EQ(request.Url, u"http://acme.example/portal");
    ASSERT_EQ(request.Headers.size(), 1u);
    EXPECT_EQ(request.Headers[0].second, "Basic amRvZTpwdw==");
    EXPECT_EQ(request.PostBody, "Account=jdoe");
    EXPECT_EQ(Views[0]->Bounds, (std::vector<int>{0, 0, 468, 60}));

    AllowInternet(false);
    Banner->NavigateBanner(u"http://acme.example/banner", {}, {});
    // The view made for the first page is reused, so the second request lands in the same
    // recorder.
    ASSERT_EQ(Views[0]->Requests.size(), 2u);
    EXPECT_EQ(Views[0]->Requests[1].Url, u"about:blank");
    EXPECT_TRUE(Views[0]->Requests[1].Headers.empty());
    // OwnUrl keeps the address that was asked for, even though the view was sent to the blank
    // page.
    EXPECT_EQ(Banner->OwnUrl(), u"http://acme.example/banner");
}

TEST_F(BannerAdBrowserTest, ALinkOpensInTheDesktopsBrowserAndTheBannerKeepsItsPage)
{
    AllowInternet(true);
    TStandInOpener opener;
    Banner->NavigateBanner(u"http://acme.example/Banner", {}, {});
    ASSERT_EQ(Views.size(), 1u);
    // This address differs from the own page in letter case only, so it is let through.
    EXPECT_TRUE(Views[0]->OnBeforeNavigate(u"HTTP://ACME.EXAMPLE/banner"));
    EXPECT_FALSE(Views[0]->OnBeforeNavigate(u"http://acme.example/donate"));
    EXPECT_EQ(opener.Next(), "http://acme.example/donate");
    int completions = 0;
    Banner->OnDownloadComplete = [&](TObject*) { ++completions; };
    Views[0]->OnLoadFinished(true);
    EXPECT_EQ(completions, 1);
    // The margins go without being asked for, because the flag is on by default.
    EXPECT_EQ(Views[0]->MarginRemovals, 1);
}

} // namespace

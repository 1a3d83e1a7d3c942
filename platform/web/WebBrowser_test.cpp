#include "WebBrowser.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdlib>

// The web engine frees some of its own objects through a base class of
// another size. That is the engine's code, not ours: under the address
// sanitizer this test program does not count it as an error (the option has
// no effect in other builds).
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace {

TEST(WebBrowserFactoryTest, TheInstalledFactoryMakesTheViewsUntilItIsRemoved)
{
    TRecordingWebBrowser* made = nullptr;
    const TWebBrowserFactory previous = SetWebBrowserFactory([&](HWND) {
        auto view = std::make_unique<TRecordingWebBrowser>();
        made = view.get();
        return view;
    });
    std::unique_ptr<TWebBrowserView> view = CreateWebBrowserView(nullptr);
    ASSERT_EQ(view.get(), made);
    view->Navigate({u"http://example.invalid/", {{"Authorization", "Basic eA=="}}, ""});
    ASSERT_EQ(made->Requests.size(), 1u);
    EXPECT_EQ(made->Requests[0].Headers[0].second, "Basic eA==");
    SetWebBrowserFactory(previous);
}

// The real engine, offscreen: the sandbox of its helper processes cannot
// start under root in a container, and there is no GPU.
QApplication& EngineApplication()
{
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "web_tests";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Never destroyed: the engine's own globals outlive it and must find it.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

bool WaitFor(const std::function<bool()>& Done)
{
    QElapsedTimer timer;
    timer.start();
    while (!Done() && timer.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return Done();
}

TEST(EngineWebBrowserTest, APostedPageLoadsWithItsHeadersAndALinkIsAskedAbout)
{
    EngineApplication();
    TLoopbackHttpServer server([](const TLoopbackRequest& Request) {
        TLoopbackResponse response;
        response.Headers = {{"Content-Type", "text/html"}};
        response.Body = Request.Target == "/banner"
                            ? "<html><body><a id=a href=\"/elsewhere\">x</a>"
                              "<script>window.onload = function () {"
                              " setTimeout(function () { document.getElementById('a').click(); }, 100); };"
                              "</script></body></html>"
                            : "<html><body>elsewhere</body></html>";
        return response;
    });
    QWidget parent;
    parent.resize(470, 120);
    parent.show();
    std::unique_ptr<TWebBrowserView> view = CreateEngineWebBrowserView(reinterpret_cast<HWND>(&parent));
    view->SetBounds(0, 0, 470, 120);
    int loads = 0;
    std::vector<WideString> asked;
    view->OnLoadFinished = [&](bool Ok) { loads += Ok ? 1 : 0; };
    view->OnBeforeNavigate = [&](const WideString& Url) {
        asked.push_back(Url);
        return false;
    };
    const std::string url = server.Url("/banner");
    view->Navigate({WideString(url.begin(), url.end()), {{"Authorization", "Basic amRvZTpwdw=="}}, "a=1&b=2"});
    ASSERT_TRUE(WaitFor([&] { return loads == 1 && !asked.empty(); }))
        << loads << " loads, " << asked.size() << " asked, " << server.Requests().size() << " requests";
    view->RemoveMarginsAndScrollBar();

    const std::vector<TLoopbackRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Body, "a=1&b=2");
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic amRvZTpwdw==");
    // The link was offered to the owner, refused, and never fetched.
    const std::string elsewhere = server.Url("/elsewhere");
    EXPECT_EQ(asked[0], WideString(elsewhere.begin(), elsewhere.end()));
    for (const TLoopbackRequest& request : server.Requests())
        EXPECT_NE(request.Target, "/elsewhere");
}

} // namespace

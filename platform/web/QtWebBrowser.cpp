// The web engine's view: a QWebEngineView child of the window handle (an
// HWND is the window's QWidget), whose page asks the owner before it leaves
// for another address.
#include "WebBrowser.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace {

// The length is passed along, so the text needs no terminator and keeps embedded zeros.
QString ToQString(const WideString& Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size()));
}

WideString FromQString(const QString& Text)
{
    return WideString(reinterpret_cast<const char16_t*>(Text.utf16()), static_cast<std::size_t>(Text.size()));
}

// Turns the engine's navigation callback into the owner's OnBeforeNavigate question.
class TAskingPage : public QWebEnginePage {
public:
    // Parent owns the page as a Qt child, while Owner is only referenced and must stay alive as
    // long as the page does.
    TAskingPage(QObject* Parent, TWebBrowserView& Owner) : QWebEnginePage(Parent), FOwner(Owner) {}

protected:
    // The owner's own loads (and their redirects and reloads) and the
    // page's frames go ahead; what the page starts is asked about.
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool IsMainFrame) override
    {
        // A link clicked in the main frame is none of these types and goes on to the question
        // below. A redirect passes whoever began the navigation, so a link the owner has allowed
        // is not asked about again when its server redirects.
        if (!IsMainFrame || Type == NavigationTypeTyped || Type == NavigationTypeRedirect ||
            Type == NavigationTypeReload)
            return true;
        // With no handler set, the navigation is allowed.
        return !FOwner.OnBeforeNavigate || FOwner.OnBeforeNavigate(FromQString(Url.toString()));
    }

private:
    TWebBrowserView& FOwner;
};

class TEngineWebBrowserView : public TWebBrowserView {
public:
    // The view is made first because the page needs it as its parent. The lambda keeps a bare
    // this, which holds because the connection ends with FView and the destructor deletes FView.
    explicit TEngineWebBrowserView(HWND Parent)
    {
        FView = new QWebEngineView(reinterpret_cast<QWidget*>(Parent));
        FPage = new TAskingPage(FView, *this);
        FView->setPage(FPage);
        QObject::connect(FView, &QWebEngineView::loadFinished, [this](bool Ok) {
            if (OnLoadFinished)
                OnLoadFinished(Ok);
        });
        FView->show();
    }
    // Takes FPage along, as its child. This object has to go before the parent window's widget,
    // which would otherwise delete FView itself.
    ~TEngineWebBrowserView() override { delete FView; }

    // Builds a fresh request on each call, so headers and body from an earlier call cannot carry
    // over.
    void Navigate(const TWebPageRequest& Request) override
    {
        QWebEngineHttpRequest request(QUrl(ToQString(Request.Url)));
        for (const auto& [name, value] : Request.Headers)
            request.setHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        // An empty body leaves the request a GET; "a=1&b=2" makes it a POST with those bytes as
        // they stand, so the caller must have form-encoded them.
        if (!Request.PostBody.empty()) {
            request.setMethod(QWebEngineHttpRequest::Post);
            // Set after the caller's headers, so for a POST this value replaces a Content-Type
            // given there.
            request.setHeader("Content-Type", "application/x-www-form-urlencoded");
            request.setPostData(QByteArray::fromStdString(Request.PostBody));
        }
        FView->load(request);
    }
    void SetBounds(int X, int Y, int Width, int Height) override { FView->setGeometry(X, Y, Width, Height); }
    void SetVisible(bool Visible) override { FView->setVisible(Visible); }
    void RemoveMarginsAndScrollBar() override
    {
        // The script runs asynchronously and changes only the document loaded at that time, so it
        // has to be called again after each load.
        FPage->runJavaScript(QStringLiteral("if (document.body) { document.body.style.margin = '0';"
                                            " document.body.style.overflow = 'hidden'; }"));
    }

private:
    QWebEngineView* FView;
    TAskingPage* FPage;
};

} // namespace

std::unique_ptr<TWebBrowserView> CreateEngineWebBrowserView(HWND Parent)
{
    return std::make_unique<TEngineWebBrowserView>(Parent);
}

#include "platform/browser/webbrowser.h"

#include "platform/ui/rununderway.h"

#include <QEvent>
#include <QMetaObject>
#include <QQuickWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

#include <utility>

namespace {

// How long after its window is first exposed the engine of a browser made
// with it starts.
constexpr int kAfterExposeMs = 10;

bool isLocal(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("file") || scheme == QLatin1String("about") || scheme == QLatin1String("data");
}

// Keeps every request of the pages on the machine: a page that names a
// remote image, style sheet or frame gets nothing.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!isLocal(info.requestUrl()))
            info.block(true);
    }
};

} // namespace

class WebBrowser::Page : public QWebEnginePage
{
public:
    Page(QWebEngineProfile *profile, WebBrowser *owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

    BeforeNavigate beforeNavigate;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isLocal(url))
            return false;
        if (!isMainFrame || !beforeNavigate)
            return true;
        std::function<void()> handler = beforeNavigate(url);
        if (!handler)
            return true;
        // The engine waits for this answer: the handler (which may show
        // modal windows, run transactions and reload this very page) runs
        // once the engine's call has returned, and not before a run or a
        // wait under way (this call may come from inside one) has ended.
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, handler = std::move(handler)] { ui::whenIdle(owner, handler); },
            Qt::QueuedConnection);
        return false;
    }

private:
    WebBrowser *m_owner;
};

struct WebBrowser::Private
{
    // The engine's profile and page, made by makeEngine(); the view is there
    // from the start (hidden until then: shown without a page, it would make
    // one of the engine's default profile).
    QWebEngineProfile *profile = nullptr;
    LocalOnlyInterceptor *interceptor = nullptr;
    Page *page = nullptr;
    QWebEngineView *view = nullptr;
    BeforeNavigate beforeNavigate;
    bool engineDue = false;
    QWindow *awaitedWindow = nullptr;
    bool loading = false;
    // The address to load once the engine is made or the load under way has
    // ended.
    QUrl pending;
    std::function<void(bool)> printDone;
    std::function<void(bool)> pdfDone;
};

WebBrowser::WebBrowser(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // Starting the web engine takes longer than everything else a window
    // does when it opens: the profile and the page are made once the
    // window is on screen (makeEngine()), or at once when something needs
    // them. The view is made here, so that it keeps its place among the
    // window's controls.
    d->view = new QWebEngineView(this);
    d->view->setContextMenuPolicy(Qt::NoContextMenu);
    d->view->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
    setFocusProxy(d->view);
    // The engine's view draws its page through a Qt Quick view, which on a
    // display with OpenGL makes its window draw through OpenGL. A window
    // already on screen when that view first shows is made anew for it,
    // and the window manager takes the new one as a new window: one opened
    // maximised comes back at its normal size. A hidden view of the same
    // kind from the start makes the window draw as the engine needs from
    // its first showing; where the platform has no OpenGL (the offscreen
    // one) it draws without, as the engine's view does.
    auto *superficie = new QQuickWidget(this);
    superficie->setObjectName(QStringLiteral("superficieQuick"));
    superficie->hide();

    connect(d->view, &QWebEngineView::printFinished, this, [this](bool ok) {
        const auto done = std::exchange(d->printDone, nullptr);
        if (done)
            done(ok);
    });
    connect(d->view, &QWebEngineView::pdfPrintingFinished, this, [this](const QString &, bool ok) {
        const auto done = std::exchange(d->pdfDone, nullptr);
        if (done)
            done(ok);
    });
}

void WebBrowser::makeEngine()
{
    if (d->page)
        return;
    if (d->awaitedWindow) {
        d->awaitedWindow->removeEventFilter(this);
        d->awaitedWindow = nullptr;
    }
    // An off-the-record profile of its own: no cache or cookies on disk.
    d->profile = new QWebEngineProfile(this);
    d->interceptor = new LocalOnlyInterceptor(d->profile);
    d->profile->setUrlRequestInterceptor(d->interceptor);
    d->page = new Page(d->profile, this);
    d->page->beforeNavigate = d->beforeNavigate;

    QWebEngineSettings *settings = d->page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setDefaultTextEncoding(QStringLiteral("windows-1252"));

    connect(d->page, &QWebEnginePage::loadStarted, this, [this] { d->loading = true; });
    connect(d->page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        d->loading = false;
        emit loadFinished(ok);
        if (d->pending.isValid()) {
            const QUrl next = d->pending;
            d->pending = QUrl();
            d->page->load(next);
        }
    });
    d->view->setPage(d->page);
    const bool focused = hasFocus();
    d->view->show();
    if (focused)
        d->view->setFocus();
    if (d->pending.isValid())
        d->page->load(std::exchange(d->pending, QUrl()));
}

void WebBrowser::makeEngineSoon()
{
    if (d->page || d->engineDue)
        return;
    d->engineDue = true;
    // Decided on the event loop: by then a window being opened has been
    // shown.
    QTimer::singleShot(0, this, [this] {
        d->engineDue = false;
        if (d->page || d->awaitedWindow)
            return;
        QWindow *shown = window()->isVisible() ? window()->windowHandle() : nullptr;
        if (shown && !shown->isExposed()) {
            d->awaitedWindow = shown;
            shown->installEventFilter(this);
            return;
        }
        makeEngine();
    });
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->awaitedWindow && event->type() == QEvent::Expose && d->awaitedWindow->isExposed()) {
        d->awaitedWindow->removeEventFilter(this);
        d->awaitedWindow = nullptr;
        // A few turns of the event loop after the expose: the window's first
        // frame has reached the screen by then.
        QTimer::singleShot(kAfterExposeMs, this, [this] { makeEngine(); });
    }
    return QWidget::eventFilter(watched, event);
}

WebBrowser::~WebBrowser()
{
    // The page must go before its profile.
    delete d->view;
    delete d->page;
    d->view = nullptr;
    d->page = nullptr;
}

void WebBrowser::navigate(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || !isLocal(url))
        return;
    if (!d->page) {
        d->pending = url;
        makeEngineSoon();
        return;
    }
    // The engine may drop an address given while the previous one is still
    // loading: it waits for that load to end.
    if (d->loading) {
        d->pending = url;
        return;
    }
    d->page->load(url);
}

QUrl WebBrowser::url() const
{
    if (d->pending.isValid())
        return d->pending;
    if (!d->page)
        return QUrl();
    const QUrl requested = d->page->requestedUrl();
    const QUrl shown = d->page->url();
    return shown.isEmpty() ? requested : shown;
}

void WebBrowser::print(QPrinter *printer, std::function<void(bool ok)> done)
{
    if (!done)
        done = [](bool) {};
    if (d->printDone || d->pdfDone || !printer) {
        done(false);
        return;
    }
    makeEngine();
    d->printDone = std::move(done);
    d->view->print(printer);
}

void WebBrowser::printToPdf(const QString &path, const QPageLayout &layout, std::function<void(bool ok)> done)
{
    if (!done)
        done = [](bool) {};
    if (d->printDone || d->pdfDone) {
        done(false);
        return;
    }
    makeEngine();
    d->pdfDone = std::move(done);
    d->view->printToPdf(path, layout);
}

void WebBrowser::findText(const QString &text, bool backward, std::function<void(bool found)> done)
{
    makeEngine();
    d->page->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                      [done = std::move(done)](const QWebEngineFindTextResult &result) {
                          if (done)
                              done(result.numberOfMatches() > 0);
                      });
}

void WebBrowser::setBeforeNavigate(BeforeNavigate callback)
{
    d->beforeNavigate = std::move(callback);
    if (d->page)
        d->page->beforeNavigate = d->beforeNavigate;
}

QString WebBrowser::addressText(const QUrl &url)
{
    return QUrl::fromPercentEncoding(url.toEncoded());
}

#include "platform/browser/webbrowser.h"

#include "platform/net/curlworker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// A browser on a page of three links in a private folder.
class WebBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pagePath = dir.path() + "/links.htm";
        QFile f(pagePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first link's address holds blanks, slashes and a percent sign,
        // escaped as the program's page writers escape link values.
        f.write("<html><body>"
                "<a id=l1 href=\"_EDIT_|*01|05%2F03%2F2025%2010%3A30%3A00|*02|%20|*03|50%25|*04|\">edit</a>"
                "<a id=l2 href=\"other.htm\">other</a>"
                "<a id=l3 href=\"http://example.com/\">remote</a>"
                "</body></html>");
        f.close();
        QFile other(dir.path() + "/other.htm");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("<html><body>other</body></html>");
        other.close();

        browser.resize(400, 300);
        browser.show();
        ASSERT_TRUE(load("file://" + pagePath));
    }

    bool load(const QString &address)
    {
        QSignalSpy spy(&browser, &WebBrowser::loadFinished);
        browser.navigate(address);
        return spy.wait(20000) && spy.first().first().toBool();
    }

    void click(const char *id)
    {
        auto *view = browser.findChild<QWebEngineView *>();
        ASSERT_NE(view, nullptr);
        view->page()->runJavaScript(QString("document.getElementById('%1').click();").arg(id),
                                    QWebEngineScript::ApplicationWorld);
    }

    QTemporaryDir dir;
    QString pagePath;
    WebBrowser browser;
};

} // namespace

TEST_F(WebBrowserTest, ClaimedLinkIsCancelledAndItsHandlerRunsAfterTheEngineCall)
{
    QList<QUrl> asked;
    bool insideCallback = false;
    bool handlerRanInsideCallback = false;
    int handled = 0;
    browser.setBeforeNavigate([&](const QUrl &url) -> std::function<void()> {
        asked << url;
        if (!WebBrowser::addressText(url).contains("_EDIT_"))
            return {};
        insideCallback = true;
        QCoreApplication::processEvents(); // a queued handler must not run yet
        insideCallback = false;
        return [&] {
            handlerRanInsideCallback = insideCallback;
            ++handled;
        };
    });

    click("l1");
    for (int i = 0; i < 200 && handled == 0; ++i)
        QTest::qWait(25);

    ASSERT_EQ(handled, 1);
    EXPECT_FALSE(handlerRanInsideCallback);
    ASSERT_FALSE(asked.isEmpty());
    // The address comes back whole: the blank, the slashes and the percent
    // sign of the values are where the page put them.
    EXPECT_TRUE(WebBrowser::addressText(asked.last())
                    .endsWith("_EDIT_|*01|05/03/2025 10:30:00|*02| |*03|50%|*04|"))
        << WebBrowser::addressText(asked.last()).toStdString();
    EXPECT_EQ(browser.url(), QUrl::fromLocalFile(pagePath));
}

// A link claimed while a request waits on a server: its handler, which may
// open a modal window (here one read for most of a second), runs once the
// wait is over, not inside it, so the request ends in its own time.
TEST_F(WebBrowserTest, AClaimedLinksHandlerWaitsForTheWaitUnderWay)
{
    bool waiting = false;
    bool ranInsideTheWait = false;
    int handled = 0;
    browser.setBeforeNavigate([&](const QUrl &url) -> std::function<void()> {
        if (!WebBrowser::addressText(url).contains("_EDIT_"))
            return {};
        return [&] {
            ranInsideTheWait = waiting;
            QEventLoop dialog;
            QTimer::singleShot(800, &dialog, &QEventLoop::quit);
            dialog.exec();
            ++handled;
        };
    });

    net::CurlWorker worker;
    click("l1");
    QElapsedTimer clock;
    clock.start();
    waiting = true;
    EXPECT_TRUE(worker.run([] { std::this_thread::sleep_for(std::chrono::milliseconds(2000)); }, {{}, true}));
    waiting = false;
    EXPECT_LT(clock.elapsed(), 2500);
    for (int i = 0; i < 200 && handled == 0; ++i)
        QTest::qWait(25);

    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(ranInsideTheWait);
}

TEST_F(WebBrowserTest, UnclaimedLinkLoadsAndRemoteAddressesAreRefused)
{
    int asked = 0;
    browser.setBeforeNavigate([&](const QUrl &) -> std::function<void()> {
        ++asked;
        return {};
    });

    QSignalSpy spy(&browser, &WebBrowser::loadFinished);
    click("l2");
    ASSERT_TRUE(spy.wait(20000));
    EXPECT_EQ(browser.url(), QUrl::fromLocalFile(dir.path() + "/other.htm"));
    EXPECT_GE(asked, 1);

    const int before = asked;
    browser.navigate("http://example.com/");
    ASSERT_TRUE(load("file://" + pagePath));
    click("l3");
    QTest::qWait(500);
    EXPECT_EQ(browser.url(), QUrl::fromLocalFile(pagePath));
    // Only the local page was asked about; the remote ones never reached the
    // callback.
    EXPECT_EQ(asked, before + 1);
}

// The engine starts once the window is on screen: an address given while
// the window is being made waits for it, and is what the browser reports
// meanwhile.
TEST(WebBrowserEngine, AnAddressGivenBeforeTheWindowIsShownLoadsOnceItIsOnScreen)
{
    QWidget window;
    window.resize(400, 300);
    auto *browser = new WebBrowser(&window);
    auto *view = browser->findChild<QWebEngineView *>();
    ASSERT_NE(view, nullptr);
    browser->navigate("about:blank");
    EXPECT_EQ(browser->url(), QUrl("about:blank"));

    QSignalSpy loaded(browser, &WebBrowser::loadFinished);
    window.show();
    EXPECT_FALSE(view->isVisible());
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_TRUE(window.windowHandle()->isExposed());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(browser->url(), QUrl("about:blank"));
}

// What needs the engine starts it at once, shown or not.
TEST(WebBrowserEngine, APdfOfABrowserNeverShownIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WebBrowser browser;
    const QString pdf = dir.filePath("blank.pdf");
    bool done = false;
    bool ok = false;
    browser.printToPdf(pdf, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                       [&](bool result) {
                           done = true;
                           ok = result;
                       });
    for (int i = 0; i < 800 && !done; ++i)
        QTest::qWait(25);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(QFile::exists(pdf));
}

#include "tests/common/paginaweb.h"

#include "platform/browser/webbrowser.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>

namespace paginaweb {

namespace {

// The attribute that marks a document already seen.
constexpr char kMarca[] = "data-prueba-visto";

// The longest a single question to the page waits: a question asked while
// one document gives way to the next may go unanswered, and is asked again.
constexpr int kPregunta = 5000;

int resta(const QDeadlineTimer &plazo)
{
    return int(qBound(qint64(1), plazo.remainingTime(), qint64(kEspera)));
}

// Runs `script` in the page's isolated world (the page's own scripts stay
// off) and waits for its value; nothing when there is no page or no answer.
std::optional<QVariant> evalua(WebBrowser *browser, const QString &script, int ms)
{
    auto *view = browser->findChild<QWebEngineView *>();
    QWebEnginePage *page = view ? view->page() : nullptr;
    if (!page)
        return std::nullopt;
    // An answer that comes after the wait gave up lands here, not on the
    // stack.
    auto respuesta = std::make_shared<std::optional<QVariant>>();
    QEventLoop espera;
    QPointer<QEventLoop> guardada(&espera);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [respuesta, guardada](const QVariant &v) {
        *respuesta = v;
        if (guardada)
            guardada->quit();
    });
    QTimer::singleShot(qMin(ms, kPregunta), &espera, &QEventLoop::quit);
    espera.exec();
    return *respuesta;
}

// Asks `prueba` until it holds or the deadline passes; the event loop runs
// in between.
template <class F>
bool hasta(const QDeadlineTimer &plazo, F &&prueba)
{
    for (;;) {
        if (prueba())
            return true;
        if (plazo.hasExpired())
            return false;
        QTest::qWait(20);
    }
}

bool focoEnElNavegador(WebBrowser *browser)
{
    QWidget *f = QApplication::focusWidget();
    return f && (f == browser || browser->isAncestorOf(f));
}

} // namespace

void marcaDocumento(WebBrowser *browser, int ms)
{
    evalua(browser,
           QStringLiteral("document.documentElement && document.documentElement.setAttribute('%1', '1')")
               .arg(QLatin1String(kMarca)),
           ms);
}

bool esperaDocumento(WebBrowser *browser, const QUrl &url, int ms)
{
    const QDeadlineTimer plazo(ms);
    const QString pregunta = QStringLiteral(
        "[document.URL, document.readyState, !!document.documentElement && document.documentElement.hasAttribute('%1')]")
                                 .arg(QLatin1String(kMarca));
    return hasta(plazo, [&] {
        const std::optional<QVariant> v = evalua(browser, pregunta, resta(plazo));
        const QVariantList d = v ? v->toList() : QVariantList();
        return d.size() == 3 && QUrl(d.at(0).toString()) == url && d.at(1).toString() == QLatin1String("complete")
               && !d.at(2).toBool();
    });
}

bool enfoca(WebBrowser *browser, int ms)
{
    const QDeadlineTimer plazo(ms);
    QWidget *ventana = browser->window();
    ventana->activateWindow();
    QApplication::setActiveWindow(ventana);
    browser->setFocus();
    return hasta(plazo, [&] {
        if (!focoEnElNavegador(browser))
            return false;
        const std::optional<QVariant> tiene = evalua(browser, QStringLiteral("document.hasFocus()"), resta(plazo));
        return tiene && tiene->toBool();
    });
}

std::optional<Foco> foco(WebBrowser *browser, int ms)
{
    const std::optional<QVariant> v = evalua(browser, QStringLiteral("(function () {"
                                                                     "  var a = document.activeElement;"
                                                                     "  var i = Array.prototype.indexOf.call(document.links, a);"
                                                                     "  return [i, i < 0 ? '' : a.href];"
                                                                     "})()"),
                                             ms);
    const QVariantList par = v ? v->toList() : QVariantList();
    if (par.size() != 2)
        return std::nullopt;
    return Foco{par.at(0).toInt(), par.at(1).toString()};
}

std::optional<Foco> siguienteEnlace(WebBrowser *browser, int ms)
{
    const QDeadlineTimer plazo(ms);
    std::optional<Foco> antes;
    if (!hasta(plazo, [&] { return (antes = foco(browser, resta(plazo))).has_value(); }) || !focoEnElNavegador(browser))
        return std::nullopt;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    std::optional<Foco> ahora;
    if (!hasta(plazo, [&] {
            ahora = foco(browser, resta(plazo));
            return ahora && ahora->enlace != antes->enlace;
        })) {
        return std::nullopt;
    }
    return ahora;
}

std::optional<Foco> enfocaEnlace(WebBrowser *browser, const QString &marca, int tabs, int ms)
{
    const QDeadlineTimer plazo(ms);
    for (int i = 0; i < tabs; ++i) {
        const std::optional<Foco> f = siguienteEnlace(browser, resta(plazo));
        if (!f)
            return std::nullopt;
        if (f->direccion.contains(marca))
            return f;
    }
    return std::nullopt;
}

bool pulsaEnter(WebBrowser *browser)
{
    if (!focoEnElNavegador(browser))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return true;
}

} // namespace paginaweb

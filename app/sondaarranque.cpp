#include "app/sondaarranque.h"

#include "platform/browser/webbrowser.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

// The browser gets this long to load its first page before the window closes
// without it.
constexpr int kEsperaNavegadorMs = 20000;

} // namespace

void SondaArranque::vigila(QWidget *ventana)
{
    if (!qEnvironmentVariableIsSet("RC_SONDA_ARRANQUE") || !ventana || !ventana->windowHandle())
        return;
    new SondaArranque(ventana);
}

SondaArranque::SondaArranque(QWidget *ventana) : QObject(ventana), m_ventana(ventana)
{
    ventana->windowHandle()->installEventFilter(this);
    if (auto *navegador = ventana->findChild<WebBrowser *>()) {
        connect(navegador, &WebBrowser::loadFinished, this, [this] {
            if (m_navegadorListo)
                return;
            m_navegadorListo = true;
            anota("navegador");
            terminaSiListo();
        });
    } else {
        m_navegadorListo = true;
    }
    QTimer::singleShot(kEsperaNavegadorMs, this, [this] {
        m_navegadorListo = true;
        terminaSiListo();
    });
}

bool SondaArranque::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && !m_enPantalla && m_ventana->windowHandle()->isExposed()) {
        m_enPantalla = true;
        watched->removeEventFilter(this);
        // Noted once the expose has been handled: the window's first frame
        // is drawn by then.
        QTimer::singleShot(0, this, [this] {
            anota("ventana");
            terminaSiListo();
        });
    }
    return false;
}

void SondaArranque::anota(const char *que)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::printf("%s %lld\n", que, static_cast<long long>(ns));
    std::fflush(stdout);
}

void SondaArranque::terminaSiListo()
{
    if (m_enPantalla && m_navegadorListo)
        QTimer::singleShot(0, m_ventana, &QWidget::close);
}

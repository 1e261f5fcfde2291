#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Acts inside the next lookup window of type W that a modal show opens: a
// timer waits for the window to be visible and runs the action from inside
// its modal loop. A window that the action leaves open is hidden, so the
// test never blocks. The wait ends with the object.
template <class W>
class VentanaConsulta
{
public:
    explicit VentanaConsulta(std::function<void(W &)> accion) : m_accion(std::move(accion))
    {
        m_reloj.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { revisa(); });
        m_timer.start();
    }

    // The action ran.
    bool vista() const { return m_vista; }

private:
    void revisa()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *ventana = qobject_cast<W *>(w);
            if (!ventana || !ventana->isVisible())
                continue;
            m_timer.stop();
            m_vista = true;
            QApplication::setActiveWindow(ventana);
            m_accion(*ventana);
            if (ventana->isVisible()) {
                ADD_FAILURE() << "the lookup window stayed open";
                ventana->hide();
            }
            return;
        }
        if (m_reloj.elapsed() > 20000)
            m_timer.stop();
    }

    std::function<void(W &)> m_accion;
    QTimer m_timer;
    QElapsedTimer m_reloj;
    bool m_vista = false;
};

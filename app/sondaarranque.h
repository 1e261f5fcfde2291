#pragma once

#include <QObject>

class QWidget;

// For the start-up bench (bench/run_startup_bench.sh) only. With the
// environment variable RC_SONDA_ARRANQUE set, the program writes to its
// standard output the moment its main window is first on screen
// ("ventana <ns>") and the moment the window's browser first finished
// loading ("navegador <ns>"), both read on the steady clock (CLOCK_MONOTONIC,
// nanoseconds), and then closes the window as the operator would. Without
// the variable nothing is watched.
class SondaArranque : public QObject
{
public:
    // Watches `ventana`, already shown.
    static void vigila(QWidget *ventana);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SondaArranque(QWidget *ventana);
    void anota(const char *que);
    void terminaSiListo();

    QWidget *m_ventana;
    bool m_enPantalla = false;
    bool m_navegadorListo = false;
};

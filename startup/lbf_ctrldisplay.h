#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The progress notice's window: borderless, white and slightly translucent,
// centred on the screen, with three centred lines, a busy wheel that turns
// every 100 ms and a cancel button whose caption becomes "Abortado" when it
// is pressed.
class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT

public:
    explicit Lbf_CtrlDisplay(QWidget *parent = nullptr);
    ~Lbf_CtrlDisplay() override;

    QLabel *LblCtrol[3] = {};
    QLabel *Image1 = nullptr;
    QPushButton *CmdDisplayCancelar = nullptr;
    QTimer *Timer1 = nullptr;

    // The picture the wheel shows, 1 to 12.
    int imagenActual() const { return m_imagen; }

    // The twelve pictures of the wheel (32 x 32, grey tones), the dark spokes
    // one position further clockwise in each.
    static const QList<QPixmap> &ImageList1();

private:
    void Timer1_Timer();
    void CmdDisplayCancelar_Click();
    void muestraImagen(int numero);

    qint16 m_contador = 0;
    int m_imagen = 1;
};

/*
 * Draws the twelve busy-wheel pictures once and shows them in turn in the progress window.
 * dibujaRueda paints one picture, and ImageList1 caches all twelve in a static list built on first
 * use. The constructor lays out the labels, picture and button, centres the window and starts
 * Timer1. Each 100 ms tick of Timer1_Timer advances m_contador and calls muestraImagen, which
 * stores the 1-based number that imagenActual returns. Pressing the button only changes its
 * caption.
 */
#include "startup/lbf_ctrldisplay.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {

constexpr int kImagenes = 12;
constexpr int kLadoImagen = 32;
constexpr double kOpacidad = 200.0 / 255.0;

QPixmap dibujaRueda(int cabeza)
{
    QPixmap imagen(kLadoImagen, kLadoImagen);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(kLadoImagen / 2.0, kLadoImagen / 2.0);
    for (int rayo = 0; rayo < kImagenes; ++rayo) {
        // How far behind the head this spoke is: the head is darkest.
        const int atras = (cabeza - rayo + kImagenes) % kImagenes;
        const int gris = atras < 4 ? 40 + atras * 40 : 200;
        // Spoke 0 points straight up and later spokes follow clockwise 30 degrees apart, since
        // screen y grows downward. Each spoke runs from radius 7 to 14.
        const double angulo = rayo * 2.0 * std::numbers::pi / kImagenes;
        const QPointF dir(std::sin(angulo), -std::cos(angulo));
        p.setPen(QPen(QColor(gris, gris, gris), 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centro + dir * 7.0, centro + dir * 14.0);
    }
    return imagen;
}

} // namespace

const QList<QPixmap> &Lbf_CtrlDisplay::ImageList1()
{
    // Built on the first call only; as QPixmap needs it, that call must come after the application
    // object exists.
    static const QList<QPixmap> imagenes = [] {
        QList<QPixmap> lista;
        for (int i = 0; i < kImagenes; ++i)
            lista.append(dibujaRueda(i));
        return lista;
    }();
    return imagenes;
}

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(523, 198);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);
    setAutoFillBackground(true);

    QFont letra = font();
    letra.setPointSize(12);
    letra.setBold(true);
    const int arriba[3] = {16, 40, 64};
    for (int i = 0; i < 3; ++i) {
        LblCtrol[i] = new QLabel(this);
        LblCtrol[i]->setObjectName(QStringLiteral("LblCtrol%1").arg(i));
        LblCtrol[i]->setGeometry(0, arriba[i], 521, 22);
        LblCtrol[i]->setAlignment(Qt::AlignCenter);
        LblCtrol[i]->setFont(letra);
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(232, 88, 73, 65);
    Image1->setAlignment(Qt::AlignCenter);

    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setGeometry(208, 160, 113, 25);
    connect(CmdDisplayCancelar, &QPushButton::clicked, this, &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);

    // Load: centred, caption of the button, first picture, translucent.
    if (const QScreen *pantalla = QGuiApplication::primaryScreen()) {
        const QRect r = pantalla->geometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    // Picture 1 is list index 0, whose darkest spoke points up.
    muestraImagen(1);
    setWindowOpacity(kOpacidad);
    Timer1->start();
}

Lbf_CtrlDisplay::~Lbf_CtrlDisplay() = default;

// numero is 1-based and must be 1 to 12, hence the index numero - 1.
void Lbf_CtrlDisplay::muestraImagen(int numero)
{
    m_imagen = numero;
    Image1->setPixmap(ImageList1().at(numero - 1));
}

void Lbf_CtrlDisplay::Timer1_Timer()
{
    // m_contador shows 1 to 12 and returns to 0 after picture 12. Because the constructor already
    // showed picture 1, the first tick shows it for a second interval.
    ++m_contador;
    muestraImagen(m_contador);
    if (m_contador >= kImagenes)
        m_contador = 0;
}

void Lbf_CtrlDisplay::CmdDisplayCancelar_Click()
{
    CmdDisplayCancelar->setText(QStringLiteral("Abortado"));
}

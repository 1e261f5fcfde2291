#include "sending/modnotificacion.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/rununderway.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ModNotificacion {

namespace {

constexpr int kMaxPasos = 1001;
constexpr int kAltoMaximoEntrada = 1515;
constexpr int kAltoMinimoSalida = 520;
// A taskbar's right edge (pixels) that tells a left taskbar from a top one.
constexpr int kBordeIzquierdaOArriba = 600;

int aPixeles(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPorPixel));
}

} // namespace

std::optional<RectanguloBarra> BarraDeTareas(const QRect &pantalla, const QRect &disponible)
{
    if (disponible == pantalla || !disponible.isValid())
        return std::nullopt;
    // Relative to the screen's origin; right and bottom one past the end.
    const int ancho = pantalla.width();
    const int alto = pantalla.height();
    const QRect d = disponible.translated(-pantalla.topLeft());
    if (d.bottom() + 1 < alto)
        return RectanguloBarra{0, d.bottom() + 1, ancho, alto};
    if (d.right() + 1 < ancho)
        return RectanguloBarra{d.right() + 1, 0, ancho, alto};
    if (d.left() > 0)
        return RectanguloBarra{0, 0, d.left(), alto};
    if (d.top() > 0)
        return RectanguloBarra{0, 0, ancho, d.top()};
    return std::nullopt;
}

Barra BordeBarra(const RectanguloBarra &r)
{
    Barra b{Borde::Ninguno, (r.bottom - r.top) * kTwipsPorPixel};
    if (r.left <= 0 && r.top > 0) {
        b.borde = Borde::Abajo;
    } else if (r.left > 0 && r.top <= 0) {
        b.borde = Borde::Derecha;
        b.t = (r.right - r.left) * kTwipsPorPixel;
    } else if (r.left <= 0 && r.top <= 0 && r.right < kBordeIzquierdaOArriba) {
        b.borde = Borde::Izquierda;
        b.t = r.right * kTwipsPorPixel;
    } else if (r.left <= 0 && r.top <= 0 && r.right > kBordeIzquierdaOArriba) {
        b.borde = Borde::Arriba;
    }
    return b;
}

QPoint Posicion(const Barra &barra, int SW, int SH, int w, int h, const QPoint &actual)
{
    switch (barra.borde) {
    case Borde::Abajo:
        return {SW - w, SH - h - barra.t};
    case Borde::Derecha:
        return {SW - w - barra.t, SH - h};
    case Borde::Izquierda:
        return {barra.t, SH - h};
    case Borde::Arriba:
        return {SW - w, barra.t};
    case Borde::Ninguno:
        break;
    }
    return actual;
}

int Desliza(Deslizamiento &d, bool entrando, const std::function<void(const Deslizamiento &)> &alPaso)
{
    int pasos = 0;
    for (; pasos < kMaxPasos; ++pasos) {
        if (entrando ? d.alto > kAltoMaximoEntrada : d.alto < kAltoMinimoSalida)
            break;
        const int cambio = entrando ? d.paso : -d.paso;
        d.alto += cambio;
        // The bottom edge stays where it is, except under a top taskbar.
        if (d.borde != Borde::Arriba)
            d.top -= cambio;
        if (alPaso)
            alPaso(d);
    }
    return pasos;
}

void MostrarNotificacion(QWidget *frm, qint32 Ocultar, quint8 Opacidad, qint16 Paso, qint16 Ancho, qint16 Alto)
{
    if (!frm)
        return;
    // Once the program has ended a notice is not shown again, and one on
    // its way out goes without sliding.
    if (ui::ProgramEnded()) {
        if (Ocultar != 0) {
            frm->close();
            frm->deleteLater();
        }
        return;
    }
    QScreen *pantalla = QGuiApplication::primaryScreen();
    const QRect area = pantalla ? pantalla->geometry() : QRect();
    const std::optional<RectanguloBarra> rect =
        pantalla ? BarraDeTareas(area, pantalla->availableGeometry()) : std::nullopt;

    if (Ocultar == 0) {
        // Topmost, shown without taking the focus.
        frm->setWindowFlags(frm->windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        frm->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // Positions and sizes are the window's outer ones, frame included; the
    // native window is made first so that its frame is known.
    frm->winId();
    const QRect exterior = frm->frameGeometry();
    const int margenAncho = exterior.width() - frm->width();
    const int margenAlto = exterior.height() - frm->height();

    // Without a taskbar the window keeps its size and sits at the bottom.
    Barra barra;
    int ancho = exterior.width() * kTwipsPorPixel;
    int alto = exterior.height() * kTwipsPorPixel;
    if (rect) {
        ancho = Ancho;
        alto = Alto;
        barra = BordeBarra(*rect);
    }

    frm->setWindowOpacity(Opacidad / 255.0);

    const int SW = area.width() * kTwipsPorPixel;
    const int SH = area.height() * kTwipsPorPixel;
    const QPoint actual((exterior.x() - area.x()) * kTwipsPorPixel, (exterior.y() - area.y()) * kTwipsPorPixel);
    Deslizamiento d{alto, actual.y(), Paso, barra.borde};
    int left = actual.x();

    QPointer<QWidget> ventana(frm);
    const auto aplica = [&](const Deslizamiento &paso) {
        if (!ventana)
            return;
        ventana->move(area.x() + aPixeles(left), area.y() + aPixeles(paso.top));
        ventana->resize(std::max(1, aPixeles(ancho) - margenAncho), std::max(1, aPixeles(paso.alto) - margenAlto));
    };
    const auto pasoConEventos = [&](const Deslizamiento &paso) {
        aplica(paso);
        ui::letEventsRun();
    };

    if (Ocultar != 0) {
        aplica(d);
        Desliza(d, false, pasoConEventos);
        if (ventana) {
            ventana->close();
            ventana->deleteLater();
        }
        return;
    }

    const QPoint lugar = Posicion(barra, SW, SH, ancho, alto, actual);
    left = lugar.x();
    d.top = lugar.y();
    aplica(d);
    frm->show();
    Desliza(d, true, pasoConEventos);
}

} // namespace ModNotificacion

#pragma once

#include <QRect>
#include <QtGlobal>

#include <functional>
#include <optional>

class QWidget;

// The translucent notice beside the taskbar: any window placed in the
// screen corner next to the taskbar, whichever edge the taskbar is on,
// shown topmost without taking the focus, slid in and out.
//
// Positions and sizes are in twips (15 twips a pixel), as the callers give
// them. The taskbar is the strip of the primary screen that its available
// area leaves out (QScreen::geometry() less availableGeometry()).
namespace ModNotificacion {

constexpr int kTwipsPorPixel = 15;

enum class Borde { Ninguno, Abajo, Derecha, Izquierda, Arriba };

// A taskbar rectangle in pixels from the screen's top-left corner, with
// right and bottom one past the last pixel.
struct RectanguloBarra
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The taskbar's edge and thickness t in twips.
struct Barra
{
    Borde borde = Borde::Abajo;
    int t = 0;
};

// The taskbar strip of a screen (pixels, relative to the screen's origin);
// nothing when the available area is the whole screen. With strips on
// several edges the bottom one counts, then right, left and top.
std::optional<RectanguloBarra> BarraDeTareas(const QRect &pantalla, const QRect &disponible);

// Edge and thickness of a taskbar rectangle: left <= 0 and top > 0 bottom;
// left > 0 and top <= 0 right; left and top <= 0 with right < 600 left,
// with right > 600 top; anything else (right exactly 600 included) none,
// with t the height.
Barra BordeBarra(const RectanguloBarra &r);

// The notice's place (left, top in twips) on a screen SW x SH twips for a
// window w x h twips: bottom (SW - w, SH - h - t), right (SW - w - t,
// SH - h), left (t, SH - h), top (SW - w, t); none keeps `actual`.
QPoint Posicion(const Barra &barra, int SW, int SH, int w, int h, const QPoint &actual);

// One slide: the height grows (entrando) while it is at most 1515, or
// shrinks while it is at least 520, by `paso` a step, at most 1001 steps;
// the top moves the other way so the bottom edge stays, unless the edge is
// top. `alPaso` runs after every step (the window follows and the event
// queue runs). Returns the number of steps.
struct Deslizamiento
{
    int alto = 0;
    int top = 0;
    int paso = 0;
    Borde borde = Borde::Abajo;
};
int Desliza(Deslizamiento &d, bool entrando, const std::function<void(const Deslizamiento &)> &alPaso);

// Ocultar 0: makes `frm` translucent (Opacidad of 255), sizes it to Ancho x
// Alto when a taskbar is there, places it by the taskbar, shows it topmost
// without activating it and slides it in. Any other Ocultar: makes it
// translucent, slides it out, closes it and deletes it (deleteLater; keep
// the window in a QPointer). Returns when the slide is over; every step
// lets the event queue run.
void MostrarNotificacion(QWidget *frm, qint32 Ocultar, quint8 Opacidad, qint16 Paso, qint16 Ancho, qint16 Alto);

} // namespace ModNotificacion

/*
 * Pure twip arithmetic for the list lookup window: the widths derived from the column widths, and
 * the layout of the controls for a given window size.
 */
#include "lookup/medidaslista.h"

#include <algorithm>
#include <cmath>

namespace MedidasLista {

namespace {

// Rounded to a whole number, halves to the even neighbour.
int redondeaPar(double valor)
{
    return static_cast<int>(std::nearbyint(valor));
}

} // namespace

Medidas Calcula(const QList<int> &anchosColumnas, int anchoPantalla)
{
    // The sum is kept in 64 bits, so many wide columns cannot overflow it before the cast.
    qint64 total = 0;
    for (int ancho : anchosColumnas)
        total += ancho;
    Medidas m;
    m.anchoLista = static_cast<int>(total) + 360;
    m.anchoPicFields = static_cast<int>(total) + 360;
    m.anchoScroll = static_cast<int>(total);
    // Example: columns totalling 3000 give anchoPicFields 3360 and a maximum of round((3360 + 480)
    // × 0.6) = 2304.
    m.maximoScroll = m.anchoPicFields > 32700 ? 32700 : redondeaPar((m.anchoPicFields + 480) * 0.6);
    // Example: with a list of 3360 on a screen of 19200 the window is 3640; once the list plus 360
    // reaches the screen width, the window is the screen less 480.
    m.anchoVentana = m.anchoLista + 360 >= anchoPantalla ? anchoPantalla - 480 : m.anchoLista + 280;
    return m;
}

Disposicion Dispone(const Entrada &e)
{
    Disposicion d;
    d.altoPicFields = e.altoVentana - e.altoFrame - 480;
    d.anchoPicFields = e.anchoVentana - 120;
    d.anchoLista = d.anchoPicFields - 20;
    d.topFrame = e.altoVentana - e.altoFrame - 520;
    d.topScroll = d.altoPicFields - e.altoScroll - 120;
    d.altoLista = std::min(d.altoPicFields - e.altoFrame - 600, d.topScroll - e.topLista);
    d.anchoScroll = e.anchoVentana - 120;
    d.leftFrame = 0;
    d.anchoFrame = e.anchoVentana;
    d.leftAceptar = d.leftFrame + 100;
    d.anchoAceptar = e.anchoAceptar;
    d.anchoCancelar = e.anchoCancelar;
    d.leftCancelar = (d.anchoFrame - d.anchoCancelar) / 2;
    d.leftNueva = d.anchoFrame - (d.anchoCancelar + 150);
    if (!e.nuevaVisible) {
        // When [Nueva Busqueda] is hidden and both buttons do not fit with 400 to spare, [Aceptar]
        // is halved, [Cancelar] takes that same width, and [Cancelar] moves to the right edge.
        if (d.anchoAceptar + d.anchoCancelar + 400 > d.anchoFrame) {
            d.anchoAceptar = d.anchoAceptar / 2;
            d.anchoCancelar = d.anchoAceptar;
            d.leftAceptar = d.leftFrame + 100;
            d.leftCancelar = d.anchoFrame - (d.anchoCancelar + 150);
            d.leftNueva = d.leftCancelar;
        } else {
            d.leftCancelar = d.leftNueva;
        }
    }
    d.anchoLabel = d.anchoLista - e.anchoNuevo;
    return d;
}

} // namespace MedidasLista

#pragma once

#include <QList>

// The sizes of the list lookup window, in twips (1/1440 inch; 15 twips make
// one pixel): the sizing to the columns after a load, and the layout that
// every change of the window's size applies. Window sizes are the outer
// ones, frame and title included.
namespace MedidasLista {

// What the sizing sets from the widths of the list's columns.
struct Medidas
{
    int anchoLista = 0;
    int anchoPicFields = 0;
    int anchoScroll = 0;
    int maximoScroll = 0;
    int anchoVentana = 0;
};

// The list 360 wider than its columns together, the picture box as wide,
// the scroll bar as wide as the columns, the scroll's maximum (capped at
// 32700), and a window that fits the list, or the screen less 480 when the
// list does not fit the screen.
Medidas Calcula(const QList<int> &anchosColumnas, int anchoPantalla);

// The controls' places that the window's size gives.
struct Entrada
{
    int altoVentana = 0;
    int anchoVentana = 0;
    int altoFrame = 0;     // Frame1
    int altoScroll = 0;    // HScroll1
    int anchoAceptar = 0;  // present widths of the buttons
    int anchoCancelar = 0;
    int anchoNuevo = 0;    // CmdNuevo
    bool nuevaVisible = true; // [Nueva Busqueda] shown (the option lists hide it)
    int topLista = 720;    // the list's top in the window: picFields' top and the list's in it
};

struct Disposicion
{
    int altoPicFields = 0;
    int altoLista = 0;
    int anchoPicFields = 0;
    int anchoLista = 0;
    int topFrame = 0;
    int topScroll = 0;
    int anchoScroll = 0;
    int leftFrame = 0;
    int anchoFrame = 0;
    int leftAceptar = 0; // buttons: inside Frame1
    int anchoAceptar = 0;
    int leftCancelar = 0;
    int anchoCancelar = 0;
    int leftNueva = 0;
    int anchoLabel = 0; // Label1
};

// The resize layout. Sizes that come out negative in a very small window
// are the caller's to ignore. The list ends where the scroll bar HScroll1
// begins, so that no row it scrolls into view lies under the bar.
Disposicion Dispone(const Entrada &e);

} // namespace MedidasLista

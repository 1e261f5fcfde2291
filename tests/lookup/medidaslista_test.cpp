#include "lookup/medidaslista.h"

#include <gtest/gtest.h>

namespace {

TEST(MedidasLista, AnchosQueSumanCincoMilEnUnaPantallaAncha)
{
    const MedidasLista::Medidas m = MedidasLista::Calcula({1440, 2880, 680}, 28800);
    EXPECT_EQ(m.anchoLista, 5360);
    EXPECT_EQ(m.anchoPicFields, 5360);
    EXPECT_EQ(m.anchoScroll, 5000);
    EXPECT_EQ(m.maximoScroll, 3504);
    EXPECT_EQ(m.anchoVentana, 5640);

    MedidasLista::Entrada e;
    e.anchoVentana = m.anchoVentana;
    e.altoVentana = 5115;
    e.altoFrame = 375;
    e.altoScroll = 255;
    e.anchoAceptar = 1695;
    e.anchoCancelar = 1695;
    e.anchoNuevo = 1095;
    const MedidasLista::Disposicion d = MedidasLista::Dispone(e);
    EXPECT_EQ(d.anchoPicFields, 5520);
    EXPECT_EQ(d.anchoLista, 5500);
    EXPECT_EQ(d.altoPicFields, 4260);
    // The list would reach 3285 down from its top at 720, under the scroll
    // bar at 3885: it ends where the bar begins.
    EXPECT_EQ(d.altoLista, 3165);
    EXPECT_EQ(d.topFrame, 4220);
    EXPECT_EQ(d.topScroll, 3885);
    EXPECT_EQ(d.anchoScroll, 5520);
    EXPECT_EQ(d.anchoFrame, 5640);
    EXPECT_EQ(d.leftAceptar, 100);
    EXPECT_EQ(d.leftCancelar, (5640 - 1695) / 2);
    EXPECT_EQ(d.leftNueva, 5640 - 1845);
    EXPECT_EQ(d.anchoLabel, 5500 - 1095);
}

TEST(MedidasLista, ListaMasAnchaQueLaPantalla)
{
    // The list and the screen meet at the list's width + 360.
    EXPECT_EQ(MedidasLista::Calcula({9280}, 10000).anchoVentana, 9520);
    EXPECT_EQ(MedidasLista::Calcula({9279}, 10000).anchoVentana, 9919);
    const MedidasLista::Medidas ancha = MedidasLista::Calcula({20000, 20000}, 28800);
    EXPECT_EQ(ancha.maximoScroll, 32700);
    EXPECT_EQ(ancha.anchoVentana, 28320);
    // No columns: the list keeps its margin.
    const MedidasLista::Medidas vacia = MedidasLista::Calcula({}, 28800);
    EXPECT_EQ(vacia.anchoLista, 360);
    EXPECT_EQ(vacia.maximoScroll, 504);
}

TEST(MedidasLista, BotonesSinNuevaBusqueda)
{
    MedidasLista::Entrada e;
    e.altoVentana = 5115;
    e.altoFrame = 375;
    e.altoScroll = 255;
    e.anchoAceptar = 1695;
    e.anchoCancelar = 1695;
    e.nuevaVisible = false;

    e.anchoVentana = 7260; // room for both: Cancelar takes Nueva Busqueda's place
    MedidasLista::Disposicion d = MedidasLista::Dispone(e);
    EXPECT_EQ(d.leftCancelar, 7260 - 1845);
    EXPECT_EQ(d.anchoAceptar, 1695);

    e.anchoVentana = 3500; // too narrow: both buttons take half Aceptar's width
    d = MedidasLista::Dispone(e);
    EXPECT_EQ(d.anchoAceptar, 847);
    EXPECT_EQ(d.anchoCancelar, 847);
    EXPECT_EQ(d.leftAceptar, 100);
    EXPECT_EQ(d.leftCancelar, 3500 - (847 + 150));
    EXPECT_EQ(d.leftNueva, d.leftCancelar);
}

} // namespace

/*
 * Checks, with worked numbers, the helpers that place a notice beside the taskbar and slide it,
 * then the full show and unload on the offscreen screen. BordeBarra finds the edge a bar rectangle
 * hugs and its thickness. BarraDeTareas derives that rectangle from the screen and its available
 * area. Posicion uses the edge to place the notice, and Desliza grows or shrinks it step by step.
 */
#include "sending/modnotificacion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ModNotificacion;

// Rectangles are left, top, right, bottom. In every case t is the bar's thickness times 15, so a
// 40-pixel bottom bar gives 600. A bar starting at the corner whose right edge is exactly 600, or
// one touching no corner, has no edge.
TEST(ModNotificacion, BordeYGrosorDeLaBarra)
{
    const struct
    {
        const char *nombre;
        RectanguloBarra r;
        Borde borde;
        int t;
    } casos[] = {
        {"abajo, 40 pixeles", {0, 1040, 1920, 1080}, Borde::Abajo, 600},
        {"derecha", {1872, 0, 1920, 1080}, Borde::Derecha, 720},
        {"izquierda", {0, 0, 48, 1080}, Borde::Izquierda, 720},
        {"arriba", {0, 0, 1920, 32}, Borde::Arriba, 480},
        {"borde derecho de 600 exactos", {0, 0, 600, 32}, Borde::Ninguno, 480},
        {"sin tocar la esquina", {10, 10, 300, 50}, Borde::Ninguno, 600},
        {"izquierda en pantalla de 2400 de alto", {0, 0, 64, 2400}, Borde::Izquierda, 960},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        const Barra b = BordeBarra(c.r);
        EXPECT_EQ(b.borde, c.borde);
        EXPECT_EQ(b.t, c.t);
    }

    // The strip that the available area leaves out of the screen.
    const QRect pantalla(1920, 0, 1920, 1080);
    EXPECT_FALSE(BarraDeTareas(pantalla, pantalla));
    const auto abajo = BarraDeTareas(pantalla, QRect(1920, 0, 1920, 1040));
    ASSERT_TRUE(abajo);
    EXPECT_EQ(BordeBarra(*abajo).borde, Borde::Abajo);
    EXPECT_EQ(BordeBarra(*abajo).t, 600);
    EXPECT_EQ(BordeBarra(*BarraDeTareas(pantalla, QRect(1920, 0, 1872, 1080))).borde, Borde::Derecha);
    EXPECT_EQ(BordeBarra(*BarraDeTareas(pantalla, QRect(1968, 0, 1872, 1080))).borde, Borde::Izquierda);
    EXPECT_EQ(BordeBarra(*BarraDeTareas(pantalla, QRect(1920, 32, 1920, 1048))).borde, Borde::Arriba);
}

TEST(ModNotificacion, LugarSegunElBorde)
{
    // Screen size in twips, 15 per pixel of a 1920 by 1080 screen.
    const int SW = 1920 * 15;
    const int SH = 1080 * 15;
    const QPoint actual(111, 222);
    const struct
    {
        Borde borde;
        QPoint lugar;
    } casos[] = {
        {Borde::Abajo, {SW - 6375, SH - 2190 - 600}},
        {Borde::Derecha, {SW - 6375 - 600, SH - 2190}},
        {Borde::Izquierda, {600, SH - 2190}},
        {Borde::Arriba, {SW - 6375, 600}},
        {Borde::Ninguno, actual},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(static_cast<int>(c.borde));
        // Worked with a notice 6375 wide and 2190 high and t of 600. At the bottom it sits in the
        // right corner, lifted by t; on the right it moves left by t; on the left x is t; at the
        // top y is t; with no edge it keeps its current place.
        EXPECT_EQ(Posicion({c.borde, 600}, SW, SH, 6375, 2190, actual), c.lugar);
    }
}

TEST(ModNotificacion, Deslizamientos)
{
    const struct
    {
        const char *nombre;
        Deslizamiento inicio;
        bool entrando;
        int pasos;
        int alto;
        int top;
    } casos[] = {
        {"salida desde 2190 de a 5", {2190, 10000, 5, Borde::Abajo}, false, 335, 515, 11675},
        {"entrada desde 2190: ningun paso", {2190, 10000, 5, Borde::Abajo}, true, 0, 2190, 10000},
        {"entrada desde 1000 de a 100", {1000, 10000, 100, Borde::Abajo}, true, 6, 1600, 9400},
        {"barra arriba: el top queda", {1000, 480, 100, Borde::Arriba}, true, 6, 1600, 480},
        {"paso 0 al entrar", {1000, 10000, 0, Borde::Abajo}, true, 1001, 1000, 10000},
        {"paso 0 al salir", {2190, 10000, 0, Borde::Abajo}, false, 1001, 2190, 10000},
        {"salida de una ventana ya baja", {400, 10000, 5, Borde::Abajo}, false, 0, 400, 10000},
    };
    // Salida from 2190 in steps of 5 stops at 515 after 335 steps, each also moving top down by 5
    // to 11675. Entrada from 1000 in steps of 100 grows to 1600 in 6 steps, raising top by 600
    // unless the bar is on top. A step of 0 runs 1001 unchanged steps, and a notice already past
    // the target makes none.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        Deslizamiento d = c.inicio;
        int llamadas = 0;
        EXPECT_EQ(Desliza(d, c.entrando, [&](const Deslizamiento &) { ++llamadas; }), c.pasos);
        // The callback runs once per step.
        EXPECT_EQ(llamadas, c.pasos);
        EXPECT_EQ(d.alto, c.alto);
        EXPECT_EQ(d.top, c.top);
    }
}

// Offscreen, the screen's available area is the whole screen: no taskbar,
// so the notice keeps its size and sits in the bottom-right corner.
TEST(ModNotificacion, MuestraTraslucidaEnLaEsquinaYSeDescarga)
{
    QScreen *pantalla = QGuiApplication::primaryScreen();
    ASSERT_NE(pantalla, nullptr);
    const QRect area = pantalla->geometry();
    // Offscreen, the available area equals the screen, which the corner check below depends on.
    ASSERT_EQ(pantalla->availableGeometry(), area);

    QPointer<QWidget> aviso = new QWidget(nullptr, Qt::Tool);
    aviso->resize(300, 120);
    // 0 shows the notice; 220 becomes the window opacity out of 255.
    MostrarNotificacion(aviso, 0, 220, 5, 6375, 2190);
    ASSERT_TRUE(aviso);
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_DOUBLE_EQ(aviso->windowOpacity(), 220.0 / 255.0);
    EXPECT_TRUE(aviso->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(aviso->testAttribute(Qt::WA_ShowWithoutActivating));
    // 120 pixels are 1800 twips, above 1515: the slide-in makes no step.
    EXPECT_EQ(aviso->size(), QSize(300, 120));
    const QRect exterior = aviso->frameGeometry();
    EXPECT_EQ(exterior.right(), area.right());
    EXPECT_EQ(exterior.bottom(), area.bottom());

    // -1 unloads: the widget is queued for deletion, so pending deferred deletes are flushed
    // before the pointer is checked.
    MostrarNotificacion(aviso, -1, 220, 5, 6375, 2190);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(aviso);
}

/*
 * Runs FrmMsgBox modally while single-shot timers parented to it inspect or poke it inside exec's
 * event loop. With a wait of 1, exec lasts at least about 950 ms even when Aceptar is clicked
 * early; with a wait of 0, it lasts until the dialog is accepted.
 */
#include "sending/frmmsgbox.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A notice as the caller fills it before the modal show.
void prepara(FrmMsgBox &frm, const char *titulo, const char *mensaje, qint16 espera)
{
    // These fields are read when the dialog is shown; an Espera of 0 means no timed wait, as in
    // the last test.
    frm.Titulo = QString::fromUtf8(titulo);
    frm.mensaje = QString::fromUtf8(mensaje);
    frm.Espera = espera;
}

} // namespace

TEST(FrmMsgBox, SeOcultaSolaAlTerminarLaEspera)
{
    FrmMsgBox frm;
    prepara(frm, "Aviso del mail", "Mensaje Enviado correctamente", 1);
    QString titulo;
    QString mensaje;
    bool visible = false;
    QTimer::singleShot(300, &frm, [&] {
        titulo = frm.windowTitle();
        mensaje = frm.LblMensaje->text();
        visible = frm.isVisible();
    });
    QElapsedTimer reloj;
    reloj.start();
    frm.exec();
    // At least the one-second wait, with slack for timer accuracy, and far below what a hang would
    // take.
    EXPECT_GE(reloj.elapsed(), 950);
    EXPECT_LT(reloj.elapsed(), 5000);
    EXPECT_TRUE(visible);
    EXPECT_EQ(titulo.toStdString(), "Aviso del mail");
    EXPECT_EQ(mensaje.toStdString(), "Mensaje Enviado correctamente");
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(frm.CmdAceptar->text().toStdString(), "&Aceptar");

    // Centred on its screen.
    const QRect pantalla = frm.screen()->geometry();
    // Only the horizontal centring is checked.
    EXPECT_EQ(frm.x(), pantalla.x() + (pantalla.width() - frm.width()) / 2);
}

TEST(FrmMsgBox, AceptarDuranteLaEsperaLaQuitaYElLlamadorEsperaIgual)
{
    FrmMsgBox frm;
    prepara(frm, "Aviso", "Hola", 1);
    bool visibleTrasAceptar = true;
    QTimer::singleShot(200, &frm, [&] { QTest::mouseClick(frm.CmdAceptar, Qt::LeftButton); });
    // Checked after the click: the notice is already hidden, yet exec keeps running until the wait
    // ends.
    QTimer::singleShot(400, &frm, [&] { visibleTrasAceptar = frm.isVisible(); });
    QElapsedTimer reloj;
    reloj.start();
    frm.exec();
    EXPECT_FALSE(visibleTrasAceptar);
    EXPECT_GE(reloj.elapsed(), 950);
    // After closing, the caption returns to ATENCION and the label is emptied.
    EXPECT_EQ(frm.windowTitle().toStdString(), "ATENCION");
    EXPECT_TRUE(frm.LblMensaje->text().isEmpty());
}

TEST(FrmMsgBox, SinEsperaQuedaHastaAceptarYActualizaLeyenda)
{
    FrmMsgBox frm;
    prepara(frm, "Primero", "uno", 0);
    QString leyenda;
    QTimer::singleShot(100, &frm, [&] {
        frm.Titulo = QStringLiteral("Segundo");
        frm.mensaje = QStringLiteral("dos");
        // ActualizarLeyenda reapplies Titulo and mensaje to a notice that is already open.
        frm.ActualizarLeyenda();
        leyenda = frm.windowTitle() + "|" + frm.LblMensaje->text();
    });
    // Return accepts the dialog, so exec returns Accepted only after this key.
    QTimer::singleShot(1300, &frm, [&] { QTest::keyClick(&frm, Qt::Key_Return); });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(frm.exec(), QDialog::Accepted);
    EXPECT_GE(reloj.elapsed(), 1250);
    EXPECT_EQ(leyenda.toStdString(), "Segundo|dos");
}

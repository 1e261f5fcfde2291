#include "platform/ui/rununderway.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "tests/common/testdb.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// A window that counts the keys and closes that reach it.
class Ventana : public QWidget
{
public:
    int teclas = 0;
    int cierres = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++teclas; }
    void closeEvent(QCloseEvent *event) override
    {
        ++cierres;
        QWidget::closeEvent(event);
    }
};

void muestra(QWidget &w)
{
    w.resize(100, 80);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

} // namespace

// While a run is under way the windows open when it began take no key and no
// close (their close is done after the run); a window opened during the run
// takes its keys; the owner and the program's own closes act at once.
TEST(RunUnderWay, HoldsTheInputOfTheWindowsOpenWhenItBegan)
{
    Ventana abierta, duena, otra;
    for (QWidget *w : {static_cast<QWidget *>(&abierta), static_cast<QWidget *>(&duena),
                       static_cast<QWidget *>(&otra)})
        ASSERT_NO_FATAL_FAILURE(muestra(*w));
    auto nueva = std::make_unique<Ventana>();
    {
        const ui::RunUnderWay corrida(&duena);
        ASSERT_NO_FATAL_FAILURE(muestra(*nueva));
        QTest::keyClick(&abierta, Qt::Key_F2);
        QTest::keyClick(&duena, Qt::Key_F2);
        QTest::keyClick(nueva.get(), Qt::Key_F2);
        QTest::mouseClick(&abierta, Qt::LeftButton);
        abierta.close();
        EXPECT_TRUE(abierta.isVisible());
        EXPECT_EQ(abierta.cierres, 0);
        {
            // A nested run changes nothing of that.
            const ui::RunUnderWay interior;
            QTest::keyClick(&abierta, Qt::Key_F2);
        }
        duena.close();
        EXPECT_EQ(duena.cierres, 1);
        EXPECT_TRUE(ui::closeByProgram(&otra));
        EXPECT_EQ(otra.cierres, 1);
        ui::letEventsRun();
        EXPECT_TRUE(abierta.isVisible());
    }
    EXPECT_EQ(abierta.teclas, 0);
    EXPECT_EQ(duena.teclas, 0);
    EXPECT_EQ(nueva->teclas, 1);
    EXPECT_TRUE(abierta.isVisible());

    // After the run: the close held is done, keys are taken again.
    QCoreApplication::processEvents();
    EXPECT_EQ(abierta.cierres, 1);
    EXPECT_FALSE(abierta.isVisible());
    QTest::keyClick(&duena, Qt::Key_F2);
    EXPECT_EQ(duena.teclas, 1);
}

// An action put off while a wait or a run is under way runs on the event
// loop once both have ended, and not at all once its context is gone.
TEST(RunUnderWay, WhenIdleWaitsForTheWaitAndTheRun)
{
    QObject contexto;
    int hechas = 0;
    ui::whenIdle(&contexto, [&] { ++hechas; });
    EXPECT_EQ(hechas, 1);

    auto efimero = std::make_unique<QObject>();
    {
        const ui::RunUnderWay corrida;
        {
            const ui::WaitUnderWay espera;
            ui::whenIdle(&contexto, [&] { ++hechas; });
            ui::whenIdle(efimero.get(), [&] { hechas += 10; });
            EXPECT_TRUE(ui::WaitUnderWay::active());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(hechas, 1);
    }
    EXPECT_EQ(hechas, 1);
    efimero.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(hechas, 2);
}

// A statement that waits for another workstation's write lock on the
// embedded database waits as a run's wait does: the windows' timers run (they
// paint), the operator's key on a window open is dropped and its close held,
// and an action put off runs only once the statement is done.
TEST(RunUnderWay, AStatementWaitingForALockWaitsAsARun)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ado::Connection otroPuesto, espera;
    otroPuesto.Open(db.connectionString());
    espera.setCommandTimeout(10);
    espera.Open(db.connectionString());
    otroPuesto.Execute(QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                                      "VALUES ('DATOS', 'OTRO', 'x')"));

    Ventana abierta;
    ASSERT_NO_FATAL_FAILURE(muestra(abierta));
    int latidos = 0;
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] { ++latidos; });
    reloj.start(50);
    bool diferidaEnLaEspera = false, diferida = false, enEspera = true;
    QTimer::singleShot(150, &abierta, [&] {
        QTest::keyClick(&abierta, Qt::Key_F2);
        abierta.close();
        ui::whenIdle(&abierta, [&] {
            diferida = true;
            diferidaEnLaEspera = enEspera;
        });
    });
    std::thread libera([&otroPuesto] {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        otroPuesto.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    });
    QElapsedTimer tiempo;
    tiempo.start();
    espera.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'ESTE', 'y')"));
    enEspera = false;
    const qint64 esperado = tiempo.elapsed();
    libera.join();
    reloj.stop();

    EXPECT_GE(esperado, 800);
    EXPECT_GE(latidos, 8);
    EXPECT_EQ(abierta.teclas, 0);
    EXPECT_EQ(abierta.cierres, 0);
    EXPECT_FALSE(diferida);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(diferida);
    EXPECT_FALSE(diferidaEnLaEspera);
    EXPECT_EQ(abierta.cierres, 1);
}

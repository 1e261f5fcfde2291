#include "platform/ui/rununderway.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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

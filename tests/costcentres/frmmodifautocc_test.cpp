#include "costcentres/frmmodifautocc.h"

#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"
#include "tests/common/ventanaconsulta.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The dialog shown modally for real over two stored codes ("  10" and
// "  20"); each test acts from inside its modal loop.
class FrmModifAutoCCTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES ('A', 'Administración', 0);"
            "INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE) VALUES "
            "('  10', 'Reparto general', 'Gastos', 'A', 100), ('  20', 'Tercios', 'Servicios', 'A', 100);")));
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
        frm = std::make_unique<FrmModifAutoCC>();
    }

    void TearDown() override
    {
        frm.reset();
        gConsulta->ValorDevuelto = Variant();
        gDB.release();
    }

    // Shows the dialog modally and runs `pasos` inside its loop; returns
    // whether the modal show ended (the dialog hid itself).
    bool ejecuta(std::function<void()> pasos)
    {
        bool terminado = false;
        QTimer::singleShot(0, frm.get(), [&] {
            QApplication::setActiveWindow(frm.get());
            pasos();
            if (frm->isVisible())
                frm->hide(); // the test ends the modal show itself
            else
                terminado = true;
        });
        frm->exec();
        return terminado;
    }

    TestDb db;
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<FrmModifAutoCC> frm;
};

} // namespace

TEST_F(FrmModifAutoCCTest, NewDialogLooksAsDesigned)
{
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Modificación de Centros de Costos"));
    EXPECT_EQ(frm->size(), QSize(350, 155));
    EXPECT_EQ(frm->pDist, QString());
    EXPECT_EQ(frm->txtDist->text(), QString());
    EXPECT_EQ(frm->lblDist->text(), QStringLiteral("..."));
    EXPECT_EQ(frm->chkPide->text(), QStringLiteral("Pide confirmación"));
    EXPECT_FALSE(frm->chkPide->isChecked());
    EXPECT_EQ(frm->cmdConsultar->text(), QStringLiteral("[F5] &Consultar"));
    EXPECT_FALSE(frm->cmdConsultar->icon().isNull());
    // The whole instruction fits its place.
    EXPECT_TRUE(frm->Label1->text().endsWith(QStringLiteral("Asignación y Distribución de Centros de Costos")));
    EXPECT_LE(QFontMetrics(frm->Label1->font())
                  .boundingRect(QRect(0, 0, frm->Label1->width(), 10000), Qt::TextWordWrap, frm->Label1->text())
                  .height(),
              frm->Label1->height());
    EXPECT_FALSE(frm->cmdAceptar->isDefault() || frm->cmdAceptar->autoDefault());
    EXPECT_FALSE(frm->cmdCancelar->isDefault() || frm->cmdCancelar->autoDefault());
}

TEST_F(FrmModifAutoCCTest, AceptarTakesAStoredCodeAsTypedAndRefusesAnyOther)
{
    // Empty and unknown codes keep the dialog open with the message.
    EXPECT_FALSE(ejecuta([&] {
        QTest::mouseClick(frm->cmdAceptar, Qt::LeftButton);
        frm->txtDist->setText(QStringLiteral("30"));
        QTest::mouseClick(frm->cmdAceptar, Qt::LeftButton);
    }));
    ASSERT_EQ(dialogos->count(), 2);
    for (const auto &d : dialogos->shown()) {
        EXPECT_EQ(d.prompt, QStringLiteral("Debe ingresar un Código de Distribución válido"));
        EXPECT_EQ(d.title, QStringLiteral("Aviso al Usuario"));
        EXPECT_EQ(d.style, ui::vbOKOnly + ui::vbInformation);
    }
    EXPECT_EQ(frm->pDist, QString());

    // Blanks around a stored code: accepted, kept in pDist.
    EXPECT_TRUE(ejecuta([&] {
        frm->txtDist->setText(QStringLiteral(" 10 "));
        frm->chkPide->setChecked(true);
        frm->cmdAceptar->setFocus();
        QTest::keyClick(frm->cmdAceptar, Qt::Key_Return);
    }));
    EXPECT_EQ(frm->pDist, QStringLiteral(" 10 "));
    EXPECT_TRUE(frm->chkPide->isChecked());
    EXPECT_EQ(dialogos->count(), 2);
}

TEST_F(FrmModifAutoCCTest, EnterAndTheLookupShowTheCodesName)
{
    EXPECT_FALSE(ejecuta([&] {
        // Enter in the code field names the code and presses no button.
        frm->txtDist->setFocus();
        QTest::keyClicks(frm->txtDist, QStringLiteral("20"));
        QTest::keyClick(frm->txtDist, Qt::Key_Return);
        EXPECT_EQ(frm->lblDist->text(), QStringLiteral("Tercios"));
        QTest::keyClicks(frm->txtDist, QStringLiteral("9"));
        QTest::keyClick(frm->txtDist, Qt::Key_Enter);
        EXPECT_EQ(frm->lblDist->text(), QString());
        EXPECT_EQ(frm->txtDist->text(), QStringLiteral("209"));

        // [F5] from any control opens the list of codes: the chosen code and
        // its name; a cancelled lookup empties both.
        {
            VentanaConsulta<Lib_FrmCons3> lista([](Lib_FrmCons3 &f) {
                const int codigo = f.IndiceColumna(QStringLiteral("CODIGO")) - 1;
                ASSERT_GE(codigo, 0);
                for (int fila = 0; fila < f.ListView1->rowCount(); ++fila) {
                    if (f.ListView1->text(fila, codigo) == QStringLiteral("  10"))
                        f.ListView1->setSelectedRow(fila);
                }
                QTest::keyClick(f.ListView1, Qt::Key_Return);
            });
            QTest::keyClick(frm->chkPide, Qt::Key_F5);
            EXPECT_TRUE(lista.vista());
        }
        EXPECT_EQ(frm->txtDist->text(), QStringLiteral("  10"));
        EXPECT_EQ(frm->lblDist->text(), QStringLiteral("Reparto general"));
        {
            VentanaConsulta<Lib_FrmCons3> lista(
                [](Lib_FrmCons3 &f) { QTest::keyClick(f.CmbSearch.first(), Qt::Key_Escape); });
            QTest::mouseClick(frm->cmdConsultar, Qt::LeftButton);
            EXPECT_TRUE(lista.vista());
        }
        EXPECT_EQ(frm->txtDist->text(), QString());
        EXPECT_EQ(frm->lblDist->text(), QString());

        // Esc does nothing.
        QTest::keyClick(frm->txtDist, Qt::Key_Escape);
        EXPECT_TRUE(frm->isVisible());
    }));
    EXPECT_EQ(frm->pDist, QString());
    EXPECT_EQ(dialogos->count(), 0);
}

TEST_F(FrmModifAutoCCTest, CancelarAndTheCloseBoxGiveCancelado)
{
    EXPECT_TRUE(ejecuta([&] { QTest::mouseClick(frm->cmdCancelar, Qt::LeftButton); }));
    EXPECT_EQ(frm->pDist, QStringLiteral("CANCELADO"));

    frm->pDist.clear();
    frm->txtDist->setText(QStringLiteral("10"));
    EXPECT_TRUE(ejecuta([&] { frm->close(); }));
    EXPECT_EQ(frm->pDist, QStringLiteral("CANCELADO"));
    // What was entered stays for the next show.
    EXPECT_EQ(frm->txtDist->text(), QStringLiteral("10"));
}

// The operator sees which distribution the code names before accepting it,
// however the code field is left: [Tab] or a click elsewhere in the dialog.
TEST_F(FrmModifAutoCCTest, LeavingTheCodeFieldShowsTheCodesName)
{
    EXPECT_TRUE(ejecuta([&] {
        frm->txtDist->setFocus();
        QTest::keyClicks(frm->txtDist, QStringLiteral("20"));
        QTest::keyClick(frm->txtDist, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), frm->chkPide);
        EXPECT_EQ(frm->lblDist->text(), QStringLiteral("Tercios"));

        QTest::keyClick(frm->chkPide, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), frm->txtDist);
        frm->txtDist->selectAll();
        QTest::keyClicks(frm->txtDist, QStringLiteral("30"));
        // On the box itself: the caption leaves the rest of its place blank.
        QTest::mouseClick(frm->chkPide, Qt::LeftButton, {}, QPoint(4, frm->chkPide->height() / 2));
        EXPECT_EQ(frm->lblDist->text(), QString());

        frm->txtDist->setFocus(Qt::MouseFocusReason);
        frm->txtDist->selectAll();
        QTest::keyClicks(frm->txtDist, QStringLiteral("10"));
        QTest::mouseClick(frm->cmdAceptar, Qt::LeftButton);
        EXPECT_EQ(frm->lblDist->text(), QStringLiteral("Reparto general"));
    }));
    EXPECT_EQ(frm->pDist, QStringLiteral("10"));
    EXPECT_TRUE(frm->chkPide->isChecked());
    EXPECT_EQ(dialogos->count(), 0);
}

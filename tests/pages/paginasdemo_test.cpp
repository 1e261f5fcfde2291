// The entry, stock and receipt windows on the demo database, as a person
// opens them: each writes its page and its browser shows it.
#include "pages/frmcontroldiferenciascbtectable.h"
#include "pages/frmcontroldiferenciasrecibodetalle.h"
#include "pages/frmcontroldiferenciastcstock.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/inicio.h"
#include "tests/common/testdb.h"
#include "tests/startup/variableentorno.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts the whole program against the TestDb database, with its own program folder and
// its own TEMP and TMPDIR folders, and shuts it down afterwards.
class PaginasDemo : public ::testing::Test
{
protected:
    // TEMP and TMPDIR are held in VariableEntorno members so SetUp can point them at the fixture's
    // temporary folders.
    PaginasDemo() : m_db(true), m_varTemp("TEMP"), m_varTmpdir("TMPDIR") {}

    void SetUp() override
    {
        // Regional settings are reset before startup, so values left by earlier tests do not reach
        // these pages.
        Regional::reset();
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid() && m_temp.isValid() && m_tmpdir.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        m_varTemp.pon(m_temp.path());
        m_varTmpdir.pon(m_tmpdir.path());
        // The command line is set before IniciaSistema so startup sees it. Its connection string
        // names the SQLite file of m_db, user admin and an empty password.
        setLineaComandos({QStringLiteral("reparte-centros"),
                          QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;"
                                         "@UsuarioLogeado=admin;@Caja=1;")
                              .arg(m_db.path())});
        QString sinCadena;
        IniciaSistema(false, QString(), sinCadena, 3);
    }

    void TearDown() override
    {
        // Windows are gathered as QPointer first. If deleting one window deletes another, that
        // pointer turns null, and deleting null does nothing, instead of deleting a freed window
        // twice.
        QList<QPointer<VentanaDetalle>> ventanas;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *v = qobject_cast<VentanaDetalle *>(w))
                ventanas << v;
        }
        qDeleteAll(ventanas);
        // The system is shut down only after its windows are gone, then the program folder is
        // cleared for later tests.
        FinalizaSistema();
        AppPaths::setProgramFolder(QString());
    }

    // Runs a Mostrar, waits for the browser to show the page and returns
    // the page's text; the window's picture goes to RC_CAPTURAS when set.
    template <class F>
    QString muestra(VentanaDetalle &v, const char *captura, F &&mostrar)
    {
        // The spy is attached before Mostrar runs, so a page that loads at once is not missed.
        QSignalSpy cargada(v.wbExplorer(), &WebBrowser::loadFinished);
        // A failed Mostrar, or a page that never loads, returns a marker text, so the later checks
        // fail and print it.
        if (!mostrar())
            return QStringLiteral("<Mostrar falló>");
        v.Muestra(true);
        v.resize(1000, 700);
        const QUrl pagina = QUrl::fromLocalFile(v.archivoPagina());
        bool mostrada = false;
        // Each wait allows up to 20 seconds for the next loadFinished. Loads of another URL and
        // failed loads are skipped, so a shared window still showing an earlier page does not
        // count.
        while (!mostrada && cargada.wait(20000))
            mostrada = v.wbExplorer()->url() == pagina && cargada.last().first().toBool();
        if (!mostrada)
            return QStringLiteral("<no se mostró>");
        const QString carpeta = qEnvironmentVariable("RC_CAPTURAS");
        if (!carpeta.isEmpty()) {
            QTest::qWait(500);
            v.grab().save(carpeta + QLatin1Char('/') + QLatin1String(captura) + QStringLiteral(".png"));
        }
        QFile f(v.archivoPagina());
        // The page file is decoded as Windows-1252; a file that cannot be opened gives an empty
        // string.
        return f.open(QIODevice::ReadOnly) ? Win1252::decode(f.readAll()) : QString();
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    QTemporaryDir m_temp;
    QTemporaryDir m_tmpdir;
    VariableEntorno m_varTemp;
    VariableEntorno m_varTmpdir;
    ui::ScopedScriptedDialogs m_dialogs;
};

} // namespace

TEST_F(PaginasDemo, EntryStockAndPaymentWindowsShowTheDemoVouchers)
{
    // The payment's entry, whole.
    auto &contable = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>();
    const QString asiento = muestra(contable, "asiento", [&] {
        return contable.Mostrar(QStringLiteral("PG"), QStringLiteral("0006"), QStringLiteral("00000001"),
                                QStringLiteral("X"));
    });
    EXPECT_TRUE(asiento.contains(QStringLiteral("<B>Asiento N°:</B></TD><TD class=TableCabeceraValor>03-00000501</TD>")))
        << asiento.toStdString();
    // The entry page lists three detail rows for this payment.
    EXPECT_EQ(asiento.count(QStringLiteral("<TR VALIGN=TOP><TD CLASS=TableRowdETALLE>")), 3);
    EXPECT_TRUE(asiento.contains(QStringLiteral(">00045871Banco de la Nación Argentina</TD>")));

    // The cancelled receiving report.
    auto &stock = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasTCSTOCK>();
    const QString informe = muestra(stock, "stock", [&] {
        return stock.Mostrar(QStringLiteral("IR"), QStringLiteral("0006"), QStringLiteral("00000047"),
                             QStringLiteral("R"), true);
    });
    EXPECT_TRUE(informe.contains(QStringLiteral("   2 - Depósito planta norte</TD>"))) << informe.toStdString();
    EXPECT_EQ(informe.count(QStringLiteral("**** ESTE COMPROBANTE SE ENCUENTRA ANULADO ****")), 1);
    EXPECT_TRUE(informe.contains(QStringLiteral(">BAJA</TD>")));

    // The card payment: a line on the supplier's own account left out, the
    // suppliers' ledger line and the card with its instalments shown, the
    // invoice it settles.
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
        "[DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, CABCUENTA, USUARIO, UNEGOCIO) VALUES "
        "(2025, 4, 502, '   5', 'P0012', 3, '2025-04-15 00:00:00', 'D', 1, '   1', 'PG', '0006', '00000002', 'X', "
        "'Línea del proveedor', 'P0012', 'mgarcia', '   1')")));
    // The extra P0012 line, with CABCUENTA P0012, is added before the receipt is shown. The check
    // that no ">P0012 - " cell appears proves that a line on the supplier's own account is left
    // out.
    auto &recibo = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasRECIBODetalle>();
    const QString pago = muestra(recibo, "recibo", [&] {
        return recibo.Mostrar(QStringLiteral("PG"), QStringLiteral("0006"), QStringLiteral("00000002"),
                              QStringLiteral("X"), true);
    });
    // Four detail rows in the receipt page.
    EXPECT_EQ(pago.count(QStringLiteral("<TR VALIGN=TOP><TD CLASS=TableRowdETALLE>")), 4) << pago.toStdString();
    // The bank is shown as its code, a blank, then its name.
    EXPECT_TRUE(pago.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>007 Banco Galicia</TD>")));
    // The card's instalment count, 3, has a cell of its own.
    EXPECT_TRUE(pago.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>3</TD>")));
    EXPECT_TRUE(pago.contains(QStringLiteral(">FCC 000100005331A</TD>")));
    EXPECT_TRUE(pago.contains(QStringLiteral(">21010101 - Proveedores</TD>")));
    EXPECT_FALSE(pago.contains(QStringLiteral(">P0012 - ")));
    // No dialog was raised while any of the three windows was shown.
    EXPECT_EQ(m_dialogs->count(), 0);
}

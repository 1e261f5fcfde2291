#include "costcentres/frmrepartecentros.h"

#include "tests/costcentres/respuestasedicion.h"

#include "costcentres/edicionrepartecentros.h"
#include "costcentres/enlacerepartecentros.h"
#include "data/db_dll.h"
#include "pages/frmrepartecentrosdetalle.h"
#include "platform/browser/webbrowser.h"
#include "platform/grid/flexgrid.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/inicio.h"
#include "tests/common/paginaweb.h"
#include "tests/common/testdb.h"
#include "tests/costcentres/ventanademo.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window on the demo database, run as the program runs it, with
// the main task's dialogs answered by the test.
class FrmReparteCentrosEdicion : public VentanaDemo
{
protected:
    // Runs `accion` and waits until the browser shows the list page again:
    // a new document of the list, whole.
    void esperaLista(const std::function<void()> &accion)
    {
        paginaweb::marcaDocumento(m_ventana->wbExplorer());
        accion();
        const QUrl lista = QUrl::fromLocalFile(m_ventana->ArchivoListado());
        ASSERT_TRUE(paginaweb::esperaDocumento(m_ventana->wbExplorer(), lista))
            << m_ventana->wbExplorer()->url().toString().toStdString();
    }

    void refresca()
    {
        esperaLista([this] { QTest::keyClick(campo(0), Qt::Key_F9); });
    }

    // The addresses of the list page's links of one kind, as written.
    QStringList enlaces(const char *marca) const
    {
        QFile f(m_ventana->ArchivoListado());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QString pagina = Win1252::decode(f.readAll());
        QStringList todos;
        const QRegularExpression href(QStringLiteral("HREF=\"(%1[^\"]*)\"").arg(QLatin1String(marca)));
        for (auto it = href.globalMatch(pagina); it.hasNext();)
            todos << it.next().captured(1);
        return todos;
    }

    // A link clicked on the page: the browser resolves it against the page.
    void pulsa(const QString &enlace)
    {
        QSignalSpy atendido(m_ventana.get(), &FrmReparteCentros::enlaceAtendido);
        m_ventana->wbExplorer()->navigate(
            QUrl::fromLocalFile(m_ventana->ArchivoListado()).resolved(QUrl(enlace)).toString());
        QTRY_VERIFY_WITH_TIMEOUT(atendido.count() > 0, paginaweb::kEspera);
    }

    qint32 cuenta(const QString &sql) { return m_db.cuenta(sql); }


    // Lists one account's lines of the period.
    void listaCuenta(const QString &cuenta)
    {
        campo(2)->setText(cuenta);
        campo(3)->setText(cuenta);
        refresca();
    }

    RespuestasEdicion m_respuestas;
};

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString lineaDe(const QString &enlace)
{
    return QUrl::fromPercentEncoding(enlace.toUtf8());
}

} // namespace

TEST_F(FrmReparteCentrosEdicion, ModificarEditsTheLineAndReloadsTheList)
{
    listaCuenta(QStringLiteral("51020102"));
    const qint32 antes = filasPagina();
    const QStringList edicion = enlaces("_EDIT_");
    ASSERT_EQ(edicion.size(), antes);
    ASSERT_GT(antes, 0);
    const auto linea = EnlaceReparteCentros::DecodificaEdicion(lineaDe(edicion.first()));
    ASSERT_TRUE(linea.has_value());
    const QString delaLinea = QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE PERIODO = %1 AND "
                                             "[NUMERO ASIENTO] = %2 AND MES_OPERATIVO = %3 AND CUENTA = '%4' AND "
                                             "SECUENCIA = %5")
                                  .arg(linea->PERIODO, linea->NUMERO_ASIENTO, linea->MES_OPERATIVO, linea->CUENTA,
                                       linea->SECUENCIA);
    ASSERT_EQ(cuenta(delaLinea), 0);

    // A voucher link opens its voucher's window without a message; the list
    // stays.
    pulsa(enlaces("_TCorigen_").first());
    EXPECT_EQ(m_dialogs->count(), 0);
    EXPECT_EQ(m_respuestas.mostrados(), 0);
    EXPECT_EQ(m_ventana->wbExplorer()->url(), QUrl::fromLocalFile(m_ventana->ArchivoListado()));
    delete VentanaDetalle::enInstanciaCompartida<FrmReparteCentrosDetalle>();

    m_respuestas.editor([&](FrmConfirmaCCosto &f) {
        EXPECT_EQ(f.LblTitulo->text(), linea->TC + QLatin1Char(' ') + linea->IdComprobante);
        EXPECT_TRUE(f.lblCuenta->text().startsWith(linea->CUENTA + QLatin1Char(' ')));
        // The real window, modal, accepted by its key.
        QTimer::singleShot(0, &f, [&f] {
            // The proposal's row is drawn, not only the grid's titles.
            ASSERT_GE(f.FgCCosto->Rows(), 2);
            const QImage imagen = f.FgCCosto->viewport()->grab().toImage();
            const QRect fila = f.FgCCosto->visualRect(f.FgCCosto->model()->index(1, 2));
            int oscuros = 0;
            for (int y = fila.top(); y <= fila.bottom(); ++y)
                for (int x = fila.left(); x <= fila.right(); ++x)
                    oscuros += qGray(imagen.pixel(x, y)) < 128 ? 1 : 0;
            EXPECT_GT(oscuros, 0);
            RespuestasEdicion::eligeYAcepta(QStringLiteral("   2 "))(f);
        });
        f.exec();
    });
    m_dialogs->answer(ui::vbYes);
    esperaLista([&] { pulsa(edicion.first()); });

    EXPECT_EQ(m_respuestas.pendientes(), 0);
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("¿Confirma el cambio?"));
    EXPECT_EQ(cuenta(delaLinea), 2);
    EXPECT_EQ(filasPagina(), antes - 1);
    EXPECT_FALSE(enlaces("_EDIT_").contains(edicion.first()));
}

// A voucher link of the list shows its voucher in the one shared voucher
// window, beside the main window: supplier, items, totals, related
// vouchers, history and business unit; a later link fills the same window.
TEST_F(FrmReparteCentrosEdicion, VoucherLinkShowsTheVoucherPage)
{
    listaCuenta(QStringLiteral("52010104"));
    const QStringList comprobantes = enlaces("_TCorigen_");
    ASSERT_GE(comprobantes.size(), 4);
    auto &detalle = VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>();
    QPointer<FrmReparteCentrosDetalle> guardada(&detalle);
    const auto muestra = [&](const QString &enlace) {
        paginaweb::marcaDocumento(detalle.wbExplorer());
        pulsa(enlace);
        ASSERT_TRUE(paginaweb::esperaDocumento(detalle.wbExplorer(), QUrl::fromLocalFile(detalle.archivoPagina())));
    };

    // The account's first listed line: the April invoice of its supplier,
    // which a payment settles.
    const auto primero = EnlaceReparteCentros::DecodificaComprobante(lineaDe(comprobantes.first()));
    ASSERT_TRUE(primero.has_value());
    ASSERT_EQ(primero->TC + primero->Sucursal + primero->Numero + primero->Letra, QStringLiteral("FCC000100001304A"));
    muestra(comprobantes.first());
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmReparteCentrosDetalle>(), &detalle);
    EXPECT_EQ(m_dialogs->count(), 0);
    EXPECT_TRUE(detalle.isVisible());
    EXPECT_EQ(detalle.parentWidget(), nullptr);
    EXPECT_EQ(detalle.windowTitle(), QStringLiteral("Detalle del Comprobante FCC 000100001304A"));
    EXPECT_EQ(detalle.wbExplorer()->url(), QUrl::fromLocalFile(detalle.archivoPagina()));
    const QString pagina = Win1252::decode(leeArchivo(detalle.archivoPagina()));
    for (const char *texto :
         {"<TITLE> BSC001CBTEdetalle</TITLE>", "Metalúrgica San Roque S.A.", "Factura de compra - 000100001304 A",
          "Conectar Telecomunicaciones S.A.", "P0009", "Mesa de ayuda empresas", "<B>INSUMOS</B>", "SUBTOTAL:",
          "COMPROBANTES QUE APLICAN A FCC 000100001304 A",
          "HREF=\"_TC_PG_SUCURSAL_0005_NUMERO_00000001_LETRA_X_CUENTA_P0009\"", "HISTORIAL DE ACCIONES",
          "Unidad de negocio:     3 - Sucursal Córdoba",
          "HREF=\"_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001304_LETRA_A_CUENTA_52010104\""}) {
        SCOPED_TRACE(texto);
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(texto)));
    }

    // Another voucher of the list: the same window, filled again.
    const QString otro = comprobantes.at(2);
    ASSERT_FALSE(otro.contains(QStringLiteral("000100001304A")));
    muestra(otro);
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmReparteCentrosDetalle>(), &detalle);
    EXPECT_NE(detalle.windowTitle(), QStringLiteral("Detalle del Comprobante FCC 000100001304A"));
    EXPECT_TRUE(detalle.windowTitle().startsWith(QStringLiteral("Detalle del Comprobante FCC ")));
    delete guardada.data();
}

// The run works on the lines of the last [F9]; the closing reload lists by
// the fields as they stand.
TEST_F(FrmReparteCentrosEdicion, ApplyToGroupGivesTheCodeToTheLastListsLines)
{
    const QString cuentaGastos = QStringLiteral("51010101");
    listaCuenta(cuentaGastos);
    const qint32 listadas = filasPagina();
    ASSERT_GT(listadas, 1);
    const QString sinCentros =
        QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_SIN WHERE CUENTA = '%1'").arg(cuentaGastos);
    const qint32 antes = cuenta(sinCentros);

    campo(8)->setText(QStringLiteral("nadie"));
    m_dialogs->answer(ui::vbYes);
    m_respuestas.codigo(RespuestasEdicion::codigoAceptado(QStringLiteral("1")));
    esperaLista([this] { QTest::keyClick(campo(8), Qt::Key_F2); });

    ASSERT_EQ(m_dialogs->count(), 2);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Proceso Finalizado"));
    EXPECT_EQ(cuenta(sinCentros), antes - listadas);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE CUENTA = '%1' AND CCOSTO = '101'")
                         .arg(cuentaGastos)),
              listadas);
    EXPECT_TRUE(m_ventana->ListadoHTML().pSelect.contains(QStringLiteral("Usuario = 'nadie'")));
    EXPECT_EQ(filasPagina(), 0);
    // The shorter page written over the longer one keeps nothing of it.
    QFile pagina(m_ventana->ArchivoListado());
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pagina.readAll().endsWith("</TABLE>\r\n</body></html>\r\n"));
    EXPECT_FALSE(m_ventana->ocupado());
}

// The period's list of lines without cost centres holds expense lines only:
// no VAT or supplier line is offered, and a code applied to the whole list
// spreads none of them.
TEST_F(FrmReparteCentrosEdicion, ListAndApplyToGroupLeaveOutAccountsWithoutCostCentres)
{
    const QString fuera = QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS A JOIN MA_CUENTAS C ON C.Codigo = A.CUENTA "
                                         "WHERE C.USACCOSTOS = 0");
    ASSERT_GT(cuenta(fuera), 0);
    refresca();
    const QStringList edicion = enlaces("_EDIT_");
    ASSERT_GT(edicion.size(), 10);
    for (const QString &enlace : edicion) {
        const auto linea = EnlaceReparteCentros::DecodificaEdicion(lineaDe(enlace));
        ASSERT_TRUE(linea.has_value());
        const QString usaCentros =
            QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS WHERE Codigo = '%1' AND USACCOSTOS = 1").arg(linea->CUENTA);
        EXPECT_EQ(cuenta(usaCentros), 1) << linea->CUENTA.toStdString();
    }

    // A code that asks for no confirmation: every line accepted unseen.
    m_dialogs->answer(ui::vbYes);
    m_respuestas.codigo(RespuestasEdicion::codigoAceptado(QStringLiteral("3")));
    esperaLista([this] { QTest::keyClick(campo(0), Qt::Key_F2); });
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Proceso Finalizado"));
    EXPECT_EQ(filasPagina(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO D JOIN MA_CUENTAS C ON C.Codigo = "
                                    "D.CUENTA WHERE C.USACCOSTOS = 0")),
              0);
}

TEST_F(FrmReparteCentrosEdicion, CodeDialogKeepsWhatWasEnteredOnlyAfterCancelar)
{
    // Before the first list there is nothing to apply.
    QTest::keyClick(campo(0), Qt::Key_F2);
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, EdicionReparteCentros::MensajeSinLista());
    EXPECT_EQ(m_respuestas.mostrados(), 0);

    campo(8)->setText(QStringLiteral("nadie"));
    refresca();
    m_dialogs->clear();
    const auto tecla = [this] {
        m_dialogs->answer(ui::vbYes);
        QTest::keyClick(campo(0), Qt::Key_F2);
    };
    m_respuestas.codigo([](FrmModifAutoCC &f) {
        EXPECT_EQ(f.txtDist->text(), QString());
        f.txtDist->setText(QStringLiteral("2"));
        f.chkPide->setChecked(true);
        QTest::mouseClick(f.cmdCancelar, Qt::LeftButton);
    });
    tecla();
    EXPECT_EQ(m_dialogs->count(), 1);
    m_respuestas.codigo([](FrmModifAutoCC &f) {
        EXPECT_EQ(f.txtDist->text(), QStringLiteral("2"));
        EXPECT_TRUE(f.chkPide->isChecked());
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    });
    esperaLista(tecla);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Proceso Finalizado"));
    m_respuestas.codigo([](FrmModifAutoCC &f) {
        EXPECT_EQ(f.txtDist->text(), QString());
        EXPECT_FALSE(f.chkPide->isChecked());
        f.close();
    });
    tecla();
    EXPECT_EQ(m_respuestas.pendientes(), 0);
    EXPECT_EQ(m_respuestas.mostrados(), 3);
}

// While lines are being confirmed one by one, [F2], [F9] and a link click
// start nothing, and closing the window waits for the run to end.
TEST_F(FrmReparteCentrosEdicion, NoSecondTaskStartsWhileARunIsUnderWay)
{
    listaCuenta(QStringLiteral("51020101"));
    const QString ultimaLista = m_ventana->ListadoHTML().pSelect;
    const qint32 listadas = filasPagina();
    ASSERT_GT(listadas, 1);
    const QString enlace = enlaces("_EDIT_").first();

    m_dialogs->answer(ui::vbYes);
    m_respuestas.codigo(RespuestasEdicion::codigoAceptado(QStringLiteral("1"), true));
    m_respuestas.editor([&](FrmConfirmaCCosto &f) {
        EXPECT_TRUE(m_ventana->ocupado());
        QTest::keyClick(m_ventana.get(), Qt::Key_F2);
        campo(8)->setText(QStringLiteral("nadie"));
        QTest::keyClick(m_ventana.get(), Qt::Key_F9);
        EXPECT_EQ(m_ventana->ListadoHTML().pSelect, ultimaLista);
        // The click is dealt with while this line waits for its answer.
        pulsa(enlace);
        // Closing waits for the run.
        QTest::keyClick(m_ventana.get(), Qt::Key_Escape);
        EXPECT_TRUE(m_ventana->isVisible());
        RespuestasEdicion::acepta(f);
    });
    for (int i = 1; i < listadas; ++i)
        m_respuestas.editor(RespuestasEdicion::cancela);
    QTest::keyClick(campo(0), Qt::Key_F2);

    EXPECT_EQ(m_respuestas.pendientes(), 0);
    EXPECT_EQ(m_respuestas.mostrados(), listadas + 1);
    ASSERT_EQ(m_dialogs->count(), 2);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("Proceso Finalizado"));
    EXPECT_FALSE(m_ventana->ocupado());
    // The closing reload listed by the fields as they stand.
    EXPECT_TRUE(m_ventana->ListadoHTML().pSelect.contains(QStringLiteral("Usuario = 'nadie'")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_ventana->isVisible(), 5000);
}

// A line dated with a time of day and with a blank letter: its "Modificar"
// link, followed on the rendered page as a person does (keyboard to the
// link, Enter), reaches the line edit whole.
TEST_F(FrmReparteCentrosEdicion, LinkFollowedOnThePageBringsBackTheWholeLine)
{
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
        " [DEBE-HABER], IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, USUARIO, UNEGOCIO) VALUES "
        "(2025, 5, 9901, '   1', '51020102', 1, '2025-05-06 10:30:00', 'D', 1234.5, '   1', 'FCC', '0007',"
        " '00000077', ' ', 'Con hora', 'reloj', '   1')")))
        << m_db.error().toStdString();
    campo(8)->setText(QStringLiteral("reloj"));
    refresca();
    ASSERT_EQ(filasPagina(), 1);

    QString titulo;
    m_respuestas.editor([&](FrmConfirmaCCosto &f) {
        titulo = f.LblTitulo->text();
        RespuestasEdicion::eligeYAcepta(QStringLiteral("   2 "))(f);
    });
    m_dialogs->answer(ui::vbYes);
    QSignalSpy atendido(m_ventana.get(), &FrmReparteCentros::enlaceAtendido);
    WebBrowser *pagina = m_ventana->wbExplorer();
    ASSERT_TRUE(paginaweb::enfoca(pagina));
    // The row's links: voucher type, voucher number, "Modificar".
    const std::optional<paginaweb::Foco> modificar = paginaweb::enfocaEnlace(pagina, QStringLiteral("_EDIT_"), 3);
    ASSERT_TRUE(modificar.has_value());
    EXPECT_EQ(modificar->enlace, 2);
    esperaLista([&] {
        ASSERT_TRUE(paginaweb::pulsaEnter(pagina));
        QTRY_VERIFY_WITH_TIMEOUT(atendido.count() > 0, paginaweb::kEspera);
    });

    EXPECT_EQ(titulo, QStringLiteral("FCC 000700000077 "));
    ASSERT_EQ(m_dialogs->count(), 1) << m_dialogs->last().prompt.toStdString();
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("¿Confirma el cambio?"));
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE [NUMERO ASIENTO] = 9901 AND "
                                    "SECUENCIA = 1 AND TIPO_REG = '   1' AND MONEDA = '   1' AND MES_OPERATIVO = 5 AND "
                                    "FECHA = '20250506 10:30:00'")),
              2);
    EXPECT_EQ(filasPagina(), 0);
}

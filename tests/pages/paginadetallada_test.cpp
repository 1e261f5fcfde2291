// The detailed voucher page: the voucher page's golden files with this
// page's changes, the account limit of a purchase (given, empty, other),
// the salesperson line of a sale, and the statements it runs.
#include "pages/paginadetallada.h"

#include "pages/consultapagina.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"
#include "tests/pages/fixturaspaginas.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace FixturasPaginas;

const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

// A text replaced once, where it must be.
QByteArray cambia(QByteArray texto, const QByteArray &antes, const QByteArray &despues)
{
    EXPECT_EQ(texto.count(antes), 1) << antes.toStdString();
    return texto.replace(antes, despues);
}

// The same invoice key under another supplier, with an item of its own and
// a payment recorded under that supplier (in kCompra).
const char kOtroProveedor[] =
    "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
    " ('FCC', '000100001260A', 'P0001', '2025-01-09 00:00:00', 'Aceros del Litoral S.A.', '   1', 5);"
    "INSERT INTO C_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, CUENTA, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE,"
    " TOTAL) VALUES ('FCC', '000100001260A', 'P0001', 'ACERO', 'Chapa', 'UN', 1, 5, 5);";

class PaginaDetalladaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Regional::reset();
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(kMaestros))) << m_db.error().toStdString();
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        m_oyenteAnterior = ConsultaPagina::escucha([this](const QString &s) { m_consultas << s; });
    }

    void TearDown() override
    {
        ConsultaPagina::escucha(m_oyenteAnterior);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    QByteArray pagina(const ClaveComprobante &clave, bool venta, const QString &cuenta)
    {
        m_consultas.clear();
        const QString ruta = m_programa.filePath(QStringLiteral("FrmControlDiferenciasCBTEDetalle.htm"));
        const PaginaComprobante::Entorno entorno{
            [](const QString &titulo) {
                return QStringLiteral("<HTML><HEAD><TITLE> ") + titulo + QStringLiteral("</TITLE></HEAD><BODY>");
            },
            QDate(2025, 3, 5)};
        PaginaDetallada::Generar(ruta, entorno, clave, venta, cuenta);
        return leeArchivo(ruta);
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    ui::ScopedScriptedDialogs m_dialogs;
    QStringList m_consultas;
    ConsultaPagina::Oyente m_oyenteAnterior;
};

const ClaveComprobante kFactura{QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                QStringLiteral("A")};
const ClaveComprobante kVentaFC{QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000001"),
                                QStringLiteral("A")};

// The voucher page's purchase golden as this page writes it: one value
// after "Observaciones:" and the account after "_CABCUENTA_".
QByteArray compraEsperada(const QByteArray &cuenta)
{
    QByteArray p = leeArchivo(kGolden + QStringLiteral("/comprobante_compra.htm"));
    p = cambia(p, "<TD class=TableCabeceraValor COLSPAN=1><B>Abono de diciembre</B></TD>", "");
    return cambia(p, "_LETRA_A_CUENTA_52010104\"> [VER ASIENTO]", "_LETRA_A_CABCUENTA_" + cuenta + "\"> [VER ASIENTO]");
}

} // namespace

TEST_F(PaginaDetalladaTest, PurchaseIsLimitedToTheGivenAccount)
{
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra) + QString::fromUtf8(kOtroProveedor))) << m_db.error().toStdString();

    // The supplier's own account: the voucher page with this page's changes.
    EXPECT_EQ(pagina(kFactura, false, QStringLiteral("P0009")), compraEsperada("P0009"));
    EXPECT_EQ(m_dialogs->count(), 0);
    ASSERT_EQ(m_consultas.size(), 8);
    EXPECT_EQ(m_consultas.at(0), QStringLiteral("SELECT DESCRIPCION FROM V_TA_CPTE with(nolock) WHERE CODIGO = 'FCC'"));
    EXPECT_TRUE(m_consultas.at(1).startsWith(
        QStringLiteral("SELECT NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                       "c_mv_cpte.comentarios, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, unegocio,")));
    EXPECT_TRUE(m_consultas.at(1).endsWith(
        QStringLiteral(" FROM C_MV_Cpte with(nolock) LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = "
                       "MA_CUENTASADIC.CODIGO LEFT OUTER JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = "
                       "V_TA_UnidadNegocio.Codigo WHERE C_MV_Cpte.TC = 'FCC' AND C_MV_Cpte.idcomprobante = "
                       "'000100001260A' AND C_MV_Cpte.Cuenta = 'P0009'")));
    EXPECT_EQ(m_consultas.at(2), QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL FROM "
                                                "C_mv_CPTEInsumos with(nolock) WHERE TC = 'FCC' AND idcomprobante = "
                                                "'000100001260A' AND cuenta = 'P0009'"));
    for (const QString &s : m_consultas)
        EXPECT_TRUE(s.contains(QStringLiteral(" with(nolock)"))) << s.toStdString();

    // Another supplier's voucher under the same key: its own header, lines
    // and payments.
    const QByteArray otro = pagina(kFactura, false, QStringLiteral("P0001"));
    EXPECT_TRUE(otro.contains("Aceros del Litoral S.A.</TD>"));
    EXPECT_TRUE(otro.contains(">ACERO </TD>"));
    EXPECT_FALSE(otro.contains("TEL-MOV"));
    EXPECT_TRUE(otro.contains("<A HREF=\"_TC_PG_SUCURSAL_0005_NUMERO_00000002_LETRA_X_CUENTA_P0001\">PG</TD>"));
    EXPECT_FALSE(otro.contains("NUMERO_00000001_LETRA_X"));

    // An account no supplier has: the page's frame and the entry link only.
    const QList<QByteArray> lineas = pagina(kFactura, false, QStringLiteral("P9999")).split('\n');
    ASSERT_EQ(lineas.size(), 7);
    EXPECT_EQ(lineas.at(3), "</TABLE>\r");
    EXPECT_EQ(lineas.at(4), "<br> <HR NOSHADE> <A HREF=\"_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00001260_LETRA_A"
                            "_CABCUENTA_P9999\"> [VER ASIENTO] <HR NOSHADE>\r");
    EXPECT_EQ(lineas.at(5), "</body></html>\r");
}

// A link of the stock or receipt pages carries no account: the voucher is
// shown under whichever supplier holds it, with the applications recorded
// under its own account.
TEST_F(PaginaDetalladaTest, EmptyAccountShowsThePurchase)
{
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra))) << m_db.error().toStdString();
    EXPECT_EQ(pagina(kFactura, false, QString()), compraEsperada(""));
    EXPECT_FALSE(m_consultas.at(1).contains(QStringLiteral("Cuenta =")));
    EXPECT_TRUE(m_consultas.at(5).contains(QStringLiteral("CUENTA = 'P0009'")));

    // Two suppliers under one key: the lines of both.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kOtroProveedor))) << m_db.error().toStdString();
    const QByteArray ambos = pagina(kFactura, false, QString());
    EXPECT_TRUE(ambos.contains(">ACERO </TD>"));
    EXPECT_TRUE(ambos.contains("TEL-MOV"));
    EXPECT_EQ(m_dialogs->count(), 0);
}

// A sale: no account condition on the header, the salesperson and the sale
// condition on a line of their own, the codes shown also when the names are
// missing or the codes are empty.
TEST_F(PaginaDetalladaTest, SaleShowsSalespersonAndCondition)
{
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kVenta)
                          + QStringLiteral("INSERT INTO TA_VENDEDORES (IDVENDEDOR, NOMBRE) VALUES ('V01', 'Rosa Ledesma');"
                                           "INSERT INTO TA_CPRA_VTA (IDCOND_CPRA_VTA, DESCRIPCION) VALUES"
                                           " ('CC', 'Cuenta corriente <30 días>');")))
        << m_db.error().toStdString();
    QByteArray golden = leeArchivo(kGolden + QStringLiteral("/comprobante_venta.htm"));
    golden = cambia(golden, "<TD class=TableCabeceraValor COLSPAN=1><B>Obra Barrio Norte</B></TD>", "");
    golden = cambia(golden, "_LETRA_A_CUENTA_41010101\"> [VER ASIENTO]", "_LETRA_A_CABCUENTA_41010101\"> [VER ASIENTO]");
    const qsizetype finCabecera = golden.indexOf("\r\n</TABLE>\r\n") + 12;
    const auto linea = [](const QByteArray &vendedor, const QByteArray &condicion) -> QByteArray {
        return "<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=7><B>Vendedor:</B></TD>"
               "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=17>"
               + vendedor + " </TD><TD class=TableCabeceraCaption COLSPAN=6><B>Cond. Venta:</B></TD>"
               "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=6>" + condicion + "</TD></TR> </TABLE>\r\n";
    };
    const struct
    {
        const char *actualiza;
        QByteArray vendedor;
        QByteArray condicion;
    } casos[] = {
        {"UPDATE MV_CPTE SET IdVendedor = 'V01', IDCOND_CPRA_VTA = 'cc'", "V01 Rosa Ledesma",
         "cc Cuenta corriente &lt;30 d\xED" "as&gt;"},
        {"UPDATE MV_CPTE SET IdVendedor = NULL, IDCOND_CPRA_VTA = NULL", " ", " "},
        {"UPDATE MV_CPTE SET IdVendedor = 'V99', IDCOND_CPRA_VTA = 'X'", "V99 ", "X "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.actualiza);
        ASSERT_TRUE(m_db.exec(QString::fromLatin1(c.actualiza))) << m_db.error().toStdString();
        QByteArray esperada = golden;
        esperada.insert(finCabecera, linea(c.vendedor, c.condicion));
        EXPECT_EQ(pagina(kVentaFC, true, QStringLiteral("41010101")), esperada);
        EXPECT_EQ(m_dialogs->count(), 0);
    }
    ASSERT_EQ(m_consultas.size(), 8);
    EXPECT_TRUE(m_consultas.at(1).contains(QStringLiteral(
        "unegociodescripcion,ANULADA,v_mv_cpte.IdVendedor, v_mv_cpte.IDCOND_CPRA_VTA, importe,v_mv_cpte.cotizacion, ")));
    EXPECT_TRUE(m_consultas.at(1).endsWith(QStringLiteral(
        "V_TA_UnidadNegocio.Codigo WHERE V_MV_Cpte.TC = 'FC' AND V_MV_Cpte.idcomprobante = '000100000001A'")));
}

// The applications of a sale are those recorded under the given account;
// the related vouchers' links carry the voucher's own account.
TEST_F(PaginaDetalladaTest, SaleApplicationsFollowTheGivenAccount)
{
    ASSERT_TRUE(m_db.exec(
        QString::fromUtf8(kVenta)
        + QStringLiteral("INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN,"
                         " SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
                         " ('CB', '0001', '00000004', 'X', '000100000004X', 'FC', '0001', '00000001', 'A',"
                         " '000100000001A', 'C0001', 100),"
                         " ('NC', '0001', '00000002', 'A', '000100000002A', 'FC', '0001', '00000001', 'A',"
                         " '000100000001A', '', 7);")))
        << m_db.error().toStdString();
    const QByteArray conCuenta = pagina(kVentaFC, true, QStringLiteral("C0001"));
    EXPECT_TRUE(conCuenta.contains("<A HREF=\"_TC_CB_SUCURSAL_0001_NUMERO_00000004_LETRA_X_CUENTA_C0001\">CB</TD>"));
    EXPECT_FALSE(conCuenta.contains("_TC_NC_"));
    EXPECT_TRUE(conCuenta.contains("_LETRA_A_CABCUENTA_C0001\"> [VER ASIENTO]"));
    // No account given: those recorded under the customer's account.
    const QByteArray sinCuenta = pagina(kVentaFC, true, QString());
    EXPECT_TRUE(sinCuenta.contains("_TC_CB_SUCURSAL_0001_NUMERO_00000004_LETRA_X_CUENTA_C0001\">"));
    EXPECT_FALSE(sinCuenta.contains("_TC_NC_"));
    EXPECT_TRUE(sinCuenta.contains("_LETRA_A_CABCUENTA_\"> [VER ASIENTO]"));
}

// The demo company, walked by the links a person follows: the supplier
// invoice of Martín Oliveira leads to the repair invoice he was sold, whose
// page shows the machine, the work in hours, the salesperson and the sale
// condition, and links to his invoice and receipt that settle it.
TEST(PaginaDetalladaDemo, MartinOliveiraRepairInvoice)
{
    TestDb db(true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QTemporaryDir programa;
    AppPaths::setProgramFolder(programa.path());
    ASSERT_TRUE(abreConexionPrincipal(db));
    ui::ScopedScriptedDialogs dialogos;
    const QString ruta = programa.filePath(QStringLiteral("FrmControlDiferenciasCBTEDetalle.htm"));
    const PaginaComprobante::Entorno entorno{[](const QString &t) { return t; }, QDate(2025, 3, 5)};

    PaginaDetallada::Generar(ruta, entorno,
                             {QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00003068"),
                              QStringLiteral("C")},
                             false, QStringLiteral("P0013"));
    const QByteArray compra = leeArchivo(ruta);
    EXPECT_TRUE(compra.contains("COMPROBANTES APLICADOS POR FCC 000100003068 C"));
    EXPECT_TRUE(compra.contains("<A HREF=\"_TC_FC_SUCURSAL_0007_NUMERO_00000001_LETRA_B_CUENTA_P0013\">FC</TD>"));

    PaginaDetallada::Generar(ruta, entorno,
                             {QStringLiteral("FC"), QStringLiteral("0007"), QStringLiteral("00000001"),
                              QStringLiteral("B")},
                             true, QStringLiteral("P0013"));
    const QByteArray venta = leeArchivo(ruta);
    for (const QByteArray &texto :
         {QByteArray("Mart\xEDn Oliveira</TD>"), QByteArray("Tractor TR-120 4x4</TD>"), QByteArray("SN 48213-K</TD>"),
          QByteArray("COLSPAN=10 NOWRAP>10/02/2025 08:00:00</FONT>"), QByteArray("NOWRAP>13/02/2025 17:30:00</TD>"),
          QByteArray("V07 Ramiro Quiroga </TD>"), QByteArray("CC30 Cuenta corriente a 30 d\xED" "as</TD>"),
          QByteArray(">REP-JUNT</TD>"), QByteArray("NOWRAP>1,50</TD>"), QByteArray("NOWRAP>8,00</TD>"),
          QByteArray("Garant\xED" "a de 60 d\xED" "as sobre la mano de obra"),
          QByteArray("<td class=TableCABpIE ALIGN=CENTER>21% 47880</td>"),
          QByteArray("<td class=TableCABpIE ALIGN=CENTER>10,5% 6195</td>"),
          QByteArray("<A HREF=\"_TC_FCC_SUCURSAL_0001_NUMERO_00003068_LETRA_C_CUENTA_P0013\">FCC</TD>"),
          QByteArray("<A HREF=\"_TC_CB_SUCURSAL_0007_NUMERO_00000001_LETRA_X_CUENTA_P0013\">CB</TD>"),
          QByteArray("_VER_ASIENTOTC_FC_SUCURSAL_0007_NUMERO_00000001_LETRA_B_CABCUENTA_P0013\">")}) {
        EXPECT_TRUE(venta.contains(texto)) << texto.toStdString();
    }
    EXPECT_EQ(dialogos->count(), 0);
    gDB.release();
    AppPaths::setProgramFolder(QString());
}

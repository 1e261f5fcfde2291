// The stock voucher page: a cancelled receiving report with every section,
// the banner decided by the first item only, a voucher the view lacks, the
// history by EsVenta, and a login without administrator rights.
#include "pages/paginastock.h"

#include "pages/paginaasiento.h"
#include "startup/modglobal.h"
#include "tests/pages/fixturapaginas.h"

namespace {

// Expected pages come from the folder that RC_GOLDEN_DIR expands to.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

// A receiving report of branch 0006 with two items (the first cancelled),
// the order it applies, the invoice that applies it and two actions (of
// complements 0 and 1); a confidential warehouse.
const char kInforme[] =
    "INSERT INTO TA_DEPOSITO (IDDEPOSITO, DESCRIPCION, UNIDADNEGOCIO, Confidencial) VALUES"
    " ('   1', 'Depósito central', '   1', 0), ('   2', 'Depósito reservado', '   1', 1);"
    "INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, UNEGOCIO, CUENTAPROVEEDOR,"
    " CONTROLADOPOR, TC_ORIGEN, IDCOMPROBANTE_ORIGEN, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO, PRECIOVENTA,"
    " ANULADO) VALUES"
    " ('IR', '000600000050R', 0, 1, '2025-01-15 00:00:00', '   1', '   1', 'P0001', 'Depósito central', 'OC',"
    " '000600000031X', ' ACE-1020 ', '  Barra de acero SAE 1020 ', 'KG', 120.5, 1000, 1500.25, 1),"
    " ('IR', '000600000050R', 0, 2, '2025-01-15 00:00:00', '   1', '   1', 'P0001', 'Depósito central', 'OC',"
    " '000600000031X', 'ACE-CH3', 'Chapa <3 mm> & corte', 'KG', 40, 700, 980, 1);"
    "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,"
    " LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
    " ('IR', '0006', '00000050', 'R', '000600000050R', 'OC', '0006', '00000031', 'X', '000600000031X', 'P0001', 2500),"
    " ('FCC', '0006', '00000101', 'A', '000600000101A', 'IR', '0006', '00000050', 'R', '000600000050R', 'P0001', 2500);"
    "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)"
    " VALUES ('IR', '000600000050R', 0, 'A', '2025-01-15 10:00:00', 'jperez', 'PUESTO-02', 'jperez.stock'),"
    " ('IR', '000600000050R', 1, 'M', '2025-01-16 10:00:00', 'admin', 'PUESTO-01', 'otro complemento');";

const ClaveComprobante kInformeIR{QStringLiteral("IR"), QStringLiteral("0006"), QStringLiteral("00000050"),
                                  QStringLiteral("R")};

class PaginaStockTest : public FixturaPaginas
{
protected:
    // Per the first test, EsVenta changes the history query; the other queries stay the same.
    QByteArray pagina(const ClaveComprobante &clave, bool EsVenta)
    {
        return escribe([&](const QString &ruta, const PaginaComprobante::Entorno &e) {
            PaginaStock::Generar(ruta, e, clave, EsVenta);
        });
    }
};

} // namespace

TEST_F(PaginaStockTest, CancelledReceivingReportWithEverySection)
{
    // Both items have ANULADO 1. Their codes and descriptions carry blanks and HTML special
    // characters. The report applies order OC 31X and is applied by invoice FCC 101A, both for
    // 2500.
    filas(kInforme);
    EXPECT_EQ(pagina(kInformeIR, true), leeArchivoPagina(kGolden + QStringLiteral("/stock_anulado.htm")));
    EXPECT_EQ(m_dialogs->count(), 0);
    // Expected order: the type's description, the header with its warehouse and business unit, the
    // items, what the report applies, what applies it (found by TCo_origen and
    // idcomprobante_origen), and the history of complement 0.
    const QStringList esperadas = {
        QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES with(nolock) WHERE CODIGO = 'IR'"),
        QStringLiteral("SELECT TC, IDCOMPROBANTE, FECHA,CUENTAPROVEEDOR,IDCOMPLEMENTO, CONTROLADOPOR, UNEGOCIO, "
                       "V_TA_UnidadNegocio.descripcion as unegociodescripcion,V_MV_STOCK.IDDEPOSITO,"
                       "V_TA_DEPOSITO.DESCRIPCION AS DESCDEP FROM V_MV_STOCK with(nolock) LEFT OUTER JOIN V_TA_DEPOSITO "
                       "ON V_MV_STOCK.IDDEPOSITO = V_TA_DEPOSITO.IDDEPOSITO LEFT OUTER JOIN V_TA_UnidadNegocio ON "
                       "V_MV_STOCK.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE TC = 'IR' AND idcomprobante = "
                       "'000600000050R'"),
        QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,COSTO,PRECIOVENTA, ANULADO  FROM V_MV_STOCK "
                       "with(nolock) WHERE TC = 'IR' AND idcomprobante = '000600000050R'"),
        QStringLiteral("SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE FROM "
                       "MV_APLICACION with(nolock) WHERE TC = 'IR' AND SUCURSAL = '0006' AND NUMERO = '00000050' AND "
                       "LETRA = 'R'"),
        QStringLiteral("SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE FROM MV_Aplicacion with(nolock) WHERE "
                       "TCo_origen = 'IR' AND idcomprobante_origen = '000600000050R'"),
        QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER FROM V_MV_CPTEACCIONES WHERE TC = 'IR' "
                       "AND IDCOMPROBANTE = '000600000050R' AND IDCOMPLEMENTO = '0'"),
    };
    // Comparing the whole list also proves that no other query runs.
    EXPECT_EQ(m_consultas, esperadas);

    // EsVenta False: every action of the voucher, read without locks.
    const QByteArray compra = pagina(kInformeIR, false);
    // With EsVenta false, the action of complement 1, whose SYSTEMUSER is 'otro complemento',
    // reaches the page.
    EXPECT_TRUE(compra.contains(">otro complemento</TD>"));
    // This history query drops the IDCOMPLEMENTO filter and adds with(nolock).
    EXPECT_EQ(m_consultas.last(), QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER FROM "
                                                 "V_MV_CPTEACCIONES with(nolock) WHERE TC = 'IR' AND IDCOMPROBANTE = "
                                                 "'000600000050R'"));
}

// Only the first item decides the banner, written once; Null is not
// cancelled.
TEST_F(PaginaStockTest, BannerFollowsTheFirstItem)
{
    filas(kInforme);
    // The banner is matched with its CRLF ending, so it is counted exactly.
    const char kBanner[] = "<BR> **** ESTE COMPROBANTE SE ENCUENTRA ANULADO **** <BR>\r\n";
    const struct
    {
        const char *caso;
        const char *cambio;
        int banners;
    } casos[] = {
        {"both cancelled", "", 1},
        {"only a later row cancelled", "UPDATE MV_STOCK SET ANULADO = 0 WHERE SECUENCIA = 1;", 0},
        {"Null", "DROP VIEW V_MV_STOCK; CREATE VIEW V_MV_STOCK AS SELECT TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA,"
                 " FECHA, IDDEPOSITO, UNEGOCIO, CUENTAPROVEEDOR, CONTROLADOPOR, TC_ORIGEN, IDCOMPROBANTE_ORIGEN,"
                 " IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, COSTO, PRECIOVENTA, NULLIF(ANULADO, 0) AS ANULADO"
                 " FROM MV_STOCK;",
         0},
    };
    // The cases build on each other. The Null case runs after the second case set item 1's ANULADO
    // to 0, so NULLIF turns it into Null while item 2 stays 1. A banner there would mean a Null
    // counts as cancelled, or that a later item decides.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The first case's empty change leaves both items at 1.
        filas(c.cambio);
        const QByteArray p = pagina(kInformeIR, true);
        EXPECT_EQ(p.count(kBanner), c.banners);
        // The items heading is written once, whether or not the banner is.
        EXPECT_EQ(p.count("<B>INSUMOS</B>"), 1);
        EXPECT_EQ(m_dialogs->count(), 0);
    }
}

// A key the view does not hold: head, company, title, the closing link and
// the end; a blank and an apostrophe in the key reach the link encoded.
TEST_F(PaginaStockTest, VoucherTheViewLacks)
{
    filas(kInforme);
    // The number carries an apostrophe and the letter is a blank, so the idcomprobante built from
    // branch, number and letter is "00060000005' ".
    const QByteArray p = pagina({QStringLiteral("IR"), QStringLiteral("0006"), QStringLiteral("0000005'"),
                                 QStringLiteral(" ")},
                                true);
    const QList<QByteArray> lineas = p.split('\n');
    ASSERT_EQ(lineas.size(), 7) << p.toStdString();
    // This page closes the table without the font tag the receipt page adds.
    EXPECT_EQ(lineas.at(3), "</TABLE>\r");
    // In the link, the apostrophe becomes %27 and the blank %20.
    EXPECT_EQ(lineas.at(4), "<br> <HR NOSHADE> <A HREF=\"_VER_ASIENTOTC_IR_SUCURSAL_0006_NUMERO_0000005%27_LETRA_%20\">"
                            " [VER ASIENTO] <HR NOSHADE>\r");
    EXPECT_EQ(lineas.at(5), "</body></html>\r");
    // In the SQL the same key has its apostrophe doubled, '00060000005'' ', so the quote does not
    // end the literal.
    EXPECT_TRUE(m_consultas.at(1).endsWith(QStringLiteral("idcomprobante = '00060000005'' '")));
}

// A login without administrator rights, confidentiality on: the stock and
// entry pages read the restricted views, which leave out the confidential
// warehouse and the confidential account's lines.
TEST_F(PaginaStockTest, RestrictedLoginReadsTheRestrictedViews)
{
    filas(kInforme);
    // Every item moves to warehouse 2, the confidential one. One ordinary account and one
    // confidential account each get an entry line for the report.
    filas("UPDATE MV_STOCK SET IDDEPOSITO = '   2';"
          "INSERT INTO MA_CUENTAS (Codigo, Descripcion, Confidencial) VALUES ('51010101', 'Materias primas', 0),"
          " ('52010106', 'Honorarios de directorio', 1);"
          "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
          " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES"
          " (2025, 1, 5, 'ST', '51010101', 1, '2025-01-15 00:00:00', 'D', 10, 'IR', '0006', '00000050', 'R'),"
          " (2025, 1, 5, 'ST', '52010106', 2, '2025-01-15 00:00:00', 'H', 10, 'IR', '0006', '00000050', 'R');");
    // Both globals are saved for the restore at the end. Only EXPECTs follow, so that restore runs
    // even when a check fails.
    const bool adminAntes = gDB->gEsAdmin;
    const bool confidencialAntes = gSSConfidencialidad;
    gDB->gEsAdmin = false;
    gSSConfidencialidad = true;

    const QByteArray stock = pagina(kInformeIR, true);
    // The header query joins the restricted warehouse view.
    EXPECT_TRUE(m_consultas.at(1).contains(QStringLiteral("LEFT OUTER JOIN SS_V_TA_DEPOSITO ON ")));
    // The restricted view has no warehouse 2, so the left join leaves its description empty after
    // "   2 - ".
    EXPECT_TRUE(stock.contains("NOWRAP>   2 - </TD>")) << stock.toStdString();

    // The entry page for the same key is written through the same fixture, with an empty fourth
    // argument.
    const QByteArray asiento = escribe([](const QString &ruta, const PaginaComprobante::Entorno &e) {
        PaginaAsiento::Generar(ruta, e, kInformeIR, QString());
    });
    // Query 2 reads the entry lines from the restricted entries and accounts views.
    EXPECT_TRUE(m_consultas.at(2).contains(QStringLiteral(" FROM SS_MV_ASIENTOS with(nolock) LEFT JOIN SS_MA_CUENTAS ON")))
        << m_consultas.at(2).toStdString();
    EXPECT_TRUE(asiento.contains(">51010101</TD>"));
    // The confidential account's line is absent, while the ordinary one above is shown.
    EXPECT_FALSE(asiento.contains(">52010106</TD>"));
    EXPECT_EQ(m_dialogs->count(), 0);

    gDB->gEsAdmin = adminAntes;
    gSSConfidencialidad = confidencialAntes;
}

// The voucher page of the main list's voucher window, written from small
// fixtures and compared with golden pages; the queries it runs; hostile
// values; and the page writers' error model.
#include "pages/paginacomprobante.h"

#include "pages/consultapagina.h"
#include "pages/frmrepartecentrosdetalle.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/paginaweb.h"
#include "tests/common/testdb.h"
#include "tests/pages/fixturaspaginas.h"
#include "tests/startup/variableentorno.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace FixturasPaginas;

// The golden pages' folder comes from the RC_GOLDEN_DIR macro, so the build decides where the
// expected pages are.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

// Reads a whole file as raw bytes, so pages are compared byte for byte, line endings and
// single-byte characters included.
QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    // A file that cannot be opened yields a fixed marker instead of an empty array, so the failure
    // message shows that the file was unreadable.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

// Each test gets a fresh test database loaded with the master tables, a temporary program folder,
// scripted dialogs and a listener that records every statement the page runs.
class PaginaComprobanteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets the regional settings first, because a test below changes the decimal separator
        // and the expected numbers assume the default comma.
        Regional::reset();
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        // The program folder points at the temporary directory, so nothing the page writer writes
        // under it outlives the test.
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(kMaestros))) << m_db.error().toStdString();
        // Opens the main connection on the test database, and the page writer's queries run
        // through it; a failure here stops the test before any page is written.
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        // The listener returned by escucha is the one in place before; it is kept so TearDown can
        // put it back and leave later tests unaffected.
        m_oyenteAnterior = ConsultaPagina::escucha([this](const QString &s) { m_consultas << s; });
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: restores the earlier statement listener, releases the global
        // connection and clears the program folder.
        ConsultaPagina::escucha(m_oyenteAnterior);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    // Every page of this fixture is written to the same file in the program folder, so each call
    // to pagina overwrites the last page.
    QString ruta() const { return m_programa.filePath(QStringLiteral("ControlDiferenciasCBTEdetalles.htm")); }

    // Writes the page and reads it back.
    QByteArray pagina(const ClaveComprobante &clave, bool venta, const QString &cuenta)
    {
        // Clearing the recorded statements here makes m_consultas hold only the statements of the
        // page just written, which the tests index by position.
        m_consultas.clear();
        const PaginaComprobante::Entorno entorno{
            [](const QString &titulo) {
                // The header callback turns the page title into the opening HTML, so the golden
                // pages begin with exactly this text.
                return QStringLiteral("<HTML><HEAD><TITLE> ") + titulo + QStringLiteral("</TITLE></HEAD><BODY>");
            },
            QDate(2025, 3, 5)};
        // Generar gets no return value here; the test judges it only by the file it leaves and the
        // dialogs it shows.
        PaginaComprobante::Generar(ruta(), entorno, clave, venta, cuenta);
        return leeArchivo(ruta());
    }

    // The dialogs of the page writer, by their title.
    int dialogosGenerar()
    {
        // Counts only the dialogs whose title contains " - Generar ", the page writer's own, and
        // leaves out dialogs raised by the data class.
        int n = 0;
        for (const auto &d : m_dialogs->shown())
            n += d.title.contains(QStringLiteral(" - Generar ")) ? 1 : 0;
        return n;
    }

    // Declaration order matters: the database and folder exist before SetUp uses them, and members
    // are destroyed in reverse after TearDown.
    TestDb m_db;
    QTemporaryDir m_programa;
    ui::ScopedScriptedDialogs m_dialogs;
    QStringList m_consultas;
    ConsultaPagina::Oyente m_oyenteAnterior;
};

// The key parts are type, branch, number and letter; the statements expected below join the last
// three into the stored id, so 0001 + 00001260 + A gives '000100001260A'.
const ClaveComprobante kFactura{QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                QStringLiteral("A")};

} // namespace

TEST_F(PaginaComprobanteTest, PurchaseVoucherWithEverySection)
{
    // kCompra adds the purchase voucher with every section filled, on top of the masters loaded in
    // SetUp.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra))) << m_db.error().toStdString();
    EXPECT_EQ(pagina(kFactura, false, QStringLiteral("52010104")),
              leeArchivo(kGolden + QStringLiteral("/comprobante_compra.htm")));
    // A page built without errors shows no dialog at all.
    EXPECT_EQ(m_dialogs->count(), 0);

    // The statements as the page opens them: the column lists as they
    // stand, the key fitted or as received, the applications under the
    // voucher's own account, no ordering.
    const QStringList esperadas = {
        QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES WHERE CODIGO = 'FCC'"),
        QStringLiteral("SELECT NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                       "c_mv_cpte.comentarios,c_mv_cpte.OBSERVACIONES, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, "
                       "unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion, importe, "
                       "c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , "
                       "c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , c_mv_Cpte.porcdescuento3, "
                       "c_mv_Cpte.impdescuento3, c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, "
                       "c_mv_Cpte.ImporteImpuestosInternos, C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   "
                       "c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2 FROM "
                       "C_MV_Cpte LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER "
                       "JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE TC = 'FCC' "
                       "AND idcomprobante = '000100001260A'"),
        QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL FROM C_mv_CPTEInsumos WHERE "
                       "TC = 'FCC' AND idcomprobante = '000100001260A'"),
        QStringLiteral("SELECT IDTAREA,DESCRIPCION,HORAS,VALORHORA,TOTAL FROM C_mv_CPTETareas WHERE TC = 'FCC' AND "
                       "idcomprobante = '000100001260A'"),
        QStringLiteral("SELECT TIPO_OBS,OBSERVACION,IMPORTE FROM C_mv_CPTE_Observ WHERE TC = 'FCC' AND "
                       "idcomprobante = '000100001260A'"),
        QStringLiteral("SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE FROM "
                       "MV_APLICACION WHERE CUENTA = 'P0009' AND TC = 'FCC' AND SUCURSAL = '0001' AND NUMERO = "
                       "'00001260' AND LETRA = 'A'"),
        QStringLiteral("SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE FROM MV_Aplicacion WHERE CUENTA = "
                       "'P0009' AND TCo_origen = 'FCC' AND idcomprobante_origen = '000100001260A'"),
        QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER FROM V_MV_CPTEACCIONES WHERE TC = 'FCC' "
                       "AND IDCOMPROBANTE = '000100001260A'"),
    };
    // The comparison is of the whole list, so the count, the order and every character of each
    // statement must match: first the type description, then header, items, tasks, observations,
    // both directions of applications, and last the history.
    EXPECT_EQ(m_consultas, esperadas);
}

TEST_F(PaginaComprobanteTest, SaleVoucherWithItsComplementAndFourVatRates)
{
    // kVenta loads the sale voucher, whose tables carry a complement column that purchase tables
    // lack.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kVenta))) << m_db.error().toStdString();
    const ClaveComprobante clave{QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000001"),
                                 QStringLiteral("A")};
    EXPECT_EQ(pagina(clave, true, QStringLiteral("41010101")),
              leeArchivo(kGolden + QStringLiteral("/comprobante_venta.htm")));
    EXPECT_EQ(m_dialogs->count(), 0);
    // The complement as a number in the line queries, as a text in the
    // history.
    ASSERT_EQ(m_consultas.size(), 8);
    // The sale header comes from V_MV_Cpte and adds IDCOMPLEMENTO to the column list after CUENTA.
    EXPECT_TRUE(m_consultas.at(1).startsWith(QStringLiteral(
        "SELECT NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, ")));
    EXPECT_TRUE(m_consultas.at(1).contains(QStringLiteral(" FROM V_MV_Cpte LEFT OUTER JOIN MA_CUENTASADIC ON ")));
    EXPECT_EQ(m_consultas.at(2), QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL,IMPORTEDTO "
                                                "FROM V_MV_CPTEInsumos WHERE TC = 'FC' AND idcomprobante = "
                                                "'000100000001A' AND idcomplemento = 0"));
    // The history statement compares the complement as quoted text '0', while the item statement
    // above compares it as the bare number 0.
    EXPECT_TRUE(m_consultas.at(7).endsWith(QStringLiteral(" AND IDCOMPLEMENTO = '0'")));
}

TEST_F(PaginaComprobanteTest, VoucherTheViewDoesNotHold)
{
    // The purchase data is loaded, but the key asks for number 99999999, which no row holds.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra))) << m_db.error().toStdString();
    const ClaveComprobante clave{QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("99999999"),
                                 QStringLiteral("A")};
    EXPECT_EQ(pagina(clave, false, QStringLiteral("52010104")),
              leeArchivo(kGolden + QStringLiteral("/comprobante_inexistente.htm")));
    // The same purchase voucher looked for in the sale views.
    const QByteArray venta = pagina(kFactura, true, QStringLiteral("52010104"));
    // A voucher found in neither view leaves only the page frame: six CRLF-ended lines and no
    // customer block ("Sr/s.:").
    EXPECT_EQ(venta.count("\r\n"), 6);
    EXPECT_FALSE(venta.contains("Sr/s.:"));
}

// A type TA_COMPROBANTES lacks: the title shows the code and closes its
// table at once; the rest of the page is there.
TEST_F(PaginaComprobanteTest, TypeWithoutDescriptionShowsItsCode)
{
    // The voucher and its items are moved to type FCZ, which TA_COMPROBANTES has no row for, so
    // the description lookup returns nothing.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra)
                          + QStringLiteral("UPDATE C_MV_CPTE SET TC = 'FCZ'; UPDATE C_MV_CPTEINSUMOS SET TC = 'FCZ';")))
        << m_db.error().toStdString();
    const ClaveComprobante clave{QStringLiteral("FCZ"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                 QStringLiteral("A")};
    // Splitting on '\n' leaves the '\r' of each CRLF at the end of each line, which is why the
    // expected line ends in "\r".
    const QList<QByteArray> lineas = pagina(clave, false, QStringLiteral("52010104")).split('\n');
    ASSERT_GT(lineas.size(), 6);
    // Without a description the title cell shows the code and the joined id, "FCZ 000100001260 A",
    // and the title table closes on this same line.
    EXPECT_EQ(lineas.at(2), "<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>"
                            "<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>"
                            "<TR VALIGN=TOP><TD ALIGN=CENTER COLSPAN=76 ROWSPAN=2><FONT SIZE=4 FACE=' Times New Roman '>"
                            "<B><I><U>FCZ 000100001260 A</U></I></B></FONT></TD>"
                            "</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>"
                            "<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>"
                            "</TR></TABLE>\r");
    // The next line already opens the header table, so the missing description leaves no gap in
    // the page.
    EXPECT_TRUE(lineas.at(3).startsWith("<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>"));
    EXPECT_TRUE(lineas.join('\n').contains("<B>INSUMOS</B>"));
}

// A purchase order (type written "oc"): its receiving reports, one row per
// report (its first line), a short voucher number cut where it ends.
TEST_F(PaginaComprobanteTest, PurchaseOrderListsItsReceivingReports)
{
    // Receiving report 45 has two stock lines, report '00010046' has a short id, and report 47
    // points at another order (32), so only 45 and 46 belong to order 31.
    ASSERT_TRUE(m_db.exec(QStringLiteral(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
        " ('OC', '000100000031X', 'P0001', '2025-01-06 00:00:00', 'Aceros del Litoral S.A.', '   1', 100);"
        "INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, SECUENCIA, FECHA, TC_ORIGEN, IDCOMPROBANTE_ORIGEN, IDARTICULO) VALUES"
        " ('IR', '000100000045R', 1, '2025-01-15 00:00:00', 'OC', '000100000031X', 'A1'),"
        " ('IR', '000100000045R', 2, '2025-01-15 00:00:00', 'OC', '000100000031X', 'A2'),"
        " ('IR', '00010046', 1, '2025-01-16 00:00:00', 'OC', '000100000031X', 'A1'),"
        " ('IR', '000100000047R', 1, '2025-01-17 00:00:00', 'OC', '000100000032X', 'A1');")))
        << m_db.error().toStdString();
    // The type is given in lower case, and the statement expected below carries it as 'oc', just
    // as it was given.
    const ClaveComprobante orden{QStringLiteral("oc"), QStringLiteral("0001"), QStringLiteral("00000031"),
                                 QStringLiteral("X")};
    const QByteArray pagina1 = pagina(orden, false, QStringLiteral("P0001"));
    // One row per report, only the first line (SECUENCIA = 1), so report 45 shows once; the short
    // id '00010046' splits into branch 0001, number 0046 and an empty letter in its link.
    const QByteArray esperado =
        "<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br><FONT SIZE=1 FACE=' Times New Roman '><B>"
        "INFORMES DE RECEPCION</B><TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>"
        "<TR VALIGN=TOP BGCOLOR=E0EFE0><TD CLASS=TableCABDetalle>FECHA</TD><TD CLASS=TableCABDetalle>COMPROBANTE</TD>"
        "<TD CLASS=TableCABDetalle ALIGN =RIGHT>IMPORTE</TD>\r\n"
        "<TR VALIGN=TOP><TD CLASS=TableRowdETALLE>15/01/2025</TD><TD CLASS=TableRowdETALLE><A HREF=\"_TC_IR_SUCURSAL_"
        "0001_NUMERO_00000045_LETRA_R\">IR 000100000045R</TD></TR>\r\n"
        "<TR VALIGN=TOP><TD CLASS=TableRowdETALLE>16/01/2025</TD><TD CLASS=TableRowdETALLE><A HREF=\"_TC_IR_SUCURSAL_"
        "0001_NUMERO_0046_LETRA_\">IR 00010046</TD></TR>\r\n"
        "</TABLE>\r\n";
    EXPECT_TRUE(pagina1.contains(esperado)) << pagina1.toStdString();
    EXPECT_TRUE(m_consultas.contains(QStringLiteral(
        "SELECT V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE FROM V_MV_STOCK WHERE V_MV_STOCK.TC_ORIGEN = "
        "'oc' AND V_MV_STOCK.IDCOMPROBANTE_ORIGEN = '000100000031X' AND SECUENCIA = 1")));

    // Any other type looks for none.
    for (const char *tipo : {"OCX", "RM"}) {
        SCOPED_TRACE(tipo);
        EXPECT_FALSE(pagina({QString::fromLatin1(tipo), orden.iSucursal, orden.iNumero, orden.iLetra}, false,
                            QStringLiteral("P0001"))
                         .contains("INFORMES DE RECEPCION"));
        // m_consultas was cleared by this iteration's pagina call, so the check covers only this
        // type's statements.
        EXPECT_FALSE(m_consultas.join(QLatin1Char('\n')).contains(QStringLiteral("V_MV_STOCK")));
    }
}

// A sale view that takes a complement 7 for one never stored (Null), which
// this schema cannot hold: rows of complement 7 then read as the rows
// stored without one.
QString vistaSinComplemento(const char *vista, const char *tabla, const char *columnas)
{
    // Builds the column list for the view: columns "TC, IDCOMPROBANTE" give ", T.TC AS TC,
    // T.IDCOMPROBANTE AS IDCOMPROBANTE", after the mapped IDCOMPLEMENTO.
    QString lista;
    for (const QString &c : QString::fromLatin1(columnas).split(QLatin1Char(',')))
        lista += QStringLiteral(", T.%1 AS %1").arg(c.trimmed());
    // NULLIF turns the stored complement 7 into Null and leaves every other value as it is, so a
    // row stored with 7 reads through the view as one with no complement.
    return QStringLiteral("DROP VIEW %1; CREATE VIEW %1 AS SELECT NULLIF(T.IDCOMPLEMENTO, 7) AS IDCOMPLEMENTO%2 FROM %3 T;")
        .arg(QLatin1String(vista), lista, QLatin1String(tabla));
}

// Values that would change a query or the page's mark-up reach both as
// values; a Null complement finds the lines stored without one; empty and
// odd task hours show as hours.
TEST_F(PaginaComprobanteTest, HostileValuesStayValues)
{
    // The SQL literals double each apostrophe: '000200000077''' stores an id ending in an
    // apostrophe and 'O''P1' stores the account O'P1; the sale id ends in a blank letter.
    ASSERT_TRUE(m_db.exec(
        QStringLiteral(
            "INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION) VALUES ('NCC', 'Nota de crédito de compra');"
            "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
            " ('FCC', '000200000077''', 'O''P1', '2025-02-01 00:00:00', 'Pérez & Hijos <SRL>', '   1', 10);"
            "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN,"
            " NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
            " ('FCC', '0002', '00000077', '''', '000200000077''', 'NCC', '0002', '00000001', 'A', '000200000001A',"
            " 'O''P1', 4);"
            "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
            " ('FC', '000300000005 ', 7, '2025-02-02 00:00:00', 'C0001', 'Sin complemento', '   1', 20);"
            "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION) VALUES"
            " ('FC', '000300000005 ', 7, 'SIN', 'Sin complemento'), ('FC', '000300000005 ', 0, 'CERO', 'Otro');"
            "INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, HORAS) VALUES"
            " ('FC', '000300000005 ', 7, 'H1', 90), ('FC', '000300000005 ', 7, 'H2', 45),"
            " ('FC', '000300000005 ', 7, 'H3', ''), ('FC', '000300000005 ', 7, 'H4', '90,5'),"
            " ('FC', '000300000005 ', 7, 'H5', NULL);"
            "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, USUARIO) VALUES"
            " ('FC', '000300000005 ', NULL, 'A', 'sin'), ('FC', '000300000005 ', 0, 'A', 'cero');")
        + vistaSinComplemento("V_MV_CPTE", "MV_CPTE",
                              "TC, IDCOMPROBANTE, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL, TELEFONO, "
                              "COMENTARIOS, OBSERVACIONES, UNEGOCIO, IMPORTE, IMPORTE_S_IVA, PORCDESCUENTO1, "
                              "IMPDESCUENTO1, PORCDESCUENTO2, IMPDESCUENTO2, PORCDESCUENTO3, IMPDESCUENTO3, "
                              "PORCDESCUENTO4, IMPDESCUENTO4, ImporteImpuestosInternos, AlicIva, ImporteIva, AlicIva2, "
                              "ImporteIva2, AlicIva3, ImpIVA3, AlicIva4, ImpIVA4, AlicIvaRec, ImporteIvaRec, "
                              "MATRICULA, MODELO, SERIE, FECHAESTINICIO, FECHAESTFIN")
        + vistaSinComplemento("V_MV_CPTEINSUMOS", "MV_CPTEINSUMOS",
                              "TC, IDCOMPROBANTE, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, IMPORTE, TOTAL, "
                              "IMPORTEDTO")
        + vistaSinComplemento("V_MV_CPTETAREAS", "MV_CPTETAREAS",
                              "TC, IDCOMPROBANTE, IDTAREA, DESCRIPCION, HORAS, VALORHORA, TOTAL")))
        << m_db.error().toStdString();

    // An apostrophe in the key and in the voucher's account, mark-up in the
    // name.
    const QByteArray compra = pagina({QStringLiteral("FCC"), QStringLiteral("0002"), QStringLiteral("00000077"),
                                      QStringLiteral("'")},
                                     false, QStringLiteral("5'1"));
    // Quotes in the key and in the account must not break any statement; a broken statement would
    // have raised the data class's dialog.
    EXPECT_EQ(m_dialogs->count(), 0);
    // The name reaches the page in single-byte encoding with &, < and > escaped as entities, so it
    // stays text and adds no mark-up.
    EXPECT_TRUE(compra.contains("NOWRAP>P\xE9rez &amp; Hijos &lt;SRL&gt;</TD>")) << compra.toStdString();
    EXPECT_TRUE(compra.contains("<B>FCC 000200000077'</B>"));
    // In the link the account's apostrophe is percent-encoded as %27, while the label shows the
    // type code.
    EXPECT_TRUE(compra.contains("<A HREF=\"_TC_NCC_SUCURSAL_0002_NUMERO_00000001_LETRA_A_CUENTA_O%27P1\">NCC</TD>"))
        << compra.toStdString();
    EXPECT_TRUE(compra.contains(
        "<A HREF=\"_VER_ASIENTOTC_FCC_SUCURSAL_0002_NUMERO_00000077_LETRA_%27_CUENTA_5%271\"> [VER ASIENTO]"));
    // In the statements the apostrophe is doubled instead, so the id stays a single string
    // literal.
    EXPECT_TRUE(m_consultas.join(QLatin1Char('\n')).contains(QStringLiteral("idcomprobante = '000200000077'''")));
    // The applications are looked up under the account stored on the voucher (O'P1), not the
    // account passed in (5'1).
    EXPECT_TRUE(m_consultas.join(QLatin1Char('\n')).contains(QStringLiteral("WHERE CUENTA = 'O''P1' AND TC = 'FCC'")));

    // A blank letter and a Null complement: the lines and the history
    // stored without a complement, the hours of each task.
    const QByteArray venta = pagina({QStringLiteral("FC"), QStringLiteral("0003"), QStringLiteral("00000005"),
                                     QStringLiteral(" ")},
                                    true, QStringLiteral("41010101"));
    // The blank letter and the Null complement raise no dialog either.
    EXPECT_EQ(m_dialogs->count(), 0);
    // Only the item mapped to Null shows; the item stored with complement 0 stays out, so a Null
    // complement is not treated as zero.
    EXPECT_TRUE(venta.contains(">SIN</TD>"));
    EXPECT_FALSE(venta.contains(">CERO</TD>"));
    EXPECT_TRUE(venta.contains("<TD CLASS=TableRowDetalle>sin</TD>"));
    EXPECT_FALSE(venta.contains("<TD CLASS=TableRowDetalle>cero</TD>"));
    QStringList horas;
    // Captures each task's code and the hours cell, in page order, to compare them all at once.
    const QRegularExpression hora(QStringLiteral("<TD CLASS=TableROWDetalle>   (H\\d) </TD><TD CLASS=TableROWDetalle>  "
                                                 "</TD><TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>([^<]*)</TD>"));
    // The page bytes are decoded as Latin-1, so each byte maps to one character before matching.
    for (auto it = hora.globalMatch(QString::fromLatin1(venta)); it.hasNext();) {
        const auto m = it.next();
        horas << m.captured(1) + QLatin1Char('=') + m.captured(2);
    }
    // The expectations read stored hours as minutes: 90 shows 1,50 and 45 shows 0,75; an empty or
    // Null value shows 0,00, and the text '90,5' shows 1,50.
    EXPECT_EQ(horas, (QStringList{QStringLiteral("H1=1,50"), QStringLiteral("H2=0,75"), QStringLiteral("H3=0,00"),
                                  QStringLiteral("H4=1,50"), QStringLiteral("H5=0,00")}));
    // The blank letter goes into the entry link percent-encoded as %20.
    EXPECT_TRUE(venta.contains("_LETRA_%20_CUENTA_41010101\"> [VER ASIENTO]"));
    const QString consultas = m_consultas.join(QLatin1Char('\n'));
    // The item and history statements both test IS NULL for a Null complement instead of comparing
    // it with a value; one writes the column in lower case, the other in upper case.
    EXPECT_TRUE(consultas.contains(QStringLiteral("idcomprobante = '000300000005 ' AND idcomplemento IS NULL")));
    EXPECT_TRUE(consultas.contains(QStringLiteral("IDCOMPROBANTE = '000300000005 ' AND IDCOMPLEMENTO IS NULL")));

    // The hours of other values, and with another decimal separator.
    const struct
    {
        Variant horas;
        const char *texto;
    } casos[] = {
        {Variant(qint32(0)), "0,00"},
        {Variant(QStringLiteral("1.5")), "0,03"},
        {Variant(QStringLiteral(" 120 min")), "2,00"},
        {Variant(QStringLiteral("abc")), "0,00"},
        {Variant(Currency::fromDouble(90.5)), "1,50"},
        {Variant(qint32(-90)), "-1,50"},
    };
    // Calls TextoHoras directly: " 120 min" gives 2,00, "1.5" gives 0,03, "abc" gives 0,00, and
    // -90 gives -1,50, so negative minutes keep their sign.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(PaginaComprobante::TextoHoras(c.horas), QLatin1String(c.texto));
    }
    // With '.' as the current decimal separator, 90 minutes shows 1.50; the output follows the
    // regional setting rather than a fixed comma.
    Regional punto;
    punto.decimalSeparator = QLatin1Char('.');
    Regional::setCurrent(punto);
    EXPECT_EQ(PaginaComprobante::TextoHoras(Variant(qint32(90))), QStringLiteral("1.50"));
    // Resets right away, so the changed separator does not last beyond this check.
    Regional::reset();
}

// A query the database refuses: the data class reports it first; the page
// writer's own dialog then asks once. Going on writes the rest of the page
// (the failed section without rows); anything else ends the page as far as
// it was written.
TEST_F(PaginaComprobanteTest, FailingQueryAsksOnceAndTheAnswerDecides)
{
    // Dropping V_MV_CPTEACCIONES makes the last statement, the history, fail while every section
    // before it succeeds.
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra) + QStringLiteral("DROP VIEW V_MV_CPTEACCIONES;")))
        << m_db.error().toStdString();
    const QByteArray completa = leeArchivo(kGolden + QStringLiteral("/comprobante_compra.htm"));
    // The history section starts where this row first appears in the full golden page.
    const qsizetype historial = completa.indexOf("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61></TABLE>");
    // The part after the history starts at the unit line's horizontal rule.
    const qsizetype unidad = completa.indexOf("<br> <HR NOSHADE> <font size=2");
    ASSERT_GT(historial, 0);
    ASSERT_GT(unidad, historial);
    // Keeps the history's first line up to and including its CRLF: the section heading without any
    // rows.
    const QByteArray cabezaHistorial = completa.mid(historial, completa.indexOf("\r\n", historial) + 2 - historial);

    // Answer 5 goes on and answer 3 ends the page, as the two expected pages in the loop's
    // branches show.
    for (const int respuesta : {5, 3}) {
        SCOPED_TRACE(respuesta);
        m_dialogs->clear();
        // The first scripted answer goes to the data class's dialog, which comes before the page
        // writer's own.
        m_dialogs->answer(5); // the data class's own dialog
        m_dialogs->answer(respuesta);
        const QByteArray escrita = pagina(kFactura, false, QStringLiteral("52010104"));
        // Both scripted answers are used, so exactly two dialogs appeared: the data class's first,
        // then one from the page writer.
        EXPECT_EQ(m_dialogs->pendingAnswers(), 0);
        ASSERT_EQ(m_dialogs->count(), 2);
        EXPECT_TRUE(m_dialogs->shown().at(0).title.contains(QStringLiteral("AbrirRecordset")));
        EXPECT_EQ(dialogosGenerar(), 1);
        if (respuesta == 5)
            EXPECT_EQ(escrita, completa.left(historial) + cabezaHistorial + "</TABLE>\r\n" + completa.mid(unidad));
        else
            EXPECT_EQ(escrita, completa.left(historial));
    }
}

// A page file that cannot be written: one dialog, however the page goes on.
TEST_F(PaginaComprobanteTest, UnwritablePageAsksOnce)
{
    ASSERT_TRUE(m_db.exec(QString::fromUtf8(kCompra))) << m_db.error().toStdString();
    // The "no" folder does not exist, so the page file cannot be opened; one answer is scripted
    // for the one dialog expected.
    m_dialogs->answer(5);
    const PaginaComprobante::Entorno entorno{[](const QString &t) { return t; }, QDate(2025, 3, 5)};
    PaginaComprobante::Generar(m_programa.filePath(QStringLiteral("no/existe.htm")), entorno, kFactura, false,
                               QStringLiteral("52010104"));
    // The failed file raises only the page writer's dialog and nothing from the queries, and no
    // file is created.
    EXPECT_EQ(dialogosGenerar(), 1);
    EXPECT_EQ(m_dialogs->count(), 1);
    EXPECT_FALSE(QFile::exists(m_programa.filePath(QStringLiteral("no/existe.htm"))));
}

// The page in its window: the link to the accounting entry, followed on the
// rendered page as a person does (keyboard to the link, Enter), hands the
// link handler the key and account as written, a blank letter and
// characters of an address included.
TEST_F(PaginaComprobanteTest, LinkFollowedOnTheRenderedPageKeepsTheKey)
{
    // TEMP is pointed at a fresh directory while the window runs.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    VariableEntorno varTemp("TEMP");
    varTemp.pon(temp.path());
    auto *ventana = new FrmReparteCentrosDetalle;
    // The QPointer becomes null if the window is destroyed before the end, so the final delete
    // never acts on a freed window.
    QPointer<FrmReparteCentrosDetalle> guardada(ventana);
    // Number 00000078 is not in the views, and the blank letter and the account "5 #1&2?" hold
    // characters that are special in an address.
    ventana->Muestra(ventana->Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00000078"),
                                      QStringLiteral(" "), false, QStringLiteral("5 #1&2?")));
    // Waits until the browser has loaded the window's page file before reading the title or moving
    // the focus.
    ASSERT_TRUE(paginaweb::esperaDocumento(ventana->wbExplorer(), QUrl::fromLocalFile(ventana->archivoPagina())));
    // The blank letter leaves a trailing space at the end of the window title.
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Detalle del Comprobante FCC 000100000078 "));

    QString pulsada;
    // The hook records the address text of any navigation; the callable it returns does nothing.
    ventana->wbExplorer()->setBeforeNavigate([&](const QUrl &url) -> std::function<void()> {
        pulsada = WebBrowser::addressText(url);
        return [] {};
    });
    ASSERT_TRUE(paginaweb::enfoca(ventana->wbExplorer()));
    // The page of a voucher the view lacks has one link: the entry's.
    const std::optional<paginaweb::Foco> enlace = paginaweb::siguienteEnlace(ventana->wbExplorer());
    ASSERT_TRUE(enlace.has_value());
    EXPECT_EQ(enlace->enlace, 0);
    ASSERT_TRUE(paginaweb::pulsaEnter(ventana->wbExplorer()));
    // Waits up to kEspera for the Enter key to reach the navigation hook.
    QTRY_VERIFY_WITH_TIMEOUT(!pulsada.isEmpty(), paginaweb::kEspera);
    // The address keeps the blank letter, '#', '&' and '?' as written, with none of them
    // percent-encoded or cut off.
    EXPECT_TRUE(pulsada.endsWith(QStringLiteral("_VER_ASIENTOTC_FCC_SUCURSAL_0001_NUMERO_00000078_LETRA_ _CUENTA_5 #1&2?")))
        << pulsada.toStdString();
    // Deletes the window if it still exists; deleting a null pointer does nothing.
    delete guardada.data();
}

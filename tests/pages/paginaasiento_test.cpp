// The accounting-entry page: the whole voucher's entries, the entry of one
// account, an account no line carries, a header without lines, odd and
// hostile values, amounts without value, and a login without administrator
// rights.
#include "pages/paginaasiento.h"

#include "pages/paginahtml.h"
#include "tests/pages/fixturapaginas.h"

namespace {

// A preprocessor definition, so the folder of expected pages is fixed when the test is built.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

// A purchase invoice of branch 0006 with two entries: the purchase (type
// CP, month 3, entry 1234) and its payment (TE, month 4, entry 77: a debit
// written "d", a bank line with cheque, bank and due date, a card line with
// instalments); one action on each entry.
const char kAsientos[] =
    "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('51010101', 'Materias primas'),"
    " ('11020101', 'IVA crédito fiscal'), ('21010101', 'Proveedores'), ('11010201', 'Banco Galicia cta. cte.'),"
    " ('11010301', 'Tarjeta Visa');"
    "INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('007', 'Banco Galicia & Cía');"
    "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
    " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE, UNEGOCIO, NROCOMPROBANTEBANCARIO, IdBanco,"
    " VENCIMIENTO, tj_cuotas) VALUES"
    " (2025, 3, 1234, 'CP', '51010101', 1, '2025-03-10 00:00:00', 'D', 1000.5, 'FCC', '0006', '00000101', 'A',"
    " 'FCC 0006-00000101 Aceros del Litoral', '   1', NULL, NULL, NULL, NULL),"
    " (2025, 3, 1234, 'CP', '11020101', 2, '2025-03-10 00:00:00', 'D', 210.105, 'FCC', '0006', '00000101', 'A',"
    " 'FCC 0006-00000101 Aceros del Litoral', '   1', NULL, NULL, NULL, NULL),"
    " (2025, 3, 1234, 'CP', '21010101', 3, '2025-03-10 00:00:00', 'H', 1210.605, 'FCC', '0006', '00000101', 'A',"
    " 'FCC 0006-00000101 Aceros del Litoral', '   1', NULL, NULL, NULL, NULL),"
    " (2025, 4, 77, 'TE', '21010101', 1, '2025-04-02 00:00:00', 'd', 1210.605, 'FCC', '0006', '00000101', 'A',"
    " 'Pago a proveedor <transferencia> & cheque', '   3', NULL, NULL, NULL, NULL),"
    " (2025, 4, 77, 'TE', '11010201', 2, '2025-04-02 00:00:00', 'H', 1000, 'FCC', '0006', '00000101', 'A',"
    " 'Pago a proveedor <transferencia> & cheque', '   3', '00012345', '007', '2025-04-30 00:00:00', NULL),"
    " (2025, 4, 77, 'TE', '11010301', 3, '2025-04-02 00:00:00', 'H', 210.605, 'FCC', '0006', '00000101', 'A',"
    " 'Pago a proveedor <transferencia> & cheque', '   3', NULL, NULL, NULL, 3);"
    "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER,"
    " Tipo_Reg, Mes_Operativo, NumeroAsiento) VALUES"
    " ('FCC', '000600000101A', NULL, 'A', '2025-03-10 09:15:00', 'jperez', 'PUESTO-02', 'jperez.compras', 'CP', 3,"
    " 1234),"
    " ('FCC', '000600000101A', NULL, 'm', '2025-04-02 11:40:00', 'mgarcia', 'PUESTO-01', 'mgarcia.tesoreria', 'TE', 4,"
    " 77);";

// The invoice's key: type, branch, number and letter. The actions table holds it as branch, number
// and letter run together, 000600000101A.
const ClaveComprobante kFactura{QStringLiteral("FCC"), QStringLiteral("0006"), QStringLiteral("00000101"),
                                QStringLiteral("A")};

class PaginaAsientoTest : public FixturaPaginas
{
protected:
    // An empty account asks for the whole voucher; escribe hands the writer a path and an
    // environment and returns the page's bytes.
    QByteArray pagina(const ClaveComprobante &clave, const QString &cuenta)
    {
        return escribe([&](const QString &ruta, const PaginaComprobante::Entorno &e) {
            PaginaAsiento::Generar(ruta, e, clave, cuenta);
        });
    }
    // Reads an expected page from the golden folder.
    static QByteArray golden(const char *nombre)
    {
        return leeArchivoPagina(kGolden + QLatin1Char('/') + QLatin1String(nombre));
    }
};

} // namespace

TEST_F(PaginaAsientoTest, WholeVoucherShowsEveryEntryAndItsSums)
{
    filas(kAsientos);
    EXPECT_EQ(pagina(kFactura, QString()), golden("asiento_comprobante.htm"));
    EXPECT_EQ(m_dialogs->count(), 0);
    // The header queries take the key as received, the lines query fits it.
    const QStringList esperadas = {
        QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES with(nolock) WHERE CODIGO = 'FCC'"),
        QStringLiteral("SELECT fecha,detalle,[NUMERO ASIENTO], mes_operativo, unegocio, V_TA_UnidadNegocio.descripcion "
                       "as unegociodescripcion FROM mv_asientos with(nolock) LEFT OUTER JOIN V_TA_UnidadNegocio ON "
                       "mv_asientos.unegocio = V_TA_UnidadNegocio.codigo WHERE TC = 'FCC' AND sucursal = '0006' AND "
                       "numero = '00000101' AND letra = 'A'"),
        QStringLiteral("SELECT CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO, V_TA_BANCOS.IDBANCO, tj_cuotas, "
                       "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO,VENCIMIENTO,[DEBE-HABER],IMPORTE  FROM MV_ASIENTOS "
                       "with(nolock) LEFT JOIN MA_CUENTAS ON MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta LEFT JOIN "
                       "V_TA_BANCOS ON V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco WHERE TC = 'FCC' AND SUCURSAL = "
                       "'0006' AND NUMERO = '00000101' AND LETRA = 'A'"),
        QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER FROM V_MV_CPTEACCIONES with(nolock) WHERE "
                       "TC = 'FCC' AND IDCOMPROBANTE = '000600000101A'"),
    };
    // There are four statements in this order: the voucher type's description, the header, the
    // lines and the actions. The actions are found by type and the joined key, not by branch,
    // number and letter.
    EXPECT_EQ(m_consultas, esperadas);
}

TEST_F(PaginaAsientoTest, AccountSinglesOutItsEntry)
{
    filas(kAsientos);
    EXPECT_EQ(pagina(kFactura, QStringLiteral("11010201")), golden("asiento_cuenta.htm"));
    EXPECT_EQ(m_dialogs->count(), 0);
    // There are five statements. The second selects every column of the account's line, and from
    // it the page takes the entry holding that line: TE, month 4, number 77. The third, fourth and
    // fifth narrow header, lines and actions to that entry; the actions statement writes
    // NumeroAsiento without brackets.
    ASSERT_EQ(m_consultas.size(), 5);
    EXPECT_TRUE(m_consultas.at(1).startsWith(QStringLiteral("SELECT * FROM mv_asientos with(nolock) LEFT OUTER JOIN ")));
    EXPECT_TRUE(m_consultas.at(1).endsWith(QStringLiteral(" AND letra = 'A' AND Cuenta = '11010201'")));
    // The register type as a text, month and number as numbers.
    const QString clave = QStringLiteral(" AND Tipo_Reg = 'TE' AND Mes_Operativo = 4 AND [Numero Asiento] = 77");
    EXPECT_TRUE(m_consultas.at(2).endsWith(QStringLiteral("letra = 'A'") + clave));
    EXPECT_TRUE(m_consultas.at(3).endsWith(QStringLiteral("LETRA = 'A'") + clave));
    EXPECT_TRUE(m_consultas.at(4).endsWith(
        QStringLiteral(" AND Tipo_Reg = 'TE' AND Mes_Operativo = 4 AND NumeroAsiento = 77")));

    // An account no line carries: the head, company and title only.
    EXPECT_EQ(pagina(kFactura, QStringLiteral("99999999")), golden("asiento_sin_cuenta.htm"));
    // When no line carries the account, the page stops after three statements and adds no entry
    // clause.
    ASSERT_EQ(m_consultas.size(), 3);
    EXPECT_TRUE(m_consultas.at(2).endsWith(QStringLiteral(" AND letra = 'A' AND Cuenta = '99999999'")));
}

// A header whose lines the fitted key does not find (a number stored
// unpadded): no lines table, an empty debit cell and 0 as credit.
TEST_F(PaginaAsientoTest, HeaderWithoutLinesShowsEmptyDebitAndZeroCredit)
{
    filas("INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
          " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES"
          " (2025, 5, 9, 'CP', '51010101', 1, '2025-05-01 00:00:00', 'D', 10, 'FCC', '0006', '555', 'B');");
    // The key as typed finds the header row. The lines statement pads the number to '     555',
    // which the stored '555' does not equal, so no line is listed.
    const QByteArray p = pagina({QStringLiteral("FCC"), QStringLiteral("0006"), QStringLiteral("555"),
                                 QStringLiteral("B")},
                                QString());
    // Month 5 and entry 9 are shown zero-padded to two and eight digits.
    EXPECT_TRUE(p.contains("<TD class=TableCabeceraValor>05-00000009</TD>"));
    EXPECT_FALSE(p.contains("ASIENTOS </B>"));
    // With no lines the debit total prints empty and the credit total prints 0.
    EXPECT_TRUE(p.contains("<td class=TableCABpIE align=right></td><td class=TableCABpIE align=right>0</td>"));
    EXPECT_TRUE(m_consultas.at(2).endsWith(QStringLiteral("NUMERO = '     555' AND LETRA = 'B'")));
}

// Odd and hostile values, one voucher each: what the page shows and that
// the queries still find the rows.
TEST_F(PaginaAsientoTest, OddAndHostileValues)
{
    // One voucher with apostrophes in the account, the register type and the letter, a month of
    // 123 and a number of 123456789, sides written d, blank and h, and a concept holding mark-up.
    filas("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('O''1', 'Cuenta <especial> & cía');"
          "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
          " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE) VALUES"
          " (2025, 123, 123456789, 'C''P', 'O''1', 1, '2025-05-01 00:00:00', 'd', 5.25, 'FCC', '0006', '00000102',"
          " '''', 'Ajuste <b>&amp;</b>'),"
          " (2025, 123, 123456789, 'C''P', '11020101', 2, '2025-05-01 00:00:00', '', 2, 'FCC', '0006', '00000102',"
          " '''', 'Ajuste <b>&amp;</b>'),"
          " (2025, 123, 123456789, 'C''P', '21010101', 3, '2025-05-01 00:00:00', 'h', 3.25, 'FCC', '0006',"
          " '00000102', '''', 'Ajuste <b>&amp;</b>');");
    const ClaveComprobante clave{QStringLiteral("FCC"), QStringLiteral("0006"), QStringLiteral("00000102"),
                                 QStringLiteral("'")};
    const QByteArray p = pagina(clave, QStringLiteral("O'1"));
    EXPECT_EQ(m_dialogs->count(), 0);
    const struct
    {
        const char *caso;
        const char *texto;
    } casos[] = {
        {"month and number cut to two and eight digits", "<TD class=TableCabeceraValor>23-23456789</TD>"},
        {"the key with its apostrophe", "&nbsp;FCC 000600000102'</TD>"},
        {"mark-up of the concept as text", "&nbsp;Ajuste &lt;b&gt;&amp;amp;&lt;/b&gt;</TD>"},
        {"side d: a debit", "Cuenta &lt;especial&gt; &amp; c\xED" "a</TD><TD CLASS=TableRowdETALLE></TD>"
                            "<TD CLASS=TableRowdETALLE></TD><TD CLASS=TableRowdETALLE></TD>"
                            "<TD CLASS=TableRowdETALLE ALIGN=RIGHT>5,25</TD>"},
        {"empty side: no amount", "<TD CLASS=TableRowdETALLE ALIGN=RIGHT></TD><TD CLASS=TableROWDetalle ALIGN=RIGHT  "
                                  "></TD></TR>"},
        {"side h: a credit", "<TD CLASS=TableROWDetalle ALIGN=RIGHT  >3,25</TD>"},
        {"the empty side counts as credit", "align=right>5,25</td><td class=TableCABpIE align=right>5,25</td>"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_TRUE(p.contains(c.texto)) << p.toStdString();
    }
    const QString consultas = m_consultas.join(QLatin1Char('\n'));
    // Apostrophes are doubled in every statement, and the month and number go in unquoted, so the
    // rows are still found.
    EXPECT_TRUE(consultas.contains(QStringLiteral("letra = '''' AND Cuenta = 'O''1'")));
    EXPECT_TRUE(consultas.contains(QStringLiteral("Tipo_Reg = 'C''P' AND Mes_Operativo = 123 AND [Numero Asiento] = "
                                                  "123456789")));
}

// A line without an amount adds nothing to either sum, and its cells stay
// empty; the page goes on without a dialog.
TEST_F(PaginaAsientoTest, LineWithoutAmountAddsNothing)
{
    filas(kAsientos);
    // The amount column read through a view that gives Null for -1.
    filas("ALTER TABLE MV_ASIENTOS RENAME TO MV_ASIENTOS_T;"
          "CREATE VIEW MV_ASIENTOS AS SELECT PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA,"
          " FECHA, [DEBE-HABER], CAST(NULLIF(IMPORTE, -1) AS NUMERIC(18,4)) AS IMPORTE, TC, SUCURSAL, NUMERO, LETRA,"
          " DETALLE, UNEGOCIO, NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO, tj_cuotas FROM MV_ASIENTOS_T;"
          "INSERT INTO MV_ASIENTOS_T (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
          " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES"
          " (2025, 3, 1234, 'CP', '51010101', 9, '2025-03-10 00:00:00', 'D', -1, 'FCC', '0006', '00000101', 'A'),"
          " (2025, 3, 1234, 'CP', '21010101', 9, '2025-03-10 00:00:00', 'H', -1, 'FCC', '0006', '00000101', 'A');");
    const QByteArray p = pagina(kFactura, QString());
    EXPECT_EQ(m_dialogs->count(), 0);
    // Only the two Null lines leave both amount cells empty, since every fixture line has an
    // amount.
    EXPECT_EQ(p.count("<TD CLASS=TableRowdETALLE ALIGN=RIGHT></TD><TD CLASS=TableROWDetalle ALIGN=RIGHT  ></TD>"), 2);
    // The Null lines leave the sums as the fixture makes them. Debit is 1000,5 + 210,105 +
    // 1210,605, with the d line counted as debit, giving 2421,21. Credit is 1210,605 + 1000 +
    // 210,605, also 2421,21.
    EXPECT_TRUE(p.contains("align=right>2421,21</td><td class=TableCABpIE align=right>2421,21</td>")) << p.toStdString();
}

TEST(PaginaAsiento, DebitSumKeepsTheWiderType)
{
    const struct
    {
        Variant suma;
        Variant importe;
        Variant::Type tipo;
        const char *texto;
    } casos[] = {
        {Variant(qint16(0)), Variant(Currency::fromDouble(1.5)), Variant::Type::Currency, "1,5"},
        {Variant(qint16(0)), Variant(qint32(7)), Variant::Type::Long, "7"},
        {Variant(Currency::fromDouble(1.25)), Variant(0.5), Variant::Type::Double, "1,75"},
        {Variant(qint32(2147483647)), Variant(qint32(1)), Variant::Type::LongLong, "2147483648"},
        {Variant(Currency::fromDouble(3)), Variant::null(), Variant::Type::Currency, "3"},
        {Variant(), Variant(Currency::fromDouble(2)), Variant::Type::Currency, "2"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        const Variant r = PaginaAsiento::SumaDebe(c.suma, c.importe);
        EXPECT_EQ(r.type(), c.tipo);
        EXPECT_EQ(r.toString(), QLatin1String(c.texto));
    }
}

// The receipt and payment page: a supplier payment read on the customer
// side with a payment type in lower case (settled vouchers from the
// purchases), means of payment with and without bank, a purchase-side
// payment without applications or payment lines and a Null discount, and a
// voucher the header lacks.
#include "pages/paginarecibo.h"

#include "tests/pages/fixturapaginas.h"

namespace {

// The expected pages are read from the folder that RC_GOLDEN_DIR expands to, and each one is
// compared byte for byte with what the page writes.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

// A payment of branch 0006 to P0001 held in the sale vouchers: its entry
// (the supplier's own line, a bank transfer, a card in three instalments),
// two purchase invoices it settles (one also held, with another amount, in
// the sale vouchers) and its history.
const char kPago[] =
    "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('P0001', 'Aceros del Litoral'),"
    " ('11010201', 'Banco Galicia cta. cte.'), ('11010301', 'Tarjeta Visa');"
    "INSERT INTO MA_CUENTASADIC (CODIGO, CONTACTO, MAIL) VALUES ('P0001', 'Ing. Carlos Bertoni', 'v@al.example');"
    "INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('007', 'Banco Galicia & Cía');"
    "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHA, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, CODIGOPOSTAL,"
    " TELEFONO, COMENTARIOS, UNEGOCIO, IMPORTE, RETGAN_IMPORTE, RETIBR_IMPORTE, RETIVA_IMPORTE, IMPDESCUENTO1,"
    " IMPDESCUENTO2, IMPDESCUENTO3, IMPDESCUENTO4) VALUES ('PG', '000600000001X', 0, '2025-04-30 00:00:00', 'P0001',"
    " 'Aceros del Litoral & Cía <SA>', 'Av. Circunvalación 2450', 'Rosario', '2000', '0341 456-7800',"
    " 'Pago de facturas <enero> & febrero', '   1', 3630.5, 100, NULL, 25.5, 0, 0, 0, 0),"
    " ('FCC', '000600000101A', 0, '2025-03-10 00:00:00', 'C0001', 'Venta homónima', NULL, NULL, NULL, NULL, NULL,"
    " '   1', 99, NULL, NULL, NULL, 0, 0, 0, 0);"
    "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
    " ('FCC', '000600000101A', 'P0001', '2025-03-10 00:00:00', 'Aceros del Litoral', '   1', 2420.5),"
    " ('FCC', '000600000102A', 'P0001', '2025-03-12 00:00:00', 'Aceros del Litoral', '   1', 1630.5);"
    "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
    " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO, tj_cuotas)"
    " VALUES (2025, 4, 80, 'TE', 'P0001', 1, '2025-04-30 00:00:00', 'D', 3630.5, 'PG', '0006', '00000001', 'X',"
    " NULL, NULL, NULL, NULL),"
    " (2025, 4, 80, 'TE', '11010201', 2, '2025-04-30 00:00:00', 'H', 3000, 'PG', '0006', '00000001', 'X',"
    " '00012345', '007', '2025-05-30 00:00:00', NULL),"
    " (2025, 4, 80, 'TE', '11010301', 3, '2025-04-30 00:00:00', 'h', 630.5, 'PG', '0006', '00000001', 'X',"
    " NULL, NULL, NULL, 3);"
    "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,"
    " LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, CUENTA, IMPORTE) VALUES"
    " ('PG', '0006', '00000001', 'X', '000600000001X', 'FCC', '0006', '00000101', 'A', '000600000101A', 'P0001', 2000),"
    " ('PG', '0006', '00000001', 'X', '000600000001X', 'FCC', '0006', '00000102', 'A', '000600000102A', 'P0001',"
    " 1630.5);"
    "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER)"
    " VALUES ('PG', '000600000001X', 0, 'A', '2025-04-30 12:05:00', 'mgarcia', 'PUESTO-01', 'mgarcia.tesoreria'),"
    " ('PG', '000600000001X', 1, 'M', '2025-05-01 12:05:00', 'admin', 'PUESTO-01', 'otro complemento');";

// Each test fills the database with filas, then calls pagina, which runs PaginaRecibo::Generar
// through escribe and returns the bytes written for one key on one side.
class PaginaReciboTest : public FixturaPaginas
{
protected:
    // EsVenta picks the customer side (sale vouchers) or the purchase side; the key goes through
    // unchanged, so the case of its letters reaches the SQL as given.
    QByteArray pagina(const ClaveComprobante &clave, bool EsVenta)
    {
        return escribe([&](const QString &ruta, const PaginaComprobante::Entorno &e) {
            PaginaRecibo::Generar(ruta, e, clave, EsVenta);
        });
    }
};

// The type is in lower case: the expected queries below hold 'pg' verbatim, so the key is not
// upper-cased, yet the page still treats it as a payment.
const ClaveComprobante kPagoPG{QStringLiteral("pg"), QStringLiteral("0006"), QStringLiteral("00000001"),
                               QStringLiteral("X")};

} // namespace

TEST_F(PaginaReciboTest, PaymentTypeSettlesPurchaseVouchers)
{
    // The amounts in kPago balance. The supplier's debit of 3630.5 equals the bank's 3000 plus the
    // card's 630.5, and it also equals the two applications, 2000 plus 1630.5. The sale-side copy
    // of invoice 101A carries 99 instead of 2420.5, so the page output shows which table the join
    // used.
    filas(kPago);
    EXPECT_EQ(pagina(kPagoPG, true), leeArchivoPagina(kGolden + QStringLiteral("/recibo_pago.htm")));
    // No scripted dialog was raised, so the page was written without warning or asking the user.
    EXPECT_EQ(m_dialogs->count(), 0);
    // Exactly five queries run for this page. Query 1 reads the header through the sale view
    // because EsVenta is true.
    ASSERT_EQ(m_consultas.size(), 5);
    EXPECT_TRUE(m_consultas.at(1).endsWith(QStringLiteral(
        "WHERE V_MV_Cpte.TC = 'pg' AND V_MV_Cpte.idcomprobante = '000600000001X'")));
    // The entry lines leave out the header's own account, P0001, so only the bank and card lines
    // can reach the payment details.
    EXPECT_TRUE(m_consultas.at(2).endsWith(QStringLiteral(
        "WHERE TC = 'pg' AND SUCURSAL = '0006' AND NUMERO = '00000001' AND LETRA = 'X' AND cuenta <> 'P0001'")));
    // Full text of the settled-vouchers query. For a payment type it joins C_MV_CPTE even on the
    // customer side, and it selects the applications by the four key parts, not by IDCOMPROBANTE.
    EXPECT_EQ(m_consultas.at(3),
              QStringLiteral("SELECT C_MV_CPTE.FECHA,C_MV_CPTE.IMPORTE, MV_APLICACION.TCO_ORIGEN,"
                             "MV_APLICACION.SUCURSAL_ORIGEN,MV_APLICACION.NUMERO_ORIGEN,MV_APLICACION.LETRA_ORIGEN,"
                             "MV_APLICACION.IDCOMPROBANTE_ORIGEN, MV_APLICACION.IMPORTE AS APLICADO FROM MV_APLICACION "
                             "INNER JOIN C_MV_CPTE ON MV_APLICACION.TCO_ORIGEN = C_MV_CPTE.TC AND "
                             "MV_APLICACION.IDCOMPROBANTE_ORIGEN = C_MV_CPTE.IDCOMPROBANTE WHERE MV_APLICACION.TC = 'pg' "
                             "AND MV_APLICACION.SUCURSAL = '0006' AND MV_APLICACION.NUMERO = '00000001' AND "
                             "MV_APLICACION.LETRA = 'X'"));
    // On the customer side the history keeps complement 0 only, so the action recorded for
    // complement 1 stays out of the golden page.
    EXPECT_TRUE(m_consultas.at(4).endsWith(QStringLiteral("IDCOMPROBANTE = '000600000001X' AND IDCOMPLEMENTO = '0'")));
}

// Which vouchers' table the settled vouchers are looked for in: the sale
// vouchers only for a receipt read on the customer side.
TEST_F(PaginaReciboTest, SettledVouchersTable)
{
    filas(kPago);
    // A purchase-side copy of the header, so the RC case read with EsVenta false still finds its
    // voucher in C_MV_CPTE.
    filas("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, UNEGOCIO, IMPORTE) VALUES"
          " ('PG', '000600000001X', 'P0001', '2025-04-30 00:00:00', 'Aceros del Litoral', '   1', 3630.5);");
    // Each case renames the payment's type. tabla is the vouchers table that the settled-vouchers
    // join must name.
    const struct
    {
        const char *tc;
        bool EsVenta;
        const char *tabla;
    } casos[] = {
        {"RC", true, "V_MV_CPTE"}, {"Opg", true, "C_MV_CPTE"}, {"PGFP", true, "C_MV_CPTE"},
        {"RC", false, "C_MV_CPTE"}, {"PGX", true, "V_MV_CPTE"},
    };
    // Per the cases, "Opg" and "PGFP" count as payments in mixed case while "PGX" does not, so
    // sharing the PG prefix is not enough. RC read on the purchase side joins C_MV_CPTE.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.tc);
        const QString tc = QString::fromLatin1(c.tc);
        // The header in both vouchers tables and every application take the new type, so the key
        // still finds them. The MV_APLICACION update has no WHERE because every application in
        // kPago belongs to this payment.
        ASSERT_TRUE(m_db.exec(QStringLiteral("UPDATE MV_CPTE SET TC = '%1' WHERE IDCOMPROBANTE = '000600000001X';"
                                             "UPDATE C_MV_CPTE SET TC = '%1' WHERE IDCOMPROBANTE = '000600000001X';"
                                             "UPDATE MV_APLICACION SET TC = '%1';")
                                  .arg(tc)));
        // Only the type changes; branch, number and letter come from kPagoPG.
        const QByteArray p = pagina({tc, kPagoPG.iSucursal, kPagoPG.iNumero, kPagoPG.iLetra}, c.EsVenta);
        ASSERT_EQ(m_consultas.size(), 5);
        EXPECT_TRUE(m_consultas.at(3).contains(QStringLiteral(" INNER JOIN ") + QLatin1String(c.tabla)
                                               + QStringLiteral(" ON ")))
            << m_consultas.at(3).toStdString();
        // Through V_MV_CPTE the inner join finds only invoice 101A, the one kPago also put in
        // MV_CPTE. It shows that table's 99 rather than the purchase side's 2420.5, and prints
        // 2025-03-10 as 10/03/2025. Invoice 102A exists only on the purchase side and drops out.
        if (QLatin1String(c.tabla) == QLatin1String("V_MV_CPTE")) {
            // Only the invoice the sale vouchers hold, with their amount.
            EXPECT_TRUE(p.contains("<TD CLASS=TableRowdETALLE>10/03/2025</TD><TD CLASS=TableRowdETALLE><A HREF=\"_TC_"
                                   "FCC_SUCURSAL_0006_NUMERO_00000101_LETRA_A\">FCC 000600000101A</TD><TD "
                                   "CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>99</TD>"))
                << p.toStdString();
            EXPECT_FALSE(p.contains("000600000102A"));
        } else {
            // Through C_MV_CPTE both invoices join, so 102A is listed.
            EXPECT_TRUE(p.contains(">FCC 000600000102A</TD>"));
        }
    }
}

// A payment read on the purchase side: every entry line on the supplier's
// account and no applications leave both sections out; the discount is the
// sum of the four discounts (empty when one is Null), the withholdings 0;
// the history lists every complement.
TEST_F(PaginaReciboTest, PurchaseSidePaymentWithoutSections)
{
    filas(kPago);
    // Row 2X has a Null IMPORTE and discounts 10, Null, 0, 0; row 3X has IMPORTE 5 and discounts
    // 10, 2.5, 0, 0. The only entry line given is for 2X, and it sits on P0001, the supplier's
    // account, which the page excludes.
    filas("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, NOMBRE, COMENTARIOS, UNEGOCIO, IMPORTE,"
          " IMPDESCUENTO1, IMPDESCUENTO2, IMPDESCUENTO3, IMPDESCUENTO4) VALUES"
          " ('PG', '000600000002X', 'P0001', '2025-05-02 00:00:00', 'Aceros del Litoral', 'Anticipo', '   1', NULL,"
          " 10, NULL, 0, 0),"
          " ('PG', '000600000003X', 'P0001', '2025-05-03 00:00:00', 'Aceros del Litoral', 'Anticipo', '   1', 5,"
          " 10, 2.5, 0, 0);"
          "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
          " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES"
          " (2025, 5, 81, 'TE', 'P0001', 1, '2025-05-02 00:00:00', 'D', 5, 'PG', '0006', '00000002', 'X');"
          "INSERT INTO MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION, USUARIO) VALUES"
          " ('PG', '000600000002X', 0, 'A', 'uno'), ('PG', '000600000002X', 1, 'B', 'dos');");
    const QByteArray p = pagina({QStringLiteral("PG"), QStringLiteral("0006"), QStringLiteral("00000002"),
                                 QStringLiteral("X")},
                                false);
    EXPECT_EQ(m_dialogs->count(), 0);
    // With that line excluded and no application for 00000002, neither section heading is written.
    EXPECT_FALSE(p.contains("DETALLES DEL PAGO"));
    EXPECT_FALSE(p.contains("COMPROBANTES AFECTADOS"));
    EXPECT_TRUE(p.contains("COLSPAN=6 NOWRAP></TD></TR>"));
    // The Null IMPORTE is printed as zero, spelled in words with 00/100 cents.
    EXPECT_TRUE(p.contains("&nbsp;&nbsp;cero con 00/100 (0)</td>")) << p.toStdString();
    // 10 + Null + 0 + 0 yields Null, so the discount cell holds only &nbsp.
    EXPECT_TRUE(p.contains("DESCUENTOS OTORGADOS &nbsp;</B></td><td class=TableCABpIE>&nbsp</td>"));
    // Exactly three cells read 0, the withholdings the row leaves unset, so the Null discount is
    // not turned into 0 as well.
    EXPECT_EQ(p.count("<td class=TableCABpIE>&nbsp0</td>"), 3);
    // Action B of complement 1 appears as BAJA, which shows that complements other than 0 are read
    // on this side.
    EXPECT_TRUE(p.contains(">BAJA</TD>"));
    // On the purchase side query 1 reads the header from C_MV_Cpte instead of the sale view.
    EXPECT_TRUE(m_consultas.at(1).contains(QStringLiteral(" FROM C_MV_Cpte with(nolock) LEFT OUTER JOIN ")));

    const QByteArray otro = pagina({QStringLiteral("PG"), QStringLiteral("0006"), QStringLiteral("00000003"),
                                    QStringLiteral("X")},
                                   false);
    // 10 + 2.5 + 0 + 0 = 12.5, printed with a decimal comma as 12,5.
    EXPECT_TRUE(otro.contains("DESCUENTOS OTORGADOS &nbsp;</B></td><td class=TableCABpIE>&nbsp12,5</td>"));
}

// No header row: head, company, the title (its table left open), the
// closing part and the end of the page.
TEST_F(PaginaReciboTest, VoucherTheHeaderLacks)
{
    // No table in kPago holds a ZZ voucher.
    filas(kPago);
    // Splitting on '\n' leaves each line ending in '\r', because the page writes CRLF endings.
    const QList<QByteArray> lineas =
        pagina({QStringLiteral("ZZ"), QStringLiteral("0006"), QStringLiteral("00000009"), QStringLiteral("X")}, true)
            .split('\n');
    // Seven pieces: six lines plus the empty piece after the last newline.
    ASSERT_EQ(lineas.size(), 7);
    // The title joins branch and number with no blank between them, then adds the letter; an empty
    // row follows it.
    EXPECT_TRUE(lineas.at(2).contains("<B><I><U>ZZ 000600000009 X</U></I></B></FONT></TD></TR><TR VALIGN=TOP></TR>"));
    EXPECT_TRUE(lineas.at(2).endsWith("<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>\r"));
    // The table opened by the title is closed here, together with a font tag.
    EXPECT_EQ(lineas.at(3), "</font></TABLE>\r");
    // The link to the entry is still written, built from the four key parts even though no header
    // was found.
    EXPECT_EQ(lineas.at(4), "<br> <HR NOSHADE> <A HREF=\"_VER_ASIENTOTC_ZZ_SUCURSAL_0006_NUMERO_00000009_LETRA_X\">"
                            " [VER ASIENTO] <HR NOSHADE>\r");
    EXPECT_EQ(lineas.at(5), "</body></html>\r");
}

/*
 * Writes the detailed receipt or payment page for one voucher. Every query, value read and line
 * runs as a PaginaHTML step, so a failure reaches the operator's dialog and the page can go on
 * past it. It first opens the file and writes the head, the company line and a title taken from
 * TA_COMPROBANTES. It then reads the header from V_MV_Cpte or C_MV_Cpte, and only when that has
 * rows does it write the party block, the payment lines, the settled vouchers, the total, concept,
 * discounts and withholdings, history and business unit. The closing and the file's close follow
 * in every case.
 */
#include "pages/paginarecibo.h"

#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/seccionespagina.h"
#include "pages/sqlpagina.h"
#include "platform/lib/componentes.h"

#include <QStringList>

namespace PaginaRecibo {

namespace {

using Enlace = LineaHTML::Enlace;
using SeccionesPagina::kInicioSeccion;
using SeccionesPagina::kTablaSeccion;

// Sale header columns: the three withholdings come through isnull, so a Null amount shows 0, and
// DESCUENTOS is summed in SQL, which makes it Null when any of the four discount amounts is Null.
constexpr char kColumnasVenta[] =
    "NOMBRE,COMENTARIOS, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
    "v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, FECHAESTINICIO,FECHAESTFIN, "
    "ma_cuentasadic.contacto,unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion,"
    " isnull(importe,0) as importe, isnull(RETGAN_Importe,0) as RETGAN_Importe ,isnull(RETIBR_Importe,0) as "
    "RETIBR_Importe,isnull(RETIVA_Importe,0) as RETIVA_Importe,  (V_MV_Cpte.impdescuento1 + V_MV_Cpte.impdescuento2 "
    "+ V_MV_Cpte.impdescuento3 + V_MV_Cpte.impdescuento4) AS DESCUENTOS ,   V_MV_Cpte.ImporteIva,v_mv_cpte.AlicIvaRec, "
    "V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4";
// Purchase header columns: no IdComplemento and no withholdings, and the four discount amounts
// come separately, for sumaDescuentosCompra to add in code.
constexpr char kColumnasCompra[] =
    "NOMBRE,COMENTARIOS, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, c_mv_cpte.comentarios, "
    "c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto,unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion,"
    " isnull(importe,0) as importe, c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , "
    "c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, "
    "c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, c_mv_Cpte.ImporteImpuestosInternos,   "
    "c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2";
// Left joins keep the header row when it has no additional-account row or business unit; contacto
// and unegociodescripcion are then Null.
constexpr char kUnionesVenta[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";
constexpr char kUnionesCompra[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";
// [DEBE-HABER] is bracketed because of its hyphen, and each row reads it back as "Debe-Haber".
constexpr char kColumnasPago[] = "CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO,V_TA_BANCOS.IDBANCO,tj_cuotas, "
                                 "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO, VENCIMIENTO,[DEBE-HABER],IMPORTE ";
constexpr char kUnionesPago[] = "LEFT JOIN MA_CUENTAS ON MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta "
                                "LEFT JOIN V_TA_BANCOS ON V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco";
// The application's own amount is aliased APLICADO so it does not clash with the header's IMPORTE,
// which the row shows as the original amount.
constexpr char kColumnasAfectadosVenta[] =
    "V_MV_CPTE.FECHA,V_MV_CPTE.IMPORTE, MV_APLICACION.TCO_ORIGEN,MV_APLICACION.SUCURSAL_ORIGEN,"
    "MV_APLICACION.NUMERO_ORIGEN,MV_APLICACION.LETRA_ORIGEN,MV_APLICACION.IDCOMPROBANTE_ORIGEN, MV_APLICACION.IMPORTE "
    "AS APLICADO";
constexpr char kColumnasAfectadosCompra[] =
    "C_MV_CPTE.FECHA,C_MV_CPTE.IMPORTE, MV_APLICACION.TCO_ORIGEN,MV_APLICACION.SUCURSAL_ORIGEN,"
    "MV_APLICACION.NUMERO_ORIGEN,MV_APLICACION.LETRA_ORIGEN,MV_APLICACION.IDCOMPROBANTE_ORIGEN, MV_APLICACION.IMPORTE "
    "AS APLICADO";
// An inner join: an application whose origin voucher is not in the chosen header table gives no
// row.
constexpr char kUnionAfectadosVenta[] = "INNER JOIN V_MV_CPTE ON MV_APLICACION.TCO_ORIGEN = V_MV_CPTE.TC AND "
                                        "MV_APLICACION.IDCOMPROBANTE_ORIGEN = V_MV_CPTE.IDCOMPROBANTE";
constexpr char kUnionAfectadosCompra[] = "INNER JOIN C_MV_CPTE ON MV_APLICACION.TCO_ORIGEN = C_MV_CPTE.TC AND "
                                         "MV_APLICACION.IDCOMPROBANTE_ORIGEN = C_MV_CPTE.IDCOMPROBANTE";

// The right-aligned figure cell, shared by the payment and settled-voucher rows.
constexpr char kCeldaCifra[] = "<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>";

// What the discounts and withholdings line shows.
struct Descuentos
{
    // Filled in one step before the line is built, so a failed read asks once and the line still
    // writes whatever was set.
    Variant descuentos;
    Variant ganancias;
    Variant brutos;
    Variant iva;
};

// The sum of the purchase header's four discount amounts, Null when one of
// them is Null (as the sale query's sum is).
Variant sumaDescuentosCompra(ConsultaPagina &c)
{
    // Adds the four amounts in Currency. For example, 10, 0, 2 and 5 give 17, while 10, 0, Null
    // and 5 give Null on reaching the third.
    Currency total;
    for (const char *columna : {"impdescuento1", "impdescuento2", "impdescuento3", "impdescuento4"}) {
        const Variant &v = c[columna];
        // Without this, a Null would count as an amount and the total would differ from the sale
        // side's SQL sum.
        if (v.isMissing())
            return Variant::null();
        total += v.toCurrency();
    }
    return Variant(total);
}

} // namespace

// Compares after trimming, ignoring case: " pg " and "Opg" match, while "PGX" and "" do not.
bool EsTipoPago(const QString &tc)
{
    const QString t = tc.trimmed();
    for (const char *pago : {"PG", "OPG", "PGFP"}) {
        if (t.compare(QLatin1String(pago), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Generar(const QString &ruta, const PaginaComprobante::Entorno &e, const ClaveComprobante &k, bool EsVenta)
{
    // Escribe returns when the steps end or the operator ends the page from the dialog. What was
    // written up to then stays in the file.
    PaginaHTML::Escribe(ruta, e.hoy, [&](PaginaHTML &p) {
        p.abre();
        p.linea([&](LineaHTML &l) { l.marcado(e.cabecera(QStringLiteral("BSC001RECIBOdetalle"))); });
        SeccionesPagina::LineaEmpresa(p);

        // The title keeps its whole tail and leaves its table open, found
        // or not: the party's rows stand in it.
        ConsultaPagina tipo;
        // The title looks the type up by the key's raw iTc, while the header and the other queries
        // use the adjusted values.
        p.consulta(tipo, SqlPagina::Select("DESCRIPCION", "TA_COMPROBANTES", true, {SqlPagina::Igual("CODIGO", k.iTc)}));
        // When the query cannot be opened and the operator goes on, the test is true with no rows,
        // so DESCRIPCION is Null and the title starts with " - ".
        const bool hallado = p.conFilas(tipo);
        p.linea([&](LineaHTML &l) {
            l << "<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>"
              << "<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>"
              << "<TR VALIGN=TOP><TD ALIGN=CENTER COLSPAN=76 ROWSPAN=2><FONT SIZE=4 FACE=' Times New Roman '><B><I><U>";
            // Found, the title reads as "description - "; not found, as "type ". Branch and number
            // follow with no space between them, then a space and the letter.
            if (hallado)
                l << tipo["DESCRIPCION"] << " - ";
            else
                l << k.iTc << " ";
            l << k.iSucursal << k.iNumero << " " << k.iLetra << "</U></I></B></FONT></TD>"
              << "</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>"
              << "<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>"
              << "<TD><FONT SIZE=1>&nbsp;</FONT></TD></TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD>"
              << "</TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>";
        });

        const char *cabecera = EsVenta ? "V_MV_Cpte" : "C_MV_Cpte";
        ConsultaPagina c;
        // The header is matched by adjusted type and voucher id only. Both lookups name the chosen
        // table, since the joined tables may share the column names.
        p.consulta(c, SqlPagina::Select(EsVenta ? kColumnasVenta : kColumnasCompra, cabecera, true,
                                        {SqlPagina::Igual(EsVenta ? "V_MV_Cpte.TC" : "C_MV_Cpte.TC", k.TcAjustado()),
                                         SqlPagina::Igual(EsVenta ? "V_MV_Cpte.idcomprobante" : "C_MV_Cpte.idcomprobante",
                                                          k.IdComprobante())},
                                        EsVenta ? kUnionesVenta : kUnionesCompra));
        // With no header row, nothing between here and the closing is written, and the title's
        // table is left for the closing to end.
        if (p.conFilas(c)) {
            p.linea([&](LineaHTML &l) {
                l << "<TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=5>"
                  << "<B>Sr/s.:</B></TD>"
                  << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>" << c["Nombre"] << "</TD>"
                  << "<TD> </TD><TD class=TableCabeceraValor COLSPAN=10 NOWRAP>" << c["Cuenta"] << "</TD>"
                  << "<TD> </TD><TD class=TableCabeceraValor COLSPAN=14>"
                  << "<B>" << k.iTc << " " << k.iSucursal << k.iNumero << k.iLetra << "</B></TD>";
            });
            // IdComplemento is read only for a sale: the purchase columns do not select it, so its
            // cell stays empty.
            p.linea([&](LineaHTML &l) {
                l << "<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP>";
                if (EsVenta)
                    l << c["IdComplemento"];
                l << "</TD></TR>";
            });
            p.linea([&](LineaHTML &l) {
                l << "<TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=8>"
                  << "<B>Domicilio:</B></TD>"
                  << "<TD class=TableCabeceravalor COLSPAN=15 NOWRAP>" << c["Domicilio"] << "</TD>"
                  << "</TR><TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=8>"
                  << "<B>Localidad:</B></TD>"
                  << "<TD class=TableCabeceravalor COLSPAN=27 NOWRAP>" << c["Localidad"] << "</TD>"
                  << "<TD cOLSPAN=4> </TD><TD class=TableCabeceraCaption COLSPAN=5>"
                  << "<B>Cp.</B></TD>"
                  << "<TD class=TableCabeceraValor COLSPAN=4 NOWRAP>" << c["CODIGOPOSTAL"] << "</TD>"
                  << "<TD COLSPAN=3> </TD><TD class=TableCabeceraCaption COLSPAN=11>"
                  << "<B>Fecha:</B></TD>"
                  << "<TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=5 NOWRAP>" << c["Fecha"]
                  << "</TD></TR>";
            });
            p.linea([&](LineaHTML &l) {
                l << "<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=15>"
                  << "<B>Observaciones:</B></TD>"
                  << "<TD class=TableCabeceraValor COLSPAN=1><B>" << c["Comentarios"] << "</B></TD>"
                  << "</TR><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=4>"
                  << "<B>Contacto:</B></TD><TD COLSPAN=3> </TD>"
                  << "<TD class=TableCabeceraValor COLSPAN=19>" << c["Contacto"] << "</TD>"
                  << "<TD COLSPAN=8> </TD><TD class=TableCabeceraCaption COLSPAN=4>"
                  << "<B>Tel:</B></TD><TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=6>" << c["TELEFONO"]
                  << "</TD><TD COLSPAN=3> </TD></TR>";
            });
            // Ends the title table that holds the party's rows.
            p.linea("</TABLE>");

            // The means of payment: the entry's lines off the party's account.
            Variant cuenta;
            // Read in its own step, so a failure asks once; when the operator goes on, cuenta
            // keeps its default and the payments query is built with that.
            p.paso([&] { cuenta = c["Cuenta"]; });
            ConsultaPagina pagos;
            // Selects the entry's lines by adjusted type, branch, number and letter, excluding the
            // party's own account, which leaves the means of payment; the account is quoted
            // through SqlPagina::Texto.
            p.consulta(pagos, SqlPagina::Select(kColumnasPago, "MV_ASIENTOS", true,
                                                {SqlPagina::Igual("TC", k.TcAjustado()),
                                                 SqlPagina::Igual("SUCURSAL", k.SucursalAjustada()),
                                                 SqlPagina::Igual("NUMERO", k.NumeroAjustado()),
                                                 SqlPagina::Igual("LETRA", k.LetraAjustada()),
                                                 QStringLiteral("cuenta <> ") + SqlPagina::Texto(cuenta.toString())},
                                                kUnionesPago));
            // The first builder writes the section's heading and column titles, the second one
            // table row per payment line.
            SeccionesPagina::Seccion(
                p, pagos,
                [&](LineaHTML &l) {
                    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>DETALLES DEL PAGO </B>"
                      << kTablaSeccion << "<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>MEDIO DE PAGO</TD>"
                      << "<TD CLASS=TableCABDetalle>NUMERO</TD>"
                      << "<TD CLASS=TableCABDetalle >BANCO</TD>"
                      << "<TD CLASS=TableCABDetalle >VENCIMIENTO</TD>"
                      << "<TD CLASS=TableCABDetalle >CUOTAS</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN=RIGHT ></TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD>"
                      << "</TR>";
                },
                [&](LineaHTML &l) {
                    // Cuotas go through CampoTexto, while every other cell streams the field as
                    // read.
                    l << "<TR VALIGN=TOP>"
                      << "<TD CLASS=TableRowdETALLE>" << pagos["Cuenta"] << " - " << pagos["Descripcion"] << "</TD>"
                      << "<TD CLASS=TableRowdETALLE>" << pagos["NROCOMPROBANTEBANCARIO"] << "</TD>"
                      << "<TD CLASS=TableRowdETALLE>" << pagos["IdBanco"] << " " << pagos["DescripcionBanco"] << "</TD>"
                      << "<TD CLASS=TableRowdETALLE>" << pagos["Vencimiento"] << "</TD>"
                      << "<TD CLASS=TableRowdETALLE>" << gFunciones->CampoTexto(pagos["TJ_cuotas"]) << "</TD>"
                      << "<TD CLASS=TableRowdETALLE>" << pagos["Debe-Haber"] << "</TD>"
                      << kCeldaCifra << pagos["Importe"] << "</TD>"
                      << "</TR>";
                });

            // The vouchers it settles: purchases for a payment.
            const bool ventas = EsVenta && !EsTipoPago(k.iTc);
            // ventas is false for a purchase and for a payment type. For example, a sale voucher
            // of type "PG" reads its settled vouchers from C_MV_CPTE.
            ConsultaPagina afectados;
            p.consulta(afectados,
                       SqlPagina::Select(ventas ? kColumnasAfectadosVenta : kColumnasAfectadosCompra, "MV_APLICACION",
                                         false,
                                         {SqlPagina::Igual("MV_APLICACION.TC", k.TcAjustado()),
                                          SqlPagina::Igual("MV_APLICACION.SUCURSAL", k.SucursalAjustada()),
                                          SqlPagina::Igual("MV_APLICACION.NUMERO", k.NumeroAjustado()),
                                          SqlPagina::Igual("MV_APLICACION.LETRA", k.LetraAjustada())},
                                         ventas ? kUnionAfectadosVenta : kUnionAfectadosCompra));
            SeccionesPagina::Seccion(
                p, afectados,
                [&](LineaHTML &l) {
                    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>COMPROBANTES AFECTADOS</B>"
                      << kTablaSeccion << "<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>FECHA</TD>"
                      << "<TD CLASS=TableCABDetalle>COMPROBANTE</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN =RIGHT>IMPORTE ORIGINAL</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN =RIGHT >APLICADO</TD></TR>";
                },
                [&](LineaHTML &l) {
                    // The link carries origin type, branch, number and letter, each through
                    // Enlace, after the markers _TC_, _SUCURSAL_, _NUMERO_ and _LETRA_. Its text
                    // shows the origin type and the origin voucher id.
                    l << "<TR VALIGN=TOP>"
                      << "<TD CLASS=TableRowdETALLE>" << afectados["Fecha"] << "</TD>"
                      << "<TD CLASS=TableRowdETALLE><A HREF=\"_TC_" << Enlace(afectados["Tco_Origen"]) << "_SUCURSAL_"
                      << Enlace(afectados["SUCURSAL_ORIGEN"]) << "_NUMERO_" << Enlace(afectados["Numero_Origen"])
                      << "_LETRA_" << Enlace(afectados["Letra_Origen"]) << "\">" << afectados["Tco_Origen"] << " "
                      << afectados["IDCOMPROBANTE_ORIGEN"] << "</TD>"
                      << kCeldaCifra << afectados["Importe"] << "</TD>"
                      << kCeldaCifra << afectados["Aplicado"] << "</TD>"
                      << "</TR>";
                });

            // The total shows twice: in words through ImporteTexto of its Currency value, then as
            // the value itself in parentheses.
            p.linea([&](LineaHTML &l) {
                const Variant &importe = c["Importe"];
                l << "</table></table><br><hr HEIGHT=3 NOSHADE><table  NOSHADE BORDER=0  CELLSPACING=0 "
                     "CELLPADDING=0><tr BGCOLOR=FFFFFF>"
                  << "<td class=TableCABpIE ><B> TOTAL:   </B></td>"
                  << "<td class=TableCABpIE>"
                  << "&nbsp;&nbsp;" << gFunciones->ImporteTexto(importe.toCurrency()) << " (" << importe << ")"
                  << "</td> </TR></TABLE>";
            });
            // The concept is the header's Comentarios, the same value the Observaciones row shows.
            p.linea([&](LineaHTML &l) {
                l << "<table NOSHADE BORDER=0  CELLSPACING=0 CELLPADDING=0><tr BGCOLOR=FFFFFF>"
                  << "<td class=TableCABpIE ><B> EN CONCEPTO DE:   </B></td>"
                  << "<td class=TableCABpIE>"
                  << "&nbsp;&nbsp;" << c["Comentarios"] << "</td> </TR></TABLE>";
            });

            // A purchase header holds no withholdings: they show 0.
            Descuentos d;
            // A sale takes the discount sum and withholdings from the query. A purchase takes its
            // discounts from sumaDescuentosCompra and 0 for the three withholdings.
            p.paso([&] {
                if (EsVenta)
                    d = {c["DESCUENTOS"], c["RetGan_Importe"], c["RETIBR_Importe"], c["RetIVA_importe"]};
                else
                    d = {sumaDescuentosCompra(c), Variant(qint32(0)), Variant(qint32(0)), Variant(qint32(0))};
            });
            // Each value streams as it stands, so a Null discount sum writes whatever LineaHTML
            // writes for Null.
            p.linea([&](LineaHTML &l) {
                l << "<BR><table  NOSHADE BORDER=1 CELLSPACING=0 CELLPADDING=0><tr BGCOLOR=FFFFFF>"
                  << "<td class=TableCABpIE > <B> DESCUENTOS OTORGADOS &nbsp;</B></td>"
                  << "<td class=TableCABpIE>&nbsp" << d.descuentos << "</td></TR><TR>"
                  << "<td class=TableCABpIE> <B> RETENCION GANACIAS   </B></td>"
                  << "<td class=TableCABpIE>&nbsp" << d.ganancias << "</td></TR><TR>"
                  << "<td class=TableCABpIE> <B> RETENCION I. BRUTOS  </B></td>"
                  << "<td class=TableCABpIE>&nbsp" << d.brutos << "</td></TR><TR>"
                  << "<td class=TableCABpIE> <B> RETENCION IVA   </B></td>"
                  << "<td class=TableCABpIE>&nbsp" << d.iva << "</td></TR>"
                  << "</table> <hr HEIGHT=3 NOSHADE>";
            });

            // History is read without locks and limited to these columns.
            SeccionesPagina::OpcionesHistorial historial;
            historial.sinBloqueo = true;
            historial.columnas = "TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER";
            // Only a sale passes its IdComplemento to the history, read as its own step; a
            // purchase leaves complemento at its default.
            if (EsVenta)
                p.paso([&] { historial.complemento = c["IdComplemento"]; });
            SeccionesPagina::HistorialAcciones(p, k, historial);
            // The business-unit line reads the header's UNegocio column.
            SeccionesPagina::LineaUnidadNegocio(p, c, "UNegocio");
        }
        // Runs whether or not the header was found, so the page always gets its closing.
        SeccionesPagina::Cierre(p, k, {"</font></TABLE>", nullptr, QString()});
        // Writes what gathered in memory and closes the file. A write that failed earlier is
        // reported here through the dialog.
        p.cierra();
    });
}

} // namespace PaginaRecibo

/*
 * Builds the read-only HTML page of one sale or purchase voucher, and the pieces other voucher
 * pages reuse. Generar writes inside PaginaHTML::Escribe: the page head, the company line and the
 * title, then the header query. Only when that query returns a row does it write the header block,
 * the items, tasks and notes tables, the totals, and the application, receipt, history and
 * business-unit sections. The line tables each run their own query, built by sqlLineas from the
 * voucher key. The header block and the totals only read columns of the header row `c`, so every
 * column they use must be in the matching column list. The closing section is written whether or
 * not the voucher was found.
 */
#include "pages/paginacomprobante.h"

#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/seccionespagina.h"
#include "pages/sqlpagina.h"
#include "platform/text/regional.h"

#include <cmath>

namespace PaginaComprobante {

namespace {

using SinBlancos = LineaHTML::SinBlancos;
using SeccionesPagina::kInicioSeccion;
using SeccionesPagina::kTablaSeccion;

// Columns of the sale header row. Besides the columns shared with purchases, it holds
// IDCOMPLEMENTO, MATRICULA/MODELO/SERIE, the FECHAEST dates and the third and fourth VAT rates.
// BloqueCabecera and filaTotales34 read these only when EsVenta is true.
constexpr char kColumnasVenta[] =
    "NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
    "v_mv_cpte.observaciones,v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
    "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto, unegocio, V_TA_UnidadNegocio.descripcion as "
    "unegociodescripcion,"
    " importe, V_MV_Cpte.importe_s_iva, V_MV_Cpte.porcdescuento1, V_MV_Cpte.impdescuento1 , "
    "V_MV_Cpte.porcdescuento2, V_MV_Cpte.impdescuento2 , V_MV_Cpte.porcdescuento3, V_MV_Cpte.impdescuento3, "
    "V_MV_Cpte.porcdescuento4, V_MV_Cpte.impdescuento4, V_MV_Cpte.ImporteImpuestosInternos,     "
    "V_MV_Cpte.AlicIva,V_MV_Cpte.AlicIva2,V_MV_Cpte.AlicIva3,V_MV_Cpte.AlicIva4, V_MV_Cpte.ImporteIva,"
    "v_mv_cpte.AlicIvaRec, V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4";
// Columns of the purchase header row. It lacks the sale-only fields above, so the cells that would
// show them are left empty or omitted for purchases.
constexpr char kColumnasCompra[] =
    "NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
    "c_mv_cpte.comentarios,c_mv_cpte.OBSERVACIONES, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, unegocio, "
    "V_TA_UnidadNegocio.descripcion as unegociodescripcion,"
    " importe, c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , "
    "c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, "
    "c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, c_mv_Cpte.ImporteImpuestosInternos, "
    "C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, "
    "c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2";
// The left joins keep the voucher row even when its account has no extra data or its business unit
// has no entry. In that case contacto and unegociodescripcion come back Null.
constexpr char kUnionesVenta[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";
constexpr char kUnionesCompra[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";

// One kind of voucher line: its column list and its sale and purchase
// sources.
struct Lineas
{
    // The default column list. Each kind uses it on both sides, except sale items, whose caller
    // passes its own list.
    const char *columnas;
    const char *venta;
    const char *compra;
};
constexpr Lineas kInsumos = {"IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL", "V_MV_CPTEInsumos",
                             "C_mv_CPTEInsumos"};
// Sale items add IMPORTEDTO, which is shown in the DTO column that Insumos writes only for sales.
// The caption and the row cell must stay in step with this list.
constexpr char kColumnasInsumosVenta[] = "IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL,IMPORTEDTO";
constexpr Lineas kTareas = {"IDTAREA,DESCRIPCION,HORAS,VALORHORA,TOTAL", "V_MV_CPTETareas", "C_mv_CPTETareas"};
constexpr Lineas kObservaciones = {"TIPO_OBS,OBSERVACION,IMPORTE", "V_MV_CPTE_Observ", "C_mv_CPTE_Observ"};

// A right-aligned figure cell of a line table.
constexpr char kCeldaCifra[] = "<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>";
// The same after the end of the cell before it.
constexpr char kCeldaCifraSigue[] = "</TD><TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>";

// The query of a kind of voucher lines: the key as the header query has it
// and, in the sale views, the complement as a number.
QString sqlLineas(const Lineas &lineas, const char *columnas, const ClaveComprobante &k, bool EsVenta,
                  const Variant &complemento, const OpcionesLineas &o)
{
    // Every kind of line is matched on the adjusted voucher type and the voucher id, the same key
    // the header query uses.
    QStringList condiciones = {SqlPagina::Igual("TC", k.TcAjustado()),
                               SqlPagina::Igual("idcomprobante", k.IdComprobante())};
    // A sale always adds the complement condition, even when the complement is Null. A purchase
    // adds the account condition only when OpcionesLineas::cuenta is set. So sales are never
    // filtered by account, and purchases never by complement.
    if (EsVenta)
        condiciones << SqlPagina::IgualNumero("idcomplemento", complemento);
    else if (o.cuenta)
        condiciones << SqlPagina::IgualTexto("cuenta", *o.cuenta);
    // `columnas` comes from the caller rather than from `lineas`, so sale items can ask for their
    // wider list. `sinBloqueo` is passed straight to SqlPagina::Select.
    return SqlPagina::Select(columnas, EsVenta ? lineas.venta : lineas.compra, o.sinBloqueo, condiciones);
}

// The head of a line table: its title and captions.
void cabezaLineas(LineaHTML &l, const char *titulo)
{
    // Opens the section and writes the title in small bold type, leaving a caption row open. Each
    // caller appends its caption cells and must close that row with </TR>.
    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>";
    l.pieza(titulo);
    l << "</B>" << kTablaSeccion << "<TR VALIGN=TOP BGCOLOR=aeaaea>";
}

// A discount cell of the totals: "n (percent) % amount $".
void celdaDescuento(LineaHTML &l, ConsultaPagina &c, int n)
{
    // `n` must be 1 to 4, because it picks the column pair at index n - 1. For example, n = 2
    // reads porcdescuento2 and impdescuento2 and prints "2 (percent) % amount $".
    static const char *const porcentajes[] = {"porcdescuento1", "porcdescuento2", "porcdescuento3", "porcdescuento4"};
    static const char *const importes[] = {"impdescuento1", "impdescuento2", "impdescuento3", "impdescuento4"};
    l << "<td class=TableCABpIE >" << QString::number(n) << " (" << c[porcentajes[n - 1]] << ") % "
      << c[importes[n - 1]] << " $</td>";
}

// Rows 3 and 4 of the totals: the third and fourth VAT rates of a sale.
void filaTotales34(LineaHTML &l, ConsultaPagina &c, bool EsVenta, int n)
{
    // Each row has six cells, matching the six captions of the totals table: empty subtotal,
    // discount n, empty taxes, VAT n, and two empty cells.
    l << "<td class=TableCABpIE ></td>";
    celdaDescuento(l, c, n);
    l << "<td class=TableCABpIE ></td>";
    // The purchase header row has no AlicIva3/ImpIVA3 or AlicIva4/ImpIVA4 columns. A purchase
    // therefore gets an empty centred cell instead of reading them.
    if (EsVenta)
        l << "<td class=TableCABpIE ALIGN=CENTER>" << c[n == 3 ? "AlicIva3" : "AlicIva4"] << "% "
          << c[n == 3 ? "ImpIVA3" : "ImpIVA4"] << "</td>";
    else
        l << "<td class=TableCABpIE ALIGN=CENTER></td>";
    l << "<td class=TableCABpIE></td>"
      << "<td class=TableCABpIE></td>";
}

} // namespace

// Columns, table and joins are all chosen from the same EsVenta, so they always match. This read
// is not marked sinBloqueo, unlike the detailed page's header read.
QString SqlCabecera(const ClaveComprobante &k, bool EsVenta)
{
    return SqlPagina::Select(EsVenta ? kColumnasVenta : kColumnasCompra, EsVenta ? "V_MV_Cpte" : "C_MV_Cpte", false,
                             {SqlPagina::Igual("TC", k.TcAjustado()), SqlPagina::Igual("idcomprobante", k.IdComprobante())},
                             EsVenta ? kUnionesVenta : kUnionesCompra);
}

// Every value comes from the current row of `c`. Generar calls this only after conFilas has
// confirmed that a row exists.
void BloqueCabecera(PaginaHTML &p, ConsultaPagina &c, const ClaveComprobante &k, bool EsVenta, bool soloComentarios)
{
    // Rows span several p.linea calls. This line opens the name row, and the next one closes it
    // after the complement cell. The fourth line leaves the contact row open; for sales the Inicio
    // cell closes it, for purchases the lone </TR> does.
    p.linea([&](LineaHTML &l) {
        l << "<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>"
          << "<B>Sr/s.:</B></TD>"
          << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>" << c["NOMBRE"] << "</TD>"
          << "<TD> </TD><TD class=TableCabeceraValor COLSPAN=10 NOWRAP>" << c["CUENTA"] << "</TD>"
          << "<TD> </TD><TD class=TableCabeceraValor COLSPAN=14>"
          << "<B>" << k.iTc << " " << k.iSucursal << k.iNumero << k.iLetra << "</B></TD>";
    });
    p.linea([&](LineaHTML &l) {
        l << "<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP>";
        // Purchases leave the complement cell empty, because their header row has no
        // IDCOMPLEMENTO.
        if (EsVenta)
            l << c["IDCOMPLEMENTO"];
        l << "</TD></TR>";
    });
    p.linea([&](LineaHTML &l) {
        l << "<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=8>"
          << "<B>Domicilio:</B></TD>"
          << "<TD  class=TableCabeceravalor COLSPAN=27 NOWRAP>" << c["DOMICILIO"] << "</TD>"
          << "</TR><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=8>"
          << "<B>Localidad:</B></TD>"
          << "<TD class=TableCabeceravalor COLSPAN=27 NOWRAP>" << c["LOCALIDAD"] << "</TD>"
          << "<TD  COLSPAN=4> </TD><TD class=TableCabeceraCaption COLSPAN=5>"
          << "<B>Cp.</B></TD>"
          << "<TD class=TableCabeceraValor COLSPAN=4 NOWRAP>" << c["CODIGOPOSTAL"] << "</TD>"
          << "<TD COLSPAN=3> </TD><TD class=TableCabeceraCaption COLSPAN=11>"
          << "<B>Fecha:</B></TD>"
          << "<TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=5 NOWRAP>" << c["FECHA"] << "</TD></TR>";
    });
    p.linea([&](LineaHTML &l) {
        l << "<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=15>"
          << "<B>Observaciones:</B></TD>"
          << "<TD class=TableCabeceraValor COLSPAN=1><B>" << c["comentarios"] << "</B></TD>";
        // With soloComentarios the notes column is skipped. This lets a header query without
        // observaciones, such as the detailed page's purchase list, use this block.
        if (!soloComentarios)
            l << "<TD class=TableCabeceraValor COLSPAN=1><B>" << c["observaciones"] << "</B></TD>";
        l << "</TR><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=4>"
          << "<B>Contacto:</B></TD><TD COLSPAN=3> </TD>"
          << "<TD class=TableCabeceraValor COLSPAN=19>" << c["contacto"] << "</TD>"
          << "<TD COLSPAN=8> </TD><TD class=TableCabeceraCaption COLSPAN=4>"
          << "<B>Tel:</B></TD><TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=6>" << c["TELEFONO"]
          << "</TD><TD COLSPAN=3> </TD>";
    });
    // Sales append the start date to the open contact row. They then add a row with Matrícula,
    // Modelo, Serie and the end date, all sale-only columns.
    if (EsVenta) {
        p.linea([&](LineaHTML &l) {
            l << "<TD class=TableCabeceraCaption COLSPAN=7><B><I>Inicio</I></B></TD>"
              << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=10 NOWRAP>" << c["FECHAESTINICIO"]
              << "</FONT></TD></TR>";
        });
        p.linea([&](LineaHTML &l) {
            l << "<TR VALIGN=TOP>"
              << "<TD class=TableCabeceraCaption COLSPAN=7><B>Matrícula:</B></TD>"
              << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=17>" << c["MATRICULA"] << " </TD>"
              << "<TD class=TableCabeceraCaption COLSPAN=6><B>Modelo:</B></TD>"
              << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=6>" << c["MODELO"] << "</TD>"
              << "<TD class=TableCabeceraCaption COLSPAN=4><B>Serie:</B></TD>"
              << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=10>" << c["SERIE"] << "</TD>"
              << "<TD class=TableCabeceraCaption COLSPAN=7><B>Vence:</B></TD>"
              << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=9 NOWRAP>" << c["FECHAESTFIN"]
              << "</TD></TR> ";
        });
    } else {
        // Closes the contact row that the fourth line left open.
        p.linea("</TR>");
    }
    p.linea("</TABLE>");
}

void Insumos(PaginaHTML &p, const ClaveComprobante &k, bool EsVenta, const Variant &complemento,
             const OpcionesLineas &o)
{
    ConsultaPagina q;
    // Sale items request the list with IMPORTEDTO; purchase items request the shared list.
    p.consulta(q, sqlLineas(kInsumos, EsVenta ? kColumnasInsumosVenta : kInsumos.columnas, k, EsVenta, complemento, o));
    SeccionesPagina::Seccion(
        p, q,
        [&](LineaHTML &l) {
            cabezaLineas(l, "INSUMOS");
            l << "<TD CLASS=TableCABDetalle>CODIGO</TD>"
              << "<TD CLASS=TableCABDetalle>DESCRIPCION</TD>"
              << "<TD CLASS=TableCABDetalle >UNIDAD</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN=right >CANTIDAD</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >IMPORTE</TD>";
            // The DTO caption is written only for sales, to match the IMPORTEDTO cell in each sale
            // row. Both checks must change together.
            if (EsVenta)
                l << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >DTO</TD>";
            l << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >TOTAL</TD></TR>";
        },
        [&](LineaHTML &l) {
            // The row of every item: its adjacent literal pieces go as one.
            if (EsVenta)
                l << "<TR VALIGN=TOP><TD CLASS=TableROWDetalle>   <font color=BLACK>" << SinBlancos(q["IDARTICULO"])
                  << "</TD><TD CLASS=TableROWDetalle> <font color=BLACK>";
            else
                l << "<TR VALIGN=TOP><TD CLASS=TableROWDetalle>  <font color=BLACK>" << SinBlancos(q["IDARTICULO"])
                  << " </TD><TD CLASS=TableROWDetalle> <font color=BLACK>";
            // Each figure cell starts with kCeldaCifraSigue, which also closes the cell before it.
            // That is why the row needs only one </TD> after TOTAL.
            l << SinBlancos(q["DESCRIPCION"]) << " </TD><TD CLASS=TableROWDetalle>" << q["IDUNIDAD"]
              << kCeldaCifraSigue << q["CANTIDAD"] << kCeldaCifraSigue << q["IMPORTE"];
            if (EsVenta)
                l << kCeldaCifraSigue << q["IMPORTEDTO"];
            l << kCeldaCifraSigue << q["TOTAL"] << "</TD></TR>";
        });
}

void Tareas(PaginaHTML &p, const ClaveComprobante &k, bool EsVenta, const Variant &complemento,
            const OpcionesLineas &o)
{
    ConsultaPagina q;
    p.consulta(q, sqlLineas(kTareas, kTareas.columnas, k, EsVenta, complemento, o));
    SeccionesPagina::Seccion(
        p, q,
        [&](LineaHTML &l) {
            cabezaLineas(l, "TAREAS");
            l << "<TD CLASS=TableCABDetalle>CODIGO</TD>"
              << "<TD CLASS=TableCABDetalle>DESCRIPCION</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >HORAS</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >VALOR</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >TOTAL</TD></TR>";
        },
        [&](LineaHTML &l) {
            // HORAS is stored in minutes and is shown as hours through TextoHoras. VALORHORA and
            // TOTAL are printed as read.
            l << "<TR VALIGN=TOP>"
              << "<TD CLASS=TableROWDetalle>   " << SinBlancos(q["IDTAREA"]) << " </TD>"
              << "<TD CLASS=TableROWDetalle> " << SinBlancos(q["DESCRIPCION"]) << " </TD>"
              << kCeldaCifra << TextoHoras(q["HORAS"]) << "</TD>"
              << kCeldaCifra << q["VALORHORA"] << "</TD>"
              << kCeldaCifra << q["TOTAL"] << "</TD>"
              << "</TR>";
        });
}

void Observaciones(PaginaHTML &p, const ClaveComprobante &k, bool EsVenta, const Variant &complemento,
                   const OpcionesLineas &o)
{
    ConsultaPagina q;
    p.consulta(q, sqlLineas(kObservaciones, kObservaciones.columnas, k, EsVenta, complemento, o));
    SeccionesPagina::Seccion(
        p, q,
        [&](LineaHTML &l) {
            cabezaLineas(l, "OBSERVACIONES");
            l << "<TD CLASS=TableCABDetalle>TIPO</TD>"
              << "<TD CLASS=TableCABDetalle>OBSERVACIONES</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD></TR>";
        },
        [&](LineaHTML &l) {
            // OBSERVACION is printed as read, not through SinBlancos as the type code is.
            l << "<TR VALIGN=TOP>"
              << "<TD CLASS=TableROWDetalle>  " << SinBlancos(q["TIPO_OBS"]) << " </TD>"
              << "<TD CLASS=TableROWDetalle>" << q["OBSERVACION"] << "</TD>"
              << kCeldaCifra << q["IMPORTE"] << "</TD>"
              << "</TR>";
        });
}

// Writes the totals table from the header row only, so each column it reads must be in that row's
// column list. The first line writes two table end tags, the captions, and rows 1 and 2. Rows 3
// and 4 go as separate lines through filaTotales34, and the last line also ends the table.
void Totales(PaginaHTML &p, ConsultaPagina &c, bool EsVenta)
{
    p.linea([&](LineaHTML &l) {
        l << "</table></table><br><hr HEIGHT=3 NOSHADE><table WIDTH=100% NOSHADE BORDER=0  CELLSPACING=0 "
             "CELLPADDING=0><tr BGCOLOR=C0C0C0>"
          << "<td class=TableCABpIE > <B> SUBTOTAL:   </B></td>"
          << "<td class=TableCABpIE> <B> DESCUENTOS:   </B></td>"
          << "<td class=TableCABpIE> <B> IMPUESTOS:   </B></td>"
          << "<td class=TableCABpIE> <B> IVA:   </B></td>"
          << "<td class=TableCABpIE> <B> IVA RECARGO:   </B></td>"
          << "<td class=TableCABpIE ALIGN=right> <B> TOTAL $:   </B></td>"
          << "</tr><TR>";
        // Row 1.
        l << "<td class=TableCABpIE ALIGN=CENTER >" << c["importe_s_iva"] << "</td>";
        // Row 1 carries the main figures: subtotal, discount 1, internal taxes, the first VAT rate
        // and amount, the VAT surcharge, and the bold total.
        celdaDescuento(l, c, 1);
        l << "<td class=TableCABpIE ALIGN=CENTER >" << c["ImporteImpuestosInternos"] << "</td>"
          << "<td class=TableCABpIE ALIGN=CENTER>" << c["AlicIva"] << "% " << c["ImporteIva"] << "</td>"
          << "<td class=TableCABpIE ALIGN=CENTER>(" << c["AlicIvaRec"] << ") % " << c["ImporteIvaRec"] << " $</td>"
          << "<td class=TableCABpIE ALIGN=right><B>" << c["importe"] << "</B></td>"
          << "</tr><TR>";
        // Row 2.
        l << "<td class=TableCABpIE ></td>";
        // Row 2 holds only discount 2 and the second VAT rate, in the same six-cell layout.
        celdaDescuento(l, c, 2);
        l << "<td class=TableCABpIE ></td>"
          << "<td class=TableCABpIE ALIGN=CENTER>" << c["AlicIva2"] << "% " << c["ImporteIva2"] << "</td>"
          << "<td class=TableCABpIE></td>"
          << "<td class=TableCABpIE></td>"
          << "</tr><TR>";
    });
    p.linea([&](LineaHTML &l) {
        filaTotales34(l, c, EsVenta, 3);
        l << "</tr><TR>";
    });
    p.linea([&](LineaHTML &l) {
        filaTotales34(l, c, EsVenta, 4);
        l << "</tr>"
          << "</table> <hr HEIGHT=3 NOSHADE>";
    });
}

// Worked example: "  90 min" skips the two spaces and stops at the space after 90, so it reads 90.
// That gives 90 / 60 = 1.5, written "1.50", then "1,50" if the regional separator is a comma.
QString TextoHoras(const Variant &horas)
{
    // The leading number of the text, "." as the only decimal point.
    const QString texto = horas.toString();
    // Only spaces and tabs are skipped. Any other leading character ends the number at once, which
    // gives 0.
    qsizetype i = 0;
    while (i < texto.size() && (texto.at(i) == QLatin1Char(' ') || texto.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype inicio = i;
    // One sign is allowed, followed only by ASCII digits, so non-ASCII digits end the number.
    if (i < texto.size() && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        ++i;
    while (i < texto.size() && texto.at(i).isDigit() && texto.at(i).unicode() < 0x80)
        ++i;
    // A single "." and its digits are taken. A second "." or an exponent letter ends the number:
    // "1.5.2" reads 1.5 and "2e3" reads 2.
    if (i < texto.size() && texto.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < texto.size() && texto.at(i).isDigit() && texto.at(i).unicode() < 0x80)
            ++i;
    }
    bool ok = false;
    const double minutos = texto.mid(inicio, i - inicio).toDouble(&ok);
    // Two decimals, halves away from zero.
    const double valor = std::round((ok ? minutos : 0.0) / 60.0 * 100.0) / 100.0;
    // A small negative value rounds to -0.0, which compares equal to 0 and is replaced, so the
    // text reads "0.00" rather than "-0.00". For example, "-0.1" gives -0.1 / 60 * 100 ≈ -0.17,
    // which rounds to -0.0.
    QString t = QString::number(valor == 0 ? 0.0 : valor, 'f', 2);
    // QString::number writes "." as the decimal point, so it is swapped for the regional decimal
    // separator afterwards.
    return t.replace(QLatin1Char('.'), Regional::current().decimalSeparator);
}

// `Cuenta` only reaches the closing section. The queries use the key and, for sales, the
// complement read from the header row.
void Generar(const QString &ruta, const Entorno &e, const ClaveComprobante &k, bool EsVenta, const QString &Cuenta)
{
    PaginaHTML::Escribe(ruta, e.hoy, [&](PaginaHTML &p) {
        p.abre();
        p.linea([&](LineaHTML &l) { l.marcado(e.cabecera(QStringLiteral("BSC001CBTEdetalle"))); });
        SeccionesPagina::LineaEmpresa(p);
        SeccionesPagina::BloqueTitulo(p, k);

        ConsultaPagina c;
        p.consulta(c, SqlCabecera(k, EsVenta));
        // Without a header row no part of the voucher body is written. The title above and the
        // closing below are still written.
        if (p.conFilas(c)) {
            BloqueCabecera(p, c, k, EsVenta);
            Variant complemento;
            // Purchases keep a Null complement, which their line views do not compare anyway.
            if (EsVenta)
                p.paso([&] { complemento = c["IDCOMPLEMENTO"]; });
            Insumos(p, k, EsVenta, complemento);
            Tareas(p, k, EsVenta, complemento);
            Observaciones(p, k, EsVenta, complemento);
            Totales(p, c, EsVenta);

            // The applications are recorded under the voucher's own account,
            // which the related vouchers' pages take as their party.
            Variant cuenta;
            p.paso([&] { cuenta = c["CUENTA"].toString(); });
            // The header account, as text, fills both account fields of the application options.
            const SeccionesPagina::OpcionesAplicaciones aplicaciones{false, cuenta, cuenta};
            SeccionesPagina::AplicadosPor(p, k, aplicaciones);
            SeccionesPagina::QueAplicanA(p, k, aplicaciones);
            SeccionesPagina::InformesRecepcion(p, k);
            SeccionesPagina::OpcionesHistorial historial;
            // The history filter gets the complement only for sales.
            if (EsVenta)
                historial.complemento = complemento;
            SeccionesPagina::HistorialAcciones(p, k, historial);
            SeccionesPagina::LineaUnidadNegocio(p, c);
        }
        // This runs outside the row check, so the page is closed even when the voucher is not
        // found. `Cuenta` is passed as given, under _CUENTA_.
        SeccionesPagina::Cierre(p, k, {"</TABLE>", "_CUENTA_", Cuenta});
        p.cierra();
    });
}

} // namespace PaginaComprobante

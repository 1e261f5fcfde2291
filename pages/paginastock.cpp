/*
 * Writes the stock voucher page through PaginaHTML::Escribe. A header query on V_MV_STOCK,
 * filtered by voucher type and voucher id, gives the date, the warehouse and the business unit. A
 * second query with the same conditions gives the item rows. The header query `c` is still read
 * after the items: the history takes IDCOMPLEMENTO from it, and the business-unit line takes
 * UNEGOCIO and unegociodescripcion. When the header query has no row, only the opening lines, the
 * title and the closing link are written. Each shared section from SeccionesPagina writes nothing
 * when its own query is empty.
 */
#include "pages/paginastock.h"

#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/seccionespagina.h"
#include "pages/sqlpagina.h"

#include <QStringList>

namespace PaginaStock {

namespace {

using SinBlancos = LineaHTML::SinBlancos;
using SeccionesPagina::kInicioSeccion;
using SeccionesPagina::kTablaSeccion;

// IDDEPOSITO is qualified with the view's name because V_TA_DEPOSITO also has that column. The
// aliases are the names read later: DESCDEP here, and unegociodescripcion in LineaUnidadNegocio.
constexpr char kColumnasCabecera[] =
    "TC, IDCOMPROBANTE, FECHA,CUENTAPROVEEDOR,IDCOMPLEMENTO, CONTROLADOPOR, UNEGOCIO, V_TA_UnidadNegocio.descripcion "
    "as unegociodescripcion,V_MV_STOCK.IDDEPOSITO,V_TA_DEPOSITO.DESCRIPCION AS DESCDEP";
// Select puts these joins after the no-lock hint of V_MV_STOCK. Being outer joins, a movement with
// no matching warehouse or business unit still gives its row, with Null descriptions.
constexpr char kUnionesCabecera[] =
    "LEFT OUTER JOIN V_TA_DEPOSITO ON V_MV_STOCK.IDDEPOSITO = V_TA_DEPOSITO.IDDEPOSITO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_STOCK.UNEGOCIO = V_TA_UnidadNegocio.Codigo";
// ANULADO is read so that the first item can decide the cancelled banner.
constexpr char kColumnasInsumos[] = "IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,COSTO,PRECIOVENTA, ANULADO ";
constexpr char kCeldaCifra[] = "<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>";

} // namespace

void Generar(const QString &ruta, const PaginaComprobante::Entorno &e, const ClaveComprobante &k, bool EsVenta)
{
    PaginaHTML::Escribe(ruta, e.hoy, [&](PaginaHTML &p) {
        p.abre();
        p.linea([&](LineaHTML &l) { l.marcado(e.cabecera(QStringLiteral("BSC001CBTEdetalle"))); });
        SeccionesPagina::LineaEmpresa(p);
        SeccionesPagina::BloqueTitulo(p, k, {"TA_COMPROBANTES", true});

        // Both stock queries use these two conditions, so the items are the rows of the same
        // voucher as the header.
        const QStringList condiciones = {SqlPagina::Igual("TC", k.TcAjustado()),
                                         SqlPagina::Igual("idcomprobante", k.IdComprobante())};
        ConsultaPagina c;
        p.consulta(c, SqlPagina::Select(kColumnasCabecera, "V_MV_STOCK", true, condiciones, kUnionesCabecera));
        // Everything up to the business-unit line needs the header row. Without it the page goes
        // straight to Cierre.
        if (p.conFilas(c)) {
            p.linea([&](LineaHTML &l) {
                l << "<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>"
                  << "<B>FECHA: </B></TD>"
                  << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>" << c["FECHA"] << "</TD>"
                  << "<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>"
                  << "<B>DEPOSITO: </B></TD>"
                  << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>" << c["IDDEPOSITO"]
                  << " - " << c["DESCDEP"] << "</TD>";
            });
            // Adds the last cell of the warehouse row begun in the line above, ends that row, then
            // the header table.
            p.linea("<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP></TD></TR>");
            p.linea("</TABLE>");

            ConsultaPagina q;
            p.consulta(q, SqlPagina::Select(kColumnasInsumos, "V_MV_STOCK", true, condiciones));
            if (p.conFilas(q)) {
                // Moves to the first item before ANULADO is tested.
                p.paso([&] { q.primera(); });
                // Only the first item decides; Null is not cancelled.
                if (p.prueba([&] { return q["ANULADO"].toBool(); }))
                    p.linea("<BR> **** ESTE COMPROBANTE SE ENCUENTRA ANULADO **** <BR>");
                // Opens the items section with kInicioSeccion and kTablaSeccion. The "</TABLE>"
                // written after the loop ends its table.
                p.linea([&](LineaHTML &l) {
                    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>INSUMOS</B>" << kTablaSeccion
                      << "<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>CODIGO</TD>"
                      << "<TD CLASS=TableCABDetalle>DESCRIPCION</TD>"
                      << "<TD CLASS=TableCABDetalle >UNIDAD</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN=right >CANTIDAD</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN=RIGHT >IMPORTE</TD></TR>";
                });
                // One line per item row. The IMPORTE column shows PRECIOVENTA.
                p.recorre(q, [&] {
                    p.linea([&](LineaHTML &l) {
                        l << "<TR VALIGN=TOP>"
                          << "<TD CLASS=TableROWDetalle>   <font color=BLACK>" << SinBlancos(q["IDARTICULO"]) << "</TD>"
                          << "<TD CLASS=TableROWDetalle> <font color=BLACK>" << SinBlancos(q["DESCRIPCION"])
                          << " </TD>"
                          << "<TD CLASS=TableROWDetalle>" << q["IDUNIDAD"] << "</TD>"
                          << kCeldaCifra << q["CANTIDAD"] << "</TD>"
                          << kCeldaCifra << q["PRECIOVENTA"] << "</TD>"
                          << "</TR>";
                    });
                });
                p.linea("</TABLE>");
            }

            // No lock hint, no account filter, and no account in the links.
            const SeccionesPagina::OpcionesAplicaciones aplicaciones{true, std::nullopt, std::nullopt};
            SeccionesPagina::AplicadosPor(p, k, aplicaciones);
            SeccionesPagina::QueAplicanA(p, k, aplicaciones);
            // Writes only when the voucher type is "OC".
            SeccionesPagina::InformesRecepcion(p, k, {true});
            SeccionesPagina::OpcionesHistorial historial;
            // With EsVenta, a header IDCOMPLEMENTO of "X" limits the history to actions stored
            // with "X", and a Null one to actions stored without a complement. Otherwise all
            // complements are shown and the query gets the no-lock hint.
            if (EsVenta)
                p.paso([&] { historial.complemento = c["IDCOMPLEMENTO"]; });
            else
                historial.sinBloqueo = true;
            SeccionesPagina::HistorialAcciones(p, k, historial);
            // Reads the default column UNEGOCIO and the alias unegociodescripcion from the header
            // query.
            SeccionesPagina::LineaUnidadNegocio(p, c);
        }
        // A nullptr marker leaves the account out of the entry link. This is written even when the
        // header query found nothing.
        SeccionesPagina::Cierre(p, k, {"</TABLE>", nullptr, QString()});
        p.cierra();
    });
}

} // namespace PaginaStock

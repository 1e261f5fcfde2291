/*
 * Writes the page pieces shared by several pages as lines of PaginaHTML. Each data section first
 * builds its conditions from the voucher key through SqlPagina. It then opens its query and hands
 * it to Seccion, which skips the section when the query has no row. Related-voucher links are
 * composed in one place, direccionComprobante, so every section writes the key markers in the same
 * order. kInicioSeccion opens a row and a wide cell, kTablaSeccion a table inside it, and
 * Seccion's closing "</TABLE>" ends that table. Cierre writes the end of the document, so it comes
 * last.
 */
#include "pages/seccionespagina.h"

#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/sqlpagina.h"
#include "startup/configuracion.h"

namespace SeccionesPagina {

namespace {

using Enlace = LineaHTML::Enlace;

// The first three pieces of both title lines.
constexpr char kTituloInicio[] =
    "<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>"
    "<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>"
    "<TR VALIGN=TOP><TD ALIGN=CENTER COLSPAN=76 ROWSPAN=2><FONT SIZE=4 FACE=' Times New Roman '><B><I><U>";
// Ends the title cell and adds the "(Detallado)" row. Each BloqueTitulo branch writes what follows
// it.
constexpr char kTituloMedio[] = "</U></I></B></FONT></TD>"
                                "</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>"
                                "<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>";

// The caption row of the two related-voucher sections.
constexpr char kCaptionAplicaciones[] = "<TR VALIGN=TOP BGCOLOR=E0EFE0><TD CLASS=TableCABDetalle>TC</TD>"
                                        "<TD CLASS=TableCABDetalle>COMPROBANTE</TD>"
                                        "<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD></TR>";

// A voucher link's address: type, branch, number and letter between their
// markers, then the account piece when there is one; quoted, each value
// percent-encoded.
void direccionComprobante(LineaHTML &l, const Variant &tc, const Variant &sucursal, const Variant &numero,
                          const Variant &letra, const std::optional<Variant> &cuenta)
{
    // Type "FC", branch "0001", number "00000012", letter "A" and no account give
    // "_TC_FC_SUCURSAL_0001_NUMERO_00000012_LETRA_A", quoted.
    l << "\"_TC_" << Enlace(tc) << "_SUCURSAL_" << Enlace(sucursal) << "_NUMERO_" << Enlace(numero) << "_LETRA_"
      << Enlace(letra);
    if (cuenta)
        l << "_CUENTA_" << Enlace(*cuenta);
    l << "\"";
}

// The head line of a related-voucher section.
void tituloAplicaciones(LineaHTML &l, const ClaveComprobante &k, const char *leyenda)
{
    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>";
    l.pieza(leyenda);
    // The title shows the key as received, not the adjusted key used in the conditions.
    l << k.iTc << " " << k.iSucursal << k.iNumero << " " << k.iLetra << "</B>" << kTablaSeccion
      << kCaptionAplicaciones;
}

// A row of a related-voucher section: two link cells (type, voucher) and
// the amount, linking to the voucher in the given columns.
void filaAplicacion(LineaHTML &l, ConsultaPagina &q, const char *tc, const char *sucursal, const char *numero,
                    const char *letra, const char *comprobante, const std::optional<Variant> &cuentaEnlace)
{
    // Both link cells point to the same voucher. Only the shown text differs: the type column,
    // then the voucher column.
    const auto celda = [&](const char *texto) {
        l << "<TD CLASS=TableRowdETALLE><A HREF=";
        direccionComprobante(l, q[tc], q[sucursal], q[numero], q[letra], cuentaEnlace);
        l << ">" << q[texto] << "</TD>";
    };
    l << "<TR VALIGN=TOP>";
    celda(tc);
    celda(comprobante);
    l << "<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>" << q["IMPORTE"] << "</TD>"
      << "</TR>";
}

} // namespace

void LineaEmpresa(PaginaHTML &p)
{
    p.linea([&](LineaHTML &l) {
        l << "<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>"
          << "<TR VALIGN=TOP>"
          << "<TD COLSPAN=40 ROWSPAN=2 NOWRAP><FONT SIZE=4 COLOR=0000FF FACE=' Times New Roman '><B><I>"
          << Cfg(QStringLiteral("NOMBRE")) << "</I></B></FONT></TD> "
          << "<TD COLSPAN=15> </TD>"
          << "<TD COLSPAN=10><FONT SIZE=1 FACE=' Times New Roman'><I>Fecha</I></FONT></TD>"
          << "<TD> </TD> "
          << "<TD COLSPAN=7 NOWRAP><FONT SIZE=2 FACE=' Times New Roman'><I>" << Variant(p.hoy())
          << "</I></FONT></TD> "
          << "</TR> "
          << "<TR VALIGN=TOP> "
          << "</TR> </TABLE>";
    });
}

void BloqueTitulo(PaginaHTML &p, const ClaveComprobante &k, const OpcionesTitulo &o)
{
    ConsultaPagina q;
    // The type's name is looked up by CODIGO equal to the key's type as received.
    p.consulta(q, SqlPagina::Select("DESCRIPCION", o.origen, o.sinBloqueo, {SqlPagina::Igual("CODIGO", k.iTc)}));
    // When the type is found, spacer rows follow and the table is left open. Otherwise the line
    // ends the row and the table.
    if (p.conFilas(q)) {
        p.linea([&](LineaHTML &l) {
            l << kTituloInicio << q["DESCRIPCION"] << " - " << k.iSucursal << k.iNumero << " " << k.iLetra
              << kTituloMedio
              << "<TD><FONT SIZE=1>&nbsp;</FONT></TD></TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD>"
              << "</TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>";
        });
    } else {
        p.linea([&](LineaHTML &l) {
            l << kTituloInicio << k.iTc << " " << k.iSucursal << k.iNumero << " " << k.iLetra << kTituloMedio
              << "</TR></TABLE>";
        });
    }
}

void AplicadosPor(PaginaHTML &p, const ClaveComprobante &k, const OpcionesAplicaciones &o)
{
    QStringList condiciones;
    // The account condition, when given, comes before the key conditions.
    if (o.cuenta)
        condiciones << SqlPagina::IgualTexto("CUENTA", *o.cuenta);
    // Matches rows recorded under this voucher's adjusted type, branch, number and letter. The
    // *_ORIGEN columns of those rows name the linked vouchers.
    condiciones << SqlPagina::Igual("TC", k.TcAjustado()) << SqlPagina::Igual("SUCURSAL", k.SucursalAjustada())
                << SqlPagina::Igual("NUMERO", k.NumeroAjustado()) << SqlPagina::Igual("LETRA", k.LetraAjustada());
    ConsultaPagina q;
    p.consulta(q, SqlPagina::Select("TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE",
                                    "MV_APLICACION", o.sinBloqueo, condiciones));
    Seccion(
        p, q, [&](LineaHTML &l) { tituloAplicaciones(l, k, "COMPROBANTES APLICADOS POR "); },
        [&](LineaHTML &l) {
            filaAplicacion(l, q, "TCO_ORIGEN", "SUCURSAL_ORIGEN", "NUMERO_ORIGEN", "LETRA_ORIGEN",
                           "IDCOMPROBANTE_ORIGEN", o.cuentaEnlace);
        });
}

void QueAplicanA(PaginaHTML &p, const ClaveComprobante &k, const OpcionesAplicaciones &o)
{
    QStringList condiciones;
    if (o.cuenta)
        condiciones << SqlPagina::IgualTexto("CUENTA", *o.cuenta);
    // The opposite direction: rows whose origin is this voucher, matched by its type and id. The
    // rows' own TC, SUCURSAL, NUMERO and LETRA name the linked vouchers.
    condiciones << SqlPagina::Igual("TCo_origen", k.TcAjustado())
                << SqlPagina::Igual("idcomprobante_origen", k.IdComprobante());
    ConsultaPagina q;
    p.consulta(q, SqlPagina::Select("TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE", "MV_Aplicacion", o.sinBloqueo,
                                    condiciones));
    Seccion(
        p, q, [&](LineaHTML &l) { tituloAplicaciones(l, k, "COMPROBANTES QUE APLICAN A "); },
        [&](LineaHTML &l) { filaAplicacion(l, q, "TC", "SUCURSAL", "NUMERO", "LETRA", "IDCOMPROBANTE", o.cuentaEnlace); });
}

void InformesRecepcion(PaginaHTML &p, const ClaveComprobante &k, const OpcionesRecepcion &o)
{
    // Any type other than "OC" returns before a query is run.
    if (k.iTc.compare(QLatin1String("OC"), Qt::CaseInsensitive) != 0)
        return;
    ConsultaPagina q;
    // IDCOMPROBANTE_ORIGEN is matched against the adjusted branch, number and letter joined in one
    // text. Only rows with SECUENCIA 1 are read.
    p.consulta(q, SqlPagina::Select(
                      "V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE", "V_MV_STOCK", o.sinBloqueo,
                      {SqlPagina::Igual("V_MV_STOCK.TC_ORIGEN", k.TcAjustado()),
                       SqlPagina::Igual("V_MV_STOCK.IDCOMPROBANTE_ORIGEN",
                                        k.SucursalAjustada() + k.NumeroAjustado() + k.LetraAjustada()),
                       QStringLiteral("SECUENCIA = 1")}));
    Seccion(
        p, q,
        [&](LineaHTML &l) {
            l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>INFORMES DE RECEPCION</B>"
              << kTablaSeccion << "<TR VALIGN=TOP BGCOLOR=E0EFE0><TD CLASS=TableCABDetalle>FECHA</TD>"
              << "<TD CLASS=TableCABDetalle>COMPROBANTE</TD>"
              << "<TD CLASS=TableCABDetalle ALIGN =RIGHT>IMPORTE</TD>";
        },
        [&](LineaHTML &l) {
            // A short IDCOMPROBANTE gives what there is of each part.
            const QString id = q["IDCOMPROBANTE"].toString();
            l << "<TR VALIGN=TOP>"
              << "<TD CLASS=TableRowdETALLE>" << q["FECHA"] << "</TD>"
              << "<TD CLASS=TableRowdETALLE><A HREF=";
            // IDCOMPROBANTE is split 4 + 8 + 1: "000100001234A" gives branch "0001", number
            // "00001234" and letter "A".
            direccionComprobante(l, q["TC"], id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), std::nullopt);
            l << ">" << q["TC"] << " " << id << "</TD>"
              << "</TR>";
        });
}

QString PalabraAccion(const QString &codigo)
{
    static const struct
    {
        const char *codigo;
        const char *palabra;
    } palabras[] = {{"A", "ALTA"}, {"B", "BAJA"}, {"M", "MODIFICACION"}};
    // A linear, case-insensitive search over the three codes.
    for (const auto &p : palabras) {
        if (codigo.compare(QLatin1String(p.codigo), Qt::CaseInsensitive) == 0)
            return QLatin1String(p.palabra);
    }
    // Any other code, the empty one included, is returned as stored.
    return codigo;
}

void HistorialAcciones(PaginaHTML &p, const ClaveComprobante &k, const OpcionesHistorial &o)
{
    // The key conditions come first, then the complement, then the further conditions in `mas`.
    QStringList condiciones = {SqlPagina::Igual("TC", k.TcAjustado()), SqlPagina::Igual("IDCOMPROBANTE", k.IdComprobante())};
    // IgualTexto turns a Null complement into "IDCOMPLEMENTO IS NULL".
    if (o.complemento)
        condiciones << SqlPagina::IgualTexto("IDCOMPLEMENTO", *o.complemento);
    condiciones << o.mas;
    ConsultaPagina q;
    p.consulta(q, SqlPagina::Select(o.columnas, "V_MV_CPTEACCIONES", o.sinBloqueo, condiciones));
    Seccion(
        p, q,
        [&](LineaHTML &l) {
            // Unlike kInicioSeccion, this head writes "</TABLE>" inside its new cell before the
            // section's own table starts.
            l << "<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61></TABLE><br>"
                 "<FONT SIZE=1 FACE=' Times New Roman '>"
              << "<B>HISTORIAL DE ACCIONES</B>" << kTablaSeccion << "<TR VALIGN=TOP BGCOLOR=E0EFE0>"
              << "<TD CLASS=TableCABDetalle>TIPO ACCION</TD>"
              << "<TD CLASS=TableCABDetalle>COMENTARIO</TD>"
              << "<TD CLASS=TableCABDetalle>FECHA HORA</TD>"
              << "<TD CLASS=TableCABDetalle>USUARIO</TD>"
              << "<TD CLASS=TableCABDetalle>PC</TD></TR>";
        },
        [&](LineaHTML &l) {
            // The COMENTARIO column shows SYSTEMUSER.
            l << "<TR VALIGN=TOP>"
              << "<TD CLASS=TableRowDetalle>" << PalabraAccion(q["TIPO_ACCION"].toString()) << "</TD>"
              << "<TD CLASS=TableRowDetalle>" << q["SYSTEMUSER"] << "</TD>"
              << "<TD CLASS=TableRowDetalle>" << q["FECHAHORA"] << "</TD>"
              << "<TD CLASS=TableRowDetalle>" << q["USUARIO"] << "</TD>"
              << "<TD CLASS=TableRowDetalle>" << q["PC"] << "</TD>"
              << "</TR>";
        });
}

void LineaUnidadNegocio(PaginaHTML &p, ConsultaPagina &c, const char *columna)
{
    Variant unegocio, descripcion;
    // Both values are read in a step of their own, then written in the next line.
    p.paso([&] {
        unegocio = c[columna];
        descripcion = c["unegociodescripcion"];
    });
    p.linea([&](LineaHTML &l) {
        l << "<br> <HR NOSHADE> <font size=2 FACE=' Tahoma ' color=ff000e><b>  Unidad de negocio:  " << unegocio
          << " - " << descripcion << "</b></font>";
    });
}

void Cierre(PaginaHTML &p, const ClaveComprobante &k, const OpcionesCierre &o)
{
    p.linea([&](LineaHTML &l) { l.pieza(o.antes); });
    p.linea([&](LineaHTML &l) {
        // The entry link uses the key as received, not the adjusted key.
        l << "<br> <HR NOSHADE> <A HREF=\"_VER_ASIENTOTC_" << Enlace(k.iTc) << "_SUCURSAL_" << Enlace(k.iSucursal)
          << "_NUMERO_" << Enlace(k.iNumero) << "_LETRA_" << Enlace(k.iLetra);
        // With a nullptr marker, `cuenta` is not written and the link ends with the letter.
        if (o.marcaCuenta) {
            l.pieza(o.marcaCuenta);
            l << Enlace(o.cuenta);
        }
        l << "\"> [VER ASIENTO] <HR NOSHADE>";
    });
    // Ends the document, so any line written after it would fall outside the page.
    p.linea("</body></html>");
}

} // namespace SeccionesPagina

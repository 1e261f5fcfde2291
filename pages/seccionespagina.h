#pragma once

#include "pages/clavecomprobante.h"
#include "pages/paginahtml.h"
#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <optional>

// The pieces that the voucher, stock, entry and receipt pages share: the
// company line and the title block at the top, the related-voucher
// sections (vouchers this one applies, vouchers that apply it, receiving
// reports of a purchase order), the action history, the business-unit line
// and the closing link with the end of the page. Each is a run of steps of
// the page (PaginaHTML): a section whose query has no rows writes nothing.
// Their defaults are the voucher page's; the options hold what the other
// pages change.
namespace SeccionesPagina {

// Column lists and texts shared with the pages' own sections.
// Start of a section row, and the table a section's rows stand in.
inline constexpr char kInicioSeccion[] = "<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>";
inline constexpr char kTablaSeccion[] =
    "<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>";

// A section over a query that is open: nothing when it has no rows; else
// its head line, one line per row and the section end "</TABLE>". `cabeza`
// and `fila` write a line (void(LineaHTML &)).
template <class Cabeza, class Fila>
void Seccion(PaginaHTML &p, ConsultaPagina &q, Cabeza &&cabeza, Fila &&fila)
{
    if (!p.conFilas(q))
        return;
    p.linea(cabeza);
    p.recorre(q, [&] { p.linea(fila); });
    p.linea("</TABLE>");
}

// The company name (setting "NOMBRE") and today's date.
void LineaEmpresa(PaginaHTML &p);

struct OpcionesTitulo
{
    // Where the voucher type's name is read.
    const char *origen = "TA_COMPROBANTES";
    bool sinBloqueo = false;
};
// The voucher type's name with the voucher. When the type is found the
// title table stays open; otherwise the line shows the type code and closes
// its table.
void BloqueTitulo(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesTitulo &opciones = {});

struct OpcionesAplicaciones
{
    bool sinBloqueo = false;
    // The account the applications are recorded under; none: applications
    // under any account.
    std::optional<Variant> cuenta;
    // The account written into the rows' links after "_CUENTA_"; none: the
    // links end with the letter.
    std::optional<Variant> cuentaEnlace;
};
// "COMPROBANTES APLICADOS POR": the vouchers this one applies.
void AplicadosPor(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesAplicaciones &opciones);
// "COMPROBANTES QUE APLICAN A": the vouchers that apply this one.
void QueAplicanA(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesAplicaciones &opciones);

struct OpcionesRecepcion
{
    bool sinBloqueo = false;
};
// "INFORMES DE RECEPCION": the stock receiving reports made from a purchase
// order; looked for only when the type is "OC" (any letter case).
void InformesRecepcion(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesRecepcion &opciones = {});

struct OpcionesHistorial
{
    bool sinBloqueo = false;
    // The complement the actions are stored with (compared as a text; Null:
    // the actions stored without one); none: actions of any complement.
    std::optional<Variant> complemento;
    // The columns read.
    const char *columnas = "TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER";
    // Further conditions, after the key's (the entry key of the entry page).
    QStringList mas;
};
// "HISTORIAL DE ACCIONES": who did what to the voucher and when.
void HistorialAcciones(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesHistorial &opciones = {});
// The word of an action code, compared without regard to case: A "ALTA",
// B "BAJA", M "MODIFICACION", any other code as stored.
QString PalabraAccion(const QString &codigo);

// "Unidad de negocio:" with the code and the name, read from the header
// query's row (the code from `columna`, the name from
// "unegociodescripcion").
void LineaUnidadNegocio(PaginaHTML &p, ConsultaPagina &c, const char *columna = "UNEGOCIO");

struct OpcionesCierre
{
    // The line before the link.
    const char *antes = "</TABLE>";
    // The marker of the account piece of the link; nullptr: the link ends
    // with the letter.
    const char *marcaCuenta = "_CUENTA_";
    QString cuenta;
};
// The link to the voucher's accounting entry ("[VER ASIENTO]", the key as
// received) and the end of the page.
void Cierre(PaginaHTML &p, const ClaveComprobante &clave, const OpcionesCierre &opciones);

} // namespace SeccionesPagina

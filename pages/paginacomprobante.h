#pragma once

#include "pages/clavecomprobante.h"
#include "platform/text/variant.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class ConsultaPagina;
class PaginaHTML;

// The voucher page of the main list's voucher window
// (FrmReparteCentrosDetalle): one sale or purchase voucher with its
// supplier or customer, items (INSUMOS), tasks (TAREAS), notes
// (OBSERVACIONES) and totals, the vouchers it applies and that apply it,
// the receiving reports of a purchase order, its history and business unit,
// and the link to its accounting entry. It only reads the database; errors
// go to the page writers' dialog (PaginaHTML).
namespace PaginaComprobante {

// What the page takes from its window: the page head for a title, and the
// date it shows as today's.
struct Entorno
{
    std::function<QString(const QString &titulo)> cabecera;
    QDate hoy;
};

// Writes the page at `ruta`. `EsVenta` reads the sale views, else the
// purchase ones. `Cuenta` (the list line's account) filters nothing; it
// travels in the link to the accounting entry.
void Generar(const QString &ruta, const Entorno &entorno, const ClaveComprobante &clave, bool EsVenta,
             const QString &Cuenta);

// The pieces of the page, for the pages that are made the same way.

// The header query: the voucher's row with its account's contact and its
// business unit's name.
QString SqlCabecera(const ClaveComprobante &clave, bool EsVenta);
// The header block (seven lines) from the header row. With
// `soloComentarios` the "Observaciones:" caption is followed by the
// comments alone (the header query need not select the notes).
void BloqueCabecera(PaginaHTML &p, ConsultaPagina &cabecera, const ClaveComprobante &clave, bool EsVenta,
                    bool soloComentarios = false);

// How a page reads the voucher's lines (items, tasks, notes).
struct OpcionesLineas
{
    bool sinBloqueo = false;
    // Purchase lines: the supplier account they are stored under; none:
    // any.
    std::optional<Variant> cuenta;
};
// The sale views compare the complement (a number; Null: the lines stored
// without one); the purchase views ignore it.
void Insumos(PaginaHTML &p, const ClaveComprobante &clave, bool EsVenta, const Variant &complemento,
             const OpcionesLineas &opciones = {});
void Tareas(PaginaHTML &p, const ClaveComprobante &clave, bool EsVenta, const Variant &complemento,
            const OpcionesLineas &opciones = {});
void Observaciones(PaginaHTML &p, const ClaveComprobante &clave, bool EsVenta, const Variant &complemento,
                   const OpcionesLineas &opciones = {});
// The totals block (three lines) from the header row.
void Totales(PaginaHTML &p, ConsultaPagina &cabecera, bool EsVenta);

// A task's hours: HORAS holds minutes; the leading number of its text (read
// with "." as the decimal point, 0 when there is none, Null as none),
// divided by 60, with two decimals and the regional separator.
QString TextoHoras(const Variant &horas);

} // namespace PaginaComprobante

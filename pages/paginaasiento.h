#pragma once

#include "pages/clavecomprobante.h"
#include "pages/paginacomprobante.h"
#include "platform/text/variant.h"

#include <QString>

// The accounting-entry page (FrmControlDiferenciasCBTECTABLE): the entry of
// a voucher, or the one entry that holds a given account, with its lines,
// the sums of debits and credits, the voucher's history and the entry's
// business unit. It has no links and only reads the database; errors go to
// the page writers' dialog (PaginaHTML).
namespace PaginaAsiento {

// Writes the page at `ruta`. `iCuenta` empty: the lines of every entry of
// the voucher; else the entry that holds a line on that account (nothing
// when none does).
void Generar(const QString &ruta, const PaginaComprobante::Entorno &entorno, const ClaveComprobante &clave,
             const QString &iCuenta);

// The debit sum: `importe` added to `suma` keeping the wider numeric type
// (whole numbers, money, floating point). A Null or empty amount adds
// nothing.
Variant SumaDebe(const Variant &suma, const Variant &importe);

} // namespace PaginaAsiento

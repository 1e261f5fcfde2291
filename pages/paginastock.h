#pragma once

#include "pages/clavecomprobante.h"
#include "pages/paginacomprobante.h"

#include <QString>

// The stock voucher page (FrmControlDiferenciasTCSTOCK): a voucher of the
// stock movements (a receiving report, a transfer) with its date and
// warehouse, the cancelled banner, its items, the vouchers it applies and
// that apply it, its history and business unit and the link to its
// accounting entry. No link carries an account. It only reads the database;
// errors go to the page writers' dialog (PaginaHTML).
namespace PaginaStock {

// Writes the page at `ruta`. `EsVenta` chooses only the history's query:
// the actions of the voucher's complement, else those of any complement.
void Generar(const QString &ruta, const PaginaComprobante::Entorno &entorno, const ClaveComprobante &clave,
             bool EsVenta);

} // namespace PaginaStock

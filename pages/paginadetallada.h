#pragma once

#include "pages/clavecomprobante.h"
#include "pages/paginacomprobante.h"

#include <QString>

// The detailed page of a sale or purchase voucher
// (FrmControlDiferenciasCBTEDetalle): the voucher page with every table read
// without locks, the type's name from V_TA_CPTE, one "Observaciones:" value,
// the salesperson and sale condition of a sale, and a purchase limited to
// the supplier account `Cuenta`. Its closing link carries the account after
// "_CABCUENTA_".
namespace PaginaDetallada {

// Writes the page at `ruta`. `Cuenta` limits a purchase voucher's header and
// lines, and the applications of either kind, to that account; an empty
// `Cuenta` limits nothing there, and the applications are then those
// recorded under the header row's account.
void Generar(const QString &ruta, const PaginaComprobante::Entorno &entorno, const ClaveComprobante &clave,
             bool EsVenta, const QString &Cuenta);

// The header query.
QString SqlCabecera(const ClaveComprobante &clave, bool EsVenta, const QString &Cuenta);

} // namespace PaginaDetallada

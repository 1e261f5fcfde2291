#pragma once

#include "pages/clavecomprobante.h"
#include "pages/paginacomprobante.h"

#include <QString>

// The receipt and payment page (FrmControlDiferenciasRECIBODetalle): the
// party, the means of payment (the voucher's entry lines other than the
// party's own account), the vouchers it settles (each a link to its page),
// the total in words, the concept, the discounts and withholdings, the
// history, the business unit and the link to its accounting entry. It only
// reads the database; errors go to the page writers' dialog (PaginaHTML).
namespace PaginaRecibo {

// Writes the page at `ruta`. `EsVenta` reads the customer side (V_MV_Cpte),
// else the supplier side (C_MV_Cpte); the settled vouchers are purchase
// vouchers also for a payment type (PG, OPG, PGFP).
void Generar(const QString &ruta, const PaginaComprobante::Entorno &entorno, const ClaveComprobante &clave,
             bool EsVenta);

// True for the types whose settled vouchers are purchases, any letter case.
bool EsTipoPago(const QString &tc);

} // namespace PaginaRecibo

#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Print data of collection receipts and supplier payments.

// Withholding checks: `Codigo` as passed when ma_cuentas holds that exact
// code with payment means RI (VAT), RG (income tax), RB (gross income) or RO
// (other), else "". An empty code gives "" without a query.
QString ObtieneCuentaRetIVA(const QString &Codigo);
QString ObtieneCuentaRetGanancias(const QString &Codigo);
QString ObtieneCuentaRetIBrutos(const QString &Codigo);
QString ObtieneCuentaRetOtras(const QString &Codigo);

// Writes the print rows of one receipt (CB, CBFP, CBCT) or payment (PG, OPG,
// PGFP; also IBR, IVA, GAN) into AUX_MV_CPTE for this workstation
// (ClaveEquipoUsuario), after removing every earlier row of the workstation:
// the applied vouchers paired with the means of payment, the other vouchers
// taken as payment, blank rows up to `ItemsPorPagina` (-1: none) and the
// whole set again for each copy up to `CopiasPorPagina` (TIPO "2", "3", ...).
// Then sets `Formulas` to elements 1 to 11 of the "Prm_" parameters,
// keeping element 0 and dropping any beyond 11; with neither applications
// nor entry lines nothing is written and `Formulas` stays as it was. `Cuenta`
// (trimmed, when not blank) narrows the lookups of applied and other
// vouchers. Errors go to InformaError ("GeneraAuxiliarRecibo_PagoCobranza"):
// Retry repeats the statement, Ignore goes on, any other answer leaves
// without parameters, keeping the rows already stored.
void GeneraAuxiliarRecibo_PagoCobranza(QString &TC, QString &Sucursal, QString &Numero, QString &Letra,
                                       QString &Cuenta, QStringList &Formulas, qint32 &CopiasPorPagina,
                                       qint32 &ItemsPorPagina);

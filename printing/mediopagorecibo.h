#pragma once

#include "platform/db/recordset.h"
#include "platform/text/currency.h"

#include <QString>

// The running totals of a receipt or payment, in currency.
struct TotalesRecibo
{
    Currency ImporteCpte;
    Currency ImporteAplicado;
    Currency ImporteSaldo;
    Currency ImporteMP;
    Currency RetGanancias;
    Currency RetIVA;
    Currency RetOtras;
    Currency RetIBrtos;
    Currency RetSUSS;
    Currency DescuentosOtorgados;
};

// The means-of-payment column of a receipt row: for one paired row, what the
// current entry line of the receipt is (a withholding, a discount, cash, a
// cheque, bank or debit, a card, or no payment at all). A payment fills the
// row's right half (COLUMNA4 to COLUMNA8 and COLUMNA10); a withholding or a
// discount only adds to its total. One object serves one receipt: it keeps
// the totals, the concept and the discount account, which the first line
// that is not the party's own clears when it is the party's account.
class MedioDePagoRecibo
{
public:
    // `cuenta`: the party whose own lines are never printed (may be empty);
    // `cuentaDescuento`: the discount account of the tax table;
    // `incluirCuitLibrador`: cheque numbers carry the drawer's tax number.
    MedioDePagoRecibo(const QString &cuenta, const QString &cuentaDescuento, bool incluirCuitLibrador);

    // One run on the current line of `lineas` (not at its end) for the row
    // `fila` being added. `cuentaAplicacion` is the account of the current
    // application, "" when the applications are used up. Lines that are no
    // payment are passed over (the list moves on, at most to its end); the
    // list otherwise stays on the line used. Errors of the database or of
    // the fields throw, for the caller's handler.
    void Ejecuta(ado::Recordset &lineas, const QString &cuentaAplicacion, ado::Recordset &fila);

    TotalesRecibo &Totales() { return m_totales; }
    const TotalesRecibo &Totales() const { return m_totales; }
    const QString &Concepto() const { return m_concepto; }
    const QString &CuentaDescuento() const { return m_cuentaDescuento; }

    // The amount of a payment row: two decimals, regional separator, no
    // grouping.
    static QString ColumnaImporte(const Currency &importe);

private:
    QString m_cuenta;
    QString m_cuentaDescuento;
    bool m_incluirCuitLibrador;
    TotalesRecibo m_totales;
    QString m_concepto;
};

#pragma once

#include "pages/clsrezuzeza_htm.h"
#include "pages/escritorpagina.h"
#include "pages/ventanadetalle.h"

#include <QString>

// The accounting entry of a voucher (of the whole voucher, or the entry that
// holds the account `iCuenta`).
class FrmControlDiferenciasCBTECTABLE : public VentanaDetalle
{
    Q_OBJECT

public:
    FrmControlDiferenciasCBTECTABLE();

    // Writes the style sheet and the page and points the browser at the
    // page; the caption names the voucher. False when the temporary folder
    // cannot be had or written (the steps after it do not run): the caller
    // tells the operator through Muestra.
    bool Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero, const QString &iLetra,
                 const QString &iCuenta = QString());

    // The window's page writer (EscritorPagina).
    using Escritor = EscritorPagina<FrmControlDiferenciasCBTECTABLE, clsRezuZeza_HTM, const QString &, const QString &,
                                    const QString &, const QString &, const QString &>;

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, const QString &iCuenta);

    clsRezuZeza_HTM m_pagina;
};

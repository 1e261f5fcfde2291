#pragma once

#include "pages/clsrezuzeza_htm.h"
#include "pages/escritorpagina.h"
#include "pages/ventanadetalle.h"

#include <QString>

// A sale or purchase voucher, limited to the account `Cuenta` when one is
// given.
class FrmControlDiferenciasCBTEDetalle : public VentanaDetalle
{
    Q_OBJECT

public:
    FrmControlDiferenciasCBTEDetalle();

    // Writes the style sheet and the page and points the browser at the
    // page; the caption names the voucher. False when the temporary folder
    // cannot be had or written (the steps after it do not run): the caller
    // tells the operator through Muestra.
    bool Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero, const QString &iLetra,
                 bool EsVenta, const QString &Cuenta = QString());

    // The window's page writer (EscritorPagina).
    using Escritor = EscritorPagina<FrmControlDiferenciasCBTEDetalle, clsRezuZeza_HTM, const QString &, const QString &,
                                    const QString &, const QString &, bool, const QString &>;

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, bool EsVenta, const QString &Cuenta);

    clsRezuZeza_HTM m_pagina;
};

#pragma once

#include "costcentres/clsrepartecentros.h"
#include "pages/escritorpagina.h"
#include "pages/ventanadetalle.h"

#include <QString>

// The voucher behind a line of the main list. It has no toolbar, keeps its
// page and the list's style sheet in the main list's folder and runs no
// start-up of its own.
class FrmReparteCentrosDetalle : public VentanaDetalle
{
    Q_OBJECT

public:
    FrmReparteCentrosDetalle();

    // Writes the style sheet and the page and points the browser at the
    // page; the caption names the voucher. False when the temporary folder
    // cannot be had or written (the steps after it do not run): the caller
    // tells the operator through Muestra.
    bool Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero, const QString &iLetra,
                 bool EsVenta, const QString &Cuenta);

    // The window's page writer (EscritorPagina).
    using Escritor = EscritorPagina<FrmReparteCentrosDetalle, clsReparteCentros, const QString &, const QString &,
                                    const QString &, const QString &, bool, const QString &>;

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, bool EsVenta, const QString &Cuenta);

    clsReparteCentros m_pagina;
};

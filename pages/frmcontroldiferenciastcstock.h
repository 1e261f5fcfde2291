#pragma once

#include "pages/clsrezuzeza_htm.h"
#include "pages/escritorpagina.h"
#include "pages/ventanadetalle.h"

#include <QString>

// A stock voucher.
class FrmControlDiferenciasTCSTOCK : public VentanaDetalle
{
    Q_OBJECT

public:
    FrmControlDiferenciasTCSTOCK();

    // Writes the style sheet and the page and points the browser at the
    // page; the caption names the voucher. False when the temporary folder
    // cannot be had or written (the steps after it do not run): the caller
    // tells the operator through Muestra.
    bool Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero, const QString &iLetra,
                 bool EsVenta);

    // The window's page writer (EscritorPagina).
    using Escritor = EscritorPagina<FrmControlDiferenciasTCSTOCK, clsRezuZeza_HTM, const QString &, const QString &,
                                    const QString &, const QString &, bool>;

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, bool EsVenta);

    clsRezuZeza_HTM m_pagina;
};

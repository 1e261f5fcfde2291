#pragma once

#include "pages/clsrezuzeza_htm.h"
#include "pages/ventanadetalle.h"

#include <QString>

#include <functional>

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

    // The page writer: the page-class object whose head the page opens
    // with, the page path, then the arguments of Mostrar. It writes the
    // whole page file and reports its own errors.
    using Generador =
        std::function<void(clsRezuZeza_HTM &pagina, const QString &ruta, const QString &iTc, const QString &iSucursal,
                           const QString &iNumero, const QString &iLetra, bool EsVenta)>;
    // Puts another writer in place (tests); returns the one there before.
    static Generador setGenerador(Generador escritor);

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, bool EsVenta);

    clsRezuZeza_HTM m_pagina;
};

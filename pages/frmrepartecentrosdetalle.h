#pragma once

#include "costcentres/clsrepartecentros.h"
#include "pages/ventanadetalle.h"

#include <QString>

#include <functional>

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

    // The page writer: the page-class object whose head the page opens
    // with, the page path, then the arguments of Mostrar. It writes the
    // whole page file and reports its own errors.
    using Generador =
        std::function<void(clsReparteCentros &pagina, const QString &ruta, const QString &iTc, const QString &iSucursal,
                           const QString &iNumero, const QString &iLetra, bool EsVenta, const QString &Cuenta)>;
    // Puts another writer in place (tests); returns the one there before.
    static Generador setGenerador(Generador escritor);

private:
    void Generar(const QString &ruta, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                 const QString &iLetra, bool EsVenta, const QString &Cuenta);

    clsReparteCentros m_pagina;
};

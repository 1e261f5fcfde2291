#include "pages/frmrepartecentrosdetalle.h"

FrmReparteCentrosDetalle::FrmReparteCentrosDetalle() : VentanaDetalle(ReglasDetalle::kReparteCentrosDetalle) {}

bool FrmReparteCentrosDetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                       const QString &iLetra, bool EsVenta, const QString &Cuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta); });
}

void FrmReparteCentrosDetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                       const QString &iNumero, const QString &iLetra, bool EsVenta,
                                       const QString &Cuenta)
{
    Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta);
}

#include "pages/frmrepartecentrosdetalle.h"

#include <utility>

namespace {

FrmReparteCentrosDetalle::Generador &generador()
{
    static FrmReparteCentrosDetalle::Generador escritor;
    return escritor;
}

} // namespace

FrmReparteCentrosDetalle::FrmReparteCentrosDetalle() : VentanaDetalle(ReglasDetalle::kReparteCentrosDetalle) {}

bool FrmReparteCentrosDetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                       const QString &iLetra, bool EsVenta, const QString &Cuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta); });
}

FrmReparteCentrosDetalle::Generador FrmReparteCentrosDetalle::setGenerador(Generador escritor)
{
    return std::exchange(generador(), std::move(escritor));
}

void FrmReparteCentrosDetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                       const QString &iNumero, const QString &iLetra, bool EsVenta,
                                       const QString &Cuenta)
{
    if (generador())
        generador()(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta);
}

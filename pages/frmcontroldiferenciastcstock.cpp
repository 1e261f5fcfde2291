#include "pages/frmcontroldiferenciastcstock.h"

#include <utility>

namespace {

FrmControlDiferenciasTCSTOCK::Generador &generador()
{
    static FrmControlDiferenciasTCSTOCK::Generador escritor;
    return escritor;
}

} // namespace

FrmControlDiferenciasTCSTOCK::FrmControlDiferenciasTCSTOCK() : VentanaDetalle(ReglasDetalle::kTCStock) {}

bool FrmControlDiferenciasTCSTOCK::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                           const QString &iLetra, bool EsVenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta); });
}

FrmControlDiferenciasTCSTOCK::Generador FrmControlDiferenciasTCSTOCK::setGenerador(Generador escritor)
{
    return std::exchange(generador(), std::move(escritor));
}

void FrmControlDiferenciasTCSTOCK::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                           const QString &iNumero, const QString &iLetra, bool EsVenta)
{
    if (generador())
        generador()(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta);
}

#include "pages/frmcontroldiferenciasrecibodetalle.h"

#include <utility>

namespace {

FrmControlDiferenciasRECIBODetalle::Generador &generador()
{
    static FrmControlDiferenciasRECIBODetalle::Generador escritor;
    return escritor;
}

} // namespace

FrmControlDiferenciasRECIBODetalle::FrmControlDiferenciasRECIBODetalle() : VentanaDetalle(ReglasDetalle::kReciboDetalle)
{}

bool FrmControlDiferenciasRECIBODetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                                 const QString &iLetra, bool EsVenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta); });
}

FrmControlDiferenciasRECIBODetalle::Generador FrmControlDiferenciasRECIBODetalle::setGenerador(Generador escritor)
{
    return std::exchange(generador(), std::move(escritor));
}

void FrmControlDiferenciasRECIBODetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                                 const QString &iNumero, const QString &iLetra, bool EsVenta)
{
    if (generador())
        generador()(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta);
}

#include "pages/frmcontroldiferenciascbtectable.h"

#include <utility>

namespace {

FrmControlDiferenciasCBTECTABLE::Generador &generador()
{
    static FrmControlDiferenciasCBTECTABLE::Generador escritor;
    return escritor;
}

} // namespace

FrmControlDiferenciasCBTECTABLE::FrmControlDiferenciasCBTECTABLE() : VentanaDetalle(ReglasDetalle::kCBTECtable) {}

bool FrmControlDiferenciasCBTECTABLE::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                              const QString &iLetra, const QString &iCuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, iCuenta); });
}

FrmControlDiferenciasCBTECTABLE::Generador FrmControlDiferenciasCBTECTABLE::setGenerador(Generador escritor)
{
    return std::exchange(generador(), std::move(escritor));
}

void FrmControlDiferenciasCBTECTABLE::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                              const QString &iNumero, const QString &iLetra, const QString &iCuenta)
{
    if (generador())
        generador()(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, iCuenta);
}

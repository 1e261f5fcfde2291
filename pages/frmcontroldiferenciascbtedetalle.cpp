#include "pages/frmcontroldiferenciascbtedetalle.h"

#include <utility>

namespace {

FrmControlDiferenciasCBTEDetalle::Generador &generador()
{
    static FrmControlDiferenciasCBTEDetalle::Generador escritor;
    return escritor;
}

} // namespace

FrmControlDiferenciasCBTEDetalle::FrmControlDiferenciasCBTEDetalle() : VentanaDetalle(ReglasDetalle::kCBTEDetalle) {}

bool FrmControlDiferenciasCBTEDetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                               const QString &iLetra, bool EsVenta, const QString &Cuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta); });
}

FrmControlDiferenciasCBTEDetalle::Generador FrmControlDiferenciasCBTEDetalle::setGenerador(Generador escritor)
{
    return std::exchange(generador(), std::move(escritor));
}

void FrmControlDiferenciasCBTEDetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                               const QString &iNumero, const QString &iLetra, bool EsVenta,
                                               const QString &Cuenta)
{
    if (generador())
        generador()(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta);
}

/*
 * Shows the accounting entry of a voucher. The constructor installs the entry window's link
 * handler. Mostrar hands pasosMostrar the voucher caption, the style-sheet step and a step that
 * calls Generar with the page path. Generar writes the page through a writer put in place by
 * tests, or else through PaginaAsiento.
 */
#include "pages/frmcontroldiferenciascbtectable.h"

#include "pages/enlacespagina.h"
#include "pages/paginaasiento.h"

#include <QDate>

FrmControlDiferenciasCBTECTABLE::FrmControlDiferenciasCBTECTABLE() : VentanaDetalle(ReglasDetalle::kCBTECtable)
{
    EnlacesPagina::Instala(EnlacesPagina::Ventana::CBTECtable, this);
}

bool FrmControlDiferenciasCBTECTABLE::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                              const QString &iLetra, const QString &iCuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, iCuenta); });
}

void FrmControlDiferenciasCBTECTABLE::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                              const QString &iNumero, const QString &iLetra, const QString &iCuenta)
{
    // A writer put in place by Escritor::poner takes over the whole page, and the default page is
    // then not written at all.
    if (Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, iCuenta))
        return;
    const PaginaComprobante::Entorno entorno{[this](const QString &titulo) { return m_pagina.getCabeceraHTML(titulo); },
                                             QDate::currentDate()};
    PaginaAsiento::Generar(ruta, entorno, ClaveComprobante{iTc, iSucursal, iNumero, iLetra}, iCuenta);
}

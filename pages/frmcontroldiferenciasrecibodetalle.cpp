/*
 * Shows a receipt voucher. The constructor installs the receipt window's link handler, Mostrar
 * drives pasosMostrar with the voucher caption, the style sheet and Generar, and Generar writes
 * the page.
 */
#include "pages/frmcontroldiferenciasrecibodetalle.h"

#include "pages/enlacespagina.h"
#include "pages/paginarecibo.h"

#include <QDate>

FrmControlDiferenciasRECIBODetalle::FrmControlDiferenciasRECIBODetalle() : VentanaDetalle(ReglasDetalle::kReciboDetalle)
{
    EnlacesPagina::Instala(EnlacesPagina::Ventana::ReciboDetalle, this);
}

bool FrmControlDiferenciasRECIBODetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                                 const QString &iLetra, bool EsVenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta); });
}

void FrmControlDiferenciasRECIBODetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                                 const QString &iNumero, const QString &iLetra, bool EsVenta)
{
    // A writer put in place by tests replaces the page entirely; otherwise PaginaRecibo writes it
    // with a head from m_pagina, today's date and the key built from the four parts as given.
    if (Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta))
        return;
    const PaginaComprobante::Entorno entorno{[this](const QString &titulo) { return m_pagina.getCabeceraHTML(titulo); },
                                             QDate::currentDate()};
    PaginaRecibo::Generar(ruta, entorno, ClaveComprobante{iTc, iSucursal, iNumero, iLetra}, EsVenta);
}

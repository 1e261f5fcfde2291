/*
 * Shows a stock voucher in the same way as the other detail windows: the link handler is installed
 * at construction, then Mostrar runs the caption, style-sheet and page steps through pasosMostrar.
 */
#include "pages/frmcontroldiferenciastcstock.h"

#include "pages/enlacespagina.h"
#include "pages/paginastock.h"

#include <QDate>

FrmControlDiferenciasTCSTOCK::FrmControlDiferenciasTCSTOCK() : VentanaDetalle(ReglasDetalle::kTCStock)
{
    // Links on this page are decoded with the stock window's forms.
    EnlacesPagina::Instala(EnlacesPagina::Ventana::TCStock, this);
}

bool FrmControlDiferenciasTCSTOCK::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                           const QString &iLetra, bool EsVenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta); });
}

void FrmControlDiferenciasTCSTOCK::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                           const QString &iNumero, const QString &iLetra, bool EsVenta)
{
    // This is true when a replacement writer handled the page; otherwise PaginaStock writes it,
    // dated today, with the head from m_pagina and EsVenta passed through.
    if (Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta))
        return;
    const PaginaComprobante::Entorno entorno{[this](const QString &titulo) { return m_pagina.getCabeceraHTML(titulo); },
                                             QDate::currentDate()};
    PaginaStock::Generar(ruta, entorno, ClaveComprobante{iTc, iSucursal, iNumero, iLetra}, EsVenta);
}

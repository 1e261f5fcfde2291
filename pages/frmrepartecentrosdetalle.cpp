/*
 * Shows the voucher behind a line of the main list. The constructor installs its link handler, and
 * Mostrar drives pasosMostrar with the voucher caption, the style sheet of m_pagina and Generar.
 * Generar writes the page through a replacement writer or through PaginaComprobante.
 */
#include "pages/frmrepartecentrosdetalle.h"

#include "pages/enlacespagina.h"

#include "pages/paginacomprobante.h"

#include <QDate>

FrmReparteCentrosDetalle::FrmReparteCentrosDetalle() : VentanaDetalle(ReglasDetalle::kReparteCentrosDetalle)
{
    EnlacesPagina::Instala(EnlacesPagina::Ventana::ReparteCentrosDetalle, this);
}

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
    // This window's writer is typed on clsReparteCentros, so a replacement writer receives that
    // object rather than a clsRezuZeza_HTM.
    if (Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta))
        return;
    // The head comes from this window's own m_pagina, and the page is dated with today's date.
    const PaginaComprobante::Entorno entorno{[this](const QString &titulo) { return m_pagina.getCabeceraHTML(titulo); },
                                             QDate::currentDate()};
    PaginaComprobante::Generar(ruta, entorno, ClaveComprobante{iTc, iSucursal, iNumero, iLetra}, EsVenta, Cuenta);
}

/*
 * Shows a sale or purchase voucher through the same steps as the other detail windows. The link
 * handler is installed at construction, and Mostrar drives pasosMostrar with the caption, the
 * style sheet and Generar. Generar chooses between a replacement writer and PaginaDetallada.
 */
#include "pages/frmcontroldiferenciascbtedetalle.h"

#include "pages/enlacespagina.h"

#include "pages/paginadetallada.h"

#include <QDate>

FrmControlDiferenciasCBTEDetalle::FrmControlDiferenciasCBTEDetalle() : VentanaDetalle(ReglasDetalle::kCBTEDetalle)
{
    EnlacesPagina::Instala(EnlacesPagina::Ventana::CBTEDetalle, this);
}

bool FrmControlDiferenciasCBTEDetalle::Mostrar(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                               const QString &iLetra, bool EsVenta, const QString &Cuenta)
{
    return pasosMostrar(
        captionComprobante(iTc, iSucursal, iNumero, iLetra),
        [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
        [&](const QString &ruta) { Generar(ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta); });
}

void FrmControlDiferenciasCBTEDetalle::Generar(const QString &ruta, const QString &iTc, const QString &iSucursal,
                                               const QString &iNumero, const QString &iLetra, bool EsVenta,
                                               const QString &Cuenta)
{
    if (Escritor::escribe(m_pagina, ruta, iTc, iSucursal, iNumero, iLetra, EsVenta, Cuenta))
        return;
    // The default page takes its head from m_pagina under the given title and is dated today;
    // EsVenta and Cuenta pass through unchanged, Cuenta being empty when Mostrar was called
    // without an account.
    const PaginaComprobante::Entorno entorno{[this](const QString &titulo) { return m_pagina.getCabeceraHTML(titulo); },
                                             QDate::currentDate()};
    PaginaDetallada::Generar(ruta, entorno, ClaveComprobante{iTc, iSucursal, iNumero, iLetra}, EsVenta, Cuenta);
}

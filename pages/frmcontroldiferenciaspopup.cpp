/*
 * Shows whatever file stands at the page path. Mostrar keeps its arguments and runs pasosMostrar
 * with no caption and no page step, so only the style sheet is written. The MAIL button goes
 * through a replaceable mailing function held in one static that every instance shares.
 */
#include "pages/frmcontroldiferenciaspopup.h"

#include "pages/enlacespagina.h"
#include "sending/frmenviar.h"

#include <utility>

namespace {

FrmControlDiferenciasPopUp::EnviaMail &enviaMail()
{
    // The default mailer forwards to the send form; setEnviaMail swaps it, and an empty one makes
    // the button do nothing.
    static FrmControlDiferenciasPopUp::EnviaMail envia = [](QString &Cuenta, QString &Arch) {
        FrmEnviar::EnviarMail_Especial(Cuenta, Arch);
    };
    return envia;
}

} // namespace

FrmControlDiferenciasPopUp::FrmControlDiferenciasPopUp() : VentanaDetalle(ReglasDetalle::kPopUp)
{
    EnlacesPagina::Instala(EnlacesPagina::Ventana::PopUp, this);
}

bool FrmControlDiferenciasPopUp::Mostrar(const QString &NombreArchivo, const Variant &Titulo, const QString &Cuenta,
                                         const Variant &EsHoja, const QString &FhInicio, const QString &FhTope,
                                         qint16 eTipoListado, const QList<Variant> &eUnidadesNegocio,
                                         const QList<Variant> &eCentrosCostos, bool eNormal,
                                         const Variant &eCantidadNiveles)
{
    m_argumentos = {NombreArchivo, Titulo, Cuenta, EsHoja, FhInicio, FhTope, eTipoListado,
                    eUnidadesNegocio, eCentrosCostos, Variant(eNormal), eCantidadNiveles};
    return pasosMostrar(QString(), [this](const QString &carpeta) { return m_pagina.writeStyleCSS(carpeta); },
                        nullptr);
}

FrmControlDiferenciasPopUp::EnviaMail FrmControlDiferenciasPopUp::setEnviaMail(EnviaMail envia)
{
    return std::exchange(enviaMail(), std::move(envia));
}

void FrmControlDiferenciasPopUp::botonMail()
{
    // These are non-const locals because the mailer takes both by reference; the account stays
    // empty.
    QString cuenta;
    QString archivo = archivoPagina();
    if (enviaMail())
        enviaMail()(cuenta, archivo);
}

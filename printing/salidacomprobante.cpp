#include "printing/salidacomprobante.h"

#include "platform/lib/componentes.h"
#include "printing/imprimeasientoscpte.h"
#include "printing/modimprimeencomandera.h"

namespace {

std::unique_ptr<SalidaComprobante> &actual()
{
    static std::unique_ptr<SalidaComprobante> salida = std::make_unique<SalidaComprobante>();
    return salida;
}

} // namespace

qint16 SalidaComprobante::DestinoPantalla() const
{
    return gReporte->DestinoPantalla();
}

qint16 SalidaComprobante::DestinoImpresora() const
{
    return gReporte->DestinoImpresora();
}

qint16 SalidaComprobante::DestinoMail() const
{
    return gReporte->DestinoMail();
}

void SalidaComprobante::Formulas(const QStringList &formulas)
{
    gReporte->Formulas(formulas, 0);
}

void SalidaComprobante::setDestino(qint16 destino)
{
    gReporte->Destino = destino;
}

qint16 SalidaComprobante::Destino() const
{
    return gReporte->Destino;
}

void SalidaComprobante::Impresora(const QString &controlador, const QString &nombre, const QString &puerto)
{
    gReporte->ControladorImpresora = controlador;
    gReporte->NombreImpresora = nombre;
    gReporte->PuertoImpresora = puerto;
}

ErrInfo SalidaComprobante::ImprimeReporte(const QString &reporte, const QStringList &orden,
                                          const QString &formulaSeleccion, const QString &conexion,
                                          const QString &f1, const QString &f2, const QString &f3,
                                          const QString &f4, const QString &f5, const QString &s1,
                                          const QString &s2, const QString &s3)
{
    return gReporte->ImprimeReporte(reporte, orden, formulaSeleccion, conexion, f1, f2, f3, f4, f5, s1, s2, s3);
}

void SalidaComprobante::FinImpresion(int codigo)
{
    gReporte->FinImpresion(codigo);
}

void SalidaComprobante::ImprimeEnComandera(const QString &TC, const QString &IdComprobante,
                                           const QString &Impresora, bool EsCocina, bool EsBarra)
{
    ::ImprimeEnComandera(TC, IdComprobante, Impresora, EsCocina, EsBarra);
}

ErrInfo SalidaComprobante::ImprimeAsientosCpte(const QString &TC, const QString &IdComprobante,
                                               const QString &Fecha, bool ConCCosto)
{
    return ::ImprimeAsientosCpte(TC, IdComprobante, Fecha, ConCCosto);
}

SalidaComprobante &salidaComprobante()
{
    return *actual();
}

std::unique_ptr<SalidaComprobante> setSalidaComprobante(std::unique_ptr<SalidaComprobante> salida)
{
    std::unique_ptr<SalidaComprobante> anterior = std::move(actual());
    actual() = salida ? std::move(salida) : std::make_unique<SalidaComprobante>();
    return anterior;
}

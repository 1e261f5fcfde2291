#pragma once

#include "platform/lib/errinfo.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// Everything the voucher print driver hands to the outside world: the calls
// on the report engine, the order ticket and the accounting entries. The
// program uses the shared engine gReporte, ImprimeEnComandera and
// ImprimeAsientosCpte; a test installs its own to read the calls in order.
class SalidaComprobante
{
public:
    virtual ~SalidaComprobante() = default;

    // The engine's destination codes.
    virtual qint16 DestinoPantalla() const;
    virtual qint16 DestinoImpresora() const;
    virtual qint16 DestinoMail() const;

    virtual void Formulas(const QStringList &formulas);
    virtual void setDestino(qint16 destino);
    virtual qint16 Destino() const;
    // ControladorImpresora, NombreImpresora and PuertoImpresora, set in
    // that order.
    virtual void Impresora(const QString &controlador, const QString &nombre, const QString &puerto);
    virtual ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &formulaSeleccion,
                                   const QString &conexion, const QString &f1, const QString &f2, const QString &f3,
                                   const QString &f4, const QString &f5, const QString &s1, const QString &s2,
                                   const QString &s3);
    virtual void FinImpresion(int codigo);
    virtual void ImprimeEnComandera(const QString &TC, const QString &IdComprobante, const QString &Impresora,
                                    bool EsCocina, bool EsBarra);
    virtual ErrInfo ImprimeAsientosCpte(const QString &TC, const QString &IdComprobante, const QString &Fecha,
                                        bool ConCCosto);
};

// The current output (the program's unless a test installed another).
SalidaComprobante &salidaComprobante();
// Installs an output; empty restores the program's. Returns the previous one.
std::unique_ptr<SalidaComprobante> setSalidaComprobante(std::unique_ptr<SalidaComprobante> salida);

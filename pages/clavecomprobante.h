#pragma once

#include <QString>

// The key of a voucher as a detail window's Mostrar receives it: type,
// branch (4 digits), number (8) and letter (1), each as received. The page
// queries compare some conditions with the key as received and others with
// its parts fitted as the database keeps its codes.
struct ClaveComprobante
{
    QString iTc;
    QString iSucursal;
    QString iNumero;
    QString iLetra;

    // Branch, number and letter joined as received: the voucher's
    // IDCOMPROBANTE.
    QString IdComprobante() const { return iSucursal + iNumero + iLetra; }
    // The parts fitted by FuncionesGenerales::FormateaCodigo: type, branch
    // and letter to 4, number to 8.
    QString TcAjustado() const;
    QString SucursalAjustada() const;
    QString NumeroAjustado() const;
    QString LetraAjustada() const;
};

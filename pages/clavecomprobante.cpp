/*
 * Pads the voucher key's parts through the shared gFunciones helper so they compare with the
 * database's codes: type, branch and letter to width 4, number to width 8.
 */
#include "pages/clavecomprobante.h"

#include "platform/lib/componentes.h"

QString ClaveComprobante::TcAjustado() const
{
    return gFunciones->FormateaCodigo(iTc, 4);
}

QString ClaveComprobante::SucursalAjustada() const
{
    return gFunciones->FormateaCodigo(iSucursal, 4);
}

QString ClaveComprobante::NumeroAjustado() const
{
    return gFunciones->FormateaCodigo(iNumero, 8);
}

QString ClaveComprobante::LetraAjustada() const
{
    return gFunciones->FormateaCodigo(iLetra, 4);
}

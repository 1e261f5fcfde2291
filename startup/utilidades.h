#pragma once

#include "platform/db/recordset.h"
#include "platform/text/variant.h"

#include <QDateTime>
#include <QString>

class FlexGrid;

// Small shared utilities.
bool ArchivoAccesible(const QString &ruta);
bool ExisteArchivo(QString &ruta);
QString FormatoFechaHora(); // "dd/mm/yy hh:mm"
QString FormatoFecha();     // "dd/mm/yy"
QString FormatoHora();      // "hh:mm"
// The n-th element (from 1) of a separated list, trimmed.
QString ObtieneElemento(const QString &lista, qint32 n, const QString &separador);
// Whether the account exists in MA_CUENTAS (by its code, or by its optional
// code when `porCodigoOpcional` is set; see the implementation).
bool ExisteCuenta(QString &cuenta, ado::Recordset *rs = nullptr, bool soloLectura = true,
                  bool *porCodigoOpcional = nullptr);
// The amount formatted (decimals -1: gCantidadDecimales; 0: the locale's
// currency digits; -2: none; -3: unchanged).
Variant FmtMoneda(const QString &valor, int decimales = -1, bool miles = false);
// Empties the cells of a grid row from `primeraColumna` to the last column.
void LimpiaFilaGrilla(FlexGrid &grilla, qint32 fila, qint32 primeraColumna);
bool CopiaArchivo(const QString &origen, const QString &destino);
QString SeparadorDecimal();
QDateTime FechaServidor();

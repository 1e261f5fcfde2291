#pragma once

#include <QString>
#include <QtGlobal>

// Small routines of the electronic-voucher QR row.

// The digits of a number text without decimal separator: the whole part
// zero-filled to at least `enteros` digits (never cut; a minus sign in front
// of a negative number), then the decimals cut or zero-filled to exactly
// `decimales` digits, without rounding. The separator is the regional one
// (SeparadorDecimal); a text without it is read as a number with "." as the
// decimal point and its whole part rounded. "1234,5" with 13 and 2 gives
// "000000000123450".
QString FormateaNumeroAS400(const QString &numero, qint16 enteros, qint16 decimales);

// A path resolved against the program folder: "" for fewer than three
// characters; a "\" reads as "/"; a path that starts with "/" (or with
// "//", or whose second character is ":") is absolute, any other is put
// under the program folder. A path whose first "." stands at its second
// character or later names a file and comes back as it is; any other names
// a folder and ends with "/".
QString RutaAbsoluta(const QString &ruta);

// The tax agency's code of a voucher type and of a document type: 0 for
// every input.
qint16 ObtieneCodCpteAfip(const QString &tipo, const QString &letra, bool facturaCredito);
qint16 ObtieneCodDocAfip(const QString &tipoDocumento);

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

// The tax agency's code of a voucher: invoices (FC, FCE), debit notes (ND)
// and credit notes (NC) of the letters A, B, C, M and E, and with the
// credit-invoice flag the credit-invoice codes of A, B and C (A 201, 202,
// 203); 0 for any other type or letter.
// The tax agency's code of a document type: the names CUIT, CUIL, CDI, LE,
// LC, PASAPORTE, DNI and SIN IDENTIFICAR (any case), or a type already held
// as the agency's number ("80" gives 80); 0 for any other.
qint16 ObtieneCodCpteAfip(const QString &tipo, const QString &letra, bool facturaCredito);
qint16 ObtieneCodDocAfip(const QString &tipoDocumento);

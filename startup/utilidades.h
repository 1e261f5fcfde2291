#pragma once

#include "platform/db/recordset.h"
#include "platform/text/variant.h"

#include <QDateTime>
#include <QString>

#include <optional>

class FlexGrid;

// Small shared utilities.

// True when the file can be opened for reading (opened and closed at once);
// False on any failure (missing, a folder, no access).
bool ArchivoAccesible(const QString &ruta);
// The same after removing every double quote from the path (`ruta` itself
// is not changed), the file name found without regard to letter case
// (BuscaArchivo).
bool ExisteArchivo(QString &ruta);
// Tells the operator that the temporary folder cannot be written (a page
// or its style sheet could not be put there).
void AvisoCarpetaTemporal(const QString &carpeta);
// Date and time patterns of the classic formatter: "dd/mm/yy hh:mm" (day,
// month, two-digit year, 24-hour hours and minutes; after the hours "mm"
// means minutes; "/" and ":" stand for the regional separators).
QString FormatoFechaHora();
QString FormatoFecha(); // "dd/mm/yy"
QString FormatoHora();  // "hh:mm"
// The n-th element (from 1) of a separated list, trimmed; the separator is
// found without regard to case. Empty elements count ("a,,b" has b third);
// a closing separator adds no element. "" past the end, for n < 1 and for an
// empty list.
QString ObtieneElemento(const QString &lista, qint32 n, const QString &separador);
// Whether the account exists in MA_CUENTAS: by Codigo first, then by
// CodigoOpcional, or the other way round when `*porCodigoOpcional` is set.
// On success `cuenta` becomes the account's Codigo; an account found by its
// optional code alone (searched second) sets `*porCodigoOpcional`. `rs`, when
// given, is left open on the last query (on the row found), for the caller
// to close. `soloLectura` opens read-only, else updatable. A query that
// cannot be opened is reported by the data class and then throws
// ado::DbError, for the caller's own handling.
bool ExisteCuenta(QString &cuenta, ado::Recordset *rs = nullptr, bool soloLectura = true,
                  bool *porCodigoOpcional = nullptr);
// The amount of a text (FuncionesGenerales.TextoANumero) rounded half to even
// and written with the regional separators: `decimales` -1 takes
// gCantidadDecimales (its leading number), 0 the locale's money digits
// (also when gCantidadDecimales reads 0), -2 none, -3 returns `valor`
// unchanged; grouped by thousands when `miles`. Any other negative count
// throws std::invalid_argument, for the caller's own handling.
Variant FmtMoneda(const QString &valor, int decimales = -1, bool miles = false);
// Empties the cells of a grid row from `primeraColumna` to the last column;
// nothing when the row is not in the grid or the column is past the last.
void LimpiaFilaGrilla(FlexGrid &grilla, qint32 fila, qint32 primeraColumna);
// Copies the file byte for byte (the destination created or emptied first).
// False when the source is not readable, when source and destination are one
// file, or when a step fails (a destination already begun stays as written).
bool CopiaArchivo(const QString &origen, const QString &destino);
// "," when the regional text of 10/3 holds a comma, else ".".
QString SeparadorDecimal();
// The database server's date and time to the whole second. Without the
// server's answer: with gUtilizarFechaDia, the date of the setting
// FECHAOPERHASTA when it holds one; else the workstation's clock. Never
// reports beyond what the data class shows for a query it cannot open.
QDateTime FechaServidor();

// The number at the start of a text, as settings are read: leading blanks
// skipped, an optional sign, digits with "." as the decimal point and an
// optional exponent; reading stops at the first character that cannot
// continue the number. 0 when the text starts with no number ("abc", " ").
double NumeroInicial(const QString &texto);
// A number rounded to a whole number, halves to the even neighbour (2.5
// gives 2, 3.5 gives 4); nothing outside the 16-bit range.
std::optional<qint16> Entero16(double numero);

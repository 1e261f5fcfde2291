#pragma once

#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

// Conditions of the page queries. A compared value always enters the
// statement as a value: a string literal with its apostrophes doubled, or a
// number written as a number; never as statement text.
namespace SqlPagina {

// A string literal: 'O''Brien'.
QString Texto(const QString &valor);
// "columna = 'valor'".
QString Igual(const char *columna, const QString &valor);
// The column compared with a value's text; a Null value matches the rows
// stored without one ("columna IS NULL").
QString IgualTexto(const char *columna, const Variant &valor);
// The column compared with a value as a number ("." as decimal point); a
// value that is no number is compared as a string literal, and a Null one
// matches the rows stored without one.
QString IgualNumero(const char *columna, const Variant &valor);

// "SELECT columnas FROM tabla[ with(nolock)][ uniones] WHERE c1 AND c2 ...":
// the columns as given, the no-lock hint on the first source when asked.
QString Select(const char *columnas, const char *tabla, bool sinBloqueo, const QStringList &condiciones,
               const char *uniones = nullptr);

} // namespace SqlPagina

#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The file of stored column widths of the list lookup window,
// "CONSULTASLEN.QVN" in the program folder: one line per table, two quoted
// fields separated by a comma, Windows-1252, CR LF:
//
//   "MA_CUENTAS","1440|2880|900|"
//
// the table's name and the width in twips of each column from the first to
// the last, each followed by "|". Table names compare without regard to
// letter case; a later line for a table overrides an earlier one.
namespace AnchosColumnas {

constexpr const char *kArchivo = "CONSULTASLEN.QVN";
constexpr const char *kArchivoTemporal = "CONSULTASLEN.AUX";

// The file in a folder (the folder ends with "/").
QString Ruta(const QString &carpeta);

// The widths stored for a table, for its first `columnas` columns, line
// after line in file order; a column that no line reached has none. The
// reading stops at the first line that holds fewer widths than the list has
// columns (its widths up to there count) or a width that is negative; a
// file that cannot be read gives none.
std::vector<std::optional<int>> Lee(const QString &ruta, const QString &tabla, int columnas);

// Stores the widths of a table: the other tables' lines are kept as they
// were, in their order, and the table's line goes last. The new file is
// written whole under "CONSULTASLEN.AUX" beside it, flushed to disk and then
// renamed over the old one in one step, so a failure at any point leaves
// the old file as it was. Returns the failure's description, nothing when
// the file was stored.
std::optional<QString> Graba(const QString &ruta, const QString &tabla, const QList<int> &anchos);

// The line of a table as the file holds it, without its line end.
QString Linea(const QString &tabla, const QList<int> &anchos);

// Tests replace the final rename to make it fail: the handler gets both
// paths and says whether the rename succeeded. An empty handler restores
// the real rename. Returns the previous handler.
using Renombra = std::function<bool(const QString &desde, const QString &hacia)>;
Renombra setRenombra(Renombra handler);

} // namespace AnchosColumnas

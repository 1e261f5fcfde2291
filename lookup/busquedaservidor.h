#pragma once

#include <QString>

// The [F5] search of the list lookup window: the window's statement narrowed
// by a LIKE condition on one column, with the statement's GROUP BY or ORDER
// BY tail kept after the condition. Keywords are found only outside string
// literals, bracketed names and comments, so that the text of an earlier
// search never cuts the statement; the typed text always enters as one
// quoted literal in which only "%" and "_" act as wildcards.
namespace BusquedaServidor {

struct Sentencia
{
    QString sql;     // the narrowed statement
    QString sqlBase; // the statement before its tail (the narrowed one, for the next search)
    QString sqlCola; // the GROUP BY or ORDER BY tail, "" when none
    QString texto;   // the search text as the box shows it ("*" turned into "%" without the like-search)
};

// `sql`: the window's statement; `sqlBase`: its head as the last load or
// search left it, used when the statement has no tail; `columna`: the
// result column of the search box; `texto`: the box's text; `usaLike`: the
// column must contain the words in order (otherwise it must begin with the
// text, "*" standing for any text).
Sentencia Arma(const QString &sql, const QString &sqlBase, const QString &columna, const QString &texto,
               bool usaLike);

// The LIKE pattern of a search text as a quoted SQL literal.
QString Patron(const QString &texto, bool usaLike);

} // namespace BusquedaServidor

/*
 * Builds the narrowed statement in four steps: it splits the window's statement at its tail
 * keyword, chooses WHERE or AND by whether the statement already has a WHERE, and appends a LIKE
 * condition on the column. That column is qualified by an articles view prefix when the head names
 * one. The pattern comes from Patron, so the search text reaches the statement only as that
 * literal.
 */
#include "lookup/busquedaservidor.h"

#include "data/literalsql.h"
#include "lookup/palabrasclave.h"

namespace BusquedaServidor {

namespace {

// A result column's name as the condition writes it: bracketed when it is
// not a plain name (a blank or a sign in it).
QString nombreColumna(const QString &columna)
{
    // Letters, digits and _ # @ $ pass unbracketed. "Precio Venta" becomes [Precio Venta], a]b
    // becomes [a]]b], and an empty name becomes [].
    bool simple = !columna.isEmpty();
    for (const QChar c : columna) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('#') && c != QLatin1Char('@')
            && c != QLatin1Char('$')) {
            simple = false;
            break;
        }
    }
    if (simple)
        return columna;
    QString escapado = columna;
    escapado.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + escapado + QLatin1Char(']');
}

} // namespace

QString Patron(const QString &texto, bool usaLike)
{
    // With the like-search, "caja chica" gives %caja%chica%; without it, "ab*c" gives ab%c%, a
    // match on the start of the column.
    return LiteralSQL::PatronLike(usaLike ? QLatin1Char('%') + QString(texto).replace(QLatin1Char(' '), QLatin1Char('%'))
                                              + QLatin1Char('%')
                                        : QString(texto).replace(QLatin1Char('*'), QLatin1Char('%')) + QLatin1Char('%'));
}

Sentencia Arma(const QString &sql, const QString &sqlBase, const QString &columna, const QString &texto,
               bool usaLike)
{
    Sentencia s;
    s.sqlBase = sqlBase;
    const PalabrasClave::Marcas m = PalabrasClave::Busca(sql);
    if (m.orderBy >= 0) {
        s.sqlCola = sql.mid(m.orderBy);
        s.sqlBase = sql.left(m.orderBy);
    }
    // GROUP BY is checked after ORDER BY and wins when both are found; when GROUP BY comes first,
    // the tail keeps the ORDER BY behind it.
    if (m.groupBy >= 0) {
        s.sqlCola = sql.mid(m.groupBy);
        s.sqlBase = sql.left(m.groupBy);
    }

    QString prefijo;
    if (s.sqlBase.contains(QLatin1String("stk_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("stk_ma_articulos.");
    // Checked second, v_ma_articulos. wins when both prefixes appear.
    if (s.sqlBase.contains(QLatin1String("v_ma_articulos."), Qt::CaseInsensitive))
        prefijo = QStringLiteral("v_ma_articulos.");

    s.texto = usaLike ? texto : QString(texto).replace(QLatin1Char('*'), QLatin1Char('%'));
    // WHERE or AND is chosen from the whole statement, tail included.
    s.sql = s.sqlBase + (m.where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + prefijo
        + nombreColumna(columna) + QStringLiteral(" LIKE ") + Patron(texto, usaLike) + QLatin1Char(' ') + s.sqlCola;
    s.sqlBase = s.sql;
    return s;
}

} // namespace BusquedaServidor

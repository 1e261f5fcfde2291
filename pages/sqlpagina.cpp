/*
 * Builds the SQL text of the page queries: conditions that compare a column with a literal or test
 * it for Null, and a SELECT that joins those conditions with AND. Each value goes through
 * agregaTexto, which doubles its apostrophes. Numbers are written with "." as the decimal point,
 * through a fixed Regional. Column, table and join texts are inserted as given.
 */
#include "pages/sqlpagina.h"

#include "platform/text/regional.h"

#include <QRegularExpression>

namespace SqlPagina {

namespace {

QString nulo(const char *columna)
{
    return QLatin1String(columna) + QStringLiteral(" IS NULL");
}

} // namespace

namespace {

// The text literal of `valor` after what `sql` holds.
void agregaTexto(QString &sql, const QString &valor)
{
    sql += QLatin1Char('\'');
    // The value is copied only when it holds an apostrophe. "O'Brien" becomes 'O''Brien'.
    if (valor.contains(QLatin1Char('\''))) {
        QString t = valor;
        sql += t.replace(QLatin1Char('\''), QLatin1String("''"));
    } else {
        sql += valor;
    }
    sql += QLatin1Char('\'');
}

} // namespace

QString Texto(const QString &valor)
{
    QString sql;
    sql.reserve(valor.size() + 2);
    agregaTexto(sql, valor);
    return sql;
}

QString Igual(const char *columna, const QString &valor)
{
    const QLatin1String nombre(columna);
    QString sql;
    // The 5 extra characters are " = " and the two quotes.
    sql.reserve(nombre.size() + valor.size() + 5);
    sql += nombre;
    sql += QLatin1String(" = ");
    agregaTexto(sql, valor);
    return sql;
}

QString IgualTexto(const char *columna, const Variant &valor)
{
    // isMissing gives "columna IS NULL"; any other value is compared as text.
    return valor.isMissing() ? nulo(columna) : Igual(columna, valor.toString());
}

QString IgualNumero(const char *columna, const Variant &valor)
{
    if (valor.isMissing())
        return nulo(columna);
    if (valor.isNumeric()) {
        // Built once, on the first numeric value, and shared by all later calls.
        static const Regional punto = [] {
            Regional r;
            r.decimalSeparator = QLatin1Char('.');
            r.groupSeparator = QLatin1Char(',');
            return r;
        }();
        return QLatin1String(columna) + QStringLiteral(" = ") + valor.toString(punto);
    }
    // Texts such as "12" or "-3.5" (after trimming) are written bare. "1,5", "1e3" and ".5" are
    // compared as string literals.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString texto = valor.toString().trimmed();
    if (numero.match(texto).hasMatch())
        return QLatin1String(columna) + QStringLiteral(" = ") + texto;
    return Igual(columna, valor.toString());
}

QString Select(const char *columnas, const char *tabla, bool sinBloqueo, const QStringList &condiciones,
               const char *uniones)
{
    // Built in one text whose room is reserved first.
    const QString lista = QString::fromUtf8(columnas);
    const QLatin1String origen(tabla);
    const QLatin1String junta(uniones ? uniones : "");
    // The 40 extra characters hold the keywords and the hint. Each condition adds room for " AND "
    // or " WHERE".
    qsizetype largo = lista.size() + origen.size() + junta.size() + 40;
    for (const QString &c : condiciones)
        largo += c.size() + 5;
    QString sql;
    sql.reserve(largo);
    sql += QLatin1String("SELECT ");
    sql += lista;
    sql += QLatin1String(" FROM ");
    sql += origen;
    if (sinBloqueo)
        sql += QLatin1String(" with(nolock)");
    // A nullptr adds nothing, while an empty text adds a lone blank.
    if (uniones) {
        sql += QLatin1Char(' ');
        sql += junta;
    }
    for (qsizetype i = 0; i < condiciones.size(); ++i) {
        // The first condition gets WHERE and the others get AND. An empty list writes no WHERE at
        // all.
        sql += i == 0 ? QLatin1String(" WHERE ") : QLatin1String(" AND ");
        sql += condiciones[i];
    }
    return sql;
}

} // namespace SqlPagina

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

QString Texto(const QString &valor)
{
    QString t = valor;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString Igual(const char *columna, const QString &valor)
{
    return QLatin1String(columna) + QStringLiteral(" = ") + Texto(valor);
}

QString IgualTexto(const char *columna, const Variant &valor)
{
    return valor.isMissing() ? nulo(columna) : Igual(columna, valor.toString());
}

QString IgualNumero(const char *columna, const Variant &valor)
{
    if (valor.isMissing())
        return nulo(columna);
    if (valor.isNumeric()) {
        static const Regional punto = [] {
            Regional r;
            r.decimalSeparator = QLatin1Char('.');
            r.groupSeparator = QLatin1Char(',');
            return r;
        }();
        return QLatin1String(columna) + QStringLiteral(" = ") + valor.toString(punto);
    }
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    const QString texto = valor.toString().trimmed();
    if (numero.match(texto).hasMatch())
        return QLatin1String(columna) + QStringLiteral(" = ") + texto;
    return Igual(columna, valor.toString());
}

QString Select(const char *columnas, const char *tabla, bool sinBloqueo, const QStringList &condiciones,
               const char *uniones)
{
    QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(columnas) + QStringLiteral(" FROM ")
                  + QLatin1String(tabla);
    if (sinBloqueo)
        sql += QStringLiteral(" with(nolock)");
    if (uniones)
        sql += QLatin1Char(' ') + QLatin1String(uniones);
    if (!condiciones.isEmpty())
        sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    return sql;
}

} // namespace SqlPagina

/*
 * Each helper builds on the previous one: NULs go first, then apostrophes are doubled, then the
 * LIKE pattern is quoted.
 */
#include "data/literalsql.h"

namespace LiteralSQL {

QString SinNulos(QString texto)
{
    texto.remove(QChar(0));
    return texto;
}

QString Interior(const QString &texto)
{
    return SinNulos(texto).replace(QLatin1Char('\''), QLatin1String("''"));
}

QString PatronLike(const QString &patron)
{
    QString p = Interior(patron);
    // "[" becomes "[[]", a one-character set that holds only "[".
    p.replace(QLatin1Char('['), QLatin1String("[[]"));
    return QLatin1Char('\'') + p + QLatin1Char('\'');
}

} // namespace LiteralSQL

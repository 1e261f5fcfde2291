#include "startup/basesregistradas.h"

#include "platform/lib/apppaths.h"
#include "platform/text/win1252.h"

#include <QFileInfo>
#include <QStringList>

namespace BasesRegistradas {

QString ruta()
{
    return AppPaths::withSlash(AppPaths::programFolder()) + QStringLiteral("BASES.TXT");
}

QList<BaseRegistrada> lee(const QString &ruta)
{
    QList<BaseRegistrada> bases;
    if (!QFileInfo(ruta).isFile())
        return bases;
    const std::optional<QString> texto = Win1252::readFile(ruta);
    if (!texto)
        return bases;

    // Line ends separate fields as commas do.
    QStringList campos;
    const QStringList lineas
        = QString(*texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &linea : lineas) {
        if (linea.trimmed().isEmpty())
            continue;
        for (const QString &campo : linea.split(QLatin1Char(',')))
            campos.append(campo.trimmed());
    }
    for (qsizetype i = 0; i + 4 < campos.size(); i += 5) {
        const BaseRegistrada base{campos[i], campos[i + 1], campos[i + 2], campos[i + 3], campos[i + 4]};
        if (!base.nombre.trimmed().isEmpty())
            bases.append(base);
    }
    return bases;
}

std::optional<BaseRegistrada> busca(const QString &ruta, const QString &nombre)
{
    const QString buscado = nombre.trimmed();
    for (const BaseRegistrada &base : lee(ruta)) {
        if (base.nombre.trimmed() == buscado)
            return base;
    }
    return std::nullopt;
}

QString nombreVisible(const QString &dbName, const QString &servidor)
{
    QString server = servidor.trimmed().toUpper();
    const qsizetype dos = server.indexOf(QLatin1Char(':'));
    if (dos >= 0)
        server = server.left(dos);
    return dbName.trimmed().toUpper() + QStringLiteral(" / ") + server;
}

} // namespace BasesRegistradas

bool AgregaBaseEnArchivo(const QString &nombre, const QString &dbName, const QString &usuario, const QString &servidor,
                         bool esOracle)
{
    const QString linea = nombre + QLatin1Char(',') + dbName.trimmed() + QLatin1Char(',') + usuario.trimmed()
        + QLatin1Char(',') + QLatin1Char(',') + (esOracle ? QStringLiteral("#") : QString()) + servidor.trimmed()
        + QStringLiteral("\r\n");
    return Win1252::writeFile(BasesRegistradas::ruta(), linea, Win1252::Mode::Append);
}
